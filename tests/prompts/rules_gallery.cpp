// Renders the rules screens offscreen to PNG, so that a person can look at them: for every
// language and a small, a compact and a tall phone, one picture with the walkthrough's
// four pages side by side and the full rules text after them:
//     rules_gallery <folder>
// Without a folder it renders into a temporary one and only checks that every picture
// came out (the test suite runs it that way).

#include "ManualClock.h"
#include "OffscreenApplication.h"
#include "TestRandom.h"
#include "core/Device.h"
#include "core/Environment.h"
#include "languages/TranslateHelper.h"
#include "prompts/RuleViewController.h"
#include "prompts/TextRuleViewController.h"
#include "screens/NavigationController.h"
#include "screens/Storyboard.h"
#include "screens/Window.h"
#include "settings/Defaults.h"
#include "ui/ScreenGlobals.h"
#include "views/PagingView.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

using namespace vexlo;

namespace {

QString outputDir;
// Set once in main, so every language and model shares one data folder.
QString dataDir;
int failures = 0;
// Raised only after a sheet is saved; main compares it with languages × models.
int pictures = 0;
testing::ManualClock *manualClock = nullptr;

// Twice the points, as a phone's screen shows them.
constexpr qreal scale = 2.0;
// Points of dark background between two screens on a sheet.
constexpr int gap = 24;

// Installs over whatever is there; renderScreens removes its own environment at the end.
void installEnvironment()
{
    auto scheduler = std::make_unique<testing::ManualClock>();
    manualClock = scheduler.get();
    Environment::install(std::make_unique<Environment>(dataDir, QStringLiteral(VEXLO_RESOURCES), std::move(scheduler),
                                                       std::make_unique<testing::TestRandom>()));
}

QImage grab(QWidget *widget)
{
    // Size in pixels: a 320 × 568-point widget gives 640 × 1136. The white fill shows wherever the
    // widget paints nothing.
    QImage image(widget->size() * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::white);
    widget->render(&image);
    return image;
}

void renderScreens(const QString &language, const QString &model)
{
    installEnvironment();
    Defaults::setSelectedAppTranslate(language);
    TranslateHelper::shared().loadTranslations();
    Device::current().setModel(model);
    // Registered again for each run, since every run installs a new environment.
    mainStoryboard().registerViewController<RuleViewController>(RuleViewController::viewControllerIdentifier);
    mainStoryboard().registerViewController<TextRuleViewController>(TextRuleViewController::viewControllerIdentifier);

    // Five shots: one of each of the four pages before its next-button press, and one after the
    // fourth press.
    QList<QImage> shots;
    {
        // The block scope destroys the window before the clock is advanced and the environment is
        // removed.
        Window window;
        auto *navigation = new NavigationController(new ViewController);
        window.setRootViewController(navigation);
        window.makeKeyAndVisible();
        auto *rules = qobject_cast<RuleViewController *>(
            mainStoryboard()
                .instantiateViewController(RuleViewController::viewControllerIdentifier)
                .release());
        navigation->pushViewController(rules, false);
        manualClock->advance(1.0);
        for (int page = 0; page < 4; ++page) {
            shots << grab(&window);
            rules->nextButtonPress();
            manualClock->advance(1.0);
        }
        shots << grab(&window);
    }
    manualClock->advance(1.0);
    Environment::install(nullptr);

    // The sheet is sized from the first shot. With 320-point screens it is 5 × (320 + 24) − 24 =
    // 1696 points wide, which is 3392 pixels.
    const QSize screen = shots.first().size() / scale;
    QImage sheet(QSize(shots.size() * (screen.width() + gap) - gap, screen.height()) * scale,
                 QImage::Format_ARGB32_Premultiplied);
    sheet.setDevicePixelRatio(scale);
    sheet.fill(QColor(0x1B, 0x1B, 0x1F));
    QPainter painter(&sheet);
    for (int i = 0; i < shots.size(); ++i)
        painter.drawImage(QPoint(i * (screen.width() + gap), 0), shots[i]);
    painter.end();

    QString device = model;
    // Each run of other characters becomes one underscore: "iPhone SE (1st generation)" becomes
    // "iPhone_SE_1st_generation_".
    device.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));
    const QString path = QDir(outputDir).filePath(QStringLiteral("rules_%1_%2.png").arg(language, device));
    if (!sheet.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        ++failures;
        return;
    }
    ++pictures;
    std::printf("%s\n", qPrintable(path));
}

} // namespace

int main(int argc, char **argv)
{
    vexlo::testing::OffscreenApplication app(argc, argv);

    QTemporaryDir temp;
    outputDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temp.filePath(QStringLiteral("gallery"));
    dataDir = temp.filePath(QStringLiteral("data"));
    QDir().mkpath(outputDir);

    const QStringList languages{QStringLiteral("EN"), QStringLiteral("RU"), QStringLiteral("DE"), QStringLiteral("IT"),
                                QStringLiteral("ES")};
    const QStringList models{QStringLiteral("iPhone SE (1st generation)"), QStringLiteral("iPhone 8"),
                             QStringLiteral("iPhone 15 Pro Max")};
    // Three models times five languages: 15 sheets are expected.
    for (const QString &model : models)
        for (const QString &language : languages)
            renderScreens(language, model);

    std::printf("%d pictures, %d failed\n", pictures, failures);
    return failures == 0 && pictures == int(languages.size() * models.size()) ? 0 : 1;
}
