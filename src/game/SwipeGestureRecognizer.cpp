/*
 * Judges one touch at a time: touchesBegan records where and when it started, and touchesEnded
 * measures the stroke against that start and forgets it. The two calls must come in that order for
 * each touch. The caller runs the action itself when touchesEnded answers true.
 */
#include "game/SwipeGestureRecognizer.h"

#include <cmath>

namespace vexlo {

SwipeGestureRecognizer::SwipeGestureRecognizer(Direction direction, std::function<void()> action)
    : swipeDirection(direction), swipeAction(std::move(action))
{
}

void SwipeGestureRecognizer::touchesBegan(const QPointF &point, quint64 time)
{
    start = point;
    startTime = time;
}

bool SwipeGestureRecognizer::touchesEnded(const QPointF &point, quint64 time)
{
    // An end with no recorded start, because nothing began or reset ran, is never a swipe.
    if (!start)
        return false;
    const QPointF travel = point - *start;
    // The start is cleared before any test, so a second end without a new begin answers false.
    start.reset();
    // The duration is checked only when both times are known and the end is later; a clock that
    // runs backwards skips the check.
    if (startTime != 0 && time != 0 && time > startTime && time - startTime > maximumDurationMs)
        return false;
    // along is positive when the stroke moves in this recognizer's direction; across is the
    // sideways part, whichever its sign.
    double along = 0.0;
    double across = 0.0;
    switch (swipeDirection) {
    case Direction::Right:
        along = travel.x();
        across = travel.y();
        break;
    case Direction::Left:
        along = -travel.x();
        across = travel.y();
        break;
    case Direction::Down:
        along = travel.y();
        across = travel.x();
        break;
    case Direction::Up:
        along = -travel.y();
        across = travel.x();
        break;
    }
    // A Right recognizer given travel (80, 30): along 80 ≥ 50 and |30| ≤ 40, so it is a swipe;
    // (80, 45) fails on the sideways limit.
    return along >= minimumDistance && std::abs(across) <= along * maximumDeviation;
}

} // namespace vexlo
