// Renders the prompts offscreen to PNG on a small and a tall phone, so that a person can
// look at them:
//     prompt_gallery <folder>
// Without a folder it renders into a temporary one and only checks that every picture
// came out (the test suite runs it that way).

#include "ManualClock.h"
#include "OffscreenApplication.h"
#include "TestRandom.h"
#include "core/Device.h"
#include "core/Environment.h"
#include "languages/TranslateHelper.h"
#include "prompts/CommonData.h"
#include "prompts/NotificationViewController.h"
#include "prompts/OtherAppsViewController.h"
#include "prompts/RateAppView.h"
#include "screens/Links.h"
#include "screens/NavigationController.h"
#include "screens/Storyboard.h"
#include "screens/Window.h"
#include "settings/Defaults.h"
#include "ui/DefaultViewController.h"
#include "views/Button.h"
#include "views/Image.h"

#include "Screenshot.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

using namespace vexlo;

namespace {

// The review and store pages are not opened while pictures are taken.
class NoLinkOpener final : public LinkOpener
{
public:
    // The URL is never opened: the caller's completion is told false at once, so a prompt that
    // tries to show the review or store page carries on as after a failed open.
    void open(const QUrl &, std::function<void(bool)> completion) override
    {
        // An empty completion is skipped, since calling an empty std::function throws
        // std::bad_function_call.
        if (completion)
            completion(false);
    }
};

// Set once in main before anything is rendered; every picture goes into this folder.
QString outputDir;
// Counts pictures that could not be written and pictures that could not be found; main exits with
// 1 unless it stays at zero.
int failures = 0;
// Points at the clock that the installed Environment owns; each launch replaces it, so it is only
// valid until the next launch or Environment::install(nullptr).
testing::ManualClock *manualClock = nullptr;

// Lets animations end (`seconds` later) and writes the widget's picture.
void save(QWidget *widget, const QString &name, double seconds = 2.0)
{
    // Time on the manual clock moves only when it is advanced, so the picture shows the screen
    // `seconds` of clock time after the last step; 2 seconds unless the caller passes less.
    manualClock->advance(seconds);
    // The file name is `name` plus ".png", for example "rate_prompt_small_en.png". A failed write
    // only counts as a failure, and the run goes on to the next picture.
    if (!testing::writeScreenshot(widget, QDir(outputDir).filePath(name + QStringLiteral(".png")), Qt::transparent))
        ++failures;
}

// A fresh run on the device, in the language, with the game's own resources.
void launch(const QString &dataDir, const QString &model, const QString &language)
{
    // The previous run's environment is dropped before a new clock is made, so each prompt starts
    // from a fresh environment; manualClock dangles until it is set again below.
    Environment::install(nullptr);
    auto scheduler = std::make_unique<testing::ManualClock>();
    // The raw pointer is taken before the unique_ptr moves into the Environment, which then owns
    // the clock.
    manualClock = scheduler.get();
    Environment::install(std::make_unique<Environment>(dataDir, QStringLiteral(VEXLO_RESOURCES),
                                                       std::move(scheduler),
                                                       std::make_unique<testing::TestRandom>()));
    // The model and language are set before the translations load, so the loaded strings follow
    // the language just chosen.
    Device::current().setModel(model);
    Defaults::setSelectedAppTranslate(language);
    TranslateHelper::shared().loadTranslations();
    // The controllers are registered on every launch, so instantiateViewController finds these
    // identifiers in each fresh run.
    Storyboard &main = Storyboard::named(QStringLiteral("Main"));
    main.registerViewController<DefaultViewController>(QStringLiteral("menuViewController"));
    main.registerViewController<NotificationViewController>(
        NotificationViewController::viewControllerIdentifier);
    main.registerViewController<OtherAppsViewController>(
        OtherAppsViewController::viewControllerIdentifier);
}

// The window of the game: a turquoise screen with the background pictures, as the game's.
std::unique_ptr<Window> gameWindow(NavigationController **navigation)
{
    // release() takes the controller out of its unique_ptr; the NavigationController made below
    // gets it as its first controller.
    auto *first = qobject_cast<DefaultViewController *>(
        Storyboard::named(QStringLiteral("Main"))
            .instantiateViewController(QStringLiteral("menuViewController"))
            .release());
    first->addBackgroundImage();
    *navigation = new NavigationController(first);
    auto window = std::make_unique<Window>();
    window->setRootViewController(*navigation);
    window->makeKeyAndVisible();
    // One second of clock time lets the window's first showing settle before a prompt is put on
    // it.
    manualClock->advance(1.0);
    return window;
}

void renderDevice(const QString &dataDir, const QString &model, const QString &tag,
                  const QString &language)
{
    // For example, tag "small" and language "DE" give "small_de", so the files are named like
    // "notification_small_de.png".
    const QString suffix = tag + QLatin1Char('_') + language.toLower();

    launch(dataDir, model, language);
    NavigationController *navigation = nullptr;
    auto window = gameWindow(&navigation);
    CommonData::shared().showRateView();
    save(window.get(), QStringLiteral("rate_prompt_") + suffix);
    // at(3) is the fourth star, counting from zero; the click moves the prompt into its thanks
    // state.
    CommonData::shared().rateView->starButtons().at(3)->click();
    // The thanks state, before the prompt fades out.
    save(window.get(), QStringLiteral("rate_prompt_thanks_") + suffix, 0.5);
    // The window is destroyed before the next launch replaces the environment it was built in.
    window.reset();

    // Each prompt gets its own launch and window, all in the same data folder.
    launch(dataDir, model, language);
    window = gameWindow(&navigation);
    NotificationViewController::presentNotificationViewController();
    save(window.get(), QStringLiteral("notification_") + suffix);
    window.reset();

    launch(dataDir, model, language);
    window = gameWindow(&navigation);
    // The push is animated (true), so save's default two seconds lets it finish before the picture
    // is taken.
    navigation->pushViewController(
        Storyboard::named(QStringLiteral("Main"))
            .instantiateViewController(OtherAppsViewController::viewControllerIdentifier)
            .release(),
        true);
    save(window.get(), QStringLiteral("other_apps_") + suffix);
    window.reset();
    // No event loop runs here, so objects scheduled with deleteLater are only deleted when
    // deferred deletes are sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The prompts' own pictures side by side at their real size, and four times as large.
void renderPictures(const QString &dataDir)
{
    // Launched only so that Image::named finds the pictures in the game's resources.
    launch(dataDir, QStringLiteral("iPhone 14"), QStringLiteral("EN"));
    const QStringList names{QStringLiteral("starUnselect"),  QStringLiteral("starSelect"),
                            QStringLiteral("closeIcon"),     QStringLiteral("notificationBell"),
                            QStringLiteral("otherAppIcon1"), QStringLiteral("otherAppIcon2"),
                            QStringLiteral("otherAppIcon3"), QStringLiteral("otherAppIcon4"),
                            QStringLiteral("otherAppIcon5")};
    QWidget sheet;
    sheet.resize(390, 420);
    sheet.setAutoFillBackground(true);
    QPalette palette = sheet.palette();
    palette.setColor(QPalette::Window, Qt::white);
    sheet.setPalette(palette);
    // Twice the sheet's size in pixels (780 × 840) with a device pixel ratio of 2, so the painter
    // still works in the sheet's 390 × 420 points.
    QImage image(sheet.size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2.0);
    image.fill(Qt::white);
    QPainter painter(&image);
    // First row: each picture at its own size from (10, 10), with 6 points after each one.
    double x = 10;
    for (const QString &name : names) {
        const Image picture = Image::named(name);
        // A missing picture counts as a failure and is skipped, and the row goes on without it.
        if (picture.isNull()) {
            std::fprintf(stderr, "missing picture %s\n", qPrintable(name));
            ++failures;
            continue;
        }
        const QSizeF size = picture.size();
        picture.draw(painter, QRectF(QPointF(x, 10), size));
        x += size.width() + 6;
    }
    double bigX = 10;
    double bigY = 100;
    // Second row at y = 100: the two stars and the close icon are drawn at twice their size and
    // the bell at 1.2 times, so a 20-point star becomes 40 points wide.
    for (const QString &name : names.mid(0, 4)) {
        const Image picture = Image::named(name);
        const QSizeF size =
            picture.size() * (name == QLatin1String("notificationBell") ? 1.2 : 2.0);
        picture.draw(painter, QRectF(QPointF(bigX, bigY), size));
        bigX += size.width() + 12;
    }
    bigX = 10;
    bigY = 250;
    // The five app icons all go to 70 × 70 points at y = 250, 76 apart: x runs 10, 86, 162, 238,
    // 314, and the last one ends at 384, inside the 390-point width.
    for (const QString &name : names.mid(4)) {
        const Image picture = Image::named(name);
        picture.draw(painter, QRectF(QPointF(bigX, bigY), QSizeF(70, 70)));
        bigX += 76;
    }
    // Painting is ended before the image is saved, so every draw call is already in the image.
    painter.end();
    const QString path = QDir(outputDir).filePath(QStringLiteral("prompt_pictures.png"));
    if (!image.save(path)) {
        ++failures;
        return;
    }
    std::printf("%s\n", qPrintable(path));
}

} // namespace

int main(int argc, char **argv)
{
    vexlo::testing::OffscreenApplication app(argc, argv);
    // Every link the prompts open goes to NoLinkOpener for the whole run.
    Links::setDefaultOpenerFactory([] { return std::make_unique<NoLinkOpener>(); });

    // The temporary folder and everything in it is removed when main returns, so without a folder
    // argument only the count at the end remains.
    QTemporaryDir temp;
    const bool keep = argc > 1;
    outputDir = keep ? QString::fromLocal8Bit(argv[1]) : temp.filePath(QStringLiteral("gallery"));
    QDir().mkpath(outputDir);

    // Each device run gets its own data folder. The two small runs differ only in language.
    renderDevice(temp.filePath(QStringLiteral("small")),
                 QStringLiteral("iPhone SE (1st generation)"), QStringLiteral("small"),
                 QStringLiteral("EN"));
    renderDevice(temp.filePath(QStringLiteral("small_de")),
                 QStringLiteral("iPhone SE (1st generation)"), QStringLiteral("small"),
                 QStringLiteral("DE"));
    renderDevice(temp.filePath(QStringLiteral("tall")), QStringLiteral("iPhone 14 Pro Max"),
                 QStringLiteral("tall"), QStringLiteral("RU"));
    renderPictures(temp.filePath(QStringLiteral("pictures")));

    // The last environment is removed before the count, so nothing of the run outlives main.
    Environment::install(nullptr);
    const int pictures = int(QDir(outputDir).entryList({QStringLiteral("*.png")}).size());
    std::printf("%d pictures, %d failed\n", pictures, failures);
    // 13 is three device runs with four pictures each, plus the one sheet of pictures; PNGs that
    // were already in the given folder count too.
    return failures == 0 && pictures == 13 ? 0 : 1;
}
