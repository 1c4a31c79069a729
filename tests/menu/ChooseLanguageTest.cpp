/*
 * Exercises the language screen opened from the menu's left navigation button: its five flag
 * tiles, choosing a language by mouse or by tag, and leaving by the back button or Escape. The
 * fixture opens the screen through the menu and counts app-language-changed notifications in a
 * member. It also trims the logged analytics events to those after the screen opened. Each test
 * then checks the stored language code, the reloaded translations, the notification count, which
 * screen ends on top and which events were logged.
 */
#include "services/AnalyticsEvents.h"
#include <QCoreApplication>
#include <QKeyEvent>
#include "MenuScreenTest.h"
#include "core/NotificationCenter.h"
#include "languages/TranslateHelper.h"
#include "menu/ChooseLanguageViewController.h"
#include "menu/CountryFlagView.h"
#include "menu/MenuViewController.h"
#include "screens/NavigationController.h"
#include "screens/Storyboard.h"
#include "settings/Defaults.h"
#include "ui/CustomNavigationBar.h"
#include "ui/ScreenGlobals.h"
#include "views/Button.h"
#include "views/ImageView.h"

#include <QJsonObject>
#include <QLabel>
#include <QMouseEvent>

namespace vexlo::testing {
namespace {

class ChooseLanguageTest : public MenuScreenTest
{
protected:
    // Opens the menu, presses its left navigation button and waits with settle() so the push
    // finishes before the top screen is read. The result is null when the top screen is not a
    // ChooseLanguageViewController. The observer is added only after the screen is open, so
    // notifications counts only changes made from then on.
    ChooseLanguageViewController *openLanguages()
    {
        menu = showMenu();
        menu->navigationBar->leftButton()->click();
        settle();
        auto *screen = qobject_cast<ChooseLanguageViewController *>(topScreen());
        observation = NotificationCenter::defaultCenter().addObserver(appLanguageChangedNotification,
                                                                      [this] { ++notifications; });
        return screen;
    }

    // The events after the language screen opened (and the menu's flag event, which
    // follows the push).
    QList<QJsonObject> eventsAfterOpening()
    {
        QList<QJsonObject> events = loggedEvents();
        // Drops every event before the first one whose parameters carry the language screen's
        // name; if none matches, the list ends up empty.
        while (!events.isEmpty()
               && events.first().value(QStringLiteral("parameters")).toObject().value(events::screenName)
                   != events::screenChooseLanguage)
            events.removeFirst();
        // Then drops that screen event itself.
        if (!events.isEmpty())
            events.removeFirst();
        // The flag-click event is dropped only when it comes directly next, so the list holds just
        // what happened on the language screen.
        if (!events.isEmpty() && events.first().value(QStringLiteral("name")) == events::flagClicked)
            events.removeFirst();
        return events;
    }

