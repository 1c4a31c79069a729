#include "MenuScreenTest.h"
#include "content/CoreDataManager.h"
#include "content/OwnCards.h"
#include "content/OwnPack.h"
#include "content/Pack_punish.h"
#include "content/Pack_text.h"
#include "core/NotificationCenter.h"
#include "editor/OwnCardsViewController.h"
#include "languages/TranslateHelper.h"
#include "menu/ChooseLanguageViewController.h"
#include "menu/DetailCategoryViewController.h"
#include "menu/MenuCategoryTableViewCell.h"
#include "menu/MenuViewController.h"
#include "menu/PackTableView.h"
#include "prompts/CommonData.h"
#include "prompts/RateAppView.h"
#include "screens/AlertController.h"
#include "screens/NavigationController.h"
#include "services/AnalyticsEvents.h"
#include "services/ServicesClient.h"
#include "settings/Defaults.h"
#include "ui/CustomNavigationBar.h"
#include "ui/DefaultButton.h"
#include "ui/FocusRing.h"
#include "ui/SegmentedSwitch.h"
#include "views/Button.h"
#include "views/ImageView.h"

#include <QApplication>
#include <QCoreApplication>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

namespace vexlo::testing {
namespace {

// Sends a press and then a release at the same widget-local point straight to the widget with
// sendEvent, so the click is handled at once and no window system is involved; the default point
// (20,20) is inside any widget bigger than that.
void tap(QWidget *widget, QPoint at = {20, 20})
{
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    // The release reports Qt::NoButton as the buttons still held, because the left button has just
    // gone up.
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

// Sends only a KeyPress; a control that acts on key release needs a separate KeyRelease, as the
// keyboard test sends after Space.
void press(QWidget *widget, int key)
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

// Reads each shown row's title in table order; the shown rows include the own pack's row at the
// end, as in the expected lists ending in "MY STATEMENTS".
QStringList rowTitles(PackTableView *table)
{
    QStringList titles;
    for (int row = 0; row < table->numberOfRowsShown(); ++row)
        titles << table->cellForRowAt(row)->titleLabel->text();
    return titles;
}

// Same walk as rowTitles, collecting each shown row's tick state, the own pack's row included.
QList<bool> rowTicks(PackTableView *table)
{
    QList<bool> ticks;
    for (int row = 0; row < table->numberOfRowsShown(); ++row)
        ticks << table->cellForRowAt(row)->isTicked();
    return ticks;
}

// Fixture that adds a shared set of packs on top of MenuScreenTest.
class MenuTest : public MenuScreenTest
{
protected:
    // Two statement packs and two punishment packs in English, one pack of each in Russian.
    void addEveningPacks(bool textsTicked, bool punishmentsTicked)
    {
        // Only the first English pack of each kind takes the caller's tick; the second is always
        // unticked and the Russian packs always ticked, so an English menu shows text ticks
        // [textsTicked, false, own]. Ids 10 and 15 are reused across languages, so a pack is told
        // apart by id and locale together.
        addTextPack(10, QStringLiteral("General"), QStringLiteral("en"), textsTicked);
        addTextPack(12, QStringLiteral("Erotic"), QStringLiteral("en"), false);
        addPunishPack(15, QStringLiteral("General"), QStringLiteral("en"), punishmentsTicked);
        addPunishPack(16, QStringLiteral("Crazy"), QStringLiteral("en"), false);
        addTextPack(10, QStringLiteral("Разное"), QStringLiteral("ru"), true);
        addPunishPack(15, QStringLiteral("Разное"), QStringLiteral("ru"), true);
        // Stores the rows before showMenu, so the menu's first fetch finds them.
        save();
    }
};

// One row of the parameter table: name becomes the test's suffix, the flags choose the packs, and
// messageKey is the translation key the alert's message must match.
struct PlayCase
{
    const char *name;
    bool withPacks;
    bool textsTicked;
    bool punishmentsTicked;
    const char *messageKey; // null: the game opens
};

// Fixture that gives the MenuTest packs to each PlayCase.
class PlayCheck : public MenuTest, public ::testing::WithParamInterface<PlayCase>
{
};

TEST_P(PlayCheck, OpensTheGameOnlyWithBothKindsTicked)
{
    const PlayCase c = GetParam();
    if (c.withPacks)
        addEveningPacks(c.textsTicked, c.punishmentsTicked);
    MenuViewController *menu = showMenu();
    // Clicks the button directly instead of tapping, so no mouse position is involved.
    menu->playButton->click();
    // The alert comes on the next turn of the main queue, not inside the tap.
    EXPECT_EQ(presentedAlert(), nullptr);
    // Runs the queued work, which shows either the alert or the game.
    settle();

    // Alert case: exactly one "OK" action, no game opened, the menu still on top, and triggering
    // the action dismisses the alert after the next settle.
    if (c.messageKey) {
        AlertController *alert = presentedAlert();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->title(), localized(QStringLiteral("attention")));
        EXPECT_EQ(alert->message(), localized(QString::fromLatin1(c.messageKey)));
        ASSERT_EQ(alert->actions().size(), 1);
        EXPECT_EQ(alert->actions().first().title, QStringLiteral("OK"));
        EXPECT_EQ(gamesOpened, 0);
        EXPECT_EQ(topScreen(), menu);
        alert->triggerAction(0);
        settle();
        EXPECT_EQ(presentedAlert(), nullptr);
    } else {
        EXPECT_EQ(presentedAlert(), nullptr);
        EXPECT_EQ(gamesOpened, 1);
        EXPECT_EQ(topScreen()->objectName(), QStringLiteral("gameViewController"));
    }
    // Both play events come first, whatever the check then says.
    const QStringList names = loggedNames();
    // indexOf gives -1 when the event is missing, hence ASSERT_GE; names.value() returns an empty
    // string past the end, so a missing playClicked fails the comparison instead of crashing.
    const qsizetype start = names.indexOf(events::startGame);
    ASSERT_GE(start, 0);
    EXPECT_EQ(names.value(start + 1), events::playClicked);
}

// "NoStatementPack" has punishments ticked and still gets the statement message, and
// "NothingTicked" gets it too, so statements are checked before punishments. An empty store
// ("NoPackOfTheLanguage") alerts like an unticked one. The lambda turns each case's name into the
// test name, so names must be valid test identifiers.
INSTANTIATE_TEST_SUITE_P(
    Menu, PlayCheck,
    ::testing::Values(PlayCase{"NoPackOfTheLanguage", false, false, false, "errorSelectedTextPack"},
                      PlayCase{"NothingTicked", true, false, false, "errorSelectedTextPack"},
                      PlayCase{"NoStatementPack", true, false, true, "errorSelectedTextPack"},
                      PlayCase{"NoPunishmentPack", true, true, false, "errorSelectedPunishPack"},
                      PlayCase{"BothKinds", true, true, true, nullptr}),
    [](const ::testing::TestParamInfo<PlayCase> &info) { return std::string(info.param.name); });

// Rows come out in id order whatever the insertion order: GENERAL 10, SEVERAL PLAYERS 11, EROTIC
// 12, CRAZY 19. The Russian pack 12 is left out and the titles are upper-cased. The game gets only
// ticked ids in that order, {10, 12, 19}, without the unticked 11 or the unticked own pack;
// punishments likewise get {15, 17} without 16.
TEST_F(MenuTest, HandsTheGameTheTickedIdsOfEachKindInListOrder)
{
    // Stored out of order, with packs of another language in between.
    addTextPack(19, QStringLiteral("Crazy"), QStringLiteral("en"), true);
    addTextPack(11, QStringLiteral("Several players"), QStringLiteral("en"), false);
    addTextPack(12, QStringLiteral("Erotic"), QStringLiteral("ru"), true);
    addTextPack(10, QStringLiteral("General"), QStringLiteral("en"), true);
    addTextPack(12, QStringLiteral("Erotic"), QStringLiteral("en"), true);
    addPunishPack(17, QStringLiteral("Great fun"), QStringLiteral("en"), true);
    addPunishPack(16, QStringLiteral("Crazy"), QStringLiteral("en"), false);
    addPunishPack(15, QStringLiteral("General"), QStringLiteral("en"), true);
    save();
    MenuViewController *menu = showMenu();

    EXPECT_EQ(rowTitles(menu->textsTableView),
              (QStringList{QStringLiteral("GENERAL"), QStringLiteral("SEVERAL PLAYERS"), QStringLiteral("EROTIC"),
                           QStringLiteral("CRAZY"), QStringLiteral("MY STATEMENTS")}));
    menu->playButton->click();
    settle();
    EXPECT_EQ(gameTextPacks, (QList<qint32>{10, 12, 19}));
    EXPECT_EQ(gamePunishPacks, (QList<qint32>{15, 17}));
}

TEST_F(MenuTest, TicksAreSavedAtOnceAndSurviveARestart)
{
    addEveningPacks(true, true);
    MenuViewController *menu = showMenu();
    // The own pack, last, was never ticked.
    EXPECT_EQ(rowTicks(menu->textsTableView), (QList<bool>{true, false, false}));

    // Tick "Erotic", then switch to the punishments and untick "General" there.
    menu->textsTableView->cellForRowAt(1)->actionButton->click();
    // The model flag flips during the click, and the context already has no unsaved changes, so
    // the tick is stored within the same call.
    EXPECT_TRUE(menu->allTextPacks[1]->is_select());
    EXPECT_FALSE(CoreDataManager::shared().mainContext().hasChanges());
    // The row's visible tick only updates after the queued work runs.
    settle();
    EXPECT_EQ(rowTicks(menu->textsTableView), (QList<bool>{true, true, false}));
    // A point 60 px right of the switch's centre falls on its right-hand item, the punishments.
    tap(menu->segmentControl, menu->segmentControl->rect().center() + QPoint(60, 0));
    settle();
    EXPECT_EQ(menu->displayType, MenuDisplayType::Punish);
    EXPECT_TRUE(menu->textsTableView->isHidden());
    EXPECT_FALSE(menu->punishTableView->isHidden());
    // Unticks row 0, "General", the only ticked punishment, leaving all three unticked.
    menu->punishTableView->cellForRowAt(0)->actionButton->click();
    settle();
    EXPECT_EQ(rowTicks(menu->punishTableView), (QList<bool>{false, false, false}));
    // Only the one row of the list on display changed.
    EXPECT_EQ(rowTicks(menu->textsTableView), (QList<bool>{true, true, false}));

    // Deleting the stack destroys the menu before the relaunch, so the next showMenu builds a
    // fresh one from the stored ticks.
    delete navigation();
    relaunch();
    useLanguage(QStringLiteral("EN"));
    MenuViewController *again = showMenu();
    EXPECT_EQ(rowTicks(again->textsTableView), (QList<bool>{true, true, false}));
    EXPECT_EQ(rowTicks(again->punishTableView), (QList<bool>{false, false, false}));
    // The Russian packs kept theirs.
    useLanguage(QStringLiteral("RU"));
    again->fetchPacks();
    EXPECT_EQ(rowTicks(again->textsTableView), (QList<bool>{true, false}));
}

// Three German packs are added next to the English and Russian ones, so the refreshed lists must
// drop every pack of another language.
TEST_F(MenuTest, ALanguageChangeWhileShownRetitlesEverythingAndListsOnlyThatLanguagesPacks)
{
    addEveningPacks(true, true);
    addTextPack(19, QStringLiteral("Verrückt"), QStringLiteral("de"), false);
    addTextPack(10, QStringLiteral("Allgemeines"), QStringLiteral("de"), true);
    addPunishPack(17, QStringLiteral("Schönen abend"), QStringLiteral("de"), true);
    save();
    MenuViewController *menu = showMenu();
    EXPECT_EQ(menu->navigationBar->titleLabel()->text(), QStringLiteral("SETTINGS"));
    EXPECT_EQ(menu->navigationBar->leftButton()->image(Button::State::Normal).name(), QStringLiteral("en_flag"));

    // The language screen stores the code, loads the texts and announces the change.
    Defaults::setSelectedAppTranslate(QStringLiteral("DE"));
    TranslateHelper::shared().loadTranslations();
    NotificationCenter::defaultCenter().post(appLanguageChangedNotification);
    // The menu refreshes on the next turn of the main queue.
    EXPECT_EQ(menu->navigationBar->titleLabel()->text(), QStringLiteral("SETTINGS"));
    settle();

    // After settle the bar title is the German text, upper-cased.
    EXPECT_EQ(menu->navigationBar->titleLabel()->text(), QStringLiteral("EINSTELLUNGEN"));
    // Every button state carries the same title and flag, and the flag is drawn with Original
    // rendering, in its own colours rather than tinted.
    for (auto state : {Button::State::Normal, Button::State::Selected, Button::State::Highlighted,
                       Button::State::Disabled}) {
        EXPECT_EQ(menu->playButton->title(state), QStringLiteral("SPIELEN"));
        EXPECT_EQ(menu->navigationBar->leftButton()->image(state).name(), QStringLiteral("de_flag"));
        EXPECT_EQ(menu->navigationBar->leftButton()->imageRendering(state), Button::Rendering::Original);
    }
    EXPECT_EQ(menu->segmentControl->titleForItem(0), QStringLiteral("AUSSAGEN"));
    EXPECT_EQ(menu->segmentControl->titleForItem(1), QStringLiteral("STRAFEN"));
    // Only German packs remain, in id order: Allgemeines 10 before Verrückt 19, although Verrückt
    // was added first; the own pack's row stays last.
    EXPECT_EQ(rowTitles(menu->textsTableView), (QStringList{QStringLiteral("ALLGEMEINES"), QStringLiteral("VERRÜCKT"),
                                                            QStringLiteral("MEINE AUSSAGEN")}));
    // The German ticks come from the stored rows: 10 ticked, 19 not, own pack not.
    EXPECT_EQ(rowTicks(menu->textsTableView), (QList<bool>{true, false, false}));
    EXPECT_EQ(rowTitles(menu->punishTableView),
              (QStringList{QStringLiteral("SCHÖNEN ABEND"), QStringLiteral("MEINE STRAFEN")}));
    menu->playButton->click();
    settle();
    // The game gets the German ids only, 10 and 17, not the English ticked 10 and 15 by locale.
    EXPECT_EQ(gameTextPacks, (QList<qint32>{10}));
    EXPECT_EQ(gamePunishPacks, (QList<qint32>{17}));
}

TEST_F(MenuTest, TheListNotOnDisplayIsBuiltWhenItIsShownWithThePacksOfThatMoment)
{
    addEveningPacks(true, true);
    MenuViewController *menu = showMenu();
    // Counts the cell widgets that exist as children of the table, shown or not, which tells
    // whether the list was built.
    const auto builtRows = [](PackTableView *table) {
        return table->findChildren<MenuCategoryTableViewCell *>().size();
    };
    // The statement list on display has 3 rows (two packs and the own pack); the hidden punishment
    // list has none yet.
    EXPECT_EQ(builtRows(menu->textsTableView), 3);
    EXPECT_EQ(builtRows(menu->punishTableView), 0);

    // A pack added meanwhile is there when the list comes on screen.
    addPunishPack(17, QStringLiteral("Evening"), QStringLiteral("en"), true);
    save();
    // Refetching the data still builds no cells for the hidden list.
    menu->fetchPacks();
    EXPECT_EQ(builtRows(menu->punishTableView), 0);
    tap(menu->segmentControl, menu->segmentControl->rect().center() + QPoint(60, 0));
    settle();
    // Shown now with 4 rows: GENERAL 15, CRAZY 16, the new EVENING 17, and the own pack, with
    // ticks true, false, true, false.
    EXPECT_EQ(builtRows(menu->punishTableView), 4);
    EXPECT_EQ(rowTitles(menu->punishTableView), (QStringList{QStringLiteral("GENERAL"), QStringLiteral("CRAZY"),
                                                             QStringLiteral("EVENING"), QStringLiteral("MY PUNISHMENTS")}));
    EXPECT_EQ(rowTicks(menu->punishTableView), (QList<bool>{true, false, true, false}));
}

TEST_F(MenuTest, ARowTapOpensThePreviewOfThatPackAndKind)
{
    addEveningPacks(true, true);
    MenuViewController *menu = showMenu();
    tap(menu->segmentControl, menu->segmentControl->rect().center() + QPoint(60, 0));
    settle();
    // Taps the body of row 1, "Crazy", rather than its tick button.
    tap(menu->punishTableView->cellForRowAt(1), {30, 20});
    settle();

    auto *preview = qobject_cast<DetailCategoryViewController *>(topScreen());
    ASSERT_NE(preview, nullptr);
    // The preview holds the same pack object as the menu's list (pointer equality) and the
    // punishment kind.
    EXPECT_EQ(preview->packData, menu->allPunishPacks[1]);
    EXPECT_EQ(preview->categoryType, MenuDisplayType::Punish);
    const QList<QJsonObject> events = loggedEvents();
    QStringList packEvents;
    // Builds "name=first parameter value" for the two pack events; begin() takes the first key in
    // QJsonObject's sorted key order. The expected list shows the pack view logged before the
    // open, each naming the pack with a kind suffix.
    for (const QJsonObject &e : events)
        if (e.value(QStringLiteral("name")) == events::packageView || e.value(QStringLiteral("name")) == events::openPack)
            packEvents << e.value(QStringLiteral("name")).toString() + QLatin1Char('=')
                    + e.value(QStringLiteral("parameters")).toObject().begin().value().toString();
    EXPECT_EQ(packEvents, (QStringList{QStringLiteral("packageViewIOSAppEvent=Crazy_punishPack"),
                                       QStringLiteral("Open_pack=Crazy_punishPack")}));
    // Switching the tab is logged too.
    EXPECT_TRUE(loggedNames().contains(events::tabChanged));

    // The tick button does not open it: it only ticks.
    preview->closeButton->click();
    settle();
    EXPECT_EQ(topScreen(), menu);
    menu->punishTableView->cellForRowAt(1)->actionButton->click();
    settle();
    EXPECT_EQ(topScreen(), menu);
}

TEST_F(MenuTest, TheOwnPackEndsEachListSaysWhenItIsEmptyKeepsItsTickAndOpensItsEditor)
{
    addEveningPacks(true, true);
    // Adds one punishment card and asserts that add returned a card; the statement own pack stays
    // empty.
    ASSERT_TRUE(OwnCards().add(OwnCardKind::Punishment, QStringLiteral("Secret dare <A> times"), false).card);
    MenuViewController *menu = showMenu();
    // The own pack's row is always the last one shown.
    const auto ownRow = [](PackTableView *table) { return table->cellForRowAt(table->numberOfRowsShown() - 1); };
    // Reads the accessible description only while the subtitle label is visible, so a hidden label
    // counts as no subtitle.
    const auto subtitle = [](MenuCategoryTableViewCell *cell) {
        return cell->subtitleLabel->isHidden() ? QString() : cell->accessibleDescription();
    };
    EXPECT_EQ(ownRow(menu->textsTableView)->titleLabel->text(), QStringLiteral("MY STATEMENTS"));
    EXPECT_EQ(subtitle(ownRow(menu->textsTableView)), localized(QStringLiteral("ownPackEmpty")));
    // The empty own pack's label also carries text of its own.
    EXPECT_FALSE(ownRow(menu->textsTableView)->subtitleLabel->text().isEmpty());
    // Shipped rows and a pack with cards carry no second line.
    EXPECT_TRUE(subtitle(menu->textsTableView->cellForRowAt(0)).isEmpty());

    // Ticked like any pack: saved by the own-card store, handed to the game last.
    ownRow(menu->textsTableView)->actionButton->click();
    settle();
    EXPECT_TRUE(ownRow(menu->textsTableView)->isTicked());
    menu->playButton->click();
    settle();
    // The own statement pack's id is handed to the game after the shipped pack 10.
    EXPECT_EQ(gameTextPacks, (QList<qint32>{10, OwnPack::statementPackId}));
    EXPECT_EQ(gamePunishPacks, (QList<qint32>{15}));

    // Pops the game screen before the stack is deleted.
    navigation()->popToRootViewController(false);
    delete navigation();
    relaunch();
    // Services are configured again after the relaunch so that the events logged below still reach
    // the analytics log.
    ServicesClient::shared().configure();
    useLanguage(QStringLiteral("EN"));
    menu = showMenu();
    EXPECT_TRUE(ownRow(menu->textsTableView)->isTicked());
    tap(menu->segmentControl, menu->segmentControl->rect().center() + QPoint(60, 0));
    settle();
    EXPECT_EQ(ownRow(menu->punishTableView)->titleLabel->text(), QStringLiteral("MY PUNISHMENTS"));
    // The punishment own pack has its card, so no subtitle, and it was never ticked.
    EXPECT_TRUE(subtitle(ownRow(menu->punishTableView)).isEmpty());
    EXPECT_FALSE(ownRow(menu->punishTableView)->isTicked());

    // A tap opens the editor of that kind, not the preview; the events name no card.
    tap(ownRow(menu->punishTableView), {30, 20});
    settle();
    auto *editor = qobject_cast<OwnCardsViewController *>(topScreen());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->kind(), OwnCardKind::Punishment);
    EXPECT_EQ(editor->listedCards().size(), 1u);
    const QList<QJsonObject> events = loggedEvents();
    QStringList packEvents;
    for (const QJsonObject &e : events) {
        // No logged event may contain the card's text.
        EXPECT_FALSE(QJsonDocument(e).toJson().contains("Secret dare"));
        if (e.value(QStringLiteral("name")) == events::packageView || e.value(QStringLiteral("name")) == events::openPack)
            packEvents << e.value(QStringLiteral("name")).toString() + QLatin1Char('=')
                    + e.value(QStringLiteral("parameters")).toObject().begin().value().toString();
    }
    // The pack events name the own pack as "own_punishPack", not a card.
    EXPECT_EQ(packEvents, (QStringList{QStringLiteral("packageViewIOSAppEvent=own_punishPack"),
                                       QStringLiteral("Open_pack=own_punishPack")}));
}

TEST_F(MenuTest, TheBarOpensTheLanguageScreenAndTheRules)
{
    MenuViewController *menu = showMenu();
    menu->navigationBar->leftButton()->click();
    settle();
    EXPECT_NE(qobject_cast<ChooseLanguageViewController *>(topScreen()), nullptr);
    // Pops without animation so the next click lands on the menu at once.
    navigation()->popViewController(false);
    menu->navigationBar->rightButton()->click();
    settle();
    EXPECT_EQ(topScreen()->objectName(), QStringLiteral("ruleViewController"));
    // The rules button keeps the same image even in its disabled state.
    EXPECT_EQ(menu->navigationBar->rightButton()->image(Button::State::Disabled).name(),
              QStringLiteral("question_circle"));
    const QStringList names = loggedNames();
    EXPECT_TRUE(names.contains(events::flagClicked));
    EXPECT_TRUE(names.contains(events::onboardingClicked));
}

TEST_F(MenuTest, AsksForTheRatePromptOnItsFirstAppearanceOnly)
{
    // A session that has just played its fifteenth statement makes the prompt due.
    CommonData::shared().countTaskPlayPerSession = CommonData::statementsPerPrompt;
    MenuViewController *menu = showMenu();
    // showMenu returns after the first appearance, which shows the rate view.
    EXPECT_TRUE(menu->isFirstViewDidAppear);
    ASSERT_NE(CommonData::shared().rateView, nullptr);
    // Hiding the prompt clears rateView only after the queued work runs.
    CommonData::shared().hideRateView();
    settle();
    ASSERT_EQ(CommonData::shared().rateView, nullptr);

    // Leaving for the language screen and popping back makes the menu appear again; the prompt
    // must not come back then.
    menu->navigationBar->leftButton()->click();
    settle();
    navigation()->popViewController(false);
    settle();
    EXPECT_EQ(CommonData::shared().rateView, nullptr);
}

TEST_F(MenuTest, AWholeRoundCanBeDrivenFromTheKeyboard)
{
    // Statements start unticked and punishments ticked, so ticking "General" with the keyboard is
    // the step under test.
    addEveningPacks(false, true);
    MenuViewController *menu = showMenu();
    QWidget *window = menu->window();
    // Focus events reach only the active window, as on the desktop.
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(window->isActiveWindow());
    // Presses Tab at the focused widget, or at the window while nothing has focus, until the
    // target has focus. It stops after 12 presses so that an unreachable control fails instead of
    // looping forever. It returns whether the target was reached.
    auto tabTo = [&](QWidget *target) {
        for (int i = 0; i < 12 && window->focusWidget() != target; ++i)
            press(window->focusWidget() ? window->focusWidget() : window, Qt::Key_Tab);
        return window->focusWidget() == target;
    };
    // Every control is reachable with Tab and has a name.
    for (QWidget *control : {static_cast<QWidget *>(menu->navigationBar->leftButton()),
                             static_cast<QWidget *>(menu->navigationBar->rightButton()),
                             static_cast<QWidget *>(menu->segmentControl.data()),
                             static_cast<QWidget *>(menu->textsTableView->cellForRowAt(0)),
                             static_cast<QWidget *>(menu->textsTableView->cellForRowAt(0)->actionButton.data()),
                             static_cast<QWidget *>(menu->playButton.data())}) {
        // Each control in the round needs a name for assistive technology and must take focus from
        // Tab; the object name labels a failure.
        EXPECT_FALSE(control->accessibleName().isEmpty()) << control->objectName().toStdString();
        EXPECT_TRUE(control->focusPolicy() & Qt::TabFocus) << control->objectName().toStdString();
    }
    ASSERT_TRUE(tabTo(menu->textsTableView->cellForRowAt(0)->actionButton));
    // A press alone does not click: the release of Space follows, then settle runs the tick.
    press(window->focusWidget(), Qt::Key_Space);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier);
    QCoreApplication::sendEvent(window->focusWidget(), &release);
    settle();
    EXPECT_TRUE(menu->allTextPacks[0]->is_select());

