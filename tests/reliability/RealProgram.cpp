/*
 * Runs the real program as a child process for reliability tests, and builds and reads back the
 * files it works on. The bundle builders write or link content and return the counts a test should
 * later find, as ContentCounts. RealProgram forks and execs the program with a small fixed
 * environment, a private runtime folder and optional file limits, gathers its stdout as lines
 * through a non-blocking pipe, and reaps it with waitpid. DirectoryWatch reports inotify open and
 * move events, so a test can act at a known moment in a run. Afterwards inspectStore, storedValue
 * and readSettings read the store and settings back, and start must come before any read or wait.
 */
#include "RealProgram.h"

#include "core/UserDefaults.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <linux/capability.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace vexlo::testing {
namespace {

using namespace std::chrono;

// Missing parent folders are made first, then the file is truncated; true only when it opens and
// every byte is written, so a short write returns false and leaves a partial file behind.
bool writeFile(const QString &path, const QByteArray &contents)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(contents) == contents.size();
}

// Both bundle builders use this, so a generated bundle and a linked one differ here only in the
// version string.
bool writeInfo(const QString &dir, const QString &version)
{
    return writeFile(
        QDir(dir).filePath(QStringLiteral("Info.json")),
        QJsonDocument(QJsonObject{{QStringLiteral("CFBundleName"), QStringLiteral("Vexlo")},
                                  {QStringLiteral("CFBundleShortVersionString"), version}})
            .toJson());
}

// Card texts a player's content could hold: markup, right-to-left scripts, emoji with
// joiners, and texts far longer than a card.
QString cardText(int i)
{
    // The case comes from i mod 17: only 3, 7, 11 and 13 get special texts, so i = 20 (20 % 17 =
    // 3) gets the markup text, and 4 of every 17 cards are unusual.
    switch (i % 17) {
    case 3:
        return QStringLiteral("<b>Never</b> have I <i>ever</i> & <a href=\"x\">%1</a>").arg(i);
    case 7:
        return QStringLiteral("\u0644\u0645 \u0623\u0641\u0639\u0644 \u0630\u0644\u0643 "
                              "\u0642\u0637 %1 \u05dc\u05d0 \u05e2\u05e9\u05d9\u05ea\u05d9")
            .arg(i);
    case 11:
        return QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467 \U0001F37B\U0001F525 %1 "
                              "\U0001F3F3\uFE0F\u200D\U0001F308")
            .arg(i);
    case 13:
        // For i = 13 this is "long 13 " followed by 2000 'w' characters, 2008 characters in all.
        return QStringLiteral("long %1 ").arg(i) + QString(2000, u'w');
    default:
        return QStringLiteral("Never have I ever done thing number %1").arg(i);
    }
}

// Id and name are both written as strings; the name joins kind, id and "_en", so kind "tasks" with
// id 15 gives "tasks15_en".
QJsonArray packs(const QList<int> &ids, const char *kind)
{
    QJsonArray array;
    for (int id : ids)
        array.append(QJsonObject{
            {QStringLiteral("id"), QString::number(id)},
            {QStringLiteral("name"), QStringLiteral("%1%2_en").arg(QLatin1String(kind)).arg(id)}});
    return array;
}

// A missing file, an unreadable file and JSON that is not an array all count 0, so to countBundle
// a broken file looks the same as an empty one.
int arrayLength(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    return document.isArray() ? int(document.array().size()) : 0;
}

// Drops the capabilities that let root read and write any file. In the child, between
// fork and exec: only system calls.
void dropFileCapabilities()
{
    // Other users don't hold these capabilities by default, so only root has anything to drop.
    // Removing them from the bounding set keeps the program started by execve from holding them,
    // so even as root it is refused files whose mode bits forbid access.
    if (::geteuid() != 0)
        return;
    for (int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
        ::prctl(PR_CAPBSET_DROP, capability, 0, 0, 0);
}

} // namespace

QString ContentCounts::toString() const
{
    return QStringLiteral("%1 text packs, %2 punishment packs, %3 statements, %4 punishments")
        .arg(packTexts)
        .arg(packPunishments)
        .arg(texts)
        .arg(punishments);
}

