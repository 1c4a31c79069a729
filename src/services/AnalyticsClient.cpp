#include "services/AnalyticsClient.h"

#include "core/DeploymentSettings.h"
#include "core/Lifetime.h"
#include "core/Logging.h"
#include "core/Scheduler.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QSaveFile>
#include <QUuid>

#include <vector>

namespace vexlo {
namespace {

// Lines logged before events carried a uuid get one made from their place and bytes, so
// every upload of such a line names the same uuid.
const QUuid legacyLineNamespace(QStringLiteral("{5b0d54c4-8a4e-4f0b-9f57-0c7e3b8a61d2}"));

// No line of the log is shorter than this (its time alone takes 24 bytes), so a backlog
// smaller than limit × this many bytes cannot hold more than `limit` lines.
constexpr qint64 shortestLineBytes = 40;

// One line of the log as an event of PostHog's batch format, or an empty object for a line
// that holds no event.
QJsonObject batchEvent(const QByteArray &line, qint64 offset, const QString &distinctId,
                       const QString &libVersion)
{
    const QJsonDocument doc = QJsonDocument::fromJson(line);
    const QJsonObject logged = doc.object();
    const QString name = logged.value(QStringLiteral("name")).toString();
    if (!doc.isObject() || name.isEmpty())
        return {};
    QString uuid = logged.value(QStringLiteral("uuid")).toString();
    if (QUuid::fromString(uuid).isNull())
        uuid = QUuid::createUuidV5(legacyLineNamespace, QByteArray::number(offset) + ':' + line.trimmed())
                   .toString(QUuid::WithoutBraces);

    QJsonObject properties = logged.value(QStringLiteral("parameters")).toObject();
    properties.insert(QStringLiteral("distinct_id"), distinctId);
    properties.insert(QStringLiteral("$lib"), QStringLiteral("vexlo"));
    properties.insert(QStringLiteral("$lib_version"), libVersion);
    // The id stands for an installation, not a person: no person profile is made for it.
    properties.insert(QStringLiteral("$process_person_profile"), false);

    QJsonObject event{{QStringLiteral("event"), name},
                      {QStringLiteral("properties"), properties},
                      {QStringLiteral("uuid"), uuid}};
    const QString time = logged.value(QStringLiteral("time")).toString();
    if (QDateTime::fromString(time, Qt::ISODateWithMs).isValid())
        event.insert(QStringLiteral("timestamp"), time);
    return event;
}

// Read as text: the platform library does not link the network module.
bool isLoopbackHost(const QString &name)
{
    if (name == QLatin1String("localhost") || name == QLatin1String("::1"))
        return true;
    const QStringList parts = name.split(QLatin1Char('.'));
    if (parts.size() != 4 || parts[0] != QLatin1String("127"))
        return false;
    for (const QString &part : parts) {
        bool ok = false;
        const int n = part.toInt(&ok);
        if (!ok || n < 0 || n > 255)
            return false;
    }
    return true;
}

} // namespace

AnalyticsClient::AnalyticsClient(const QString &dataDirectory, const DeploymentSettings &deployment,
                                 Scheduler &scheduler)
    : logPath(QDir(dataDirectory).filePath(QStringLiteral("analytics.jsonl"))),
      offsetPath(QDir(dataDirectory).filePath(QStringLiteral("analytics.uploaded"))),
      idPath(QDir(dataDirectory).filePath(QStringLiteral("analytics.id"))),
      apiKey(deployment.string(QLatin1String(apiKeyKey)).trimmed()),
      libVersion(QCoreApplication::applicationVersion()),
      maxBatch(int(deployment.number(QLatin1String(batchSizeKey), defaultBatchSize, 1, 1000))),
      maxBacklog(int(deployment.number(QLatin1String(backlogLimitKey), defaultBacklogLimit, 1, 1000000))),
      batchDelay(deployment.number(QLatin1String(batchDelayKey), defaultBatchDelaySeconds, 0, 3600)),
      logLimit(qint64(deployment.number(QLatin1String(logLimitKey), double(defaultLogLimitBytes),
                                        double(smallestLogLimitBytes), double(largestLogLimitBytes)))),
      scheduler(scheduler), batchLimit(maxBatch)
{
    configureUpload(deployment);
    {
        QMutexLocker locker(&fileLock);
        reconcileRotation();
        rotateIfSettled();
    }
    // Events left from an earlier run go out soon after start, once tracking is allowed.
    if (uploads() && QFile(logPath).size() > uploadedOffset())
        scheduleUpload(batchDelay);
}

void AnalyticsClient::configureUpload(const DeploymentSettings &deployment)
{
    const QString hostSetting = deployment.string(QLatin1String(hostKey)).trimmed();
    const QUrl host(hostSetting);
    if (hostSetting.isEmpty())
        return;
    // Events name the installation: they travel encrypted, except to this machine.
    const bool loopback = isLoopbackHost(host.host());
    if (!host.isValid() || host.host().isEmpty() || !host.userInfo().isEmpty()
        || !(host.scheme() == QLatin1String("https") || (host.scheme() == QLatin1String("http") && loopback))) {
        qCWarning(lcServices).noquote() << "The analytics host" << host.toDisplayString(QUrl::RemoveUserInfo)
                             << "is not an https address without credentials (http only to this"
                             << "machine); events are only kept locally";
        return;
    }
    if (apiKey.isEmpty()) {
        qCWarning(lcServices).noquote() << "The analytics host is set without a project API key;"
                             << "events are only kept locally";
        return;
    }
    batchUrl = host;
    QString path = host.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    batchUrl.setPath(path + QStringLiteral("/batch/"));
    batchUrl.setQuery(QString());
    batchUrl.setFragment(QString());

    network = makeHttpTransport();
}

void AnalyticsClient::reconcileRotation()
{
    // The log is renamed first and the offset set back to 0 after it, so a kill between the
    // two leaves an offset past the end of the new log. Everything in the renamed log had
    // been uploaded, so nothing in the new one has: the upload starts at its beginning. This
    // must happen before anything is appended, while the new log is still shorter than the
    // old offset.
    if (!QFile::exists(offsetPath))
        return;
    const qint64 offset = uploadedOffset();
    const qint64 size = QFile(logPath).size();
    if (offset <= size)
        return;
    qCInfo(lcServices).noquote() << "The analytics upload offset" << offset << "lies past the end of"
                                 << "the log, which was begun anew; uploading it from its start";
    setUploadedOffset(0);
}

bool AnalyticsClient::rotateIfSettled()
{
    const qint64 size = QFile(logPath).size();
    if (size <= logLimit)
        return false;
    // Only a log with nothing waiting in it is set aside: without an uploader nothing ever
    // waits; with one, the offset must have reached the end. A log whose events cannot go
    // out (no network for months, tracking not answered yet) keeps growing until they can.
    if (uploads() && uploadedOffset() < size)
        return false;
    const QString rotatedPath = rotatedLogPath();
    QFile::remove(rotatedPath);
    QFile log(logPath);
    if (!log.rename(rotatedPath)) {
        if (!rotationFailed) {
            rotationFailed = true;
            qCWarning(lcServices).noquote() << "The analytics log could not be set aside as" << rotatedPath
                                 << QStringLiteral("(%1); it keeps growing").arg(log.errorString());
        }
        return false;
    }
    // Without an uploader an offset is only left from an earlier deployment; it belongs to
    // the renamed log either way.
    if (!QFile::exists(offsetPath) || setUploadedOffset(0))
        return true;
    // The offset still names the end of the renamed log: put the log back, so that what is
    // appended next is not taken for uploaded.
    if (!QFile::rename(rotatedPath, logPath))
        qCWarning(lcServices).noquote() << "The analytics log could not be put back after its upload"
                             << "offset could not be set back; the upload starts again at its start";
    return false;
}

AnalyticsClient::~AnalyticsClient() = default;

void AnalyticsClient::logEvent(const QString &name, const QVariantMap &parameters)
{
    if (!collecting)
        return;
    QJsonObject params;
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it) {
        const QVariant &v = it.value();
        if (v.typeId() == QMetaType::QString)
            params.insert(it.key(), v.toString());
        else
            params.insert(it.key(), v.toLongLong());
    }
    const QJsonObject line{
        {QStringLiteral("time"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)},
        {QStringLiteral("name"), name},
        {QStringLiteral("parameters"), params},
        {QStringLiteral("uuid"), QUuid::createUuid().toString(QUuid::WithoutBraces)}};
    const QByteArray bytes = QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
    {
        QMutexLocker locker(&fileLock);
        // With an uploader the log is set aside by the upload that reaches its end.
        if (!uploads())
            rotateIfSettled();
        QFile file(logPath);
        const bool created = !file.exists();
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(bytes) != bytes.size()) {
            qCWarning(lcServices).noquote() << "An analytics event could not be recorded:" << file.errorString();
            return;
        }
        if (created)
            file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    scheduleUploadFromAnyThread();
}

