#include "screens/PopupPlacement.h"

#include "ScreenTest.h"
#include "screens/NavigationController.h"
#include "screens/ViewController.h"
#include "screens/Window.h"
#include "screens/WindowHost.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QGraphicsProxyWidget>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>

namespace vexlo::testing {
namespace {

struct PlaceCase
{
    const char *name;
    QRect popup;
    QPoint anchor;
    QRect expected;
};

class PlacePopup : public ::testing::TestWithParam<PlaceCase>
{};

// A pop-up of 100 x 150 opened at the pointer on a screen of 390 x 844.
TEST_P(PlacePopup, LiesInsideTheAreaTurningAtTheRightAndBottomEdges)
{
    const PlaceCase &c = GetParam();
    const QRect area(0, 0, 390, 844);
    EXPECT_EQ(placePopup(c.popup, area, c.anchor), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlacePopup,
    ::testing::Values(PlaceCase{"fits", QRect(200, 300, 100, 150), QPoint(200, 300),
                                QRect(200, 300, 100, 150)},
                      PlaceCase{"fits_to_the_last_point", QRect(290, 694, 100, 150),
                                QPoint(290, 694), QRect(290, 694, 100, 150)},
                      PlaceCase{"past_the_right_edge", QRect(350, 300, 100, 150), QPoint(350, 300),
                                QRect(250, 300, 100, 150)},
                      PlaceCase{"past_the_bottom_edge", QRect(40, 800, 100, 150), QPoint(40, 800),
                                QRect(40, 650, 100, 150)},
                      PlaceCase{"past_both", QRect(350, 800, 100, 150), QPoint(350, 800),
                                QRect(250, 650, 100, 150)},
                      PlaceCase{"anchor_on_the_very_edge", QRect(390, 844, 100, 150),
                                QPoint(390, 844), QRect(290, 694, 100, 150)},
                      // Turned, it would start above the top: pushed down to it.
                      PlaceCase{"turned_past_the_top", QRect(40, 100, 100, 800), QPoint(40, 100),
                                QRect(40, 0, 100, 800)},
                      // Off the left or the top (a list opened above its box): pushed in.
                      PlaceCase{"off_the_left_and_top", QRect(-30, -10, 100, 150), QPoint(-30, -10),
                                QRect(0, 0, 100, 150)},
                      PlaceCase{"larger_than_the_area", QRect(100, 100, 500, 900), QPoint(100, 100),
                                QRect(0, 0, 500, 900)}),
    [](const ::testing::TestParamInfo<PlaceCase> &info) { return std::string(info.param.name); });

// A screen whose text field covers nearly all of it, in the desktop window.
class PopupInWindowTest : public ScreenTest
{
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        auto *first = new ViewController();
        edit = new QPlainTextEdit(first);
        edit->setObjectName(QStringLiteral("field"));
        edit->setGeometry(10, 60, 370, 770);
        edit->setPlainText(QStringLiteral("Una frase mia"));
        window = showInWindow(new NavigationController(first));
        host = window->host();
        settle();
    }

    void TearDown() override
    {
        for (QMenu *menu : edit->findChildren<QMenu *>())
            menu->close();
        ScreenTest::TearDown();
    }

    // Right-clicks the field at a point of the phone screen and gives the menu shown.
    QMenu *openMenuAt(const QPoint &onScreen)
    {
        const QPoint at = edit->viewport()->mapFrom(window, onScreen);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, edit->viewport()->mapToGlobal(at));
        QApplication::sendEvent(edit->viewport(), &event);
        for (QMenu *menu : edit->findChildren<QMenu *>())
            if (menu->isVisible())
                return menu;
        return nullptr;
    }

    // Where the menu is shown, in the phone screen's points.
    QRectF shownPlace(const QMenu *menu) const
    {
        const QGraphicsProxyWidget *item = menu->graphicsProxyWidget();
        return item ? item->mapRectToItem(window->graphicsProxyWidget(), item->rect()) : QRectF();
    }

    void clickAt(const QPointF &inScene)
    {
        const QPoint at = host->mapFromScene(inScene);
        const QPointF global = host->viewport()->mapToGlobal(QPointF(at));
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), global, Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(host->viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), global, Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(host->viewport(), &release);
    }

    QPlainTextEdit *edit = nullptr;
    Window *window = nullptr;
    WindowHost *host = nullptr;
};

// The text field's menu opens at the pointer when it fits there, and turns left of or above
// the pointer at the phone screen's right and bottom edges, whatever the window's scale.
TEST_F(PopupInWindowTest, TheContextMenuStaysOnThePhoneScreenAtEveryScale)
{
    const QRectF phone(QPointF(), QSizeF(window->size()));
    for (const QSize &size : {QSize(390 * 0.8, 844 * 0.8), QSize(900, 1500)}) {
        host->resize(size);
        settle();
        struct Case
        {
            QPoint pointer;
            bool left, above;
        };
        for (const Case &c :
             {Case{QPoint(40, 100), false, false}, Case{QPoint(370, 200), true, false},
              Case{QPoint(60, 820), false, true}, Case{QPoint(375, 825), true, true}}) {
            const std::string where = std::to_string(size.width()) + " wide, at " +
                                      std::to_string(c.pointer.x()) + "," +
                                      std::to_string(c.pointer.y());
            QMenu *menu = openMenuAt(c.pointer);
            ASSERT_NE(menu, nullptr) << where;
            const QRectF shown = shownPlace(menu);
            EXPECT_TRUE(phone.contains(shown)) << where;
            // Beside the pointer, to within the point a pixel of the window may round to.
            const double slack = 1.0 / host->scale() + 0.5;
            EXPECT_NEAR(c.left ? shown.right() : shown.left(), c.pointer.x(), slack) << where;
            EXPECT_NEAR(c.above ? shown.bottom() : shown.top(), c.pointer.y(), slack) << where;
            menu->close();
        }
    }
}

// A menu moved onto the phone screen is still the one clicked where it is drawn, and the
// keys still go through it.
TEST_F(PopupInWindowTest, TheMovedMenuTakesClicksWhereItIsDrawnAndKeys)
{
    host->resize(390 * 0.8, 844 * 0.8);
    settle();
    const QPointer<QMenu> menu = openMenuAt(QPoint(375, 825));
    ASSERT_NE(menu, nullptr);
    ASSERT_FALSE(menu->actions().isEmpty());
    // The last item selects all the text.
    const QPointF item = menu->graphicsProxyWidget()->mapToScene(
        menu->actionGeometry(menu->actions().last()).center());
    ASSERT_TRUE(QRectF(QPointF(), QSizeF(window->size())).contains(item));
    clickAt(item);
    EXPECT_TRUE(!menu || !menu->isVisible());
    EXPECT_EQ(edit->textCursor().selectedText(), QStringLiteral("Una frase mia"));

    edit->moveCursor(QTextCursor::End);
    const QPointer<QMenu> again = openMenuAt(QPoint(375, 825));
    ASSERT_NE(again, nullptr);
    for (Qt::Key k : {Qt::Key_Up, Qt::Key_Return}) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(host, &press);
        QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier);
        QApplication::sendEvent(host, &release);
    }
    EXPECT_TRUE(!again || !again->isVisible());
    EXPECT_EQ(edit->textCursor().selectedText(), QStringLiteral("Una frase mia"));
}

} // namespace
} // namespace vexlo::testing
