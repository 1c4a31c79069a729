#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QVariant>

#include <functional>
#include <optional>

class QWidget;

namespace vexlo {

// The timing curve of an animation; the platform's default is ease-in-ease-out.
enum class AnimationCurve
{
    EaseInOut,
    EaseIn,
    EaseOut,
    Linear
};

// A spring in place of a curve: damping ratio (1 settles without overshoot, less
// overshoots) and initial velocity, in whole distances per second.
struct Spring
{
    double damping = 1.0;
    double initialVelocity = 0.0;
};

struct AnimationOptions
{
    double duration = 0.2;
    double delay = 0.0;
    AnimationCurve curve = AnimationCurve::EaseInOut;
    std::optional<Spring> spring;
};

// Progress (0 to 1, a spring may overshoot) at time fraction t (0 to 1).
double curveProgress(AnimationCurve curve, double t);
// Progress of a spring that comes to rest at the end of `duration` seconds, `seconds`
// after its start; exactly 1 from `duration` on.
double springProgress(double seconds, double duration, const Spring &spring);
// The value between two values at progress p (beyond 0..1 for a spring's overshoot):
// numbers, points, sizes, rectangles and colours blend; other types jump at the end.
QVariant interpolate(const QVariant &from, const QVariant &to, double p);

// One running animation. Frames come from the environment's scheduler (about 60 a second),
// so tests play animations on the manual clock. An animation belongs to an owner object
// and stops silently, without its completion, when the owner goes away.
class Animation final : public QObject
{
    Q_OBJECT

public:
    using Step = std::function<void(double progress)>;
    // `finished` is false when the animation was stopped or replaced before its end.
    using Completion = std::function<void(bool finished)>;

    // Starts calling `step` with the eased progress on every frame; the last frame passes
    // exactly 1. With no duration and no delay the step runs at once with 1 and the
    // completion follows on the main queue, as the platform does.
    // An animation with a non-empty `key` takes over from the owner's running animation of
    // the same key, which completes unfinished.
    static Animation *start(QObject *owner, const AnimationOptions &options, Step step,
                            Completion completion = {}, const QByteArray &key = {});
    // Animates a Qt property of `target` from its current value to `to`. A new animation of
    // the same property takes over from the running one, which completes unfinished.
    static Animation *animateProperty(QObject *target, const QByteArray &property,
                                      const QVariant &to, const AnimationOptions &options,
                                      Completion completion = {});
    // Stops the owner's running animation of that key (a property's name for property
    // animations), leaving the value where it is.
    static void stop(QObject *owner, const QByteArray &key);
    static Animation *running(QObject *owner, const QByteArray &key);

    // Jumps to the end value and completes as finished.
    void finish();
    // Stops where it is and completes as unfinished.
    void cancel();
    bool isRunning() const { return active; }
    const QByteArray &key() const { return animationKey; }

private:
    Animation(QObject *owner, const AnimationOptions &options, Step step, Completion completion);
    void scheduleFrame(double delay);
    void frame();
    void end(bool finished);
    void release();

    AnimationOptions options;
    Step step;
    Completion completion;
    QByteArray animationKey;
    double startTime = 0.0;
    bool active = true;
};

// Opacity of a widget and its children, 0 to 1 (a widget shows fully without an effect).
double viewAlpha(const QWidget *widget);
void setViewAlpha(QWidget *widget, double alpha);
// Fades the widget's opacity to `alpha` over `duration` seconds.
Animation *fade(QWidget *widget, double alpha, double duration,
                Animation::Completion completion = {});

} // namespace vexlo
