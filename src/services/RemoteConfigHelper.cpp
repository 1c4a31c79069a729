/*
 * Runs the single remote configuration fetch through the shared services client and records
 * whether it ended in an activation. It posts the fetched notification only when new values came
 * from the service. Both methods look up the client from ServicesClient each time they are called,
 * so before configure() has run, the fetch does nothing and the switch reads false.
 */
#include "services/RemoteConfigHelper.h"

#include "core/Environment.h"
#include "core/NotificationCenter.h"
#include "services/ServicesClient.h"

namespace vexlo {

const QString RemoteConfigHelper::isNotificationDialogEnabledKey =
    QStringLiteral("notifications_dialog_enabled");
const QString RemoteConfigHelper::didFetchNotification =
    QStringLiteral("VexloRemoteConfigDidFetchedNotif");

RemoteConfigHelper &RemoteConfigHelper::shared()
{
    return Environment::current().shared<RemoteConfigHelper>();
}

void RemoteConfigHelper::fetchRemoteConfig()
{
    RemoteConfigClient *client = ServicesClient::shared().remoteConfig();
    if (!client)
        return;
    client->setConfigSettings(RemoteConfigClient::Settings{});
    // The callback captures this, so the helper must still exist when the client calls back.
    client->fetchAndActivate([this](RemoteConfigClient::FetchStatus status) {
        if (status == RemoteConfigClient::FetchStatus::Error) {
            activated = false;
            return;
        }
        activated = true;
        // "Not modified": the values already active stay so, and there is nothing new to tell.
        if (status == RemoteConfigClient::FetchStatus::SuccessFetchedFromRemote)
            NotificationCenter::defaultCenter().post(didFetchNotification);
    });
}

bool RemoteConfigHelper::isNotificationDialogEnabled() const
{
    const RemoteConfigClient *client = ServicesClient::shared().remoteConfig();
    // With no client, or with a value that is absent or does not read as true, the explanation
    // screen stays off.
    return client && client->boolValue(isNotificationDialogEnabledKey);
}

} // namespace vexlo
