#include "core/Scheduler.h"

#include "core/Lifetime.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QThreadPool>
#include <QTimer>

#include <cmath>

namespace vexlo {

void Scheduler::after(double seconds, const QObject *context, Task task)
{
    if (context)
        after(seconds, tiedTo(context, std::move(task)));
}

namespace {

int milliseconds(double seconds)
{
    return seconds <= 0.0 ? 0 : int(std::lround(seconds * 1000.0));
}

} // namespace

QtScheduler::QtScheduler()
    : startMs(QDateTime::currentMSecsSinceEpoch()), pool(std::make_unique<QThreadPool>())
{
    pool->setObjectName(QStringLiteral("vexlo background"));
}

QtScheduler::~QtScheduler()
{
    pool->waitForDone();
}

double QtScheduler::now() const
{
    return double(QDateTime::currentMSecsSinceEpoch() - startMs) / 1000.0;
}

void QtScheduler::after(double seconds, Task task)
{
    // The application object as context makes the timer fire on the main thread whichever
    // thread posts the task.
    QTimer::singleShot(milliseconds(seconds), QCoreApplication::instance(), std::move(task));
}

void QtScheduler::after(double seconds, const QObject *context, Task task)
{
    // Qt drops a timer whose context is destroyed.
    if (context)
        QTimer::singleShot(milliseconds(seconds), context, std::move(task));
}

void QtScheduler::background(Task task)
{
    pool->start(std::move(task));
}

void QtScheduler::waitForBackground()
{
    pool->waitForDone();
}

} // namespace vexlo
