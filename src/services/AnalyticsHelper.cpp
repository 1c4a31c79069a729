#include "services/AnalyticsHelper.h"

#include "core/Environment.h"
#include "services/ServicesClient.h"

#include <QMutex>
#include <QMutexLocker>

#include <map>
#include <optional>
#include <memory>

namespace vexlo {
namespace {

struct PendingEvent
{
    QString name;
    QVariantMap parameters;
};

// Events between `logEvent` and their hand-over, shared with the scheduled tasks so that
// a task finds its event gone when the exit flush has sent it already.
struct PendingEvents
{
    QMutex lock;
    std::map<quint64, PendingEvent> events;
    quint64 nextId = 1;

    std::optional<PendingEvent> take(quint64 id)
    {
        QMutexLocker locker(&lock);
        auto it = events.find(id);
        if (it == events.end())
            return std::nullopt;
        PendingEvent e = std::move(it->second);
        events.erase(it);
        return e;
    }
};

std::shared_ptr<PendingEvents> pendingEvents()
{
    // One queue per environment, so a test's leftovers never reach the next test.
    struct Holder
    {
        std::shared_ptr<PendingEvents> events = std::make_shared<PendingEvents>();
    };
    return Environment::current().shared<Holder>().events;
}

} // namespace

void AnalyticsHelper::logEvent(const QString &name, const QVariantMap &parameters)
{
    std::shared_ptr<PendingEvents> pending = pendingEvents();
    quint64 id;
    {
        QMutexLocker locker(&pending->lock);
        id = pending->nextId++;
        pending->events.emplace(id, PendingEvent{name, parameters});
    }
    Scheduler &scheduler = Environment::current().scheduler();
    std::weak_ptr<PendingEvents> weak = pending;
    scheduler.after(sendDelaySeconds, [&scheduler, weak, id] {
        // The client is looked up here, on the main thread; the background task only uses
        // it. It lives until the program has waited for the background queue at exit.
        AnalyticsClient *client = ServicesClient::shared().analytics();
        scheduler.background([client, weak, id] {
            if (std::shared_ptr<PendingEvents> events = weak.lock())
                if (std::optional<PendingEvent> e = events->take(id))
                    sendEvent(client, e->name, e->parameters);
        });
    });
}

void AnalyticsHelper::flushPendingEvents()
{
    std::shared_ptr<PendingEvents> pending = pendingEvents();
    std::map<quint64, PendingEvent> events;
    {
        QMutexLocker locker(&pending->lock);
        events.swap(pending->events);
    }
    AnalyticsClient *client = ServicesClient::shared().analytics();
    for (const auto &[id, e] : events)
        sendEvent(client, e.name, e.parameters);
}

int AnalyticsHelper::pendingEventCount()
{
    std::shared_ptr<PendingEvents> pending = pendingEvents();
    QMutexLocker locker(&pending->lock);
    return int(pending->events.size());
}

void AnalyticsHelper::sendEvent(AnalyticsClient *client, const QString &name,
                                const QVariantMap &parameters)
{
    if (client)
        client->logEvent(name, parameters);
}

} // namespace vexlo