void AnalyticsClient::setAnalyticsCollectionEnabled(bool enabled)
{
    collecting = enabled;
    if (enabled && !consented.exchange(true))
        scheduleUploadFromAnyThread();
}

void AnalyticsClient::scheduleUploadFromAnyThread()
{
    if (!uploads())
        return;
    // Dropped by Qt if the client is destroyed before the call arrives.
    QMetaObject::invokeMethod(this, [this] { scheduleUpload(batchDelay); }, Qt::QueuedConnection);
}

void AnalyticsClient::scheduleUpload(double seconds)
{
    if (uploadScheduled || uploading)
        return;
    uploadScheduled = true;
    scheduler.after(seconds, this, [this] {
        uploadScheduled = false;
        uploadNow();
    });
}

qint64 AnalyticsClient::uploadedOffset() const
{
    QFile file(offsetPath);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    bool ok = false;
    const qint64 offset = file.readAll().trimmed().toLongLong(&ok);
    return ok && offset >= 0 ? offset : 0;
}

bool AnalyticsClient::setUploadedOffset(qint64 offset)
{
    QSaveFile file(offsetPath);
    if (file.open(QIODevice::WriteOnly)) {
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        file.write(QByteArray::number(offset));
        if (file.commit())
            return true;
    }
    qCWarning(lcServices).noquote() << "How far the analytics upload got could not be kept:" << file.errorString();
    return false;
}

