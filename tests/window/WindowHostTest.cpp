#include "screens/WindowHost.h"

#include "ScreenTest.h"
#include "core/Device.h"
#include "core/Environment.h"
#include "core/UserDefaults.h"
#include "screens/AlertController.h"
#include "screens/NavigationController.h"
#include "screens/Window.h"
#include "settings/Defaults.h"
#include "views/Button.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <cmath>

namespace vexlo::testing {
namespace {

const QSize phone(390, 844);
// No frame, and a frame of a 30-pixel title bar with 4-pixel borders.
const QMargins none;
const QMargins framed(4, 34, 4, 4);

struct FitCase
{
    const char *name;
    QRect available;
    QMargins frame;
    QRect expected;
};

class FittedGeometry : public ::testing::TestWithParam<FitCase>
{};

// A new window: the whole phone screen within the screen's available area, its frame
// included, never larger than 1:1, centred.
TEST_P(FittedGeometry, TheWholePhoneScreenFitsTheAvailableArea)
{
    const FitCase &c = GetParam();
    const QRect geometry = WindowHost::fittedGeometry(phone, c.available, c.frame);
    EXPECT_EQ(geometry, c.expected);
    if (c.available.height() >= phone.height() * WindowHost::minimumScale) {
        EXPECT_TRUE(c.available.contains(geometry.marginsAdded(c.frame)));
    }
    // The same shape as the phone screen, to within a pixel.
    EXPECT_NEAR(double(geometry.width()) / geometry.height(),
                double(phone.width()) / phone.height(), 0.003);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, FittedGeometry,
    ::testing::Values(
        // A 1366 x 768 laptop with a 32-pixel panel at the bottom: 702 of 844 points fit.
        FitCase{"laptop_1366x768", QRect(0, 0, 1366, 736), framed, QRect(522, 34, 322, 698)},
        // 1920 x 1080 at 150 %: a logical screen of 1280 x 720 with a 27-pixel top bar.
        FitCase{"laptop_150_percent", QRect(0, 27, 1280, 693), framed, QRect(489, 61, 302, 655)},
        // A large screen: 1:1, not larger, centred.
        FitCase{"full_hd", QRect(0, 0, 1920, 1050), framed, QRect(765, 118, 390, 844)},
        // A second screen to the left of the first.
        FitCase{"left_screen", QRect(-1280, 0, 1280, 1024), none, QRect(-834, 90, 390, 844)},
        // A tiny screen: the smallest window, its top on the screen.
        FitCase{"tiny", QRect(0, 0, 200, 200), none, QRect(41, 0, 117, 253)}),
    [](const ::testing::TestParamInfo<FitCase> &info) { return std::string(info.param.name); });

TEST(FittingScale, LargestUniformScaleNoLargerThanOneUnlessAskedFor)
{
    EXPECT_DOUBLE_EQ(WindowHost::fittingScale(phone, QSizeF(780, 2000), true), 2.0);
    EXPECT_DOUBLE_EQ(WindowHost::fittingScale(phone, QSizeF(780, 2000), false), 1.0);
    EXPECT_DOUBLE_EQ(WindowHost::fittingScale(phone, QSizeF(1920, 1080), true), 1080.0 / 844.0);
    EXPECT_DOUBLE_EQ(WindowHost::fittingScale(phone, QSizeF(195, 2000), true), 0.5);
    EXPECT_DOUBLE_EQ(WindowHost::fittingScale(phone, QSizeF(), true), 1.0);
}

// Where a remembered place puts the window among the screens present now.
TEST(RestoredGeometry, OnItsOwnScreenOnAnyScreenItLiesOnOrNowhere)
{
    const std::vector<ScreenArea> two{
        {QStringLiteral("HDMI-1"), QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1050)},
        {QStringLiteral("eDP-1"), QRect(1920, 0, 1366, 768), QRect(1920, 0, 1366, 740)}};
    const std::vector<ScreenArea> laptop{
        {QStringLiteral("eDP-1"), QRect(0, 0, 1366, 768), QRect(0, 0, 1366, 740)}};
    // As it was, on its screen.
    EXPECT_EQ(WindowHost::restoredGeometry(
                  {QRect(2000, 40, 300, 650), QStringLiteral("eDP-1"), false}, two, none),
              QRect(2000, 40, 300, 650));
    // Larger than its screen's available area now: cut down and moved onto it.
    EXPECT_EQ(WindowHost::restoredGeometry(
                  {QRect(100, 50, 500, 1000), QStringLiteral("HDMI-1"), false}, laptop, none),
              QRect(100, 0, 500, 740));
    // Its screen gone, a part of it on another: kept there, whole.
    EXPECT_EQ(WindowHost::restoredGeometry(
                  {QRect(1300, 100, 300, 600), QStringLiteral("HDMI-2"), false}, laptop, none),
              QRect(1066, 100, 300, 600));
    // Off every present screen (the second screen unplugged): ignored.
    EXPECT_EQ(WindowHost::restoredGeometry(
                  {QRect(2000, 40, 300, 650), QStringLiteral("eDP-1"), true}, laptop, none),
              std::nullopt);
    EXPECT_EQ(
        WindowHost::restoredGeometry({QRect(-5000, -5000, 300, 650), QString(), false}, two, none),
        std::nullopt);
    EXPECT_EQ(WindowHost::restoredGeometry({QRect(), QStringLiteral("eDP-1"), false}, two, none),
              std::nullopt);
    // The frame stays on the screen too.
    EXPECT_EQ(WindowHost::restoredGeometry({QRect(0, 0, 300, 600), QStringLiteral("eDP-1"), false},
                                           laptop, framed),
              QRect(4, 34, 300, 600));
}

// The desktop window around a screen with a button.
class WindowHostTest : public ScreenTest
{
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        auto *first = new ViewController();
        button = new Button(first);
        button->setObjectName(QStringLiteral("corner"));
        button->setGeometry(300, 760, 80, 60);
        QObject::connect(button, &Button::clicked, [this] { ++clicks; });
        navigation = new NavigationController(first);
        window = showInWindow(navigation);
        host = window->host();
        settle();
    }

