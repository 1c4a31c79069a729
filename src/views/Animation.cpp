#include "views/Animation.h"

#include "core/Environment.h"
#include "views/ShadowEffect.h"

#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QVariantAnimation>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace vexlo {
namespace {

int milliseconds(double seconds)
{
    return int(std::lround(std::max(0.0, seconds) * 1000.0));
}

QEasingCurve bezier(QPointF c1, QPointF c2)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(c1, c2, QPointF(1.0, 1.0));
    return curve;
}

// Qt's animation with the two things its easing and interpolation have no setting for: a
// spring in place of an easing curve (a custom QEasingCurve is a plain function, with no
// room for a spring's damping and initial velocity), and the end value exactly at the end
// (Qt computes it as from + (to - from) * 1, which may miss it by a rounding error).
template <class QtAnimation> class Eased : public QtAnimation
{
public:
    Eased(const AnimationOptions &options, QObject *parent)
        : QtAnimation(parent), spring(options.spring), seconds(options.duration)
    {
        this->setDuration(milliseconds(options.duration));
        this->setEasingCurve(spring ? QEasingCurve(QEasingCurve::Linear)
                                    : easingCurve(options.curve));
    }

protected:
    QVariant interpolated(const QVariant &from, const QVariant &to, qreal progress) const override
    {
        if (this->currentTime() >= this->duration())
            return to;
        if (spring)
            progress = springProgress(this->currentTime() / 1000.0, seconds, *spring);
        return QtAnimation::interpolated(from, to, progress);
    }

private:
    std::optional<Spring> spring;
    double seconds;
};

// Plays the eased progress, 0 to 1, into an animation's step.
class ProgressAnimation final : public Eased<QVariantAnimation>
{
public:
    ProgressAnimation(const AnimationOptions &options, Animation::Step step, QObject *parent)
        : Eased(options, parent), step(std::move(step))
    {
        setStartValue(0.0);
        setEndValue(1.0);
    }

protected:
    void updateCurrentValue(const QVariant &value) override
    {
        // The first frame comes after the start: at the start the animated thing is already
        // where the step would put it.
        if (!step || state() == Stopped || (currentTime() == 0 && duration() > 0))
            return;
        step(value.toDouble());
    }

private:
    Animation::Step step;
};

} // namespace

QEasingCurve easingCurve(AnimationCurve curve)
{
    switch (curve) {
    case AnimationCurve::EaseInOut:
        return bezier({0.42, 0.0}, {0.58, 1.0});
    case AnimationCurve::EaseIn:
        return bezier({0.42, 0.0}, {1.0, 1.0});
    case AnimationCurve::EaseOut:
        return bezier({0.0, 0.0}, {0.58, 1.0});
    case AnimationCurve::Linear:
        break;
    }
    return QEasingCurve(QEasingCurve::Linear);
}

double curveProgress(AnimationCurve curve, double t)
{
    return easingCurve(curve).valueForProgress(std::clamp(t, 0.0, 1.0));
}

double springProgress(double seconds, double duration, const Spring &spring)
{
    if (duration <= 0.0 || seconds >= duration)
        return 1.0;
    if (seconds <= 0.0)
        return 0.0;
    // A damped harmonic oscillator whose envelope has fallen to a thousandth of the
    // distance when the duration is up; x is the remaining distance, starting at 1 and
    // moving towards 0 with the initial velocity.
    const double zeta = std::max(spring.damping, 0.01);
    // The slowest decay rate: zeta * omega below critical damping, the slow root above it.
    const double decay = zeta <= 1.0 ? zeta : zeta - std::sqrt(zeta * zeta - 1.0);
    const double omega = -std::log(0.001) / (decay * duration);
    const double v0 = spring.initialVelocity;
    const double t = seconds;
    double x = 0.0;
    if (zeta < 1.0) {
        const double wd = omega * std::sqrt(1.0 - zeta * zeta);
        const double b = (zeta * omega - v0) / wd;
        x = std::exp(-zeta * omega * t) * (std::cos(wd * t) + b * std::sin(wd * t));
    } else if (zeta == 1.0) {
        x = std::exp(-omega * t) * (1.0 + (omega - v0) * t);
    } else {
        const double root = std::sqrt(zeta * zeta - 1.0);
        const double r1 = -omega * (zeta - root);
        const double r2 = -omega * (zeta + root);
        const double c2 = (-v0 - r1) / (r2 - r1);
        const double c1 = 1.0 - c2;
        x = c1 * std::exp(r1 * t) + c2 * std::exp(r2 * t);
    }
    return 1.0 - x;
}

Animation::Animation(QObject *owner, Completion done, const QByteArray &key)
    : QObject(owner ? owner : QCoreApplication::instance()), completion(std::move(done)),
      animationKey(key)
{}

Animation *Animation::start(QObject *owner, const AnimationOptions &options, Step step,
                            Completion completion, const QByteArray &key)
{
    if (!key.isEmpty())
        stop(owner, key);
    auto *animation = new Animation(owner, std::move(completion), key);
    if (options.duration <= 0.0 && options.delay <= 0.0) {
        // Applied at once; the completion still comes later, on the main queue.
        if (step)
            step(1.0);
        Environment::current().scheduler().async(animation, [animation] { animation->end(true); });
        return animation;
    }
    return play(animation, new ProgressAnimation(options, std::move(step), animation), options);
}

