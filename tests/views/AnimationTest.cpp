/*
 * Tests the animation helpers against the fixture's manual clock. The pure curve and spring
 * functions are checked for their end points and their shape. Property animations, fades, delays
 * and zero durations are then driven forward by advancing clock(), with values and completion
 * callbacks checked at exact times. Further cases check that an animation ends without a callback
 * when its owner is destroyed, that Qt's own QVariantAnimation follows the manual clock, and that
 * each animation completes once, exactly at delay plus duration.
 */
#include "ScreenTest.h"
#include "views/Animation.h"
#include "views/View.h"

#include <QVariantAnimation>

namespace vexlo::testing {
namespace {

class AnimationTest : public ScreenTest
{};

TEST_F(AnimationTest, CurvesAndSpringsStartAtZeroAndEndAtOne)
{
    for (auto curve : {AnimationCurve::EaseInOut, AnimationCurve::EaseIn, AnimationCurve::EaseOut,
                       AnimationCurve::Linear}) {
        EXPECT_DOUBLE_EQ(curveProgress(curve, 0.0), 0.0);
        EXPECT_DOUBLE_EQ(curveProgress(curve, 1.0), 1.0);
    }
    // EaseInOut lags behind linear early on (below 0.1 at 0.1) and passes the middle at about 0.5.
    EXPECT_LT(curveProgress(AnimationCurve::EaseInOut, 0.1), 0.1) << "eases in";
    EXPECT_NEAR(curveProgress(AnimationCurve::EaseInOut, 0.5), 0.5, 1e-3);

    for (double damping : {0.3, 0.7, 1.0, 2.0}) {
        // Damping below 1 must make the spring overshoot, while 1 and above must not; 0.3 is the
        // duration passed to springProgress, which must give 0 and 1 at its two ends whatever the
        // damping.
        const Spring spring{damping, 0.2};
        EXPECT_DOUBLE_EQ(springProgress(0.0, 0.3, spring), 0.0);
        EXPECT_DOUBLE_EQ(springProgress(0.3, 0.3, spring), 1.0);
        EXPECT_NEAR(springProgress(0.29, 0.3, spring), 1.0, 0.02)
            << "comes to rest by the end, damping " << damping;
        double peak = 0.0;
        // Samples 299 interior times, 0.001 apart, skipping both ends, which are already checked.
        for (int i = 1; i < 300; ++i)
            peak = std::max(peak, springProgress(0.3 * i / 300.0, 0.3, spring));
        if (damping < 1.0)
            EXPECT_GT(peak, 1.0) << "an underdamped spring overshoots";
        else
            EXPECT_LE(peak, 1.0 + 1e-9) << "a damped spring does not";
    }
}

TEST_F(AnimationTest, PropertyAnimationsRunOnTheClockAndHandOverToTheNextOne)
{
    View view;
    view.setBackgroundColor(Qt::black);
    std::vector<bool> completions;
    AnimationOptions options;
    options.duration = 0.4;
    options.curve = AnimationCurve::Linear;
    Animation::animateProperty(&view, "backgroundColor", QColor(Qt::white), options,
                               [&](bool finished) { completions.push_back(finished); });
    // Linear over 0.4 s from black to white, so halfway, at 0.2, red is about 0.5.
    clock().advance(0.2);
    EXPECT_NEAR(view.backgroundColor().redF(), 0.5, 0.03);
    // A second animation of the same property starts from where the first one is.
    Animation::animateProperty(&view, "backgroundColor", QColor(Qt::black), options,
                               [&](bool finished) { completions.push_back(finished); });
    // Starting the second animation cuts the first short, so the first one's completion has
    // already come, with false, before the clock moves.
    EXPECT_EQ(completions, (std::vector<bool>{false}));
    // 0.4 covers the whole of the second animation, which ends on black and completes with true.
    clock().advance(0.4);
    EXPECT_EQ(view.backgroundColor(), QColor(Qt::black));
    EXPECT_EQ(completions, (std::vector<bool>{false, true}));
}

TEST_F(AnimationTest, DelaysFadesAndZeroDurations)
{
    View view;
    bool done = false;
    fade(&view, 0.0, 0.15, [&](bool) { done = true; });
    clock().advance(0.15);
    EXPECT_DOUBLE_EQ(viewAlpha(&view), 0.0);
    EXPECT_TRUE(done);

    double value = -1;
    AnimationOptions delayed;
    delayed.duration = 0.1;
    delayed.delay = 0.5;
    // Delay 0.5, then duration 0.1: nothing runs by 0.45, and by 0.65 the animation has passed its
    // end at 0.6 and reported 1.
    Animation::start(&view, delayed, [&](double p) { value = p; });
    clock().advance(0.45);
    EXPECT_DOUBLE_EQ(value, -1);
    clock().advance(0.2);
    EXPECT_DOUBLE_EQ(value, 1.0);

    // Without a duration the change is immediate and the completion comes on the main queue.
    bool later = false;
    Animation::start(
        &view, AnimationOptions{0.0, 0.0, AnimationCurve::Linear, {}},
        [&](double p) { value = p * 2; }, [&](bool) { later = true; });
    EXPECT_DOUBLE_EQ(value, 2.0);
    EXPECT_FALSE(later);
    clock().runPending();
    EXPECT_TRUE(later);
}

TEST_F(AnimationTest, AnAnimationEndsSilentlyWithItsOwner)
{
    bool completed = false;
    {
        View owner;
        AnimationOptions options;
        options.duration = 0.3;
        // The owner is destroyed before the clock moves, so neither the step nor the completion
        // runs.
        Animation::start(
            &owner, options, [](double) {}, [&](bool) { completed = true; });
    }
    clock().advance(1.0);
    EXPECT_FALSE(completed);
}

// Qt's own animations run on the manual clock: one started by timed work while another runs,
// a moment after a frame or long after, starts at the time it was started and moves exactly
// as far as the clock does, about 60 frames a second, and reports its end once.
TEST_F(AnimationTest, QtAnimationsMoveExactlyWithTheManualClock)
{
    // A long animation runs the whole time, so each test animation starts while Qt's animation
    // timer is already ticking.
    QVariantAnimation background;
    background.setStartValue(0.0);
    background.setEndValue(1.0);
    background.setDuration(5000);
    background.start();
    for (double startAfter : {0.0, 0.005, 0.37}) {
        QVariantAnimation animation;
        animation.setStartValue(0.0);
        animation.setEndValue(400.0);
        animation.setDuration(400);
        int frames = 0;
        int ends = 0;
        QObject::connect(&animation, &QVariantAnimation::valueChanged, [&] { ++frames; });
        QObject::connect(&animation, &QVariantAnimation::finished, [&] { ++ends; });
        // Started through the scheduler after 0, 0.005 or 0.37 s; advancing by startAfter + 0.1
        // leaves it exactly 100 ms in, at a value of 100 of 400.
        Environment::current().scheduler().after(startAfter, [&] { animation.start(); });
        clock().advance(startAfter + 0.1);
        EXPECT_EQ(animation.currentTime(), 100) << "started after " << startAfter;
        EXPECT_DOUBLE_EQ(animation.currentValue().toDouble(), 100.0);
        clock().advance(0.3);
        EXPECT_EQ(animation.state(), QAbstractAnimation::Stopped);
        EXPECT_DOUBLE_EQ(animation.currentValue().toDouble(), 400.0);
        // 0.4 s at about 60 frames a second gives about 24 value changes.
        EXPECT_NEAR(frames, 24, 2) << "about 60 frames a second";
        clock().advance(1.0);
        EXPECT_EQ(ends, 1);
    }
}

// An animation completes exactly when its delay and duration are over, not on the next frame
// after, on whichever curve or spring, with its last step at 1, and completes only once.
TEST_F(AnimationTest, AnAnimationCompletesOnceExactlyAtItsEnd)
{
    struct Case
    {
        const char *name;
        AnimationOptions options;
    };
    const Case cases[] = {
        {"ease in and out", {0.35, 0.0, AnimationCurve::EaseInOut, {}}},
        {"delayed", {0.3, 0.25, AnimationCurve::EaseOut, {}}},
        {"spring", {0.4, 0.0, AnimationCurve::EaseInOut, Spring{0.7, 0.2}}},
        {"no duration after a delay", {0.0, 0.1, AnimationCurve::Linear, {}}},
    };
    View owner;
    for (const Case &c : cases) {
        clock().advance(0.013); // off the frame rhythm of anything before
        // Expected completion time is now plus delay plus duration; for the delayed case that is
        // 0.25 + 0.3 = 0.55 s after the start.
        const double end = clock().now() + c.options.delay + c.options.duration;
        std::vector<bool> completions;
        double completedAt = 0.0;
        double last = -1.0;
        QPointer<Animation> animation = Animation::start(
            &owner, c.options, [&](double p) { last = p; },
            [&](bool finished) {
                completions.push_back(finished);
                completedAt = clock().now();
            });
        // One millisecond short of the end nothing has completed and the last step is not yet 1;
        // the next second of clock time passes the end.
        clock().advance(c.options.delay + c.options.duration - 0.001);
        EXPECT_TRUE(completions.empty()) << c.name;
        EXPECT_NE(last, 1.0) << c.name;
        clock().advance(1.0);
        EXPECT_EQ(completions, std::vector<bool>{true}) << c.name;
        EXPECT_NEAR(completedAt, end, 1e-9) << c.name;
        EXPECT_EQ(last, 1.0) << c.name;
        // The QPointer goes null once the Animation object has been deleted after it ends.
        EXPECT_FALSE(animation) << "gone once it has ended, " << c.name;
    }
}

} // namespace
} // namespace vexlo::testing
