#pragma once

#include <QPointF>
#include <QtGlobal>

#include <functional>
#include <optional>

namespace vexlo {

// Recognises a swipe in one direction from the points of one touch: a quick stroke that
// travels at least `minimumDistance` points in its direction and stays within about 27
// degrees of it. Whoever delivers the touches runs `action` when `touchesEnded` says so.
class SwipeGestureRecognizer
{
public:
    enum class Direction { Right, Left, Up, Down };

    SwipeGestureRecognizer(Direction direction, std::function<void()> action);

    Direction direction() const { return swipeDirection; }
    const std::function<void()> &action() const { return swipeAction; }

    // Times in milliseconds; 0 when unknown (the duration is then not checked).
    void touchesBegan(const QPointF &point, quint64 time);
    // True when the touch that ends here was a swipe in this recognizer's direction.
    bool touchesEnded(const QPointF &point, quint64 time);
    void reset() { start.reset(); }

    static constexpr double minimumDistance = 50.0;
    // The crossways travel may be at most this share of the travel along the direction.
    static constexpr double maximumDeviation = 0.5;
    static constexpr quint64 maximumDurationMs = 700;

private:
    Direction swipeDirection;
    std::function<void()> swipeAction;
    std::optional<QPointF> start;
    quint64 startTime = 0;
};

} // namespace vexlo
