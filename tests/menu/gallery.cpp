// Renders the menu, the pack preview and the language screen offscreen to PNG, in every
// interface language on a small and a tall phone, with the real content, texts and
// pictures, so that a person can look at them:
//     menu_gallery <folder>
// Every picture is also checked: no text cut off or outside the screen, no translation
// key standing in for a text. Without a folder it renders into a temporary one and only
// checks (the test suite runs it that way).

#include "ManualClock.h"
#include "OffscreenApplication.h"
#include "TestRandom.h"
#include "content/CoreDataManager.h"
#include "content/Pack_punish.h"
#include "content/Pack_text.h"
#include "core/Device.h"
#include "core/Environment.h"
#include "languages/AppLanguage.h"
#include "languages/TranslateHelper.h"
#include "menu/ChooseLanguageViewController.h"
#include "menu/DetailCategoryViewController.h"
#include "menu/MenuViewController.h"
#include "menu/PackTableView.h"
#include "screens/NavigationController.h"
#include "screens/Storyboard.h"
#include "screens/Window.h"
#include "settings/Defaults.h"
#include "ui/ScreenGlobals.h"
#include "ui/SegmentedSwitch.h"
#include "views/Button.h"
#include "views/PagingView.h"

#include <QApplication>
#include <QDir>
#include <QFontMetricsF>
#include <QLabel>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

using namespace vexlo;

namespace {

// Folder the PNGs are written to, set once by main.
QString outputDir;
// Count of every problem reported through fail; main turns a non-zero count into exit code 1.
int failures = 0;
// PNGs written so far, compared in main with the expected total.
int pictures = 0;
// The clock of the Environment installed for the current pass; the Environment owns it, and each
// renderDevice replaces it.
testing::ManualClock *manualClock = nullptr;

// Every key these screens look up.
const char *const screenKeys[] = {"settings", "begin", "expressions", "punishment", "chooseLang", "howPlay",
                                  "back", "totalSaying", "totalPunisments", "andOneMoreSaying",
                                  "andFewMoreSaying", "andManyMoreSaying", "andOtherMoreSaying", "onRight",
                                  "onLeft", "errorSelectedTextPack", "errorSelectedPunishPack", "attention"};

// Reports a problem and counts it, without stopping the run, so one pass lists all its problems.
void fail(const QString &where, const QString &what)
{
    std::fprintf(stderr, "%s: %s\n", qPrintable(where), qPrintable(what));
    ++failures;
}

// True when the widget lies in a scrolling area, where being outside the screen is normal.
bool scrolls(const QWidget *widget)
{
    // Walks up the parent chain to any paging view or pack table.
    for (const QWidget *w = widget; w; w = w->parentWidget())
        if (qobject_cast<const PagingView *>(w) || qobject_cast<const PackTableView *>(w))
            return true;
    return false;
}

// Wrapped labels must fit their height, and single-line labels their width, each with 1 px of
// slack. Labels must lie inside the screen unless they scroll. Button titles, in the font the
// button fits them to, must leave 8 px of the width free.
void checkTexts(QWidget *screen, const QString &where)
{
    const QRect bounds = screen->rect();
    for (QLabel *label : screen->findChildren<QLabel *>()) {
        // Hidden or empty labels cannot be cut off and are skipped.
        if (!label->isVisibleTo(screen) || label->text().isEmpty())
            continue;
        const QString name = where + QLatin1Char('/') + label->objectName() + QStringLiteral(" \"") + label->text() + QLatin1Char('"');
        if (label->wordWrap()) {
            if (label->heightForWidth(label->width()) > label->height() + 1)
                fail(name, QStringLiteral("needs more lines than it has"));
        } else if (QFontMetricsF(label->font()).horizontalAdvance(label->text()) > label->width() + 1) {
            fail(name, QStringLiteral("is cut off"));
        }
        const QRect onScreen(label->mapTo(screen, QPoint(0, 0)), label->size());
        if (!scrolls(label) && !bounds.contains(onScreen))
            fail(name, QStringLiteral("lies outside the screen"));
    }
    for (Button *button : screen->findChildren<Button *>()) {
        const QString title = button->currentTitle();
        if (!button->isVisibleTo(screen) || title.isEmpty())
            continue;
        if (QFontMetricsF(button->fittedTitleFont()).horizontalAdvance(title) > button->width() - 8)
            fail(where + QLatin1Char('/') + button->objectName(), QStringLiteral("title \"%1\" is cut off").arg(title));
    }
}

// The clock moves 2 s first so running animations and delays finish before the check and the
// picture.
void save(Window *window, const QString &name)
{
    manualClock->advance(2.0);
    checkTexts(window, name);
    const qreal scale = 2.0;
    // Rendered at twice the logical size with a matching device pixel ratio, so a 320×568 window
    // makes a 640×1136 image while drawing still uses logical coordinates; white fills whatever
    // the window leaves transparent.
    QImage image(window->size() * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::white);
    window->render(&image);
    const QString path = QDir(outputDir).filePath(name + QStringLiteral(".png"));
    // A file that cannot be written counts as a problem and not as a picture.
    if (!image.save(path)) {
        fail(path, QStringLiteral("cannot be written"));
        return;
    }
    ++pictures;
    std::printf("%s\n", qPrintable(path));
}

// Registers the three screens under the identifiers the menu and this program instantiate them by.
void registerScreens()
{
    Storyboard &main = mainStoryboard();
    main.registerViewController<MenuViewController>(QStringLiteral("menuViewController"));
    main.registerViewController<DetailCategoryViewController>(QStringLiteral("detailCategoryViewController"));
    main.registerViewController<ChooseLanguageViewController>(QStringLiteral("chooseLanguageViewController"));
}

// Each pass installs a fresh Environment with its own data folder, a manual clock and TestRandom.
// It sets the phone model and the language, then checks every key. The prefix names the pictures,
// for example "small_en_menu_statements".
void renderDevice(const QString &model, const QString &tag, const QString &code, const QString &dataDir)
{
    auto scheduler = std::make_unique<testing::ManualClock>();
    manualClock = scheduler.get();
    Environment::install(std::make_unique<Environment>(dataDir, QStringLiteral(VEXLO_SOURCE_RESOURCES),
                                                       std::move(scheduler),
                                                       std::make_unique<testing::TestRandom>()));
    Device::current().setModel(model);
    Defaults::setSelectedAppTranslate(code);
    TranslateHelper::shared().loadTranslations();
    // localized gives the key back when no text exists for it, so an unchanged key is a missing
    // translation.
    for (const char *key : screenKeys)
        if (localized(QString::fromLatin1(key)) == QString::fromLatin1(key))
            fail(code, QStringLiteral("no text for the key \"%1\"").arg(QString::fromLatin1(key)));
    CoreDataManager::shared().importContent();
    registerScreens();
    const QString prefix = tag + QLatin1Char('_') + code.toLower() + QLatin1Char('_');

    {
        // release() takes the menu out of the unique_ptr, and the NavigationController is built
        // around the raw pointer.
        auto *menu = qobject_cast<MenuViewController *>(
            mainStoryboard()
                .instantiateViewController(QStringLiteral("menuViewController"))
                .release());
        auto *navigation = new NavigationController(menu);
        Window window;
        window.setRootViewController(navigation);
        window.makeKeyAndVisible();
        // One pack left unticked, to show both ticks.
        if (!menu->allTextPacks.empty()) {
            menu->displayType = MenuDisplayType::Text;
            menu->toggleSelection(int(menu->allTextPacks.size()) - 1);
        }
        save(&window, prefix + QStringLiteral("menu_statements"));

        // Selects the item without animation and calls tabChanged directly, as the switch's action
        // would.
        menu->segmentControl->selectItemAt(1, false);
        menu->tabChanged(1);
        save(&window, prefix + QStringLiteral("menu_punishments"));
        menu->segmentControl->selectItemAt(0, false);
        menu->tabChanged(0);

        if (!menu->allTextPacks.empty()) {
            // Previews the first statement pack, then scrolls to its last item for the
            // "preview_more" picture before closing.
            menu->openPackPreview(menu->textsTableView, 0);
            save(&window, prefix + QStringLiteral("preview_statements"));
            if (auto *preview = qobject_cast<DetailCategoryViewController *>(navigation->topViewController())) {
                preview->collectionView->scrollToItem(preview->numberOfItems() - 1, true);
                save(&window, prefix + QStringLiteral("preview_more"));
                preview->closeButtonPress();
            }
            // The extra second lets the close transition finish before the next screen is opened.
            manualClock->advance(1.0);
        }
        menu->tabChanged(1);
        if (!menu->allPunishPacks.empty()) {
            // Previews the last punishment pack.
            menu->openPackPreview(menu->punishTableView, int(menu->allPunishPacks.size()) - 1);
            save(&window, prefix + QStringLiteral("preview_punishments"));
            if (auto *preview = qobject_cast<DetailCategoryViewController *>(navigation->topViewController()))
                preview->closeButtonPress();
            manualClock->advance(1.0);
        }

        // The flag button opens the language screen for the last picture of the pass.
        menu->flagButtonPress();
        save(&window, prefix + QStringLiteral("languages"));
        navigation->popViewController(false);
        manualClock->advance(1.0);
    }
    // Deletes the objects queued with deleteLater while their Environment is still installed, then
    // uninstalls it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Environment::install(nullptr);
}

} // namespace

