#pragma once

#include <QString>

#include <atomic>

namespace vexlo {

// The game's one remote switch: whether the notification permission flow first shows the
// game's own explanation screen. One fetch-and-activate per launch; a successful one that
// brought values from the service is announced with "VexloRemoteConfigDidFetchedNotif" (an
// answer that nothing changed activates the kept values and announces nothing).
class RemoteConfigHelper
{
public:
    static RemoteConfigHelper &shared();

    static const QString isNotificationDialogEnabledKey;
    static const QString didFetchNotification;

    void fetchRemoteConfig();
    bool isNotificationDialogEnabled() const;
    bool isActivated() const { return activated; }

private:
    std::atomic_bool activated{false};
};

} // namespace vexlo