Animation *Animation::animateProperty(QObject *target, const QByteArray &property,
                                      const QVariant &to, const AnimationOptions &options,
                                      Completion completion)
{
    stop(target, property);
    auto *animation = new Animation(target, std::move(completion), property);
    if (options.duration <= 0.0 && options.delay <= 0.0) {
        target->setProperty(property.constData(), to);
        Environment::current().scheduler().async(animation, [animation] { animation->end(true); });
        return animation;
    }
    auto *qt = new Eased<QPropertyAnimation>(options, animation);
    qt->setTargetObject(target);
    qt->setPropertyName(property);
    // From the value at the call, even if the animation waits for a delay.
    qt->setStartValue(target->property(property.constData()));
    qt->setEndValue(to);
    return play(animation, qt, options);
}

Animation *Animation::play(Animation *animation, QAbstractAnimation *qt,
                           const AnimationOptions &options)
{
    animation->qtAnimation = qt;
    connect(qt, &QAbstractAnimation::finished, animation, [animation] { animation->end(true); });
    // Qt's frames move the animation, but Qt ends it only on the first frame past its
    // duration; the scheduler ends it on time, so that the completion, and whatever it
    // starts, comes exactly `delay + duration` seconds after the start, as the screens and
    // the tests that play them count on.
    Scheduler &scheduler = Environment::current().scheduler();
    const double delay = std::max(0.0, options.delay);
    if (delay > 0.0)
        scheduler.after(delay, animation, [animation] {
            if (animation->active)
                animation->begin();
        });
    scheduler.after(delay + std::max(0.0, options.duration), animation,
                    [animation] { animation->finish(); });
    if (delay <= 0.0)
        animation->begin();
    return animation;
}

Animation *Animation::running(QObject *owner, const QByteArray &key)
{
    if (!owner)
        return nullptr;
    const auto children = owner->findChildren<Animation *>(Qt::FindDirectChildrenOnly);
    for (Animation *child : children)
        if (child->active && child->animationKey == key)
            return child;
    return nullptr;
}

void Animation::stop(QObject *owner, const QByteArray &key)
{
    if (Animation *old = running(owner, key))
        old->cancel();
}

void Animation::begin()
{
    if (qtAnimation && qtAnimation->state() != QAbstractAnimation::Running)
        qtAnimation->start();
}

void Animation::finish()
{
    if (!active)
        return;
    const QPointer<Animation> self(this);
    if (qtAnimation) {
        // Qt applies the end value and reports the end, which completes the animation.
        begin();
        if (self && active && qtAnimation)
            qtAnimation->setCurrentTime(qtAnimation->totalDuration());
    }
    if (self)
        end(true);
}

void Animation::cancel()
{
    end(false);
}

void Animation::end(bool finished)
{
    if (!active)
        return;
    active = false;
    if (qtAnimation)
        qtAnimation->stop();
    Completion done = std::move(completion);
    completion = nullptr;
    QPointer<Animation> self(this);
    if (done)
        done(finished);
    if (self)
        self->release();
}

void Animation::release()
{
    // Deleted from the main queue, never from inside its own step or completion.
    Environment::current().scheduler().async(this, [this] { delete this; });
}

double viewAlpha(const QWidget *widget)
{
    if (auto *shadow = qobject_cast<ShadowEffect *>(widget->graphicsEffect()))
        return shadow->contentOpacity();
    if (auto *opacity = qobject_cast<QGraphicsOpacityEffect *>(widget->graphicsEffect()))
        return opacity->opacity();
    return 1.0;
}

void setViewAlpha(QWidget *widget, double alpha)
{
    alpha = std::clamp(alpha, 0.0, 1.0);
    if (auto *shadow = qobject_cast<ShadowEffect *>(widget->graphicsEffect())) {
        shadow->setContentOpacity(alpha);
        return;
    }
    auto *opacity = qobject_cast<QGraphicsOpacityEffect *>(widget->graphicsEffect());
    if (alpha >= 1.0) {
        // A fully opaque widget paints faster without an effect.
        if (opacity)
            widget->setGraphicsEffect(nullptr);
        return;
    }
    if (!opacity) {
        opacity = new QGraphicsOpacityEffect(widget);
        widget->setGraphicsEffect(opacity);
    }
    opacity->setOpacity(alpha);
}

Animation *fade(QWidget *widget, double alpha, double duration, Animation::Completion completion)
{
    Animation::stop(widget, "viewAlpha");
    const double from = viewAlpha(widget);
    AnimationOptions options;
    options.duration = duration;
    QPointer<QWidget> guard(widget);
    return Animation::start(
        widget, options,
        [guard, from, alpha](double p) {
            if (guard)
                setViewAlpha(guard, from + (alpha - from) * p);
        },
        std::move(completion), "viewAlpha");
}

} // namespace vexlo