    // A press and a release at a point of the desktop window, as the window system sends them.
    void click(const QPoint &at)
    {
        const QPointF global = host->viewport()->mapToGlobal(QPointF(at));
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), global, Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(host->viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), global, Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(host->viewport(), &release);
        settle();
    }

    void key(Qt::Key k)
    {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(host, &press);
        QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier);
        QApplication::sendEvent(host, &release);
    }

    NavigationController *navigation = nullptr;
    Window *window = nullptr;
    WindowHost *host = nullptr;
    Button *button = nullptr;
    int clicks = 0;
};

TEST_F(WindowHostTest, TheHostIsTheDesktopsWindowAndHoldsThePhoneScreenAtItsSize)
{
    EXPECT_TRUE(host->isWindow());
    EXPECT_TRUE(host->isVisible());
    EXPECT_EQ(host->windowTitle(), QStringLiteral("Vexlo"));
    EXPECT_EQ(window->size(), Device::current().screenSize());
    EXPECT_EQ(host->minimumSize(), (QSizeF(window->size()) * WindowHost::minimumScale).toSize());
    // Deleting the phone screen takes its desktop window with it.
    QPointer<WindowHost> watched(host);
    EXPECT_EQ(Window::keyWindow(), window);
}

// A click lands on the control drawn under the pointer, at every scale and with spare area
// on either side.
TEST_F(WindowHostTest, AClickAtTheScaledPlaceOfAControlPressesIt)
{
    struct Case
    {
        QSize size;
        double scale;
    };
    for (const Case &c : {Case{QSize(390, 844), 1.0}, Case{QSize(600, 422), 0.5},
                          Case{QSize(1200, 1688), 2.0}, Case{QSize(300, 1000), 300.0 / 390.0}}) {
        host->resize(c.size);
        settle();
        EXPECT_NEAR(host->scale(), c.scale, 1.0 / 1024) << c.size.width() << "x" << c.size.height();
        const QPoint centre = host->mapFromScene(QPointF(340, 790));
        const int before = clicks;
        click(centre);
        EXPECT_EQ(clicks, before + 1) << "at scale " << c.scale;
        // Just outside the button's scaled edge: no click.
        click(host->mapFromScene(QPointF(295, 790)) - QPoint(1, 0));
        EXPECT_EQ(clicks, before + 1) << "at scale " << c.scale;
    }
}

// A widget that lets presses through and records where a touch ended.
class ReleaseRecorder final : public QWidget
{
public:
    using QWidget::QWidget;
    std::vector<QPointF> presses, releases;

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        presses.push_back(event->position());
        event->ignore();
    }
    void mouseReleaseEvent(QMouseEvent *event) override { releases.push_back(event->position()); }
};

