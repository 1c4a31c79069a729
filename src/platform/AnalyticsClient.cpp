/*
 * Records analytics events as JSON lines in a local log and, when an HTTP(S) endpoint is
 * configured, uploads them in batches. logEvent may run on any thread: it appends under fileLock
 * and then queues a delayed upload onto the client's own thread. scheduleUpload coalesces requests
 * into one pending timer, and the timer runs uploadNow. uploadNow reads complete lines from the
 * saved offset, posts them, and on success advances the offset and chains the next batch. On
 * failure it retries with doubling pauses. The weak pointers taken from `lifetime` let queued and
 * scheduled callbacks notice that the client is gone.
 */
#include "AnalyticsClient.h"

#include "Scheduler.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QSaveFile>
#include <QThread>
#include <QtDebug>

namespace vexlo {

AnalyticsClient::AnalyticsClient(const QString &dataDirectory, const QUrl &endpoint,
                                 Scheduler &scheduler)
    : logPath(QDir(dataDirectory).filePath(QStringLiteral("analytics.jsonl"))),
      offsetPath(QDir(dataDirectory).filePath(QStringLiteral("analytics.uploaded"))),
      endpoint(endpoint), scheduler(scheduler)
{
    // An endpoint that is set but is not a valid http or https address is cleared, so no transport
    // is made and uploads() stays false.
    if (!endpoint.isEmpty() && !(endpoint.isValid() && (endpoint.scheme() == QLatin1String("https")
                                                        || endpoint.scheme() == QLatin1String("http")))) {
        qWarning().noquote() << "The analytics endpoint" << endpoint.toString()
                             << "is not an HTTP(S) address; events are only kept locally";
        this->endpoint = QUrl();
    }
    if (!this->endpoint.isEmpty())
        network = makeHttpTransport();
    if (uploads()) {
        // Events left from an earlier run go out soon after start.
        if (QFile(logPath).size() > uploadedOffset())
            scheduleUpload(batchDelaySeconds);
    }
}

AnalyticsClient::~AnalyticsClient() = default;

void AnalyticsClient::logEvent(const QString &name, const QVariantMap &parameters)
{
    // Collection is atomic so it can be switched off from one thread while events arrive on
    // another.
    if (!collecting)
        return;
    QJsonObject params;
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it) {
        const QVariant &v = it.value();
        // Strings stay strings; every other value is stored as the 64-bit integer toLongLong
        // gives.
        if (v.typeId() == QMetaType::QString)
            params.insert(it.key(), v.toString());
        else
            params.insert(it.key(), v.toLongLong());
    }
    const QJsonObject line{
        {QStringLiteral("time"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)},
        {QStringLiteral("name"), name},
        {QStringLiteral("parameters"), params}};
    // Each event is one compact line ending in a newline. uploadNow relies on that newline to tell
    // a finished line from one being written.
    const QByteArray bytes = QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
    {
        // The lock serialises appends with the upload's read of the same file.
        QMutexLocker locker(&fileLock);
        QFile file(logPath);
        // Existence is checked before open, because open creates the file; the owner-only
        // permissions are set only on creation.
        const bool created = !file.exists();
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(bytes) != bytes.size()) {
            qWarning().noquote() << "An analytics event could not be recorded:" << file.errorString();
            return;
        }
        if (created)
            file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    if (uploads()) {
        // The upload is queued to the client's thread because logEvent may run elsewhere, and the
        // weak pointer drops the request if the client has died meanwhile.
        std::weak_ptr<int> alive = lifetime;
        QMetaObject::invokeMethod(this, [this, alive] {
            if (!alive.expired())
                scheduleUpload(batchDelaySeconds);
        }, Qt::QueuedConnection);
    }
}

void AnalyticsClient::scheduleUpload(double seconds)
{
    // At most one timer is pending, and none is started during an upload; the upload's reply
    // schedules the next one itself.
    if (uploadScheduled || uploading)
        return;
    uploadScheduled = true;
    std::weak_ptr<int> alive = lifetime;
    scheduler.after(seconds, [this, alive] {
        if (alive.expired())
            return;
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
    // A missing, unreadable, non-numeric or negative offset counts as 0, so reading starts from
    // the log's beginning.
    return ok && offset >= 0 ? offset : 0;
}

void AnalyticsClient::setUploadedOffset(qint64 offset)
{
    // QSaveFile writes a temporary file and replaces the old one only on commit, so an interrupted
    // write leaves the previous offset intact.
    QSaveFile file(offsetPath);
    if (file.open(QIODevice::WriteOnly)) {
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        file.write(QByteArray::number(offset));
        file.commit();
    }
}

void AnalyticsClient::uploadNow()
{
    if (!uploads() || uploading)
        return;
    qint64 start = uploadedOffset();
    QJsonArray batch;
    qint64 end = start;
    {
        QMutexLocker locker(&fileLock);
        QFile file(logPath);
        if (!file.open(QIODevice::ReadOnly))
            return;
        // An offset past the end means the log is now shorter than what was recorded as uploaded.
        if (start > file.size())
            start = end = 0; // the log was replaced: start over
        file.seek(start);
        while (batch.size() < batchSize && !file.atEnd()) {
            const QByteArray line = file.readLine();
            if (!line.endsWith('\n'))
                break; // a line still being written
            // The end offset advances over every complete line, unparseable ones included, so
            // damaged lines are skipped rather than retried; a batch holds at most 50 events.
            end += line.size();
            const QJsonDocument doc = QJsonDocument::fromJson(line);
            if (doc.isObject())
                batch.append(doc.object());
        }
    }
    if (end == start)
        return;
    // Complete lines were read but none parsed, so the offset moves past them without a post.
    if (batch.isEmpty()) { // only damaged lines: skip them
        setUploadedOffset(end);
        return;
    }

    uploading = true;
    const QByteArray body =
        QJsonDocument(QJsonObject{{QStringLiteral("events"), batch}}).toJson(QJsonDocument::Compact);
    // The reply captures `end`, so success marks only the lines actually read as uploaded, even if
    // more were appended meanwhile.
    network->post(endpoint, body, "application/json", 30000, [this, end](const HttpTransport::Response &reply) {
        uploading = false;
        const bool ok = reply.ok;
        if (ok) {
            setUploadedOffset(end);
            // Success resets the pause, and lines already waiting go out at once in the next
            // batch.
            retryDelay = firstRetrySeconds;
            if (QFile(logPath).size() > end)
                scheduleUpload(0.0);
        } else {
            qWarning().noquote() << "Analytics upload failed:" << reply.error << "- trying again in"
                                 << retryDelay << "s";
            scheduleUpload(retryDelay);
            // The pause doubles after each failure up to the cap: 5, 10, 20, 40, 80, 160, 320,
            // then 600 seconds from then on.
            retryDelay = std::min(retryDelay * 2.0, longestRetrySeconds);
        }
        Q_EMIT uploadFinished(ok);
    });
}

} // namespace vexlo
