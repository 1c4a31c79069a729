#pragma once

#include "HttpTransport.h"

#include <QDateTime>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <atomic>
#include <memory>

namespace vexlo {

class Scheduler;

// The analytics service's client. Every event it accepts while collection is on is
// appended to "analytics.jsonl" in the data directory, one JSON object per line: the time,
// the name and the parameters (strings stay strings, integers numbers). With an HTTP(S)
// endpoint configured, the lines are uploaded in batches from the main thread, retried with
// growing pauses; how far the upload got is kept beside the log, so nothing is sent twice
// or lost across launches.
class AnalyticsClient : public QObject
{
    Q_OBJECT
public:
    AnalyticsClient(const QString &dataDirectory, const QUrl &endpoint, Scheduler &scheduler);
    ~AnalyticsClient() override;

    // Safe to call from any thread.
    void logEvent(const QString &name, const QVariantMap &parameters);
    void setAnalyticsCollectionEnabled(bool enabled) { collecting = enabled; }
    bool isAnalyticsCollectionEnabled() const { return collecting; }

    QString logFilePath() const { return logPath; }
    bool uploads() const { return network != nullptr; }
    // Starts an upload of what is waiting now, unless one is running (main thread).
    void uploadNow();

    static constexpr int batchSize = 50;
    static constexpr double batchDelaySeconds = 10.0;
    static constexpr double firstRetrySeconds = 5.0;
    static constexpr double longestRetrySeconds = 600.0;

Q_SIGNALS:
    // An upload attempt ended; `ok` tells whether the batch was taken.
    void uploadFinished(bool ok);

private:
    void scheduleUpload(double seconds);
    qint64 uploadedOffset() const;
    void setUploadedOffset(qint64 offset);

    QString logPath;
    QString offsetPath;
    QUrl endpoint;
    Scheduler &scheduler;
    QMutex fileLock;
    std::atomic_bool collecting{true};
    std::unique_ptr<HttpTransport> network; // set once, in the constructor
    bool uploading = false;
    bool uploadScheduled = false;
    double retryDelay = firstRetrySeconds;
    std::shared_ptr<int> lifetime = std::make_shared<int>(0);
};

} // namespace vexlo