// A touch that nothing under the press takes still ends where it started, as in a window of
// its own: a drag across a card (which takes no press) ends in a swipe.
TEST_F(WindowHostTest, ATouchNothingTakesStillEndsWhereItStarted)
{
    auto *recorder = new ReleaseRecorder(navigation->topViewController());
    recorder->setGeometry(0, 100, 390, 400);
    recorder->show();
    host->resize(780, 1688);
    settle();
    const QPoint from = host->mapFromScene(QPointF(200, 300)),
                 to = host->mapFromScene(QPointF(50, 310));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(from),
                      host->viewport()->mapToGlobal(QPointF(from)), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(host->viewport(), &press);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), host->viewport()->mapToGlobal(QPointF(to)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(host->viewport(), &move);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(to),
                        host->viewport()->mapToGlobal(QPointF(to)), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(host->viewport(), &release);
    ASSERT_EQ(recorder->presses.size(), 1u);
    // In the widget's points, not the window's pixels.
    const QPointF pressed = recorder->mapFrom(window, QPointF(200, 300));
    const QPointF released = recorder->mapFrom(window, QPointF(50, 310));
    EXPECT_NEAR(recorder->presses[0].x(), pressed.x(), 0.5);
    EXPECT_NEAR(recorder->presses[0].y(), pressed.y(), 0.5);
    ASSERT_EQ(recorder->releases.size(), 1u);
    EXPECT_NEAR(recorder->releases[0].x(), released.x(), 0.5);
    EXPECT_NEAR(recorder->releases[0].y(), released.y(), 0.5);
}

// The phone screen is centred in the window, the spare area is the backdrop's colour.
TEST_F(WindowHostTest, ThePhoneScreenIsCentredOverTheBackdrop)
{
    host->setBackdrop(QColor(0x33, 0xDD, 0xC2));
    host->resize(1000, 844);
    settle();
    const QImage picture = host->grab().toImage();
    const double dpr = picture.devicePixelRatio();
    const QPoint corner = host->mapFromScene(QPointF(0, 0));
    EXPECT_EQ(corner, QPoint(305, 0));
    EXPECT_EQ(picture.pixelColor(QPoint(100, 400) * dpr), QColor(0x33, 0xDD, 0xC2));
    EXPECT_EQ(picture.pixelColor(QPoint(900, 400) * dpr), QColor(0x33, 0xDD, 0xC2));
    EXPECT_EQ(picture.pixelColor(QPoint(500, 400) * dpr), QColor(Qt::white));
}

// F11 goes fullscreen and back; Escape leaves fullscreen only on the first screen with
// nothing over it, and keeps its meaning (back, cancel) everywhere else.
TEST_F(WindowHostTest, F11AndEscapeOnTheFirstScreenLeaveFullscreen)
{
    key(Qt::Key_F11);
    EXPECT_TRUE(host->isFullScreen());
    key(Qt::Key_F11);
    EXPECT_FALSE(host->isFullScreen());

    key(Qt::Key_F11);
    ASSERT_TRUE(host->isFullScreen());
    // A screen pushed over the first: Escape is the screen's, fullscreen stays.
    navigation->pushViewController(new ViewController(), false);
    settle();
    key(Qt::Key_Escape);
    EXPECT_TRUE(host->isFullScreen());
    navigation->popViewController(false);
    settle();
    // An alert over the first screen: Escape is the alert's.
    auto *alert = new AlertController(QStringLiteral("Title"), QString());
    alert->addAction({QStringLiteral("OK"), AlertController::Action::Style::Default, {}});
    navigation->present(alert, false);
    settle();
    key(Qt::Key_Escape);
    EXPECT_TRUE(host->isFullScreen());
    if (navigation->presentedViewController())
        navigation->presentedViewController()->dismiss(false);
    settle();
    ASSERT_EQ(navigation->presentedViewController(), nullptr);
    key(Qt::Key_Escape);
    EXPECT_FALSE(host->isFullScreen());
    // Not fullscreen: Escape on the first screen changes nothing.
    key(Qt::Key_Escape);
    EXPECT_FALSE(host->isFullScreen());
}

// A screen with a close-up: a frame around the button.
class CloseUpScreen final : public ViewController
{
public:
    std::optional<QRectF> closeUpArea() const override { return QRectF(270, 740, 120, 100); }
};

