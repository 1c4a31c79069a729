/*
 * Tests the other-apps list screen pushed over the game screen: its five rows with their texts,
 * icons and layout, the analytics it logs, what taps and drags on rows do, and leaving it by the
 * back button or Escape. pushOtherApps builds the navigation window and pushes the screen. touch
 * and tapRow feed press, move and release mouse events to the table's viewport, so the table's own
 * gesture handling decides between a tap and a scroll. openedEvents filters the analytics log down
 * to the other-games-opened parameters. Tests advance the clock one second before reading the log,
 * because events reach it only after a one-second delay.
 */
#include "PromptFixture.h"
#include "core/Device.h"
#include "languages/TranslateHelper.h"
#include "prompts/OtherAppTableViewCell.h"
#include "prompts/OtherAppsTableView.h"
#include "prompts/OtherAppsViewController.h"
#include "screens/NavigationController.h"
#include "services/AnalyticsEvents.h"
#include "settings/Defaults.h"
#include "ui/CustomNavigationBar.h"
#include "ui/Palette.h"
#include "views/Button.h"
#include "views/ImageView.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

namespace vexlo::testing {
namespace {

class OtherAppsTest : public PromptFixture
{
protected:
    // The game screen with the other-apps list pushed over it.
    OtherAppsViewController *pushOtherApps()
    {
        // Kept in root so that tests can later compare the stack's top with its first screen.
        root = showNavigationWindow();
        auto *screen = new OtherAppsViewController;
        // Pushed with animation, and settle() runs before any geometry or stack check.
        root->pushViewController(screen, true);
        settle();
        return screen;
    }
    // A finger on the list at `from`, moved to `to`, lifted there (viewport coordinates).
    static void touch(OtherAppsTableView *table, QPoint from, QPoint to)
    {
        QWidget *viewport = table->viewport();
        // The position is in viewport coordinates and the global position is mapped from it. The
        // press reports LeftButton both as the changed button and as the held buttons.
        QMouseEvent press(QEvent::MouseButtonPress, from, viewport->mapToGlobal(from),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &press);
        // A drag move reports no changed button while LeftButton stays held.
        QMouseEvent move(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        // The release reports LeftButton as the changed button and no buttons held afterwards.
        QMouseEvent release(QEvent::MouseButtonRelease, to, viewport->mapToGlobal(to),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &release);
    }
    static void tapRow(OtherAppsTableView *table, int row)
    {
        // Cell geometry lies in content coordinates (row * 110), so the scroll offset is
        // subtracted to reach viewport coordinates. For example, row 4 spans 440 to 550 with its
        // centre at 495, and after a 40-pixel scroll that centre is at 455.
        const QPoint centre = table->cellForRow(row)->geometry().center() -
                              QPoint(0, table->verticalScrollBar()->value());
        // Equal start and end points give a tap with no movement.
        touch(table, centre, centre);
    }
    QList<QJsonObject> openedEvents() const
    {
        QList<QJsonObject> found;
        // Keeps the logged order, so repeated taps show up as repeated entries.
        for (const QJsonObject &event : loggedEvents())
            if (event.value(QStringLiteral("name")).toString() == events::otherGamesOpened)
                found << event.value(QStringLiteral("parameters")).toObject();
        return found;
    }

    NavigationController *root = nullptr;
};

TEST_F(OtherAppsTest, ShowsFiveRowsInOrderInTheCurrentLanguage)
{
    OtherAppsViewController *screen = pushOtherApps();
    OtherAppsTableView *table = screen->tableView;
    ASSERT_EQ(table->rowCountShown(), 5);
    const QStringList names{QStringLiteral("Truth or Dare"), QStringLiteral("Most Likely"),
                            QStringLiteral("Would You Rather"), QStringLiteral("Charades"),
                            QStringLiteral("Word Rush")};
    for (int row = 0; row < 5; ++row) {
        OtherAppTableViewCell *cell = table->cellForRow(row);
        // Rows are 110 pixels high and stacked with no gap, so row n starts at n * 110.
        EXPECT_EQ(cell->height(), 110);
        EXPECT_EQ(cell->y(), row * 110);
        EXPECT_EQ(cell->titleLabel->text(), names[row]);
        EXPECT_EQ(cell->subTitleLabel->text(), QStringLiteral("About game %1.").arg(row + 1));
        // Icon names count from 1, so row 0 shows otherAppIcon1.
        EXPECT_EQ(cell->iconImageView->image().name(),
                  QStringLiteral("otherAppIcon%1").arg(row + 1));
        EXPECT_FALSE(cell->iconImageView->image().isNull());
        EXPECT_EQ(cell->subTitleLabel->palette().color(QPalette::WindowText),
                  colorFromHex(QStringLiteral("D8D8D8")));
    }
    // The "ourApps" text comes back in capitals, so "Our games" is shown as "OUR GAMES".
    EXPECT_EQ(screen->navigationBar->titleLabel()->text(), QStringLiteral("OUR GAMES"));
    EXPECT_EQ(table->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(table->y(), screen->navigationBar->barHeight()) << "the list starts below the bar";
    // Moves past the logging delay before reading the analytics log.
    clock().advance(1.0);
    ASSERT_TRUE(loggedNames().contains(events::openScreen));
    EXPECT_EQ(loggedEvents().last().value(QStringLiteral("parameters")).toObject(),
              (QJsonObject{{events::screenName, events::screenOtherApps}}));

    // Switching to German and reloading translations affects only views loaded afterwards, which
    // is why a fresh controller is built and loaded here.
    Defaults::setSelectedAppTranslate(QStringLiteral("DE"));
    TranslateHelper::shared().loadTranslations();
    OtherAppsViewController german;
    german.loadViewIfNeeded();
    EXPECT_EQ(german.tableView->cellForRow(0)->titleLabel->text(),
              QStringLiteral("Wahrheit oder Pflicht"));
    EXPECT_EQ(german.navigationBar->titleLabel()->text(), QStringLiteral("UNSERE SPIELE"));
}

TEST_F(OtherAppsTest, TappingARowLogsItsKeyAndOpensItsStorePageEveryTime)
{
    OtherAppsViewController *screen = pushOtherApps();
    // Tapping the same row twice opens its link twice and logs twice, with no deduplication.
    tapRow(screen->tableView, 1);
    tapRow(screen->tableView, 1);
    tapRow(screen->tableView, 4);
    EXPECT_EQ(links().opened,
              (std::vector<QUrl>{QUrl(QStringLiteral("https://example.com/most_likely")),
                                 QUrl(QStringLiteral("https://example.com/most_likely")),
                                 QUrl(QStringLiteral("https://example.com/word_rush"))}));
    clock().advance(1.0);
    // Each event's game parameter is the tapped row's deployment key.
    EXPECT_EQ(openedEvents(), (QList<QJsonObject>{{{events::game, QStringLiteral("most_likely")}},
                                                  {{events::game, QStringLiteral("most_likely")}},
                                                  {{events::game, QStringLiteral("word_rush")}}}));
}

TEST_F(OtherAppsTest, ADragScrollsTheListAndOpensNothing)
{
    // A small phone gives a viewport shorter than the 550 pixels of rows, so the list can scroll.
    Device::current().setModel(QStringLiteral("iPhone SE (1st generation)"));
    OtherAppsViewController *screen = pushOtherApps();
    OtherAppsTableView *table = screen->tableView;
    ASSERT_GT(table->verticalScrollBar()->maximum(), 0) << "five rows do not fit a small phone";
    // Dragging up by 40 pixels (from y 300 to y 260) scrolls by exactly 40, and the gesture counts
    // as no tap.
    touch(table, {100, 300}, {100, 260});
    EXPECT_EQ(table->verticalScrollBar()->value(), 40);
    EXPECT_TRUE(links().opened.empty());
    // tapRow subtracts the 40-pixel offset, so the last row is hit at its current place.
    tapRow(table, 4);
    EXPECT_EQ(links().opened.size(), 1u) << "the last row can be reached and tapped";
}

TEST_F(OtherAppsTest, ARowWithoutALinkIsInertAndABadLinkIsOnlyLogged)
{
    // The deployment lists only two keys: "broken", whose link has a scheme and no host, and
    // "no_link", which has no link. Rows 2 to 4 get no deployment entry at all.
    QJsonObject deployment = defaultDeployment();
    deployment.insert(
        QStringLiteral("otherApps"),
        QJsonArray{QJsonObject{{QStringLiteral("key"), QStringLiteral("broken")},
                               {QStringLiteral("storeLink"), QStringLiteral("http://")}},
                   QJsonObject{{QStringLiteral("key"), QStringLiteral("no_link")}}});
    useDeployment(deployment);
    OtherAppsViewController *screen = pushOtherApps();
    EXPECT_EQ(screen->tableView->rowCountShown(), 5)
        << "rows the deployment leaves out stay in the list";
    for (int row = 0; row < 5; ++row)
        tapRow(screen->tableView, row);
    EXPECT_TRUE(links().opened.empty());
    clock().advance(1.0);
    EXPECT_EQ(openedEvents(), (QList<QJsonObject>{{{events::game, QStringLiteral("broken")}}}));
}

TEST_F(OtherAppsTest, BackReturnsToTheGame)
{
    OtherAppsViewController *screen = pushOtherApps();
    // The QPointer turns null once the screen is deleted, which shows that popping it also frees
    // it.
    QPointer<OtherAppsViewController> guard(screen);
    ViewController *game = root->viewControllers().first();
    screen->navigationBar->leftButton()->click();
    settle();
    EXPECT_EQ(root->topViewController(), game);
    // Deletion is posted as deferred, so pending DeferredDelete events are flushed before the
    // check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
}

TEST_F(OtherAppsTest, EscapeIsTheBackButton)
{
    OtherAppsViewController *screen = pushOtherApps();
    ViewController *game = root->viewControllers().first();
    // The window must be active for the focus checks, and the pushed screen itself holds focus.
    QApplication::setActiveWindow(root->window());
    EXPECT_EQ(root->window()->focusWidget(), screen);
    EXPECT_FALSE(screen->navigationBar->leftButton()->accessibleName().isEmpty());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Escape goes to the focused widget, the screen, which pops itself just as the back button
    // does.
    QApplication::sendEvent(root->window()->focusWidget(), &escape);
    settle();
    EXPECT_EQ(root->topViewController(), game);
}

} // namespace
} // namespace vexlo::testing
