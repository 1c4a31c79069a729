#pragma once

#include "services/AnalyticsClient.h"
#include "services/PushMessagingClient.h"
#include "services/RemoteConfigClient.h"

#include <memory>

namespace vexlo {

// The analytics, remote configuration and push messaging clients and the crash reporter,
// set up together by one call from the deployment settings. Before that call the clients
// do not exist and the accessors return null.
class ServicesClient
{
public:
    static ServicesClient &shared();

    // Reads the analytics and remote configuration settings from the deployment settings.
    // Calling it again does nothing.
    void configure();
    bool isConfigured() const { return analyticsClient != nullptr; }

    AnalyticsClient *analytics() const { return analyticsClient.get(); }
    RemoteConfigClient *remoteConfig() const { return remoteConfigClient.get(); }
    PushMessagingClient *messaging() const { return pushClient.get(); }

private:
    std::unique_ptr<AnalyticsClient> analyticsClient;
    std::unique_ptr<RemoteConfigClient> remoteConfigClient;
    std::unique_ptr<PushMessagingClient> pushClient;
};

} // namespace vexlo