QString AnalyticsClient::distinctId()
{
    if (!installationId.isEmpty())
        return installationId;
    QFile kept(idPath);
    if (kept.open(QIODevice::ReadOnly)) {
        const QUuid id = QUuid::fromString(QString::fromLatin1(kept.read(64).trimmed()));
        if (!id.isNull())
            return installationId = id.toString(QUuid::WithoutBraces);
        qCWarning(lcServices).noquote() << "The analytics id in" << idPath << "is damaged; a new one is made";
    }
    // A random id, made once: nothing in it names the player or the machine.
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QSaveFile file(idPath);
    if (file.open(QIODevice::WriteOnly)) {
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        file.write(id.toLatin1() + '\n');
        if (file.commit())
            return installationId = id;
    }
    qCWarning(lcServices).noquote() << "The analytics id could not be kept; nothing is uploaded:" << file.errorString();
    return {};
}

qint64 AnalyticsClient::markUploaded(qint64 end)
{
    // Main thread, where the only upload runs: no batch read from the log before a rotation
    // can come back after it and move the new log's offset. The lock keeps events out
    // between finding the log taken to its end and setting it aside.
    QMutexLocker locker(&fileLock);
    if (!setUploadedOffset(end))
        return end;
    return rotateIfSettled() ? 0 : end;
}

