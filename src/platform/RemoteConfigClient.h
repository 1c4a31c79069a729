#pragma once

#include "HttpTransport.h"

#include <QJsonObject>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace vexlo {

class BackgroundFileWriter;
class Bundle;
class Scheduler;

// The remote configuration service's client. Fetch-and-activate reads a JSON object from
// the configured source — an HTTP(S) address, a resource of the bundle or a file path —
// and makes it the active values. The active values are kept in the data directory, so a
// launch without network reads what was last activated; a failed fetch keeps them.
class RemoteConfigClient : public QObject
{
    Q_OBJECT
public:
    enum class FetchStatus { SuccessFetchedFromRemote, SuccessUsingPreFetchedData, Error };

    // Fetch settings: no minimum interval and the system's own time-out unless set.
    struct Settings
    {
        int fetchTimeoutMs = 60000;
    };

    RemoteConfigClient(const QString &dataDirectory, const QString &source, const Bundle &bundle,
                       Scheduler &scheduler);
    ~RemoteConfigClient() override;

    void setConfigSettings(const Settings &settings) { fetchSettings = settings; }
    // The completion runs on the main thread, after this call has returned.
    void fetchAndActivate(std::function<void(FetchStatus)> completion);

    // The boolean reading of an active value: a boolean as it is, a number as "not zero",
    // the strings "true"/"yes"/"1" as true; false for anything else or an absent key.
    bool boolValue(const QString &key) const;
    const QJsonObject &activeValues() const { return active; }

private:
    void activate(const QByteArray &json, const std::function<void(FetchStatus)> &completion);

    QString cachePath;
    QString source;
    const Bundle &bundle;
    Scheduler &scheduler;
    Settings fetchSettings;
    QJsonObject active;
    std::unique_ptr<BackgroundFileWriter> cacheWriter;
    std::unique_ptr<HttpTransport> network;
    std::shared_ptr<int> lifetime = std::make_shared<int>(0);
};

} // namespace vexlo
