#pragma once

#include "services/HttpTransport.h"

#include <QDateTime>
#include <QFile>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <atomic>
#include <memory>

namespace vexlo {

class DeploymentSettings;
class Scheduler;

// The analytics service's client. Every event it accepts while collection is on is
// appended to "analytics.jsonl" in the data directory, one JSON object per line: the time,
// the name, the parameters (strings stay strings, integers numbers) and a random uuid of
// its own.
//
// With a PostHog project in the deployment settings ("posthogHost", "posthogApiKey"), the
// lines are uploaded to the project's /batch/ endpoint from the main thread, a few at a
// time, retried with growing pauses. Only while the player has allowed tracking: nothing
// goes out before collection has been switched on in this run, nor while it is off. How far
// the upload got is kept beside the log and moved on only once the server has taken a
// batch, so a batch cut off by a kill is sent again with the same uuids, which the server
// uses to drop the copy. At most `backlogLimit` events wait; past that the oldest are
// given up (they stay in the local log).
//
// Once the log has grown past `logLimitBytes` with nothing in it waiting for upload, it is
// renamed to "analytics.1.jsonl" (replacing the one before) and a new log begun, its offset
// 0: at most about two limits' worth stay on disk.
class AnalyticsClient : public QObject
{
    Q_OBJECT
public:
    AnalyticsClient(const QString &dataDirectory, const DeploymentSettings &deployment,
                    Scheduler &scheduler);
    ~AnalyticsClient() override;

    // Safe to call from any thread.
    void logEvent(const QString &name, const QVariantMap &parameters);
    // Safe to call from any thread. Switching it on also lets waiting events be uploaded.
    void setAnalyticsCollectionEnabled(bool enabled);
    bool isAnalyticsCollectionEnabled() const { return collecting; }

    QString logFilePath() const { return logPath; }
    QString rotatedLogPath() const { return logPath.chopped(6) + QStringLiteral(".1.jsonl"); }
    bool uploads() const { return network != nullptr; }
    QUrl batchEndpoint() const { return batchUrl; }
    // Starts an upload of what is waiting now, unless one is running or uploading is not
    // allowed (main thread).
    void uploadNow();

    // The deployment settings read here.
    static constexpr const char *hostKey = "posthogHost";
    static constexpr const char *apiKeyKey = "posthogApiKey";
    static constexpr const char *batchSizeKey = "analyticsBatchSize";
    static constexpr const char *backlogLimitKey = "analyticsBacklogLimit";
    static constexpr const char *batchDelayKey = "analyticsBatchDelaySeconds";
    static constexpr const char *logLimitKey = "analyticsLogLimitBytes";

    static constexpr int defaultBatchSize = 50;
    static constexpr int defaultBacklogLimit = 10000;
    static constexpr double defaultBatchDelaySeconds = 10.0;
    static constexpr qint64 defaultLogLimitBytes = 1 << 20;
    static constexpr qint64 smallestLogLimitBytes = 1 << 10;
    static constexpr qint64 largestLogLimitBytes = qint64(1) << 30;
    static constexpr double firstRetrySeconds = 5.0;
    static constexpr double longestRetrySeconds = 600.0;
    // Well under the 20 MB a PostHog request may hold.
    static constexpr qint64 largestBatchBytes = 1 << 20;

    int batchSize() const { return maxBatch; }
    int backlogLimit() const { return maxBacklog; }
    double batchDelaySeconds() const { return batchDelay; }
    qint64 logLimitBytes() const { return logLimit; }

Q_SIGNALS:
    // An upload attempt ended; `ok` tells whether the batch was taken.
    void uploadFinished(bool ok);

private:
    void configureUpload(const DeploymentSettings &deployment);
    // These two with fileLock held.
    void reconcileRotation();
    bool rotateIfSettled(); // true when the log was set aside
    // Moves the offset on after a batch was taken (main thread); the offset then in force.
    qint64 markUploaded(qint64 end);
    void scheduleUpload(double seconds);
    void scheduleUploadFromAnyThread();
    bool uploadAllowed() const { return collecting && consented; }
    qint64 uploadedOffset() const;
    bool setUploadedOffset(qint64 offset);
    QString distinctId();
    qint64 dropOldestBeyondLimit(QFile &file, qint64 start);

    QString logPath;
    QString offsetPath;
    QString idPath;
    QUrl batchUrl;
    QString apiKey;
    QString libVersion;
    int maxBatch = defaultBatchSize;
    int maxBacklog = defaultBacklogLimit;
    double batchDelay = defaultBatchDelaySeconds;
    qint64 logLimit = defaultLogLimitBytes;
    Scheduler &scheduler;
    QMutex fileLock;
    std::atomic_bool collecting{true};
    std::atomic_bool consented{false};
    std::unique_ptr<HttpTransport> network; // set once, in the constructor
    bool rotationFailed = false; // under fileLock; warned once
    QString installationId;
    bool uploading = false;
    bool uploadScheduled = false;
    int batchLimit = defaultBatchSize; // smaller after the server found a batch too large
    double retryDelay = firstRetrySeconds;
};

} // namespace vexlo
