// The reference for start-up measurements: a Qt Widgets program that shows one
// phone-sized window and quits once it has painted.
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {
class Window : public QWidget
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        if (painted)
            return;
        painted = true;
        QTimer::singleShot(0, qApp, [] {
            std::printf("first-frame\n");
            std::fflush(stdout);
            QCoreApplication::quit();
        });
    }

private:
    bool painted = false;
};
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Window window;
    window.resize(390, 844);
    window.show();
    return app.exec();
}
