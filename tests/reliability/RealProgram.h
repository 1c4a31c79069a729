#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <chrono>
#include <functional>
#include <optional>
#include <sys/resource.h>
#include <sys/types.h>

namespace vexlo::testing {

// The rows of a full import of one bundle, per entity.
struct ContentCounts
{
    int packTexts = 0;
    int packPunishments = 0;
    int texts = 0;
    int punishments = 0;

    bool operator==(const ContentCounts &) const = default;
    bool isEmpty() const { return *this == ContentCounts{}; }
    QString toString() const;
};

// A bundle of generated content in English: `texts` statements spread over seven packs and
// the shared pool, `punishments` over five packs and the pool, with Info.json naming
// `version`. Returns what a full import of it holds.
ContentCounts writeGeneratedBundle(const QString &dir, const QString &version, int texts,
                                   int punishments);
// The game's own bundle (the build's resources) under another version: every entry a
// symbolic link but Info.json.
ContentCounts linkRealBundle(const QString &dir, const QString &version);
// The number of elements of each content file of a bundle, as the import would count them.
ContentCounts countBundle(const QString &dir);

// What a test changes in the program's process just before it starts.
struct ChildLimits
{
    // Without the capabilities that let root ignore file permissions, so a read-only file
    // is read-only even when the tests run as root.
    bool honourFilePermissions = false;
    // RLIMIT_FSIZE in bytes (SIGXFSZ ignored, so a write past it fails with EFBIG).
    std::optional<rlim_t> maxFileSize;
};

// One run of the real program, offscreen, against a data directory and a bundle. Standard
// output comes back line by line; standard error goes to a file and is read at the end.
class RealProgram
{
public:
    using Clock = std::chrono::steady_clock;

    RealProgram(QString dataDir, QString bundleDir, QString logPath);
    ~RealProgram();
    RealProgram(const RealProgram &) = delete;
    RealProgram &operator=(const RealProgram &) = delete;

    bool start(const QStringList &arguments, const ChildLimits &limits = {});
    // Reads output until `until` holds for a new line, the program ends or the time is up;
    // true when a line satisfied it.
    bool readUntil(const std::function<bool(const QByteArray &line)> &until,
                   std::chrono::milliseconds timeout);
    // Reads output for the given time (or until the program ends).
    void readFor(std::chrono::microseconds time);
    // Waits until the watch sees the file `name` opened (or, with `movedIn`, renamed into
    // place), reading output meanwhile; false on timeout or when the program ended first.
    bool waitForFile(class DirectoryWatch &watch, const QString &name, bool movedIn,
                     std::chrono::milliseconds timeout);
    void kill();
    // Waits for the end and reads the rest of the output; the wait status.
    int wait(std::chrono::milliseconds timeout = std::chrono::seconds(60));

    bool killedBySigkill() const;
    bool exitedNormally() const; // exit code 0
    QString describeEnd() const;

    const QList<QByteArray> &lines() const { return output; }
    QString log() const;
    Clock::time_point startedAt() const { return started; }
    pid_t pid() const { return child; }

private:
    void readAvailable();
    bool running() const { return child > 0 && !ended; }
    void reapIfEnded(bool block);

    QString dataDir;
    QString bundleDir;
    QString logPath;
    pid_t child = -1;
    int outFd = -1;
    bool ended = false;
    int status = 0;
    QByteArray partial;
    QList<QByteArray> output;
    Clock::time_point started;
};

// Watches a directory for a file of it being opened or renamed into place (inotify).
class DirectoryWatch
{
public:
    explicit DirectoryWatch(const QString &dir);
    ~DirectoryWatch();
    int fd() const { return inotify; }
    // The names of files opened (IN_OPEN) or moved in (IN_MOVED_TO) since the last call.
    QStringList opened();
    QStringList movedIn();

private:
    void drain();
    int inotify = -1;
    QStringList openedNames;
    QStringList movedNames;
};

// The store file and the settings file as a test finds them between runs.
struct StoreSnapshot
{
    bool exists = false;
    QString integrity; // "ok" when sound
    bool hasTables = false;
    ContentCounts counts;
    std::optional<QString> contentVersion; // the version whose content the store says it holds
    QString error; // why the file could not be read
};

// A store file is read where it lies while its program runs; after a kill it is copied
// with its write-ahead log into `scratchDir` first and read there, so that recovering the
// log is left to the program's next launch.
StoreSnapshot inspectStore(const QString &storePath, const QString &scratchDir = {});
// Copies the store file and its -wal and -shm companions; the copy's path.
QString copyStore(const QString &storePath, const QString &scratchDir);
// The value of one attribute of a row, or nothing when the row is absent.
std::optional<qint64> storedValue(const QString &storePath, const QString &entity, qint64 rowId,
                                  const QString &attribute);

// A settings file read line by line: the values, and the lines that are not understood.
struct SettingsSnapshot
{
    QHash<QString, QVariant> values;
    int unreadableLines = 0;
};
SettingsSnapshot readSettings(const QString &path);

QString versionMarkerKey(const QString &version);

// Answers the tracking question before a run, as the player would have at an earlier
// start: the program then neither asks nor leaves the answer to the autoplay's dice.
void answerTrackingQuestion(const QString &dataDir, bool allowed);

} // namespace vexlo::testing
