/*
 * Runs the built program as a child process and checks what it leaves on disk: the settings file,
 * the SQLite content store and the logged event names. SetUp seeds a small content bundle, and
 * startProgram launches the program with an offscreen platform, a German LANGUAGE and a private
 * runtime folder. Each run then either ends on its own after its first frame through runOnce or is
 * stopped with SIGTERM. storedSetting and storedStatements read the files from outside the
 * process, so the checks see only what the program wrote. Several tests launch more than once
 * against the same data folder, so the order of their steps matters.
 */
#include "LoopbackHttpServer.h"
#include "VexloTest.h"
#include "app/SingleInstance.h"
#include "languages/TranslateHelper.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <SQLiteCpp/Database.h>
#include <csignal>

namespace vexlo::testing {
namespace {

// The real program, started offscreen against the test's own data directory and bundle.
class ExecutableTest : public VexloTest
{
protected:
    void SetUp() override
    {
        VexloTest::SetUp();
        // The pack ids 10 and 15 are what the text and punishment entries' pack_id fields point
        // to, so a first launch imports exactly one statement, the count the tests expect.
        putBundleFile(QStringLiteral("pack_text.json"), R"([{"id": "10", "name": "general_en"}])");
        putBundleFile(QStringLiteral("pack_punish.json"), R"([{"id": "15", "name": "general_en"}])");
        putBundleFile(QStringLiteral("text.json"),
                      R"([{"id": "1", "pack_id": "10", "level": "1", "locale": "en", "text": "Never have I ever"}])");
        putBundleFile(QStringLiteral("punish_task.json"), R"([{"id": "1", "pack_id": "15", "locale": "en", "text": "Sing"}])");
    }

    void startProgram(QProcess &program, QStringList extra = {})
    {
        // Starts from the runner's own environment and overrides three entries: no real display, a
        // German locale, and the same runtime folder the import test later hands to
        // SingleInstance.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // With this locale the first launch stores "DE" as the selected translation, which the
        // first test checks.
        env.insert(QStringLiteral("LANGUAGE"), QStringLiteral("de_DE"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), tempPath(QStringLiteral("runtime")));
        program.setProcessEnvironment(env);
        // VEXLO_EXECUTABLE is a path string macro from the build; extra is appended after the
        // fixture's own --data-dir and --bundle options.
        program.start(QStringLiteral(VEXLO_EXECUTABLE),
                      QStringList{QStringLiteral("--data-dir"), dataDir(), QStringLiteral("--bundle"), bundleDir()} + extra);
        // An ASSERT in a void helper returns only from the helper, not from the calling test, so
        // callers keep their own asserts on the process after this call.
        ASSERT_TRUE(program.waitForStarted());
    }

    // Starts the program, lets it paint its window once, and waits for it to end.
    void runOnce()
    {
        QProcess program;
        // With this option the program prints "first-frame" on stdout and exits with code 0, which
        // the checks below rely on.
        startProgram(program, {QStringLiteral("--exit-after-first-frame")});
        // Allows up to 30 seconds for launch, import and the first paint.
        ASSERT_TRUE(program.waitForFinished(30000));
        // A failing check carries the program's stderr in its message, since that is the only
        // trace of why the run failed.
        ASSERT_EQ(program.exitStatus(), QProcess::NormalExit) << program.readAllStandardError().toStdString();
        ASSERT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
        EXPECT_EQ(program.readAllStandardOutput().trimmed(), "first-frame");
    }

    // A setting as the program left it in its file.
    QVariant storedSetting(const QString &key) const
    {
        // Opens the program's settings file in the data folder and reads the key as the program
        // stored it.
        UserDefaults settings(QDir(dataDir()).filePath(QStringLiteral("settings.jsonl")));
        return settings.object(key);
    }

