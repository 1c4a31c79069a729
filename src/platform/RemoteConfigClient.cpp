/*
 * Fetches a JSON object from an HTTP(S) address through the network module, or reads it from a
 * bundle resource or a file, and activates it. Once activated, the object is what boolValue and
 * activeValues read, and a copy is written in the background when it changed. The constructor
 * loads the last saved copy, so values exist before any fetch. Completions come through the
 * scheduler or the transport's callback, and a weak copy of lifetime lets deferred tasks notice
 * that the client was destroyed.
 */
#include "RemoteConfigClient.h"

#include "BackgroundFileWriter.h"
#include "Bundle.h"
#include "Scheduler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QUrl>
#include <QtDebug>

namespace vexlo {

RemoteConfigClient::RemoteConfigClient(const QString &dataDirectory, const QString &source,
                                       const Bundle &bundle, Scheduler &scheduler)
    : cachePath(QDir(dataDirectory).filePath(QStringLiteral("remote_config_active.json"))),
      source(source), bundle(bundle), scheduler(scheduler),
      cacheWriter(std::make_unique<BackgroundFileWriter>(cachePath, QStringLiteral("Remote configuration copy")))
{
    // A missing file, or one that does not hold a JSON object, leaves the active values empty.
    QFile cache(cachePath);
    if (cache.open(QIODevice::ReadOnly))
        active = QJsonDocument::fromJson(cache.readAll()).object();
}

RemoteConfigClient::~RemoteConfigClient() = default;

void RemoteConfigClient::fetchAndActivate(std::function<void(FetchStatus)> completion)
{
    std::weak_ptr<int> alive = lifetime;
    const QUrl url(source);
    if (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")) {
        // The transport is created on the first network fetch and kept for later ones.
        if (!network)
            network = makeHttpTransport();
        if (!network) {
            // Reported through the scheduler so the completion still runs after this call returns.
            scheduler.async([alive, completion] {
                if (!alive.expired())
                    completion(FetchStatus::Error);
            });
            return;
        }
        network->get(url, fetchSettings.fetchTimeoutMs, [this, completion](const HttpTransport::Response &reply) {
            if (!reply.ok) {
                qWarning().noquote() << "Remote configuration fetch failed:" << reply.error;
                completion(FetchStatus::Error);
                return;
            }
            activate(reply.body, completion);
        });
        return;
    }

    // A file: a resource of the bundle by file name, or a path of its own.
    QString path = source;
    // A relative source is looked up in the bundle by base name and suffix: "defaults.json"
    // becomes bundle.path("defaults", "json"). An empty source leaves path empty, and the fetch
    // then fails.
    if (!source.isEmpty() && !QFileInfo(source).isAbsolute()) {
        const QFileInfo info(source);
        path = bundle.path(info.completeBaseName(), info.suffix());
    }
    QByteArray json;
    bool read = false;
    if (!path.isEmpty()) {
        QFile file(path);
        read = file.open(QIODevice::ReadOnly);
        json = file.readAll();
    }
    // The file is read now, but activation waits for the scheduler, as on the asynchronous network
    // path.
    scheduler.async([this, alive, read, json, completion] {
        if (alive.expired())
            return;
        if (!read) {
            qWarning().noquote() << "Remote configuration source" << source << "cannot be read";
            completion(FetchStatus::Error);
            return;
        }
        activate(json, completion);
    });
}

void RemoteConfigClient::activate(const QByteArray &json,
                                  const std::function<void(FetchStatus)> &completion)
{
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    if (!doc.isObject()) {
        qWarning().noquote() << "Remote configuration from" << source << "is not a JSON object";
        completion(FetchStatus::Error);
        return;
    }
    // The copy kept for launches without network is written only when the values change.
    const bool changed = doc.object() != active || !QFileInfo::exists(cachePath);
    active = doc.object();
    if (changed)
        cacheWriter->write(QJsonDocument(active).toJson(QJsonDocument::Compact));
    completion(FetchStatus::SuccessFetchedFromRemote);
}

bool RemoteConfigClient::boolValue(const QString &key) const
{
    const QJsonValue v = active.value(key);
    if (v.isBool())
        return v.toBool();
    if (v.isDouble())
        return v.toDouble() != 0.0;
    if (v.isString()) {
        // Example: "  Yes " trims and lowers to "yes" and gives true; "on" gives false.
        const QString s = v.toString().trimmed().toLower();
        return s == QLatin1String("true") || s == QLatin1String("yes") || s == QLatin1String("1");
    }
    return false;
}

} // namespace vexlo
