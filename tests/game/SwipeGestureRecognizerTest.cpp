/*
 * Tests that a one-direction swipe recognizer, fed a touch start and then a touch end with their
 * times, reports a swipe only for a stroke long enough, flat enough, in its direction and quick
 * enough. The second test checks that an end with no start before it, or after a reset, is never a
 * swipe.
 */
#include "game/SwipeGestureRecognizer.h"

#include <gtest/gtest.h>

namespace vexlo {
namespace {

TEST(SwipeGestureRecognizerTest, OnlyAQuickLongEnoughStrokeAlongItsDirectionIsASwipe)
{
    struct StrokeCase
    {
        QPointF travel;
        quint64 durationMs;
        bool right;
        bool left;
    };
    const StrokeCase cases[] = {
        {{120, 10}, 150, true, false},
        {{-120, -10}, 150, false, true},
        {{50, 0}, 100, true, false},     // just long enough
        {{49, 0}, 100, false, false},    // too short: a tap that wandered
        {{80, 60}, 150, false, false},   // too steep
        {{0, -150}, 150, false, false},  // vertical
        {{200, 0}, 1500, false, false},  // a slow drag, not a swipe
        {{200, 0}, 0, true, false},      // no times known: not checked
    };
    for (const StrokeCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.travel.x() << "," << c.travel.y() << " in " << c.durationMs);
        // Recognizers are rebuilt for each case so that no touch state carries over.
        SwipeGestureRecognizer right(SwipeGestureRecognizer::Direction::Right, {});
        SwipeGestureRecognizer left(SwipeGestureRecognizer::Direction::Left, {});
        const QPointF start(200, 400);
        // A zero duration also puts the start at time zero, so both times are zero; per the last
        // case, the speed check is skipped then.
        const quint64 begin = c.durationMs == 0 ? 0 : 1000;
        for (SwipeGestureRecognizer *r : {&right, &left})
            r->touchesBegan(start, begin);
        EXPECT_EQ(right.touchesEnded(start + c.travel, begin + c.durationMs), c.right);
        EXPECT_EQ(left.touchesEnded(start + c.travel, begin + c.durationMs), c.left);
    }
}

TEST(SwipeGestureRecognizerTest, AnEndWithoutABeginningIsNoSwipe)
{
    SwipeGestureRecognizer right(SwipeGestureRecognizer::Direction::Right, {});
    EXPECT_FALSE(right.touchesEnded({300, 0}, 0));
    right.touchesBegan({0, 0}, 0);
    // Reset discards the started touch, so the next end counts as having no start.
    right.reset();
    EXPECT_FALSE(right.touchesEnded({300, 0}, 0));
}

} // namespace
} // namespace vexlo