    // Set by openLanguages; tests compare topScreen() with it to see that the language screen was
    // popped.
    MenuViewController *menu = nullptr;
    // Kept as a fixture member so the observer added in openLanguages stays held for the whole
    // test.
    NotificationCenter::Observation observation;
    // Raised once per appLanguageChangedNotification posted after openLanguages ran.
    int notifications = 0;
};

// Returns the first live tile with a matching tag, or null when none has it; QPointer entries of
// deleted tiles read as null and are skipped.
CountryFlagView *tileTagged(ChooseLanguageViewController *screen, int tag)
{
    for (const QPointer<CountryFlagView> &tile : std::as_const(screen->countryViews))
        if (tile && tile->tag() == tag)
            return tile;
    return nullptr;
}

TEST_F(ChooseLanguageTest, TheFiveTilesShowTheirLanguagesInOrder)
{
    ChooseLanguageViewController *screen = openLanguages();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->navigationBar->titleLabel()->text(), QStringLiteral("LANGUAGE"));
    ASSERT_EQ(screen->countryViews.size(), 5);
    // Row tag - 1 holds the title and flag image name for that tag: tag 3 reads row 2, "Deutsch"
    // and "de_flag".
    const char *expected[][2] = {{"Русский", "ru_flag"}, {"English", "en_flag"}, {"Deutsch", "de_flag"},
                                 {"Español", "es_flag"}, {"Italiano", "it_flag"}};
    for (int tag = 1; tag <= 5; ++tag) {
        CountryFlagView *tile = tileTagged(screen, tag);
        ASSERT_NE(tile, nullptr) << tag;
        EXPECT_EQ(tile->titleLabel->text(), QString::fromUtf8(expected[tag - 1][0]));
        EXPECT_EQ(tile->flagImageView->image().name(), QString::fromLatin1(expected[tag - 1][1]));
        EXPECT_FALSE(tile->flagImageView->image().isNull()) << "the picture exists";
        EXPECT_DOUBLE_EQ(tile->flagImageView->cornerRadius(), 25.0);
        EXPECT_DOUBLE_EQ(tile->flagImageView->borderWidth(), 3.0);
        EXPECT_EQ(tile->flagImageView->borderColor(), QColor(Qt::white));
        EXPECT_EQ(tile->accessibleName(), tile->titleLabel->text());
        // The tile's bottom-right corner, mapped into screen coordinates, must lie inside the
        // screen, so no tile is pushed off it.
        EXPECT_TRUE(screen->rect().contains(tile->mapTo(screen, tile->rect().bottomRight())));
    }
}

TEST_F(ChooseLanguageTest, ChoosingAnotherLanguageStoresLoadsAnnouncesAndCloses)
{
    ChooseLanguageViewController *screen = openLanguages();
    CountryFlagView *german = tileTagged(screen, 3);
    // A press and a release at the same local point (40, 40) go through the tile's own mouse
    // handling, as a real tap would, instead of calling chooseLanguage directly.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(40, 40), german->mapToGlobal(QPointF(40, 40)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(german, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(40, 40), german->mapToGlobal(QPointF(40, 40)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(german, &release);

    // Tag 3 stores the upper-case code "DE" and reloads translations at once, so localized()
    // already returns German before the screen closes.
    EXPECT_EQ(Defaults::selectedAppTranslate(), QStringLiteral("DE"));
    EXPECT_EQ(localized(QStringLiteral("settings")), QStringLiteral("Einstellungen"));
    // The notification is counted before settle(), so it is posted during the click itself.
    EXPECT_EQ(notifications, 1);
    settle();
    EXPECT_EQ(topScreen(), menu);
    // Once the menu is back on top, its upper-case title follows the new language.
    EXPECT_EQ(menu->navigationBar->titleLabel()->text(), QStringLiteral("EINSTELLUNGEN"));
    const QList<QJsonObject> events = eventsAfterOpening();
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].value(QStringLiteral("name")).toString(), events::languageChoosed);
    // The event's lang parameter is the lower-case code, while the stored setting is upper-case.
    EXPECT_EQ(events[0].value(QStringLiteral("parameters")).toObject(), (QJsonObject{{events::lang, QStringLiteral("de")}}));
}

TEST_F(ChooseLanguageTest, ChoosingTheLanguageInUseOnlyCloses)
{
    ChooseLanguageViewController *screen = openLanguages();
    // Makes English the language in use, so tag 2, English, picks the current language.
    Defaults::setSelectedAppTranslate(QStringLiteral("EN"));
    screen->chooseLanguage(2);
    settle();
    // Choosing the current language posts nothing and keeps the setting. The screen still closes,
    // and one language event is still logged, with lang "en".
    EXPECT_EQ(notifications, 0);
    EXPECT_EQ(Defaults::selectedAppTranslate(), QStringLiteral("EN"));
    EXPECT_EQ(topScreen(), menu);
    const QList<QJsonObject> events = eventsAfterOpening();
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].value(QStringLiteral("parameters")).toObject(), (QJsonObject{{events::lang, QStringLiteral("en")}}));
}

TEST_F(ChooseLanguageTest, TagsOutsideOneToFiveAreIgnored)
{
    ChooseLanguageViewController *screen = openLanguages();
    // 0, 6 and -1 lie on both sides of the valid tags 1 to 5.
    for (int tag : {0, 6, -1})
        screen->chooseLanguage(tag);
    settle();
    // The screen stays open, and nothing is posted or logged.
    EXPECT_EQ(topScreen(), screen);
    EXPECT_EQ(notifications, 0);
    EXPECT_TRUE(eventsAfterOpening().isEmpty());
}

TEST_F(ChooseLanguageTest, BackAndEscapeCloseWithoutAChange)
{
    ChooseLanguageViewController *screen = openLanguages();
    // Only the left button is used on this screen, and it must carry an accessible name.
    EXPECT_FALSE(screen->navigationBar->rightButton()->isVisible());
    EXPECT_FALSE(screen->navigationBar->leftButton()->accessibleName().isEmpty());
    screen->navigationBar->leftButton()->click();
    settle();
    EXPECT_EQ(topScreen(), menu);
    EXPECT_TRUE(eventsAfterOpening().isEmpty());

    // Reopens the screen from the menu to try the Escape key in the same test.
    menu->navigationBar->leftButton()->click();
    settle();
    ASSERT_NE(qobject_cast<ChooseLanguageViewController *>(topScreen()), nullptr);
    // Escape is sent to the top screen itself, which must pop like the back button does.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(topScreen(), &escape);
    settle();
    EXPECT_EQ(topScreen(), menu);
    EXPECT_EQ(notifications, 0);
    // "EN" is the language MenuScreenTest::SetUp chose; neither way out changes it.
    EXPECT_EQ(Defaults::selectedAppTranslate(), QStringLiteral("EN"));
    EXPECT_FALSE(loggedNames().contains(events::languageChoosed));
}

} // namespace
} // namespace vexlo::testing