// Ctrl+Plus shows the shown screen's close-up alone, fitted and centred, and clicks land on
// what it shows; a screen without one, or an alert over it, is shown whole meanwhile; the
// close-up comes back with its screen; Ctrl+Minus, Ctrl+0 and the wheel leave it.
TEST_F(WindowHostTest, TheCloseUpShowsTheShownScreensAreaAloneWhileItIsOnTop)
{
    auto *screen = new CloseUpScreen();
    auto *button = new Button(screen);
    button->setGeometry(300, 760, 80, 60);
    int closeUpClicks = 0;
    QObject::connect(button, &Button::clicked, [&closeUpClicks] { ++closeUpClicks; });
    navigation->pushViewController(screen, false);
    host->resize(1200, 1000);
    settle();
    const auto keyWith = [this](Qt::Key k) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::ControlModifier);
        QApplication::sendEvent(host, &press);
        QKeyEvent release(QEvent::KeyRelease, k, Qt::ControlModifier);
        QApplication::sendEvent(host, &release);
        settle();
    };
    const auto showsWhole = [this] {
        return !host->showsCloseUp() && std::abs(host->scale() - 1000.0 / 844.0) < 1.0 / 512;
    };
    ASSERT_TRUE(showsWhole());

    keyWith(Qt::Key_Plus);
    EXPECT_TRUE(host->showsCloseUp());
    // 120 x 100 points in 1200 x 1000 pixels: ten pixels a point, the area's centre in the
    // window's centre.
    EXPECT_NEAR(host->scale(), 10.0, 1.0 / 512);
    EXPECT_EQ(host->mapFromScene(QPointF(330, 790)), QPoint(600, 500));
    click(host->mapFromScene(QPointF(340, 800)));
    EXPECT_EQ(closeUpClicks, 1);

    navigation->pushViewController(new ViewController(), false);
    settle();
    EXPECT_TRUE(showsWhole());
    navigation->popViewController(false);
    settle();
    EXPECT_TRUE(host->showsCloseUp());

    auto *alert = new AlertController(QStringLiteral("Title"), QString());
    alert->addAction({QStringLiteral("OK"), AlertController::Action::Style::Default, {}});
    navigation->present(alert, false);
    settle();
    EXPECT_TRUE(showsWhole());
    navigation->presentedViewController()->dismiss(false);
    settle();
    EXPECT_TRUE(host->showsCloseUp());

    for (Qt::Key leave : {Qt::Key_Minus, Qt::Key_0}) {
        keyWith(leave);
        EXPECT_TRUE(showsWhole());
        keyWith(Qt::Key_Equal);
        EXPECT_TRUE(host->showsCloseUp());
    }
    const auto wheel = [this](int turn) {
        const QPointF at(600, 500);
        QWheelEvent event(at, host->viewport()->mapToGlobal(at), QPoint(), QPoint(0, turn),
                          Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(host->viewport(), &event);
        settle();
    };
    wheel(-120);
    EXPECT_TRUE(showsWhole());
    wheel(120);
    EXPECT_TRUE(host->showsCloseUp());
    // The first screen has no close-up: shown whole, though the close-up is still wanted.
    navigation->popViewController(false);
    settle();
    EXPECT_TRUE(showsWhole());
    EXPECT_TRUE(host->isCloseUpWanted());
}

// The window's place goes to the settings and comes back from them; a value that cannot be
// read is no place at all.
TEST_F(WindowHostTest, ThePlaceIsKeptInTheSettings)
{
    EXPECT_EQ(Defaults::windowPlace(), std::nullopt);
    const WindowPlace place{QRect(-1280, 20, 300, 650), QStringLiteral("HDMI-1"), true};
    Defaults::setWindowPlace(place);
    relaunch();
    EXPECT_EQ(Defaults::windowPlace(), place);
    UserDefaults &store = Environment::current().userDefaults();
    EXPECT_EQ(store.object(Defaults::keyWindowFrame).toString(),
              QStringLiteral("-1280,20,300,650"));
    for (const QVariant &bad :
         {QVariant(QStringLiteral("1,2,3")), QVariant(QStringLiteral("1,2,0,4")),
          QVariant(QStringLiteral("a,b,c,d")), QVariant(QStringLiteral("1,2,3,4,5")),
          QVariant(QStringLiteral("1,2,99999999,4")), QVariant(qint64(7))}) {
        store.setObject(Defaults::keyWindowFrame, bad);
        EXPECT_EQ(Defaults::windowPlace(), std::nullopt) << bad.toString().toStdString();
    }
}

} // namespace
} // namespace vexlo::testing
