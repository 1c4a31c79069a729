#pragma once

#include <QString>
#include <QVariantMap>

namespace vexlo {

class AnalyticsClient;

// The one way to report an event. `logEvent` only schedules: one second later the event
// is handed to the analytics client from a background thread, so no user action waits
// for it. Events still waiting when the program ends are handed over by
// `flushPendingEvents`, so none is lost.
class AnalyticsHelper
{
public:
    // Parameter values are strings or integers.
    static void logEvent(const QString &name, const QVariantMap &parameters = {});
    // Hands every event still waiting for its second to the client now (main thread, at exit).
    static void flushPendingEvents();
    static int pendingEventCount();

    static constexpr double sendDelaySeconds = 1.0;

private:
    // Hands the event to the client (null before the services are configured: dropped).
    static void sendEvent(AnalyticsClient *client, const QString &name,
                          const QVariantMap &parameters);
};

} // namespace vexlo
