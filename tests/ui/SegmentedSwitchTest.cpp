/*
 * Drives SegmentedSwitch through a fixture that builds one control at a time and records its
 * selection and dragging callbacks as strings, in order. Input comes either as synthetic Qt mouse
 * events or as direct touchesBegan/Moved/Ended/Cancelled calls. Showing the widget runs its first
 * layout pass, which the tests treat as configuration: titles, thumb frames and pending selections
 * take effect only after it. Animation is checked against the ScreenTest clock, advanced by hand,
 * so presentedThumbFrame can be sampled mid-slide while thumbFrame already holds the target. The
 * recorded strings let each test assert the exact order of drag-state and select reports.
 */
#include "ui/SegmentedSwitch.h"

#include "ScreenTest.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QMouseEvent>

#include <cmath>
#include <vector>

namespace vexlo::testing {
namespace {

using State = SegmentedSwitch::DraggingState;

class SegmentedSwitchTest : public ScreenTest
{
protected:
    // A switch of the given size and titles, configured by its first layout pass.
    SegmentedSwitch &make(const QStringList &titles, QSize size = {300, 40}, bool configure = true)
    {
        control = std::make_unique<SegmentedSwitch>();
        control->itemTitles = titles;
        // Records each selection as "select <index> <title>", with "-" written when no title comes
        // with it.
        control->didSelectItemWith = [this](int index, const std::optional<QString> &title) {
            events.push_back(
                QStringLiteral("select %1 %2").arg(index).arg(title.value_or(QStringLiteral("-"))));
        };
        control->didChangeDraggingState = [this](State state) {
            // The dragging state is recorded as its integer value, so "drag 0", "drag 1" and "drag
            // 2" follow the enum's declaration order.
            events.push_back(QStringLiteral("drag %1").arg(int(state)));
        };
        control->resize(size);
        if (configure)
            control->show();
        return *control;
    }

    void mouse(QEvent::Type type, QPointF at, Qt::MouseButtons buttons)
    {
        // Positions are widget-local and the global point is mapped from them. The button that
        // caused the event is always the left one, while `buttons` carries what is still held
        // after it.
        QMouseEvent event(type, at, control->mapToGlobal(at), Qt::LeftButton, buttons,
                          Qt::NoModifier);
        // The event is sent synchronously, so the switch has handled it before the test's next
        // line runs.
        QApplication::sendEvent(control.get(), &event);
    }

    void tap(QPointF at)
    {
        mouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, at, Qt::NoButton);
    }

    QPointF centreOf(int item) const
    {
        // Returns the horizontal centre of the item's label at the control's vertical middle; the
        // tests use it as the touch point for that item.
        return {control->labelFrame(item).center().x(), control->height() / 2.0};
    }

