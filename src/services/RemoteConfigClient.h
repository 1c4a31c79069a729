#pragma once

#include "services/HttpTransport.h"

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace vexlo {

class BackgroundFileWriter;
class Bundle;
class DeploymentSettings;
class Scheduler;

// The remote configuration service's client. Fetch-and-activate reads the values from the
// configured source and makes them the active values. Two kinds of source:
// - an Unleash server's Frontend API (`GET <base>/api/frontend?appName=<app>` with a frontend
//   token): every flag it lists is a value, `enabled` or its variant's payload; a flag it does
//   not list is off;
// - a plain JSON object: an HTTP(S) address, a resource of the bundle or a file path.
// The active values are kept in the data directory, so a launch without network reads what
// was last activated; a failed fetch keeps them. An HTTP source is asked with the ETag of the
// kept values, and "304 Not Modified" activates them again.
class RemoteConfigClient : public QObject
{
    Q_OBJECT
public:
    enum class FetchStatus
    {
        SuccessFetchedFromRemote,
        SuccessUsingPreFetchedData,
        Error
    };

    // Fetch settings: no minimum interval and the system's own time-out unless set.
    struct Settings
    {
        int fetchTimeoutMs = 60000;
    };

    // Where the values come from.
    struct Source
    {
        QString location;        // plain JSON: an HTTP(S) address, a resource name or a path
        QUrl unleashUrl;         // the Frontend API's full address; when set, used instead
        QByteArray unleashToken; // the frontend token, sent as "Authorization"

        // From the deployment settings "unleashUrl", "unleashAppName" and
        // "unleashFrontendToken" (the environment's VEXLO_UNLEASH_TOKEN takes the token's
        // place when set), else "remoteConfigSource". Unleash settings that are incomplete or
        // unsafe (a token over plain HTTP to another machine) are warned about and left out.
        static Source fromDeployment(const DeploymentSettings &deployment);
    };

    // Answers larger than this are refused whole.
    static constexpr qsizetype maxAnswerBytes = 1024 * 1024;
    static constexpr const char *keptCopyFileName = "remote_config_active.json";
    static constexpr const char *etagFileName = "remote_config_etag.json";

    RemoteConfigClient(const QString &dataDirectory, Source source, const Bundle &bundle,
                       Scheduler &scheduler);
    ~RemoteConfigClient() override;

    void setConfigSettings(const Settings &settings) { fetchSettings = settings; }
    // The completion runs on the main thread, after this call has returned.
    void fetchAndActivate(std::function<void(FetchStatus)> completion);

    // The boolean reading of an active value: a boolean as it is, a number as "not zero",
    // the strings "true"/"yes"/"1" as true; false for anything else or an absent key.
    bool boolValue(const QString &key) const;
    const QJsonObject &activeValues() const { return active; }

    // The values of an Unleash Frontend API answer, or nothing (with the reason in `error`)
    // when any part of it is not what the API sends.
    static std::optional<QJsonObject> parseUnleashAnswer(const QByteArray &json, QString *error);

private:
    void fetchOverHttp(const QUrl &url, bool unleash, std::function<void(FetchStatus)> completion);
    void activate(const QJsonObject &values, const QByteArray &etag,
                  const std::function<void(FetchStatus)> &completion);
    QString sourceName() const;

    QString cachePath;
    Source source;
    const Bundle &bundle;
    Scheduler &scheduler;
    Settings fetchSettings;
    QJsonObject active;
    QByteArray activeEtag; // the ETag the active values came with from this source, if any
    std::unique_ptr<BackgroundFileWriter> cacheWriter;
    std::unique_ptr<BackgroundFileWriter> etagWriter;
    std::unique_ptr<HttpTransport> network;
};

} // namespace vexlo
