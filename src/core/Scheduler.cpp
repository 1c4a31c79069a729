#include "core/Scheduler.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QThreadPool>
#include <QTimer>

#include <cmath>

namespace vexlo {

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
    const int ms = seconds <= 0.0 ? 0 : int(std::lround(seconds * 1000.0));
    // The application object as context makes the timer fire on the main thread whichever
    // thread posts the task.
    QTimer::singleShot(ms, QCoreApplication::instance(), std::move(task));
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
