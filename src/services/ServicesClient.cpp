/*
 * Builds the services clients once, from the current environment's data directory, deployment
 * settings, bundle and scheduler. isConfigured() tests the analytics client, so that client is
 * created first, and any later configure() call returns before creating anything.
 */
#include "services/ServicesClient.h"

#include "core/Environment.h"
#include "services/CrashReporter.h"

#include <QUrl>

namespace vexlo {

ServicesClient &ServicesClient::shared()
{
    return Environment::current().shared<ServicesClient>();
}

void ServicesClient::configure()
{
    if (isConfigured())
        return;
    Environment &env = Environment::current();
    const DeploymentSettings &deployment = env.deployment();
    analyticsClient =
        std::make_unique<AnalyticsClient>(env.dataDirectory(), deployment, env.scheduler());
    remoteConfigClient = std::make_unique<RemoteConfigClient>(
        env.dataDirectory(), RemoteConfigClient::Source::fromDeployment(deployment), env.bundle(),
        env.scheduler());
    pushClient = std::make_unique<PushMessagingClient>(env.scheduler());
}

} // namespace vexlo