int main(int argc, char **argv)
{
    vexlo::testing::OffscreenApplication app(argc, argv);

    // The temporary folder always holds the data folders, and the pictures too when no folder is
    // given; it is removed on exit.
    QTemporaryDir temp;
    // Any first argument is the folder to keep the pictures in.
    const bool keep = argc > 1;
    outputDir = keep ? QString::fromLocal8Bit(argv[1]) : temp.filePath(QStringLiteral("gallery"));
    QDir().mkpath(outputDir);

    const std::pair<const char *, const char *> devices[] = {{"iPhone SE (1st generation)", "small"},
                                                             {"iPhone 14 Pro Max", "tall"}};
    // Numbers the data folders so each pass starts on an empty store of its own.
    int run = 0;
    for (const auto &[model, tag] : devices)
        for (AppLanguage language : AppLanguage::allLanguages)
            renderDevice(QString::fromLatin1(model), QString::fromLatin1(tag), language.rawValue(),
                         temp.filePath(QStringLiteral("data%1").arg(run++)));

    std::printf("%d pictures, %d problems\n", pictures, failures);
    // Success needs no problems and exactly 2 × 5 × 6 pictures: 2 devices, 5 passes per device,
    // and 6 pictures per pass (menu_statements, menu_punishments, preview_statements,
    // preview_more, preview_punishments, languages); a pass without packs writes fewer pictures
    // and fails the count.
    return failures == 0 && pictures == 2 * 5 * 6 ? 0 : 1;
}