ContentCounts writeGeneratedBundle(const QString &dir, const QString &version, int texts,
                                   int punishments)
{
    const QList<int> textPacks{10, 11, 12, 13, 14, 15, 16};
    const QList<int> punishPacks{15, 16, 17, 18, 19};
    QJsonArray textArray;
    for (int i = 0; i < texts; ++i) {
        // Texts cycle through 8 slots: slots 0 to 6 take packs 10 to 16 and slot 7 gets pack -1,
        // so i = 9 lands in pack 11 and i = 15 in pack -1; the level cycles 1, 2, 3.
        const int pack = i % 8 == 7 ? -1 : textPacks[i % 8];
        // Text ids start at 1000 and punishment ids at 5000, so the two ranges stay apart while
        // there are fewer than 4000 texts.
        textArray.append(QJsonObject{{QStringLiteral("id"), QString::number(1000 + i)},
                                     {QStringLiteral("pack_id"), QString::number(pack)},
                                     {QStringLiteral("level"), QString::number(1 + i % 3)},
                                     {QStringLiteral("locale"), QStringLiteral("en")},
                                     {QStringLiteral("text"), cardText(i)}});
    }
    QJsonArray punishArray;
    for (int i = 0; i < punishments; ++i) {
        // Punishments cycle through 6 slots: slots 0 to 4 take packs 15 to 19 and slot 5 gets pack
        // -1, so i = 11 lands in pack -1; the category alternates 1 and 2.
        const int pack = i % 6 == 5 ? -1 : punishPacks[i % 6];
        punishArray.append(QJsonObject{
            {QStringLiteral("id"), QString::number(5000 + i)},
            {QStringLiteral("pack_id"), QString::number(pack)},
            {QStringLiteral("category_id"), QString::number(1 + i % 2)},
            {QStringLiteral("locale"), QStringLiteral("en")},
            {QStringLiteral("text"), QStringLiteral("Sing <X> %1 times, <A> <b>loud</b>").arg(i)}});
    }
    const QDir bundle(dir);
    writeFile(bundle.filePath(QStringLiteral("content/pack_text.json")),
              QJsonDocument(packs(textPacks, "statements")).toJson());
    writeFile(bundle.filePath(QStringLiteral("content/pack_punish.json")),
              QJsonDocument(packs(punishPacks, "tasks")).toJson());
    writeFile(bundle.filePath(QStringLiteral("content/text.json")),
              QJsonDocument(textArray).toJson());
    writeFile(bundle.filePath(QStringLiteral("content/punish_task.json")),
              QJsonDocument(punishArray).toJson());
    writeInfo(dir, version);
    // The counts describe what was written: always 7 text packs and 5 punishment packs, and
    // exactly the requested texts and punishments, including the rows with pack -1.
    return ContentCounts{int(textPacks.size()), int(punishPacks.size()), texts, punishments};
}

ContentCounts linkRealBundle(const QString &dir, const QString &version)
{
    // The bundle reads real folders only; each file is a link.
    const QDir source(QStringLiteral(VEXLO_RESOURCES));
    QDirIterator it(source.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString relative = source.relativeFilePath(file);
        // writeInfo below writes its own Info.json; a link here would make that write go through
        // to the source bundle's file.
        if (relative == QLatin1String("Info.json"))
            continue;
        const QString target = QDir(dir).filePath(relative);
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::link(file, target);
    }
    writeInfo(dir, version);
    // The counts come from the linked files, so they match the real content.
    return countBundle(dir);
}

ContentCounts countBundle(const QString &dir)
{
    auto count = [&dir](const char *name) {
        // content/ is searched before the bundle root, and the first file that exists wins: with
        // content/text.json present, a root text.json is ignored. A name found in neither place
        // counts 0.
        for (const QString &place : {QStringLiteral("content/"), QString()}) {
            const QString path =
                QDir(dir).filePath(place + QLatin1String(name) + QLatin1String(".json"));
            if (QFile::exists(path))
                return arrayLength(path);
        }
        return 0;
    };
    return ContentCounts{count("pack_text"), count("pack_punish"), count("text"),
                         count("punish_task")};
}

// ---- RealProgram

RealProgram::RealProgram(QString dataDir, QString bundleDir, QString logPath)
    : dataDir(std::move(dataDir)), bundleDir(std::move(bundleDir)), logPath(std::move(logPath))
{}

RealProgram::~RealProgram()
{
    // A child still running is killed and then reaped blocking, so no zombie outlives the object;
    // the pipe is closed last.
    if (running()) {
        ::kill(child, SIGKILL);
        reapIfEnded(true);
    }
    if (outFd >= 0)
        ::close(outFd);
}

