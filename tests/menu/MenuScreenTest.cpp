/*
 * Implements the shared fixture of the menu tests on top of ScreenTest. SetUp puts the
 * translations, the game pictures and an empty deployment file into the bundle, then configures
 * the services client and loads English. The helpers create packs and cards in the shared data
 * context, which stay unsaved until save(). showMenu registers the screens, with plain named
 * screens for game and rules, and shows the menu in a navigation stack inside a window. Analytics
 * events are read only after the test clock moves on.
 */
#include "MenuScreenTest.h"

#include "content/CoreDataManager.h"
#include "content/Pack_punish.h"
#include "content/Pack_text.h"
#include "content/Punish.h"
#include "content/Text.h"
#include "languages/TranslateHelper.h"
#include "menu/ChooseLanguageViewController.h"
#include "menu/DetailCategoryViewController.h"
#include "menu/MenuViewController.h"
#include "screens/AlertController.h"
#include "screens/NavigationController.h"
#include "screens/Storyboard.h"
#include "screens/Window.h"
#include "services/ServicesClient.h"
#include "settings/Defaults.h"
#include "ui/ScreenGlobals.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

namespace vexlo::testing {
namespace {

// Stands in for the game and the rules screens, which live in other libraries.
class StandInScreen : public ViewController
{
public:
    // Only the object name is set, so a test can tell which screen was pushed by its name.
    explicit StandInScreen(const QString &name) { setObjectName(name); }
};

} // namespace

void MenuScreenTest::SetUp()
{
    ScreenTest::SetUp();
    // ASSERT_TRUE stops SetUp here when the copy fails. The bundle files are in place before the
    // services client is configured and a language is loaded.
    ASSERT_TRUE(copyTree(QStringLiteral(VEXLO_SOURCE_RESOURCES "/translations"), bundleDir()));
    useGamePictures();
    putBundleFile(QStringLiteral("deployment.json"), "{}");
    ServicesClient::shared().configure();
    useLanguage(QStringLiteral("EN"));
}

void MenuScreenTest::useLanguage(const QString &code)
{
    // Translations are reloaded right after the code is stored, so localized() follows the new
    // language at once.
    Defaults::setSelectedAppTranslate(code);
    TranslateHelper::shared().loadTranslations();
}

Pack_text *MenuScreenTest::addTextPack(qint32 id, const QString &name, const QString &locale, bool selected)
{
    // Created in the shared context but not saved; tests call save() after adding their cards.
    Pack_text *pack = Pack_text::create();
    pack->setPack_text_id(id);
    pack->setName(name);
    pack->setLocale(locale);
    pack->setIs_select(selected);
    return pack;
}

Pack_punish *MenuScreenTest::addPunishPack(qint32 id, const QString &name, const QString &locale, bool selected)
{
    Pack_punish *pack = Pack_punish::create();
    pack->setPack_punish_id(id);
    pack->setName(name);
    pack->setLocale(locale);
    pack->setIs_select(selected);
    return pack;
}

void MenuScreenTest::addTexts(qint32 packId, const QString &locale, int count, int firstShowCount,
                              const QString &prefix)
{
    // Ids are packId * 1000 + i, and show counts rise from firstShowCount. Pack 18 with 3 cards
    // from 5 gets ids 18000 to 18002 and counts 5 to 7; pack -1 gets negative ids, -1000 and up.
    for (int i = 0; i < count; ++i) {
        Text *text = Text::create();
        text->setText_id(packId * 1000 + i);
        text->setPack_id(packId);
        text->setLocale(locale);
        text->setText(prefix + QLatin1Char(' ') + QString::number(i));
        text->setShow_count(firstShowCount + i);
    }
}

void MenuScreenTest::addPunishments(qint32 packId, const QString &locale, int count, int firstShowCount,
                                    const QString &prefix)
{
    for (int i = 0; i < count; ++i) {
        Punish *punish = Punish::create();
        // Uses the same id and show-count scheme as addTexts.
        punish->setPunish_id(packId * 1000 + i);
        punish->setPack_id(packId);
        punish->setLocale(locale);
        punish->setText(prefix + QLatin1Char(' ') + QString::number(i));
        punish->setShow_count(firstShowCount + i);
    }
}

void MenuScreenTest::save()
{
    // Fails the test when the save reports failure.
    ASSERT_TRUE(CoreDataManager::shared().saveContext());
}

void MenuScreenTest::registerScreens()
{
    Storyboard &main = mainStoryboard();
    main.registerViewController<MenuViewController>(QStringLiteral("menuViewController"));
    main.registerViewController<DetailCategoryViewController>(QStringLiteral("detailCategoryViewController"));
    main.registerViewController<ChooseLanguageViewController>(QStringLiteral("chooseLanguageViewController"));
    // The game and rules screens are registered under their storyboard names but built as
    // StandInScreen.
    main.registerViewController(QStringLiteral("gameViewController"),
                                [] { return new StandInScreen(QStringLiteral("gameViewController")); });
    main.registerViewController(QStringLiteral("ruleViewController"),
                                [] { return new StandInScreen(QStringLiteral("ruleViewController")); });
    // Records the pack ids handed to a game and counts games opened, so tests can check what the
    // menu starts.
    MenuViewController::setGameScreenInputs(
        [this](ViewController *, const QList<qint32> &texts, const QList<qint32> &punishments) {
            gameTextPacks = texts;
            gamePunishPacks = punishments;
            ++gamesOpened;
        });
}

MenuViewController *MenuScreenTest::showMenu()
{
    // Registers the screens on every call, so the storyboard knows them before the menu is built.
    registerScreens();
    auto *menu = qobject_cast<MenuViewController *>(
        mainStoryboard().instantiateViewController(QStringLiteral("menuViewController")).release());
    // The stack is kept for topScreen() and navigation().
    stack = new NavigationController(menu);
    showInWindow(stack);
    settle();
    return menu;
}

ViewController *MenuScreenTest::topScreen() const
{
    // Null until showMenu has run.
    return stack ? stack->topViewController() : nullptr;
}

AlertController *MenuScreenTest::presentedAlert() const
{
    Window *window = Window::keyWindow();
    // Null when there is no key window, or when its topmost screen is not an AlertController.
    return window ? qobject_cast<AlertController *>(window->topmostViewController()) : nullptr;
}

QList<QJsonObject> MenuScreenTest::loggedEvents()
{
    // Each call moves the test clock on by 1.0 before reading, so repeated reads also advance
    // time.
    clock().advance(1.0);
    return VexloTest::loggedEvents();
}

QStringList MenuScreenTest::loggedNames()
{
    QStringList names;
    // Keeps only the names, in logged order, for the contains checks in the tests.
    for (const QJsonObject &event : loggedEvents())
        names << event.value(QStringLiteral("name")).toString();
    return names;
}

} // namespace vexlo::testing