    // The focus is outlined where Tab took it.
    auto *ring = menu->findChild<FocusRing *>();
    ASSERT_NE(ring, nullptr);
    EXPECT_TRUE(ring->isVisible());
    EXPECT_EQ(ring->target(), menu->textsTableView->cellForRowAt(0)->actionButton.data());

    ASSERT_TRUE(tabTo(menu->segmentControl));
    EXPECT_EQ(ring->target(), menu->segmentControl.data());
    // The Right arrow on the switch selects item 1, the punishments.
    press(menu->segmentControl, Qt::Key_Right);
    settle();
    EXPECT_EQ(menu->displayType, MenuDisplayType::Punish);
    EXPECT_EQ(menu->segmentControl->currentIndex(), 1);

    // Return on row 1, "Crazy", opens its preview; Escape to the focused widget, or to the preview
    // when nothing has focus, closes it again.
    ASSERT_TRUE(tabTo(menu->punishTableView->cellForRowAt(1)));
    press(window->focusWidget(), Qt::Key_Return);
    settle();
    ASSERT_NE(qobject_cast<DetailCategoryViewController *>(topScreen()), nullptr);
    press(window->focusWidget() ? window->focusWidget() : topScreen(), Qt::Key_Escape);
    settle();
    EXPECT_EQ(topScreen(), menu);
}

} // namespace
} // namespace vexlo::testing