    std::unique_ptr<SegmentedSwitch> control;
    std::vector<QString> events;
};

TEST_F(SegmentedSwitchTest, WithTwoItemsEveryTapFlipsWhereverItLands)
{
    SegmentedSwitch &sw = make({QStringLiteral("Statements"), QStringLiteral("Punishments")});
    EXPECT_EQ(sw.currentIndex(), 0);
    tap(centreOf(1));
    EXPECT_EQ(sw.currentIndex(), 1);
    tap(centreOf(1)); // the same item again: back to the other one
    EXPECT_EQ(sw.currentIndex(), 0);
    tap(centreOf(0));
    EXPECT_EQ(sw.currentIndex(), 1);
    // Each tap gives one drag-state report before its selection. The second tap on item 1 selects
    // item 0, because with two items a tap flips the selection rather than picking the item under
    // it.
    EXPECT_EQ(events, (std::vector<QString>{
                          QStringLiteral("drag 0"), QStringLiteral("select 1 Punishments"),
                          QStringLiteral("drag 0"), QStringLiteral("select 0 Statements"),
                          QStringLiteral("drag 0"), QStringLiteral("select 1 Punishments")}));
    EXPECT_EQ(sw.currentSelectedIndex(), 1);
    // settle runs the pending animations, after which the drawn thumb must coincide with its
    // target frame.
    settle();
    EXPECT_EQ(sw.presentedThumbFrame(), sw.thumbFrame());
}

TEST_F(SegmentedSwitchTest, ATapSlidesTheThumbInAThirdOfASecondAndReportsWithoutDragEvents)
{
    SegmentedSwitch &sw =
        make({QStringLiteral("Item1"), QStringLiteral("Item2"), QStringLiteral("Item3")});
    // With dragging off, the moves in between must neither move the thumb nor report a dragging
    // state.
    sw.allowDrag = false;
    const QRectF start = sw.presentedThumbFrame();
    mouse(QEvent::MouseButtonPress, centreOf(2), Qt::LeftButton);
    mouse(QEvent::MouseMove, centreOf(1), Qt::LeftButton);
    mouse(QEvent::MouseMove, centreOf(2), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, centreOf(2), Qt::NoButton);
    EXPECT_EQ(events,
              (std::vector<QString>{QStringLiteral("drag 0"), QStringLiteral("select 2 Item3")}));

    const QRectF target = sw.thumbFrame();
    EXPECT_NEAR(target.center().x(), centreOf(2).x(), 1e-9);
    // The target frame changes at once, but the drawn frame has not moved before the clock
    // advances.
    EXPECT_EQ(sw.presentedThumbFrame(), start);
    // At 0.15 s, half of the 0.3 s slide, the drawn thumb must lie strictly between its start and
    // its target.
    clock().advance(0.15);
    EXPECT_GT(sw.presentedThumbFrame().x(), start.x());
    EXPECT_LT(sw.presentedThumbFrame().x(), target.x());
    clock().advance(0.15);
    EXPECT_EQ(sw.presentedThumbFrame(), target);
    // The child widget follows the animated frame, rounded to integer geometry.
    EXPECT_EQ(sw.findChild<QWidget *>(QStringLiteral("thumbContainerView"))->geometry(),
              target.toRect());
}

TEST_F(SegmentedSwitchTest, TouchesBeyondTheEdgesSelectTheEndItems)
{
    SegmentedSwitch &sw = make({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    // x = 400 lies past the right edge of a 300-wide control, yet the touch maps to the last item
    // rather than to no item.
    sw.touchesBegan({400, 20});
    sw.touchesEnded(QPointF(400, 20));
    EXPECT_EQ(sw.currentSelectedIndex(), 2);
    sw.touchesBegan({-40, 20});
    sw.touchesEnded(QPointF(-40, 20));
    EXPECT_EQ(sw.currentSelectedIndex(), 0);
    EXPECT_EQ(events.back(), QStringLiteral("select 0 A"));

    // An ended touch without a point only reports the drag state; a cancelled one selects
    // the item under the middle.
    events.clear();
    sw.touchesBegan({10, 20});
    sw.touchesEnded(std::nullopt);
    sw.touchesBegan({10, 20});
    // The cancelled touch reports state 2 before its selection, unlike the ended touch's state 0.
    sw.touchesCancelled(std::nullopt);
    EXPECT_EQ(events, (std::vector<QString>{QStringLiteral("drag 0"), QStringLiteral("drag 2"),
                                            QStringLiteral("select 1 B")}));
}

TEST_F(SegmentedSwitchTest, DraggedThumbBlendsItsWidthAndMatchesEachItemAtItsLabelCentre)
{
    SegmentedSwitch &sw =
        make({QStringLiteral("A"), QStringLiteral("A much longer title"), QStringLiteral("Mid")},
             {360, 40});
    // The per-item widths are read before dragging, so they serve as the fixed values the blended
    // width must hit.
    const double widths[] = {sw.thumbWidthForItem(0), sw.thumbWidthForItem(1),
                             sw.thumbWidthForItem(2)};
    // First and last items take their whole slot; a middle one its label plus the padding's height.
    const double slot = sw.width() / 3.0;
    EXPECT_NEAR(widths[0], slot, 1e-9);
    EXPECT_NEAR(widths[2], slot, 1e-9);
    // The extra 10 is the padding added to a middle label's width. With a 360-wide control each
    // slot is 120, so both end items are 120 wide.
    EXPECT_NEAR(widths[1], sw.labelFrame(1).width() + 10, 1e-9);
    // Equal widths would make the blending check prove nothing, so the first and middle widths
    // must differ.
    ASSERT_NE(widths[0], widths[1]);

    sw.touchesBegan(centreOf(0));
    double previous = sw.presentedThumbFrame().width();
    double largestStep = 0.0;
    // Steps one point at a time from item 0's centre to item 2's. The 0.01 slack keeps the last
    // centre inside the loop despite accumulated floating-point error.
    for (double x = centreOf(0).x(); x <= centreOf(2).x() + 0.01; x += 1.0) {
        sw.touchesMoved({x, 20});
        largestStep = std::max(largestStep, std::abs(sw.presentedThumbFrame().width() - previous));
        previous = sw.presentedThumbFrame().width();
    }
    // A width change under one point for each point of travel shows there is no jump between
    // items.
    EXPECT_LT(largestStep, 1.0) << "the width changes continuously";
    for (int item = 0; item < 3; ++item) {
        // Moving straight to an item's centre must reproduce that item's own width and centre to
        // within 1e-9.
        sw.touchesMoved(centreOf(item));
        EXPECT_NEAR(sw.presentedThumbFrame().width(), widths[item], 1e-9) << "item " << item;
        EXPECT_NEAR(sw.presentedThumbFrame().center().x(), centreOf(item).x(), 1e-9);
        // The window of selected titles covers exactly the thumb.
        EXPECT_NEAR(sw.selectedLabelsBoundsOriginX(), sw.presentedThumbFrame().x(), 1e-9);
    }
    EXPECT_TRUE(sw.isDragging());
    sw.touchesEnded(centreOf(2));
    EXPECT_FALSE(sw.isDragging());
    EXPECT_EQ(events.back(), QStringLiteral("select 2 Mid"));
}

TEST_F(SegmentedSwitchTest, EveryMoveReportsDraggingButOnlyATouchOnTheThumbMovesIt)
{
    SegmentedSwitch &sw = make({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    const QRectF before = sw.thumbFrame();
    // The thumb starts on item 0, so a touch that begins on item 2 cannot drag it.
    sw.touchesBegan(centreOf(2)); // not on the thumb
    sw.touchesMoved(centreOf(1));
    sw.touchesMoved(centreOf(1));
    EXPECT_EQ(sw.thumbFrame(), before);
    // Two moves give two dragging reports with state 1, even though the thumb stays put.
    EXPECT_EQ(std::count(events.begin(), events.end(), QStringLiteral("drag 1")), 2);
}

TEST_F(SegmentedSwitchTest, CornerRadiiDefaultToHalfTheHeights)
{
    SegmentedSwitch &sw = make({QStringLiteral("A"), QStringLiteral("B")}, {300, 40});
    // With no radius set, the container uses 40 / 2 = 20. The thumb is inset by 2 on each side to
    // 36 high, so it uses 36 / 2 = 18.
    EXPECT_DOUBLE_EQ(sw.containerCornerRadius(), 20.0);
    EXPECT_DOUBLE_EQ(sw.thumbCornerRadius(), 18.0);
    auto *thumb = sw.findChild<View *>(QStringLiteral("thumbView"));
    EXPECT_EQ(thumb->height(), 36);
    EXPECT_EQ(thumb->y(), 2);
    EXPECT_DOUBLE_EQ(thumb->cornerRadius(), 18.0);
    EXPECT_DOUBLE_EQ(sw.findChild<View *>(QStringLiteral("containerView"))->cornerRadius(), 20.0);

    SegmentedSwitch &fixed = make({QStringLiteral("A"), QStringLiteral("B")}, {300, 40});
    // An explicit radius overrides the half-height rule at the next layout, which here is
    // triggered by resizing to 44 high.
    fixed.cornerRadius = 6;
    fixed.resize(300, 44);
    EXPECT_DOUBLE_EQ(fixed.findChild<View *>(QStringLiteral("thumbView"))->cornerRadius(), 6.0);
}

TEST_F(SegmentedSwitchTest, TitlesWiderThanTheirSlotsWidenTheControlOnce)
{
    const QStringList titles{QStringLiteral("Утверждения и признания"),
                             QStringLiteral("Наказания")};
    // Created unconfigured at 100x20, so the growth happens in the first layout pass at show().
    SegmentedSwitch &sw = make(titles, {100, 20}, false);
    const double widest =
        std::ceil(QFontMetricsF(sw.defaultTextFont).size(0, titles.first()).width());
    const double tallest =
        std::ceil(QFontMetricsF(sw.defaultTextFont).size(0, titles.first()).height());
    sw.show();
    // Each slot is the title's width plus 30, times two slots; the height is the title's height
    // plus 10. Both are measured from the first title with defaultTextFont and rounded up.
    EXPECT_EQ(sw.width(), int(std::ceil((widest + 30) * 2)));
    EXPECT_EQ(sw.height(), int(std::ceil(tallest + 10)));
    // Labels fit their slots and stay centred in them.
    EXPECT_NEAR(sw.labelFrame(0).center().x(), sw.width() / 4.0, 1e-9);
    EXPECT_NEAR(sw.labelFrame(0).width(), widest, 1e-9);

    SegmentedSwitch &roomy = make(titles, {600, 50});
    // A size already larger than the titles need is kept as given.
    EXPECT_EQ(roomy.size(), QSize(600, 50)) << "never shrinks";
}

TEST_F(SegmentedSwitchTest, SelectionFromCodeBeforeAndAfterConfiguration)
{
    SegmentedSwitch &sw =
        make({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}, {300, 40}, false);
    // Before configuration, a selection is remembered and applied at show(), while a title change
    // is dropped and titles read as empty.
    sw.selectItemAt(2, true);
    sw.changeTitle(QStringLiteral("ignored"), 0);
    EXPECT_EQ(sw.titleForItem(0), QString());
    EXPECT_FALSE(sw.attributedTitlesForItem(0).has_value());
    EXPECT_EQ(sw.currentIndex(), 0);
    sw.show();
    EXPECT_TRUE(sw.isConfigurated());
    EXPECT_EQ(sw.currentIndex(), 2);
    EXPECT_EQ(sw.titleForItem(0), QStringLiteral("A"));

    // An index past the last item is ignored, and the current selection stays.
    sw.selectItemAt(99, false);
    EXPECT_EQ(sw.currentIndex(), 2);
    sw.selectItemAt(1, false);
    EXPECT_EQ(sw.currentIndex(), 1);
    // A later layout pass keeps the item chosen from code.
    sw.resize(330, 40);
    EXPECT_EQ(sw.currentIndex(), 1);
    EXPECT_TRUE(events.empty()) << "selection from code reports nothing";

    // After configuration, a title change reaches itemTitles, the title accessor and the label
    // shown over the thumb.
    sw.changeTitle(QStringLiteral("Наказания"), 1);
    EXPECT_EQ(sw.titleForItem(1), QStringLiteral("Наказания"));
    EXPECT_EQ(sw.itemTitles.at(1), QStringLiteral("Наказания"));
    EXPECT_EQ(sw.findChild<QLabel *>(QStringLiteral("selectedItemLabel1"))->text(),
              QStringLiteral("Наказания"));
    const auto styled = sw.attributedTitlesForItem(1);
    ASSERT_TRUE(styled.has_value());
    // The styled pair gives the title two colours: black in the first entry and white in the
    // second.
    EXPECT_EQ(styled->first.color, QColor(Qt::black));
    EXPECT_EQ(styled->second.color, QColor(Qt::white));
}

TEST_F(SegmentedSwitchTest, NoItemSelectedHidesTheThumbUntilTheNextSelection)
{
    SegmentedSwitch &sw = make({QStringLiteral("A"), QStringLiteral("B")});
    auto *thumb = sw.findChild<QWidget *>(QStringLiteral("thumbContainerView"));
    auto *window = sw.findChild<QWidget *>(QStringLiteral("selectedLabelsView"));
    // Both the thumb and the window of selected titles hide, and a tap brings both back.
    sw.setNoItemSelected(true);
    EXPECT_FALSE(thumb->isVisible());
    EXPECT_FALSE(window->isVisible());
    tap(centreOf(1));
    EXPECT_TRUE(thumb->isVisible());
    EXPECT_TRUE(window->isVisible());
}

TEST_F(SegmentedSwitchTest, TheBounceOvershootsAndSettlesOnTheItem)
{
    SegmentedSwitch &sw = make({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    sw.hasBounceAnimation = true;
    // A damping below one lets the spring overshoot. It is sampled 20 times at 60 frames a second,
    // which is a third of a second.
    sw.animationOptions.springDamping = 0.5;
    tap(centreOf(1));
    const double target = sw.thumbFrame().x();
    double furthest = 0.0;
    for (int frame = 0; frame < 20; ++frame) {
        clock().advance(1.0 / 60.0);
        furthest = std::max(furthest, sw.presentedThumbFrame().x());
    }
    // The drawn thumb must pass more than one point beyond its target before settling on it
    // exactly.
    EXPECT_GT(furthest, target + 1.0);
    EXPECT_EQ(sw.presentedThumbFrame().x(), target);
}

TEST_F(SegmentedSwitchTest, ChangeOperationsApplyTheLookAtOnce)
{
    SegmentedSwitch &sw = make({QStringLiteral("A"), QStringLiteral("B")});
    sw.changeBackgroundColor(QColor(0x11, 0x22, 0x33));
    sw.changeThumbColor(QColor(0x33, 0xDD, 0xC2));
    EXPECT_EQ(sw.findChild<View *>(QStringLiteral("containerView"))->backgroundColor(),
              QColor(0x11, 0x22, 0x33));
    EXPECT_EQ(sw.findChild<View *>(QStringLiteral("thumbView"))->backgroundColor(),
              QColor(0x33, 0xDD, 0xC2));
    // The stored property is updated as well as the container's colour.
    EXPECT_EQ(sw.containerBackgroundColor, QColor(0x11, 0x22, 0x33));
}

TEST_F(SegmentedSwitchTest, NoItemsIsHarmless)
{
    // With no titles, a touch reports only its drag state, and selecting from code changes
    // nothing.
    SegmentedSwitch &sw = make({});
    sw.touchesBegan({10, 10});
    sw.touchesEnded(QPointF(10, 10));
    sw.selectItemAt(3, true);
    EXPECT_EQ(sw.currentIndex(), 0);
    EXPECT_EQ(events, (std::vector<QString>{QStringLiteral("drag 0")}));
}

} // namespace
} // namespace vexlo::testing
