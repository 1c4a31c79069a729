#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>

class QObject;
class QThreadPool;

namespace vexlo {

// Where deferred and timed work goes: the main queue, work after a delay, and the
// background queue. The program runs it on the Qt event loop; tests use a manual clock
// so that a whole game plays out in milliseconds without sleeping.
//
// Work done for an object names it as its context: the task is dropped if the context is
// destroyed before the task is due, so it needs no guard of its own. A null context counts
// as one already destroyed. Contexts live on the main thread.
class Scheduler
{
public:
    using Task = std::function<void()>;

    virtual ~Scheduler() = default;

    // Seconds since an arbitrary fixed start; only differences mean anything.
    virtual double now() const = 0;
    // Runs the task on the main thread after the current main-thread work has finished.
    void async(Task task) { after(0.0, std::move(task)); }
    void async(const QObject *context, Task task) { after(0.0, context, std::move(task)); }
    // Runs the task on the main thread once the delay has passed.
    virtual void after(double seconds, Task task) = 0;
    // The same, unless `context` is destroyed first.
    virtual void after(double seconds, const QObject *context, Task task);
    // Runs the task off the main thread.
    virtual void background(Task task) = 0;
    // Returns once every background task posted so far has finished.
    virtual void waitForBackground() {}
};

// The scheduler of the running program: Qt timers on the main thread, and a thread pool of
// its own for background work. Not Qt's global pool: the raster painter splits large fills
// among that pool's threads and waits for them, so a background task that blocks (a file
// write, an upload) there would hold up the painting of a frame.
class QtScheduler final : public Scheduler
{
public:
    QtScheduler();
    ~QtScheduler() override;
    double now() const override;
    void after(double seconds, Task task) override;
    void after(double seconds, const QObject *context, Task task) override;
    void background(Task task) override;
    void waitForBackground() override;

private:
    qint64 startMs;
    std::unique_ptr<QThreadPool> pool;
};

} // namespace vexlo
