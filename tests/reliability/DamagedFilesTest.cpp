#include "RealProgram.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <map>

namespace vexlo::testing {
namespace {

using namespace std::chrono_literals;

const QString storeName = QStringLiteral("SingleViewCoreData.sqlite");
const QString settingsName = QStringLiteral("settings.jsonl");
const QString version = QStringLiteral("3.0");
const QString launchCountKey = QStringLiteral("VXLDefaults\u0421ountOpenAppForRateView");
const QString languageKey = QStringLiteral("VXLDefaultsSelectedAppTranslate");

// The real program started on files a player could end up with: a store file cut short or
// overwritten, read-only files and folders, a settings file cut short or holding values of
// the wrong types, a disk that is full. It must start, play, say what happened in its log,
// keep what it can and never crash.
class DamagedFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        full = writeGeneratedBundle(bundleDir(), version, 120, 40);
    }

    void TearDown() override
    {
        // Read-only folders must not outlive the test.
        QDirIterator it(temp.path(), QDir::Dirs | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            QFile::setPermissions(it.next(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                 QFileDevice::ExeOwner);
    }

    QString dataDir() const { return temp.filePath(QStringLiteral("data")); }
    QString bundleDir() const { return temp.filePath(QStringLiteral("bundle")); }
    QString store() const { return QDir(dataDir()).filePath(storeName); }
    QString settingsPath() const { return QDir(dataDir()).filePath(settingsName); }

    // One run to its end; fails the test unless it exited normally and left no crash log.
    struct Run
    {
        QList<QByteArray> lines;
        QString log;
    };
    Run run(const QStringList &arguments, const ChildLimits &limits = {})
    {
        RealProgram program(dataDir(), bundleDir(), temp.filePath(QStringLiteral("vexlo.log")));
        EXPECT_TRUE(program.start(arguments, limits));
        program.wait();
        Run result{program.lines(), program.log()};
        EXPECT_TRUE(program.exitedNormally()) << program.describeEnd().toStdString() << '\n'
                                              << result.log.toStdString();
        EXPECT_FALSE(QFile::exists(QDir(dataDir()).filePath(QStringLiteral("crash.log"))));
        return result;
    }
    Run play(int actions, const ChildLimits &limits = {})
    {
        Run result = run({QStringLiteral("--autoplay"), QString::number(actions)}, limits);
        EXPECT_TRUE(result.lines.contains("playing")) << result.log.toStdString();
        return result;
    }

    // An installation after a first game: content imported, some ticks flipped and cards shown.
    void installAndPlay() { play(12); }

    std::map<qint64, qint64> ticks()
    {
        std::map<qint64, qint64> values;
        SQLite::Database db(QFile::encodeName(store()).toStdString(), SQLite::OPEN_READONLY);
        SQLite::Statement query(db, "SELECT rowid, is_select FROM Pack_text UNION ALL SELECT "
                                    "-rowid, is_select FROM Pack_punish");
        while (query.executeStep())
            values[query.getColumn(0).getInt64()] = query.getColumn(1).getInt64();
        return values;
    }

    void expectFullStore(const char *when)
    {
        const StoreSnapshot snapshot = inspectStore(store());
        EXPECT_EQ(snapshot.integrity, QLatin1String("ok")) << when << snapshot.error.toStdString();
        EXPECT_EQ(snapshot.counts, full)
            << when << ": " << snapshot.counts.toString().toStdString();
    }

    // The last "saved" value of each row in a run is the one in the store.
    void expectSavedValuesStored(const Run &run)
    {
        std::map<QByteArray, qint64> last;
        for (const QByteArray &line : run.lines) {
            const QList<QByteArray> f = line.split(' ');
            if (f.size() == 5 && f[0] == "saved")
                last[f[1] + ' ' + f[2] + ' ' + f[3]] = f[4].toLongLong();
        }
        SQLite::Database db(QFile::encodeName(store()).toStdString(), SQLite::OPEN_READONLY);
        for (const auto &[key, value] : last) {
            const QList<QByteArray> f = key.split(' ');
            const char *column = f[0] == "tick" ? "is_select" : "show_count";
            SQLite::Statement query(db, "SELECT " + std::string(column) + " FROM " +
                                            f[1].toStdString() + " WHERE rowid = ?");
            query.bind(1, int64_t(f[2].toLongLong()));
            ASSERT_TRUE(query.executeStep()) << key.toStdString();
            EXPECT_EQ(query.getColumn(0).getInt64(), value) << key.toStdString();
        }
    }

    QByteArray fileHash(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly)
                   ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                   : QByteArray();
    }
    std::map<QString, QByteArray> folderHashes()
    {
        std::map<QString, QByteArray> hashes;
        for (const QString &name : QDir(dataDir()).entryList(QDir::Files))
            hashes[name] = fileHash(QDir(dataDir()).filePath(name));
        return hashes;
    }

    static void writeBytes(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    static ChildLimits permissionsHonoured()
    {
        ChildLimits limits;
        limits.honourFilePermissions = true;
        return limits;
    }
    static ChildLimits fileSizeLimit(rlim_t bytes)
    {
        ChildLimits limits;
        limits.maxFileSize = bytes;
        return limits;
    }

    static bool setMode(const QString &path, QFileDevice::Permissions permissions)
    {
        return QFile::setPermissions(path, permissions);
    }

    QTemporaryDir temp;
    ContentCounts full;
};

TEST_F(DamagedFilesTest, ADamagedStoreFileIsReplacedAndFilledAgainWhileTheSettingsStay)
{
    const struct
    {
        const char *name;
        std::function<void(const QString &)> damage;
        const char *logged;
        bool movedAside;
    } cases[] = {
        {"truncated to nothing", [](const QString &path) { QFile(path).resize(0); },
         "was empty; it is set up again", false},
        {"truncated to half",
         [](const QString &path) { QFile(path).resize(QFile(path).size() / 2); },
         "database disk image is malformed", true},
        {"overwritten with garbage",
         [](const QString &path) {
             QByteArray garbage(int(QFile(path).size()), '\0');
             for (int i = 0; i < garbage.size(); ++i)
                 garbage[i] = char((i * 7919 + 13) % 251);
             writeBytes(path, garbage);
         },
         "file is not a database", true},
        {"deleted", [](const QString &path) { QFile::remove(path); }, nullptr, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(dataDir()).removeRecursively();
        installAndPlay();
        const SettingsSnapshot before = readSettings(settingsPath());
        c.damage(store());

        const Run damaged = play(6);
        if (c.logged) {
            EXPECT_TRUE(damaged.log.contains(QLatin1String(c.logged))) << damaged.log.toStdString();
        }
        EXPECT_EQ(QDir(dataDir()).entryList({QStringLiteral("*.damaged-*")}).size(),
                  c.movedAside ? 1 : 0);
        // The content is back, once, and this run's saves are in it.
        expectFullStore(c.name);
        expectSavedValuesStored(damaged);
        const SettingsSnapshot after = readSettings(settingsPath());
        EXPECT_EQ(after.values.value(languageKey), before.values.value(languageKey));
        EXPECT_EQ(after.values.value(launchCountKey).toLongLong(),
                  before.values.value(launchCountKey).toLongLong() + 1);
        EXPECT_EQ(after.values.value(versionMarkerKey(version)), QVariant(true));
    }
}

TEST_F(DamagedFilesTest, AReadOnlyStoreFileIsLeftAsItIsAndWritableAgainLater)
{
    installAndPlay();
    const std::map<qint64, qint64> ticksBefore = ticks();
    ASSERT_TRUE(setMode(store(), QFileDevice::ReadOwner));
    const QByteArray hash = fileHash(store());

    const Run readOnly = play(12, permissionsHonoured());
    EXPECT_TRUE(readOnly.log.contains(
        QLatin1String("is read-only; this run's ticks and counts are kept in memory only")))
        << readOnly.log.toStdString();
    EXPECT_TRUE(readOnly.log.contains(
        QLatin1String("Unresolved error The content store could not be saved")));
    EXPECT_EQ(fileHash(store()), hash);
    EXPECT_EQ(ticks(), ticksBefore);
    EXPECT_TRUE(std::any_of(readOnly.lines.begin(),
                            readOnly.lines.end(), // the ticks it started from
                            [](const QByteArray &line) { return line.startsWith("saved tick"); }));

    // Writable again, the next run saves as usual.
    ASSERT_TRUE(setMode(store(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    const Run writable = play(12, permissionsHonoured());
    EXPECT_FALSE(writable.log.contains(QLatin1String("Unresolved error")))
        << writable.log.toStdString();
    expectFullStore("writable again");
    expectSavedValuesStored(writable);
}

TEST_F(DamagedFilesTest, ATruncatedSettingsFileKeepsEveryWholeLineAndNeverDoublesTheContent)
{
    // The lines are sorted by key: the version marker comes first.
    const struct
    {
        const char *name;
        std::function<qsizetype(const QByteArray &contents)> cut;
    } cases[] = {
        {"inside the first line (the version marker)",
         [](const QByteArray &) { return qsizetype(10); }},
        {"inside the first-launch flag's line",
         [](const QByteArray &contents) { return contents.indexOf("VXLDefaultsIsFirstOpen"); }},
        {"inside the last line", [](const QByteArray &contents) { return contents.size() - 8; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(dataDir()).removeRecursively();
        installAndPlay();
        const std::map<qint64, qint64> ticksBefore = ticks();
        QFile file(settingsPath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray contents = file.readAll();
        file.close();
        ASSERT_TRUE(contents.startsWith("{\"key\":\"IsCurrentVersionUpdatedCoreData"));
        ASSERT_GT(c.cut(contents), 0);
        writeBytes(settingsPath(), contents.left(c.cut(contents)));
        const SettingsSnapshot kept = readSettings(settingsPath());

        const Run run = this->run({QStringLiteral("--exit-after-first-frame")});
        EXPECT_TRUE(run.log.contains(
            QLatin1String("unreadable line(s); they were left out, the other values kept")))
            << run.log.toStdString();
        expectFullStore(c.name);
        // Every value of a whole line is kept; the launch counter counts on from it.
        const SettingsSnapshot after = readSettings(settingsPath());
        for (auto it = kept.values.cbegin(); it != kept.values.cend(); ++it) {
            if (it.key() == launchCountKey) {
                EXPECT_EQ(after.values.value(it.key()).toLongLong(), it.value().toLongLong() + 1);
            } else {
                EXPECT_EQ(after.values.value(it.key()), it.value()) << it.key().toStdString();
            }
        }
        // The store knows its version: it is kept as it was, ticks and all, whether the
        // version marker survived in the settings or not.
        EXPECT_EQ(ticks(), ticksBefore);
        EXPECT_EQ(after.values.value(versionMarkerKey(version)), QVariant(true));
    }
}

TEST_F(DamagedFilesTest, ALostSettingsFileLeavesTheStoreAsItWas)
{
    // Events are kept, so the log can tell a first launch from a later one.
    answerTrackingQuestion(dataDir(), true);
    installAndPlay();
    const auto played = [this] {
        SQLite::Database db(QFile::encodeName(store()).toStdString(), SQLite::OPEN_READONLY);
        return std::make_pair(ticks(), db.execAndGet("SELECT group_concat(show_count) FROM "
                                                     "(SELECT show_count FROM Text ORDER BY rowid)")
                                           .getString());
    };
    const auto before = played();
    ASSERT_NE(before.second.find_first_not_of("0,"), std::string::npos) << "no card was shown";
    ASSERT_TRUE(QFile::remove(settingsPath()));

    run({QStringLiteral("--exit-after-first-frame")});
    expectFullStore("settings lost");
    EXPECT_EQ(played(), before);
    const SettingsSnapshot after = readSettings(settingsPath());
    EXPECT_EQ(after.values.value(versionMarkerKey(version)), QVariant(true));
    EXPECT_EQ(after.values.value(QStringLiteral("VXLDefaultsIsFirstOpen")), QVariant(true));
    // Not a first launch: the store proves an earlier one.
    QFile events(QDir(dataDir()).filePath(QStringLiteral("analytics.jsonl")));
    ASSERT_TRUE(events.open(QIODevice::ReadOnly));
    EXPECT_EQ(events.readAll().count("\"Launch_first_time\""), 1);
}

TEST_F(DamagedFilesTest, SettingsOfTheWrongTypeAreLoggedAndReplacedByDefaults)
{
    installAndPlay();
    auto line = [](const QString &key, const char *type, const QJsonValue &value) -> QByteArray {
        return QJsonDocument(QJsonObject{{QStringLiteral("key"), key},
                                         {QStringLiteral("type"), QLatin1String(type)},
                                         {QStringLiteral("value"), value}})
                   .toJson(QJsonDocument::Compact) +
               '\n';
    };
    writeBytes(
        settingsPath(),
        line(versionMarkerKey(version), "string", QStringLiteral("true")) +
            line(QStringLiteral("VXLDefaultsIsFirstOpen"), "int", QStringLiteral("1")) +
            line(QStringLiteral("VXLDefaultsLastCloseRateAppViewDate"), "string",
                 QStringLiteral("yesterday")) +
            line(languageKey, "int", QStringLiteral("7")) + line(launchCountKey, "bool", true) +
            line(QStringLiteral("VXLDefaultsIsSexContentEnabled"), "bool", QStringLiteral("yes")));

    const Run run = play(6);
    for (const QString &key :
         {QStringLiteral("VXLDefaultsIsFirstOpen"), languageKey, launchCountKey,
          QStringLiteral("VXLDefaultsLastCloseRateAppViewDate")})
        EXPECT_TRUE(run.log.contains(QStringLiteral("Settings: %1 holds a value of type").arg(key)))
            << key.toStdString();
    EXPECT_TRUE(run.log.contains(QLatin1String("had 1 unreadable line(s)")))
        << run.log.toStdString();
    // The marker is not a boolean, but the store names this version: the content is there once.
    expectFullStore("after wrong types");
    expectSavedValuesStored(run);
    const SettingsSnapshot after = readSettings(settingsPath());
    EXPECT_EQ(after.unreadableLines, 0); // the file is written again from the values it could read
    EXPECT_EQ(after.values.value(versionMarkerKey(version)), QVariant(true));
    EXPECT_EQ(after.values.value(QStringLiteral("VXLDefaultsIsFirstOpen")), QVariant(true));
    EXPECT_EQ(after.values.value(languageKey), QVariant(QStringLiteral("EN")));
    EXPECT_EQ(after.values.value(launchCountKey), QVariant(qint64(1)));
}

TEST_F(DamagedFilesTest, AReadOnlyDataDirectoryIsPlayedFromMemoryAndLeftUntouched)
{
    const auto readOnlyFolder = QFileDevice::ReadOwner | QFileDevice::ExeOwner;
    // A first launch into a folder nothing can be written to.
    ASSERT_TRUE(QDir().mkpath(dataDir()));
    ASSERT_TRUE(setMode(dataDir(), readOnlyFolder));
    Run first = play(8, permissionsHonoured());
    EXPECT_TRUE(first.log.contains(
        QLatin1String("cannot be used; this run keeps its content in memory only")))
        << first.log.toStdString();
    EXPECT_TRUE(first.log.contains(QLatin1String("cannot be written: Permission denied")));
    EXPECT_TRUE(QDir(dataDir())
                    .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                    .isEmpty());

    // An installation whose folder became read-only: every file stays as it was.
    ASSERT_TRUE(setMode(dataDir(), readOnlyFolder | QFileDevice::WriteOwner));
    installAndPlay();
    ASSERT_TRUE(setMode(dataDir(), readOnlyFolder));
    const auto before = folderHashes();
    const Run later = play(8, permissionsHonoured());
    EXPECT_TRUE(later.log.contains(QLatin1String("in memory only"))) << later.log.toStdString();
    const auto after = folderHashes();
    EXPECT_EQ(QStringList(QDir(dataDir()).entryList(QDir::Files)).size(), qsizetype(before.size()));
    for (const auto &[name, hash] : before) {
        if (name != QLatin1String("analytics.jsonl")) { // its file may still be appended to
            EXPECT_EQ(after.at(name), hash) << name.toStdString() << " changed";
        }
    }
}

// A full disk is simulated with RLIMIT_FSIZE in the program's process (no root needed for
// a small file system): a write past the limit fails with EFBIG, as one on a full disk
// fails with ENOSPC.
TEST_F(DamagedFilesTest, AFullDiskLosesNoSavedValueAndTheNextRunSavesAgain)
{
    // No room even for the store's first pages.
    ASSERT_TRUE(QDir().mkpath(dataDir()));
    const Run first = play(8, fileSizeLimit(2048));
    EXPECT_TRUE(first.log.contains(QLatin1String("Unresolved error"))) << first.log.toStdString();

    // Room for the import but not for much play: the saves fail part-way.
    QDir(dataDir()).removeRecursively();
    installAndPlay();
    const qint64 storeSize = QFileInfo(store()).size();
    const Run cramped = play(40, fileSizeLimit(rlim_t(storeSize + 8192)));
    EXPECT_TRUE(cramped.log.contains(
        QLatin1String("Unresolved error The content store could not be saved")))
        << cramped.log.toStdString();
    expectFullStore("full disk");
    expectSavedValuesStored(cramped);

    const Run roomy = play(12);
    EXPECT_FALSE(roomy.log.contains(QLatin1String("Unresolved error"))) << roomy.log.toStdString();
    expectFullStore("room again");
    expectSavedValuesStored(roomy);
}

} // namespace
} // namespace vexlo::testing
