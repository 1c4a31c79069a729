#pragma once

#include <QAbstractAnimation>
#include <QByteArray>
#include <QEasingCurve>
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

// The timing curve as Qt's easing curve: the platform's standard cubic Bézier curves.
QEasingCurve easingCurve(AnimationCurve curve);
// Progress (0 to 1) at time fraction t (0 to 1).
double curveProgress(AnimationCurve curve, double t);
// Progress of a spring that comes to rest at the end of `duration` seconds, `seconds`
// after its start; exactly 1 from `duration` on.
double springProgress(double seconds, double duration, const Spring &spring);

// One running animation, played by Qt's animation framework: a QVariantAnimation eases the
// progress, a QPropertyAnimation interpolates a property, and frames come from Qt's
// animation driver (tests and benchmarks install one stepped by their own clock). The delay
// and the end are kept on the environment's scheduler, so an animation ends exactly
// `delay + duration` seconds after it starts and what follows it starts on time.
// An animation belongs to an owner object and stops silently, without its completion, when
// the owner goes away.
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
    Animation(QObject *owner, Completion completion, const QByteArray &key);
    static Animation *play(Animation *animation, QAbstractAnimation *qt,
                           const AnimationOptions &options);
    void begin();
    void end(bool finished);
    void release();

    Completion completion;
    QByteArray animationKey;
    // Qt's animation playing this one; a child, so it goes with it.
    QPointer<QAbstractAnimation> qtAnimation;
    bool active = true;
};

// Opacity of a widget and its children, 0 to 1 (a widget shows fully without an effect).
double viewAlpha(const QWidget *widget);
void setViewAlpha(QWidget *widget, double alpha);
// Fades the widget's opacity to `alpha` over `duration` seconds.
Animation *fade(QWidget *widget, double alpha, double duration,
                Animation::Completion completion = {});

} // namespace vexlo
