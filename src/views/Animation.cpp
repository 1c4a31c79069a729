#include "views/Animation.h"

#include "core/Environment.h"
#include "views/ShadowEffect.h"

#include <QColor>
#include <QCoreApplication>
#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QLineF>
#include <QRect>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace vexlo {
namespace {

constexpr double frameInterval = 1.0 / 60.0;
constexpr double endTolerance = 1e-6;

QEasingCurve bezier(QPointF c1, QPointF c2)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(c1, c2, QPointF(1.0, 1.0));
    return curve;
}

double lerp(double a, double b, double p)
{
    return a + (b - a) * p;
}

QRectF lerpRect(const QRectF &a, const QRectF &b, double p)
{
    return {lerp(a.x(), b.x(), p), lerp(a.y(), b.y(), p), lerp(a.width(), b.width(), p),
            lerp(a.height(), b.height(), p)};
}

} // namespace

double curveProgress(AnimationCurve curve, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    // The platform's standard timing functions as cubic Bézier curves.
    static const QEasingCurve easeInOut = bezier({0.42, 0.0}, {0.58, 1.0});
    static const QEasingCurve easeIn = bezier({0.42, 0.0}, {1.0, 1.0});
    static const QEasingCurve easeOut = bezier({0.0, 0.0}, {0.58, 1.0});
    switch (curve) {
    case AnimationCurve::EaseInOut:
        return easeInOut.valueForProgress(t);
    case AnimationCurve::EaseIn:
        return easeIn.valueForProgress(t);
    case AnimationCurve::EaseOut:
        return easeOut.valueForProgress(t);
    case AnimationCurve::Linear:
        break;
    }
    return t;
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

QVariant interpolate(const QVariant &from, const QVariant &to, double p)
{
    if (p >= 1.0 && p <= 1.0)
        return to;
    const int type = to.metaType().id();
    switch (type) {
    case QMetaType::Double:
    case QMetaType::Float:
        return lerp(from.toDouble(), to.toDouble(), p);
    case QMetaType::Int:
        return int(std::lround(lerp(from.toDouble(), to.toDouble(), p)));
    case QMetaType::QPointF:
    case QMetaType::QPoint: {
        const QPointF a = from.toPointF(), b = to.toPointF();
        const QPointF r(lerp(a.x(), b.x(), p), lerp(a.y(), b.y(), p));
        return type == QMetaType::QPoint ? QVariant(r.toPoint()) : QVariant(r);
    }
    case QMetaType::QSizeF:
    case QMetaType::QSize: {
        const QSizeF a = from.toSizeF(), b = to.toSizeF();
        const QSizeF r(lerp(a.width(), b.width(), p), lerp(a.height(), b.height(), p));
        return type == QMetaType::QSize ? QVariant(r.toSize()) : QVariant(r);
    }
    case QMetaType::QRectF:
        return lerpRect(from.toRectF(), to.toRectF(), p);
    case QMetaType::QRect:
        return lerpRect(from.toRectF(), to.toRectF(), p).toRect();
    case QMetaType::QColor: {
        const QColor a = from.value<QColor>(), b = to.value<QColor>();
        const auto channel = [p](double x, double y) {
            return std::clamp(lerp(x, y, p), 0.0, 1.0);
        };
        return QColor::fromRgbF(
            float(channel(a.redF(), b.redF())), float(channel(a.greenF(), b.greenF())),
            float(channel(a.blueF(), b.blueF())), float(channel(a.alphaF(), b.alphaF())));
    }
    default:
        return p < 1.0 ? from : to;
    }
}

Animation::Animation(QObject *owner, const AnimationOptions &opts, Step stepFunction,
                     Completion done)
    : QObject(owner ? owner : QCoreApplication::instance()), options(opts),
      step(std::move(stepFunction)), completion(std::move(done))
{}

Animation *Animation::start(QObject *owner, const AnimationOptions &options, Step step,
                            Completion completion, const QByteArray &key)
{
    if (!key.isEmpty())
        stop(owner, key);
    auto *animation = new Animation(owner, options, std::move(step), std::move(completion));
    animation->animationKey = key;
    animation->startTime = Environment::current().scheduler().now() + std::max(0.0, options.delay);
    if (options.duration <= 0.0 && options.delay <= 0.0) {
        // Applied at once; the completion still comes later, on the main queue.
        if (animation->step)
            animation->step(1.0);
        Environment::current().scheduler().async([self = QPointer<Animation>(animation)] {
            if (self)
                self->end(true);
        });
        return animation;
    }
    animation->scheduleFrame(
        std::min(frameInterval, std::max(0.0, options.delay) + options.duration));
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

Animation *Animation::animateProperty(QObject *target, const QByteArray &property,
                                      const QVariant &to, const AnimationOptions &options,
                                      Completion completion)
{
    stop(target, property);
    const QVariant from = target->property(property.constData());
    QPointer<QObject> guard(target);
    return start(
        target, options,
        [guard, property, from, to](double p) {
            if (guard)
                guard->setProperty(property.constData(), interpolate(from, to, p));
        },
        std::move(completion), property);
}

void Animation::scheduleFrame(double delay)
{
    Environment::current().scheduler().after(delay, [self = QPointer<Animation>(this)] {
        if (self && self->active)
            self->frame();
    });
}

void Animation::frame()
{
    const double now = Environment::current().scheduler().now();
    const double elapsed = now - startTime;
    const double end = options.duration;
    if (elapsed + endTolerance >= end) {
        finish();
        return;
    }
    if (elapsed >= 0.0 && step) {
        const double t = end > 0.0 ? elapsed / end : 1.0;
        step(options.spring ? springProgress(elapsed, end, *options.spring)
                            : curveProgress(options.curve, t));
        if (!active)
            return;
    }
    // Frames keep their rhythm, and the last one lands on the end exactly.
    const double untilEnd = end - elapsed;
    const double untilStart = -elapsed;
    double next = frameInterval;
    if (untilStart > 0.0)
        next = std::min(next, untilStart);
    next = std::min(next, untilEnd);
    scheduleFrame(next);
}

void Animation::finish()
{
    if (!active)
        return;
    if (step)
        step(1.0);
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
    Environment::current().scheduler().async(
        [self = QPointer<Animation>(this)] { delete self.data(); });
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