bool RealProgram::start(const QStringList &arguments, const ChildLimits &limits)
{
    // Everything the child needs is made before fork: after it, only system calls.
    // VEXLO_PROGRAM runs the tests against another build of the program.
    const QByteArray program = qEnvironmentVariableIsSet("VEXLO_PROGRAM")
                                   ? qgetenv("VEXLO_PROGRAM")
                                   : QByteArrayLiteral(VEXLO_EXECUTABLE);
    // argv only points into args, so args must stay alive until execve; both are locals of this
    // call, and the child execs from this same frame.
    QList<QByteArray> args{program, "--data-dir", QFile::encodeName(dataDir), "--bundle",
                           QFile::encodeName(bundleDir)};
    for (const QString &argument : arguments)
        args << argument.toUtf8();
    std::vector<char *> argv;
    for (QByteArray &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    // The runtime folder sits next to the log, owner-only, as the XDG base directory rules require
    // of XDG_RUNTIME_DIR.
    const QString runtime = QFileInfo(logPath).absolutePath() + QLatin1String("/runtime");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QList<QByteArray> env;
    // Only these variables are passed on from the test's environment; every other one is dropped,
    // so the child sees a small known environment plus the fixed settings below.
    for (const char *name : {"PATH", "HOME", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
        if (const char *value = ::getenv(name))
            env << QByteArray(name) + '=' + value;
    env << "QT_QPA_PLATFORM=offscreen"
        << "LANGUAGE=en_US"
        << "LANG=C.UTF-8"
        << "XDG_RUNTIME_DIR=" + QFile::encodeName(runtime);
    std::vector<char *> envp;
    for (QByteArray &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const QByteArray log = QFile::encodeName(logPath);

    int pipeFds[2];
    // Both ends are close-on-exec. dup2 clears that flag on the copy it makes, so after exec the
    // child keeps the write end only as stdout.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return false;
    started = Clock::now();
    child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        ::dup2(pipeFds[1], STDOUT_FILENO);
        const int logFd = ::open(log.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (logFd >= 0)
            ::dup2(logFd, STDERR_FILENO);
        if (limits.honourFilePermissions)
            dropFileCapabilities();
        // SIGXFSZ is ignored, and an ignored signal stays ignored across execve, so hitting the
        // limit makes a write fail instead of killing the program. Soft and hard limits are equal,
        // so the program can't raise them.
        if (limits.maxFileSize) {
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{*limits.maxFileSize, *limits.maxFileSize};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    // With the parent's write end closed above, read returns 0 once the child's stdout is closed;
    // non-blocking lets readAvailable drain the pipe without stalling.
    outFd = pipeFds[0];
    ::fcntl(outFd, F_SETFL, ::fcntl(outFd, F_GETFL) | O_NONBLOCK);
    return true;
}

void RealProgram::readAvailable()
{
    if (outFd < 0)
        return;
    // The loop reads until the pipe is empty (read returns -1) or closed (0).
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(outFd, buffer, sizeof buffer);
        if (n > 0) {
            partial.append(buffer, n);
            continue;
        }
        if (n == 0) { // the program closed its output: it has ended
            ::close(outFd);
            outFd = -1;
        }
        break;
    }
    qsizetype newline;
    // Only complete lines reach output, without their newline: "ab\ncd" adds "ab" and keeps "cd"
    // in partial until more arrives or wait flushes it.
    while ((newline = partial.indexOf('\n')) >= 0) {
        output << partial.left(newline);
        partial.remove(0, newline + 1);
    }
}

void RealProgram::reapIfEnded(bool block)
{
    // child <= 0 covers a copy never started or a failed fork; ended makes sure waitpid collects
    // the child only once. status keeps the raw wait status for the WIF macros.
    if (child <= 0 || ended)
        return;
    int s = 0;
    if (::waitpid(child, &s, block ? 0 : WNOHANG) == child) {
        ended = true;
        status = s;
    }
}

bool RealProgram::readUntil(const std::function<bool(const QByteArray &)> &until,
                            milliseconds timeout)
{
    const auto deadline = Clock::now() + timeout;
    // seen persists across reads, so each line is tested once; false when the pipe closes with no
    // match or the deadline passes.
    qsizetype seen = 0;
    for (;;) {
        readAvailable();
        for (; seen < output.size(); ++seen)
            if (until(output[seen]))
                return true;
        if (outFd < 0 || Clock::now() >= deadline)
            return false;
        pollfd p{outFd, POLLIN, 0};
        // Clamped to at least 1 ms, because a negative timeout would make poll wait forever.
        const auto left = duration_cast<milliseconds>(deadline - Clock::now()).count();
        ::poll(&p, 1, int(std::max<long long>(1, left)));
    }
}

void RealProgram::readFor(microseconds time)
{
    const auto deadline = Clock::now() + time;
    while (outFd >= 0) {
        readAvailable();
        const auto left = duration_cast<microseconds>(deadline - Clock::now());
        if (left.count() <= 0 || outFd < 0)
            break;
        pollfd p{outFd, POLLIN, 0};
        // ppoll takes the rest at microsecond precision: 1500000 us becomes 1 s and 500000000 ns.
        const timespec wait{time_t(left.count() / 1000000), long(left.count() % 1000000) * 1000};
        ::ppoll(&p, 1, &wait, nullptr);
    }
}

bool RealProgram::waitForFile(DirectoryWatch &watch, const QString &name, bool movedIn,
                              milliseconds timeout)
{
    const auto deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
        // Each check takes and empties the watch's list, so names seen here, including other
        // names, are not reported to a later call.
        if ((movedIn ? watch.movedIn() : watch.opened()).contains(name))
            return true;
        readAvailable();
        reapIfEnded(false);
        // A child that ended before the file showed up makes this return false right away instead
        // of waiting out the timeout.
        if (ended)
            return false;
        // The pipe is the second entry, so once it is closed only the watch is polled; 5 ms keeps
        // the reaping checks frequent.
        pollfd p[2] = {{watch.fd(), POLLIN, 0}, {outFd, POLLIN, 0}};
        ::poll(p, outFd >= 0 ? 2 : 1, 5);
    }
    return false;
}

void RealProgram::kill()
{
    // This only signals; reaping is left to wait or the destructor.
    if (running())
        ::kill(child, SIGKILL);
}

int RealProgram::wait(milliseconds timeout)
{
    const auto deadline = Clock::now() + timeout;
    while (!ended) {
        readAvailable();
        reapIfEnded(false);
        if (ended)
            break;
        if (Clock::now() >= deadline) {
            ::kill(child, SIGKILL);
            reapIfEnded(true);
            // After a timeout the child is killed and reaped, but status is set to -1, so
            // describeEnd reports "did not end in time" and both predicates stay false.
            status = -1;
            break;
        }
        pollfd p{outFd, POLLIN, 0};
        ::poll(&p, outFd >= 0 ? 1 : 0, 5);
    }
    // Whatever is still in the pipe.
    readAvailable();
    // A last line with no newline would otherwise never reach output.
    if (!partial.isEmpty()) {
        output << partial;
        partial.clear();
    }
    // The raw wait status, or -1 after a timeout.
    return status;
}

bool RealProgram::killedBySigkill() const
{
    // -1 marks a run that timed out; it is checked before the macros, which would misread it.
    return ended && status != -1 && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

bool RealProgram::exitedNormally() const
{
    return ended && status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

QString RealProgram::describeEnd() const
{
    if (!ended || status == -1)
        return QStringLiteral("did not end in time");
    if (WIFSIGNALED(status))
        return QStringLiteral("ended by signal %1").arg(WTERMSIG(status));
    return QStringLiteral("exited with %1").arg(WEXITSTATUS(status));
}

QString RealProgram::log() const
{
    QFile file(logPath);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// ---- DirectoryWatch

DirectoryWatch::DirectoryWatch(const QString &dir)
{
    // Non-blocking lets drain stop at an empty queue. If inotify can't be set up, reads on the
    // negative descriptor fail, and both lists stay empty.
    inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotify >= 0)
        ::inotify_add_watch(inotify, QFile::encodeName(dir).constData(), IN_OPEN | IN_MOVED_TO);
}

DirectoryWatch::~DirectoryWatch()
{
    if (inotify >= 0)
        ::close(inotify);
}

void DirectoryWatch::drain()
{
    // Events are variable-length: a header followed by len bytes of padded name.
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(inotify, buffer, sizeof buffer);
        if (n <= 0)
            return;
        for (ssize_t at = 0; at < n;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            // Events with no name concern the watched folder itself and are skipped.
            if (event->len > 0) {
                const QString name = QFile::decodeName(event->name);
                if (event->mask & IN_OPEN)
                    openedNames << name;
                if (event->mask & IN_MOVED_TO)
                    movedNames << name;
            }
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
}

QStringList DirectoryWatch::opened()
{
    drain();
    // The names gathered so far are returned and the list emptied, so each event is reported once.
    return std::exchange(openedNames, {});
}

QStringList DirectoryWatch::movedIn()
{
    drain();
    return std::exchange(movedNames, {});
}

// ---- files between runs

QString copyStore(const QString &storePath, const QString &scratchDir)
{
    // QFile::copy won't overwrite an existing file, and a stale -wal left from an earlier copy
    // must not pair with the new store, so the folder is emptied first.
    QDir(scratchDir).removeRecursively();
    QDir().mkpath(scratchDir);
    const QString copy = QDir(scratchDir).filePath(QFileInfo(storePath).fileName());
    // The -wal and -shm files go with the store, so the copy also holds commits not yet moved into
    // the main file.
    for (const char *suffix : {"", "-wal", "-shm"})
        if (QFile::exists(storePath + QLatin1String(suffix)))
            QFile::copy(storePath + QLatin1String(suffix), copy + QLatin1String(suffix));
    return copy;
}

StoreSnapshot inspectStore(const QString &storePath, const QString &scratchDir)
{
    StoreSnapshot snapshot;
    snapshot.exists = QFile::exists(storePath);
    if (!snapshot.exists)
        return snapshot;
    // With a scratch folder the copy is opened read-write, so SQLite may replay the WAL into it
    // without touching the program's own files; without one, the live store is opened read-only.
    const QString path = scratchDir.isEmpty() ? storePath : copyStore(storePath, scratchDir);
    try {
        SQLite::Database db(QFile::encodeName(path).toStdString(),
                            scratchDir.isEmpty() ? SQLite::OPEN_READONLY : SQLite::OPEN_READWRITE);
        snapshot.integrity =
            QString::fromStdString(db.execAndGet("PRAGMA integrity_check").getString());
        // Counts are read only when all four tables exist; otherwise they stay at their defaults.
        snapshot.hasTables = db.tableExists("Pack_text") && db.tableExists("Pack_punish") &&
                             db.tableExists("Text") && db.tableExists("Punish");
        if (snapshot.hasTables)
            snapshot.counts =
                ContentCounts{db.execAndGet("SELECT count(*) FROM Pack_text").getInt(),
                              db.execAndGet("SELECT count(*) FROM Pack_punish").getInt(),
                              db.execAndGet("SELECT count(*) FROM Text").getInt(),
                              db.execAndGet("SELECT count(*) FROM Punish").getInt()};
        if (db.tableExists("StoreMetadata")) {
            SQLite::Statement query(db,
                                    "SELECT value FROM StoreMetadata WHERE key = 'contentVersion'");
            if (query.executeStep())
                snapshot.contentVersion = QString::fromStdString(query.getColumn(0).getString());
        }
    } catch (const std::exception &e) {
        // Any exception from the library ends up here, for example a file that is not a database,
        // and fields filled in before it keep their values.
        snapshot.error = QString::fromUtf8(e.what());
    }
    return snapshot;
}

std::optional<qint64> storedValue(const QString &storePath, const QString &entity, qint64 rowId,
                                  const QString &attribute)
{
    SQLite::Database db(QFile::encodeName(storePath).toStdString(), SQLite::OPEN_READONLY);
    // Identifiers can't be bound as parameters, so the column and table are formatted in with
    // double quotes; only the rowid is bound. No row gives nullopt.
    SQLite::Statement query(db, QStringLiteral("SELECT \"%1\" FROM \"%2\" WHERE rowid = ?")
                                    .arg(attribute, entity)
                                    .toStdString());
    query.bind(1, int64_t(rowId));
    if (!query.executeStep())
        return std::nullopt;
    return query.getColumn(0).getInt64();
}

SettingsSnapshot readSettings(const QString &path)
{
    SettingsSnapshot snapshot;
    // The values as the program's own settings class reads them; the lines it would skip
    // counted here.
    const UserDefaults settings(path);
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        for (const QByteArray &line : file.readAll().split('\n')) {
            // Blank lines are skipped and not counted as unreadable.
            if (line.trimmed().isEmpty())
                continue;
            const QString key =
                QJsonDocument::fromJson(line).object().value(QStringLiteral("key")).toString();
            // A line counts as unreadable when it has no key, or when the settings class has no
            // valid value for that key; a key on several lines is inserted each time with the same
            // value.
            if (key.isEmpty() || !settings.object(key).isValid())
                ++snapshot.unreadableLines;
            else
                snapshot.values.insert(key, settings.object(key));
        }
    return snapshot;
}

QString versionMarkerKey(const QString &version)
{
    // For version "1.0" this gives "IsCurrentVersionUpdatedCoreData1.0".
    return QStringLiteral("IsCurrentVersionUpdatedCoreData") + version;
}

void answerTrackingQuestion(const QString &dataDir, bool allowed)
{
    // The stored status: 2 is denied, 3 allowed. The data directory may not exist yet when
    // a test answers before the program's first run.
    QDir().mkpath(dataDir);
    UserDefaults(QDir(dataDir).filePath(QStringLiteral("permissions.jsonl")))
        .setInteger(QStringLiteral("trackingAuthorizationStatus"), allowed ? 3 : 2);
}

} // namespace vexlo::testing
