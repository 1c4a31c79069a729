#pragma once

#include <QtGlobal>

#include <functional>

namespace vexlo {

// Where deferred and timed work goes: the main queue, work after a delay, and the
// background queue. The program runs it on the Qt event loop; tests use a manual clock
// so that a whole game plays out in milliseconds without sleeping.
class Scheduler
{
public:
    using Task = std::function<void()>;

    virtual ~Scheduler() = default;

    // Seconds since an arbitrary fixed start; only differences mean anything.
    virtual double now() const = 0;
    // Runs the task on the main thread after the current main-thread work has finished.
    virtual void async(Task task) { after(0.0, std::move(task)); }
    // Runs the task on the main thread once the delay has passed.
    virtual void after(double seconds, Task task) = 0;
    // Runs the task off the main thread.
    virtual void background(Task task) = 0;
};

// The scheduler of the running program: Qt timers on the main thread, the global thread
// pool for background work.
class QtScheduler final : public Scheduler
{
public:
    QtScheduler();
    double now() const override;
    void after(double seconds, Task task) override;
    void background(Task task) override;

private:
    qint64 startMs;
};

} // namespace vexlo