    int storedStatements() const
    {
        // Opened read-only; the Text table holds one row per imported statement.
        SQLite::Database db(QDir(dataDir()).filePath(QStringLiteral("SingleViewCoreData.sqlite")).toStdString(),
                            SQLite::OPEN_READONLY);
        return db.execAndGet("SELECT count(*) FROM Text").getInt();
    }
};

// Three launches: the first imports and marks version 2.4, the second on the same version ignores
// a changed bundle, and the third, on version 2.5, imports the new bundle's two statements.
TEST_F(ExecutableTest, LaunchesFillTheStoreOnceAndAgainForANewVersion)
{
    runOnce();
    // Without setBundleInfo the bundle reports version 2.4, the version named in the key checked
    // next.
    EXPECT_EQ(storedSetting(QStringLiteral("VXLDefaultsIsFirstOpen")), QVariant(true));
    EXPECT_EQ(storedSetting(QStringLiteral("IsCurrentVersionUpdatedCoreData2.4")), QVariant(true));
    EXPECT_EQ(storedSetting(QStringLiteral("VXLDefaultsSelectedAppTranslate")), QVariant(QStringLiteral("DE")));
    EXPECT_EQ(storedStatements(), 1);
    // The launch, then the menu on screen.
    EXPECT_EQ(loggedNames(), (QStringList{QStringLiteral("Launch_first_time"), QStringLiteral("Session_start"),
                                          QStringLiteral("openScreenIOSAppEvent")}));

    // Two statements now, so a count of 1 after the next run proves nothing was imported.
    putBundleFile(QStringLiteral("text.json"),
                  R"([{"id": "1", "pack_id": "10", "locale": "en"}, {"id": "2", "pack_id": "10", "locale": "en"}])");
    runOnce();
    EXPECT_EQ(storedStatements(), 1); // same version: nothing imported
    // The open counter counts launches: 2 after the second run.
    EXPECT_EQ(storedSetting(QStringLiteral("VXLDefaults\u0421ountOpenAppForRateView")).toLongLong(), 2);

    setBundleInfo({{QStringLiteral("CFBundleShortVersionString"), QStringLiteral("2.5")}});
    runOnce();
    EXPECT_EQ(storedStatements(), 2);
    EXPECT_EQ(storedSetting(QStringLiteral("IsCurrentVersionUpdatedCoreData2.5")), QVariant(true));
    // Session_start is logged once per launch, giving 3, while Launch_first_time stays at the one
    // from the very first launch.
    EXPECT_EQ(loggedNames().count(QStringLiteral("Session_start")), 3);
    EXPECT_EQ(loggedNames().count(QStringLiteral("Launch_first_time")), 1);
}

TEST_F(ExecutableTest, ADeniedTrackingAnswerSwitchesCollectionOffDuringLaunch)
{
    // The data folder must exist before the permissions file is written, because the program has
    // not run yet to create it.
    QDir().mkpath(dataDir());
    UserDefaults(QDir(dataDir()).filePath(QStringLiteral("permissions.jsonl")))
        .setInteger(QStringLiteral("trackingAuthorizationStatus"), 2); // denied
    runOnce();
    // The denied answer stops logging only: the bundle is still imported.
    EXPECT_EQ(storedStatements(), 1);
    EXPECT_TRUE(loggedNames().isEmpty());
}

TEST_F(ExecutableTest, SigtermQuitsCleanlyAndKeepsWaitingEvents)
{
    QProcess program;
    startProgram(program);
    // Launched once the counter is written; its events are still in their one-second wait.
    ASSERT_TRUE(waitUntil([&] {
        // Polls for the open counter for up to 20 seconds; once it is written the launch sequence
        // has run.
        return storedSetting(QStringLiteral("VXLDefaults\u0421ountOpenAppForRateView")).isValid();
    }, 20000));
    ::kill(pid_t(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(20000));
    // A normal exit with code 0 shows the program handled SIGTERM itself; a process killed by the
    // signal would be reported as a crash exit.
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    // The launch, then the menu on screen.
    EXPECT_EQ(loggedNames(), (QStringList{QStringLiteral("Launch_first_time"), QStringLiteral("Session_start"),
                                          QStringLiteral("openScreenIOSAppEvent")}));
}

// Plays three deals from a five-statement German game, quits at once, and checks that events still
// waiting at that moment reach the log.
TEST_F(ExecutableTest, EventsStillWaitingWhenAQuitFollowsADealAreAllHandedOver)
{
    // A German game (the program runs with LANGUAGE=de_DE) of five statements.
    putBundleFile(QStringLiteral("pack_text.json"), R"([{"id": "10", "name": "general_de"}])");
    // Both packs are renamed to general_de to match the German statements below.
    putBundleFile(QStringLiteral("pack_punish.json"), R"([{"id": "15", "name": "general_de"}])");
    QByteArray texts = "[";
    // Builds five statements with ids 1 to 5; for id 2 the entry is {"id": "2", ..., "locale":
    // "de", "text": "Ich habe noch nie 2"}.
    for (int id = 1; id <= 5; ++id)
        texts += (id > 1 ? "," : "") + QByteArray(R"({"id": ")") + QByteArray::number(id)
                 + R"(", "pack_id": "10", "level": "1", "locale": "de", "text": "Ich habe noch nie )"
                 + QByteArray::number(id) + "\"}";
    putBundleFile(QStringLiteral("text.json"), texts + "]");
    putBundleFile(QStringLiteral("punish_task.json"), R"([{"id": "1", "pack_id": "15", "locale": "de", "text": "Singe"}])");

    QProcess program;
    // --play 3 makes the program deal three statements by itself and print one line about it.
    startProgram(program, {QStringLiteral("--play"), QStringLiteral("3")});
    QByteArray output;
    QDeadlineTimer deadline(30000);
    // Reads stdout until a full line arrives, the 30-second deadline passes, or the program stops;
    // std::max keeps the wait at 1 ms or more, since remainingTime gives 0 once expired and -1
    // would mean waiting forever.
    while (!output.contains('\n') && !deadline.hasExpired() && program.state() == QProcess::Running)
        if (program.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime()))))
            output += program.readAllStandardOutput();
    // Quit the moment the third statement after the first is dealt.
    ::kill(pid_t(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    const QList<QByteArray> words = output.trimmed().split(' ');
    // The line has four words: "played 3", then two more, the last being the number of events
    // still waiting.
    ASSERT_EQ(words.size(), 4) << output.toStdString();
    EXPECT_EQ(words.at(0) + ' ' + words.at(1), "played 3");
    // Some events were still in their one-second wait when the quit came.
    EXPECT_GT(words.at(3).toInt(), 0) << output.toStdString();

    // Every event of the session is in the log, once.
    QStringList names = loggedNames();
    // Both lists are sorted because the order in which waiting events are handed over is not
    // fixed; duplicates stay, so each event is counted once per occurrence, here three deals and
    // two screen openings.
    names.sort();
    QStringList expected{QStringLiteral("Launch_first_time"), QStringLiteral("Session_start"),
                         QStringLiteral("openScreenIOSAppEvent"), QStringLiteral("startGameIOSAppEvent"),
                         QStringLiteral("Play_clicked"), QStringLiteral("openScreenIOSAppEvent"),
                         QStringLiteral("nextTaskIOSAppEvent"), QStringLiteral("nextTaskIOSAppEvent"),
                         QStringLiteral("nextTaskIOSAppEvent")};
    expected.sort();
    EXPECT_EQ(names, expected);
}

// Each bad command line must end the program with a nonzero exit code and name the problem on
// stderr.
TEST_F(ExecutableTest, OptionErrorsAreExplainedWithANonZeroExit)
{
    const struct
    {
        QStringList arguments;
        const char *message;
    } cases[] = {
        {{QStringLiteral("--device"), QStringLiteral("iPhone 99")}, "unknown device model"},
        {{QStringLiteral("--frobnicate")}, "Unknown option"},
        // One card file at most, and not beside an import for scripts.
        {{QStringLiteral("a.vexlo-cards"), QStringLiteral("b.vexlo-cards")}, "unexpected argument"},
        {{QStringLiteral("--import-cards"), QStringLiteral("a.vexlo-cards"),
          QStringLiteral("b.vexlo-cards")},
         "unexpected argument"},
        {{QStringLiteral("--bundle"), QStringLiteral("/nonexistent/vexlo")}, "does not exist"},
    };
    for (const auto &c : cases) {
        QProcess program;
        startProgram(program, c.arguments);
        ASSERT_TRUE(program.waitForFinished(30000));
        // The expected message is attached to the failure so the failing case can be identified.
        EXPECT_NE(program.exitCode(), 0) << c.message;
        EXPECT_TRUE(program.readAllStandardError().contains(c.message)) << c.message;
    }
}

// `vexlo --import-cards FILE` for scripts: no window, the outcome printed in the player's
// language and told by the exit code.
TEST_F(ExecutableTest, AnImportForScriptsPrintsWhatItAddedOrWhyNot)
{
    // The real German catalogue from the source tree is copied into the bundle, and the expected
    // outputs are built from the same file, so the test does not depend on its wording.
    QFile translations(QStringLiteral(VEXLO_SOURCE_RESOURCES "/translations/TranslateDE.json"));
    ASSERT_TRUE(translations.open(QIODevice::ReadOnly));
    const QByteArray german = translations.readAll();
    putBundleFile(QStringLiteral("TranslateDE.json"), german);
    const QHash<QString, QString> texts = parseTranslationFile(german).value();
    // Fills each "%@" from left to right with the given numbers; for "cardImportAdded" with {"2",
    // "0"} the first placeholder becomes 2 and the second 0.
    const auto expected = [&](const char *key, const QStringList &numbers = {}) {
        QString text = texts.value(QLatin1String(key));
        for (const QString &number : numbers)
            text.replace(text.indexOf(QLatin1String("%@")), 2, number);
        return text.toUtf8();
    };
    // Writes the bytes to a temporary file and returns its path; EXPECT is used because ASSERT
    // cannot appear in a lambda that returns a value.
    const auto putFile = [&](const QString &name, const QByteArray &bytes) {
        QFile file(tempPath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    // One statement and one punishment, so a first import adds two cards.
    const QString friends = putFile(QStringLiteral("friend.vexlo-cards"),
                                    R"({"format": "vexlo-cards", "version": 1, "cards": [
        {"kind": "statement", "text": "Ich habe noch nie Schnee gegessen."},
        {"kind": "punishment", "text": "Hüpfe <A> Mal.", "adult": true}]})");
    struct Run
    {
        int exitCode;
        QByteArray out, err;
    };
    // Runs a windowless import of one file and collects its exit code and both trimmed output
    // streams.
    const auto run = [&](const QString &file) {
        QProcess program;
        startProgram(program, {QStringLiteral("--import-cards"), file});
        EXPECT_TRUE(program.waitForFinished(30000));
        return Run{program.exitCode(), program.readAllStandardOutput().trimmed(),
                   program.readAllStandardError().trimmed()};
    };
    // Imported cards live in OwnText and OwnPunish, apart from the bundle's Text table, so this
    // sum counts only what imports added.
    const auto ownCards = [&] {
        SQLite::Database db(
            QDir(dataDir()).filePath(QStringLiteral("SingleViewCoreData.sqlite")).toStdString(),
            SQLite::OPEN_READONLY);
        return db
            .execAndGet("SELECT (SELECT count(*) FROM OwnText) + (SELECT count(*) FROM OwnPunish)")
            .getInt();
    };

    // Before the game was ever started: its first launch still fills the store as usual.
    Run first = run(friends);
    // Exit code 0 with the "added" message on stdout; stderr appears only if the check fails.
    EXPECT_EQ(first.exitCode, 0) << first.err.toStdString();
    EXPECT_EQ(first.out, expected("cardImportAdded", {QStringLiteral("2"), QStringLiteral("0")}));
    EXPECT_EQ(ownCards(), 2);
    // Importing the same file again adds no rows: the count stays 2 and the message's numbers
    // become 0 and 2.
    Run again = run(friends);
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_EQ(again.out, expected("cardImportAdded", {QStringLiteral("0"), QStringLiteral("2")}));
    // A normal launch after the imports still imports the one bundle statement and leaves both
    // imported cards in place.
    runOnce();
    EXPECT_EQ(storedStatements(), 1);
    EXPECT_EQ(ownCards(), 2);

    // A refused file: the same message the window would show, on the error stream.
    Run newer = run(putFile(QStringLiteral("newer.vexlo-cards"),
                            R"({"format": "vexlo-cards", "version": 9, "cards": []})"));
    // A refused file ends with exit code 1, with the message on stderr and nothing on stdout.
    EXPECT_EQ(newer.exitCode, 1);
    EXPECT_EQ(newer.err, expected("cardFileNewerVersion"));
    EXPECT_TRUE(newer.out.isEmpty());
    // A path that does not exist gets the same exit code, with the unreadable-file message.
    Run missing = run(tempPath(QStringLiteral("nothing here")));
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err, expected("cardFileUnreadable"));

    // A game running on the data directory keeps its store to itself: nothing is written.
    SingleInstance game(dataDir(), clock(), tempPath(QStringLiteral("runtime")));
    ASSERT_EQ(game.claim(), SingleInstance::Claim::Owner);
    Run whileRunning = run(putFile(QStringLiteral("more.vexlo-cards"),
                                   R"({"format": "vexlo-cards", "version": 1, "cards": [
        {"kind": "statement", "text": "Ich habe noch nie getanzt."}]})"));
    // With the game running the import ends with exit code 3 and writes nothing, so the card count
    // stays 2.
    EXPECT_EQ(whileRunning.exitCode, 3);
    EXPECT_EQ(whileRunning.err, expected("cardImportGameRunning"));
    EXPECT_EQ(ownCards(), 2);
}

} // namespace
} // namespace vexlo::testing