qint64 AnalyticsClient::dropOldestBeyondLimit(QFile &file, qint64 start)
{
    if (file.size() - start <= qint64(maxBacklog) * shortestLineBytes)
        return start;
    // The ends of the last maxBacklog + 1 whole lines, in a ring.
    std::vector<qint64> ends(size_t(maxBacklog) + 1);
    qint64 lines = 0;
    qint64 position = start;
    file.seek(start);
    while (!file.atEnd()) {
        const QByteArray chunk = file.read(1 << 16);
        if (chunk.isEmpty())
            break;
        for (qsizetype i = chunk.indexOf('\n'); i >= 0; i = chunk.indexOf('\n', i + 1))
            ends[size_t(lines++ % qint64(ends.size()))] = position + i + 1;
        position += chunk.size();
    }
    if (lines <= maxBacklog)
        return start;
    const qint64 dropped = lines - maxBacklog;
    const qint64 kept = ends[size_t((dropped - 1) % qint64(ends.size()))];
    qCWarning(lcServices).noquote() << "More than" << maxBacklog << "analytics events waited for upload; the"
                         << dropped << "oldest are given up";
    setUploadedOffset(kept);
    return kept;
}

void AnalyticsClient::uploadNow()
{
    if (!uploads() || uploading || !uploadAllowed())
        return;
    const QString id = distinctId();
    if (id.isEmpty())
        return;
    qint64 start = uploadedOffset();
    QJsonArray batch;
    qint64 batchBytes = 0;
    qint64 end = start;
    {
        QMutexLocker locker(&fileLock);
        QFile file(logPath);
        if (!file.open(QIODevice::ReadOnly))
            return;
        if (start > file.size())
            start = end = 0; // the log was replaced: start over
        start = end = dropOldestBeyondLimit(file, start);
        file.seek(start);
        while (batch.size() < batchLimit && !file.atEnd()) {
            const QByteArray line = file.readLine();
            if (!line.endsWith('\n'))
                break; // a line still being written
            const QJsonObject event = batchEvent(line, end, id, libVersion);
            if (!event.isEmpty()) {
                const qint64 bytes = QJsonDocument(event).toJson(QJsonDocument::Compact).size() + 1;
                if (!batch.isEmpty() && batchBytes + bytes > largestBatchBytes)
                    break;
                batchBytes += bytes;
                batch.append(event);
            }
            end += line.size();
        }
    }
    if (end == start)
        return;
    if (batch.isEmpty()) { // only damaged lines: skip them
        markUploaded(end);
        return;
    }

    uploading = true;
    const int count = int(batch.size());
    const QByteArray body =
        QJsonDocument(QJsonObject{{QStringLiteral("api_key"), apiKey}, {QStringLiteral("batch"), batch}})
            .toJson(QJsonDocument::Compact);
    auto done = [this, end, count](const HttpTransport::Response &reply) {
        uploading = false;
        if (reply.ok) {
            const qint64 offset = markUploaded(end);
            retryDelay = firstRetrySeconds;
            batchLimit = maxBatch;
            if (QFile(logPath).size() > offset)
                scheduleUpload(0.0);
        } else if (reply.status == 413 && count > 1) {
            // Too large for the server: the same events again, fewer at a time.
            batchLimit = std::max(1, count / 2);
            qCWarning(lcServices).noquote() << "The analytics server found a batch of" << count
                                 << "events too large; sending" << batchLimit << "at a time";
            scheduleUpload(0.0);
        } else {
            qCWarning(lcServices).noquote() << "Analytics upload failed:" << reply.error << "- trying again in"
                                 << retryDelay << "s";
            scheduleUpload(retryDelay);
            retryDelay = std::min(retryDelay * 2.0, longestRetrySeconds);
        }
        Q_EMIT uploadFinished(reply.ok);
    };
    network->post(batchUrl, body, "application/json", 30000, tiedTo(this, std::move(done)));
}

} // namespace vexlo
