#include "VexloTest.h"
#include "content/CardFile.h"
#include "content/OwnCards.h"

#include <QDir>
#include <QProcess>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <random>

namespace vexlo::testing {
namespace {

constexpr int kCards = 2000;

struct WriterRun
{
    bool inserted = false;
    int lastSaved = 0; // the last round whose save had returned when the writer was killed
};

class KillTest : public VexloTest
{
protected:
    // Starts the writer and kills it with SIGKILL `delayMs` after it started or, with
    // `afterFill`, after it reported its first fill, so that the kill lands among the rounds
    // of counts however busy the machine is.
    WriterRun runAndKill(int delayMs, bool afterFill)
    {
        QProcess writer;
        writer.start(QStringLiteral(VEXLO_STORE_WRITER), {dataDir(), QString::number(kCards)});
        EXPECT_TRUE(writer.waitForStarted());
        QByteArray seen;
        while (afterFill && !seen.contains("inserted") && !seen.contains("saved ")
               && writer.waitForReadyRead(20000))
            seen += writer.peek(1 << 20);
        writer.waitForFinished(delayMs);
        writer.kill(); // SIGKILL on this platform
        writer.waitForFinished();
        WriterRun run;
        for (const QByteArray &line : writer.readAllStandardOutput().split('\n')) {
            if (line == "inserted")
                run.inserted = true;
            else if (line.startsWith("saved "))
                run.lastSaved = line.mid(6).toInt();
        }
        return run;
    }
};

TEST_F(KillTest, ASaveIsAllOrNothingWhenTheWriterIsKilled)
{
    std::mt19937 random(7);
    const QString store = QDir(dataDir()).filePath(QStringLiteral("SingleViewCoreData.sqlite"));
    int killedMidInsert = 0, killedMidRounds = 0;
    int lastSaved = 0;
    for (int i = 0; i < 40; ++i) {
        if (i % 4 == 0) { // every fourth run starts from nothing, to kill during the first fill
            QDir(dataDir()).removeRecursively();
            lastSaved = 0;
        }
        const WriterRun run = runAndKill(std::uniform_int_distribution<int>(0, 60)(random), i % 2 == 1);
        lastSaved = std::max(lastSaved, run.lastSaved);
        if (!QFile::exists(store))
            continue;

        // Read-write: opening the file after a crash may have to recover its write-ahead log.
        SQLite::Database db(store.toStdString(), SQLite::OPEN_READWRITE);
        ASSERT_EQ(db.execAndGet("PRAGMA integrity_check").getString(), "ok");
        if (!db.tableExists("Text")) { // killed before the store had set itself up
            ASSERT_FALSE(run.inserted);
            continue;
        }
        SQLite::Statement q(db, "SELECT count(*), count(DISTINCT show_count), min(show_count) FROM Text");
        ASSERT_TRUE(q.executeStep());
        const int rows = q.getColumn(0).getInt();
        ASSERT_TRUE(rows == 0 || rows == kCards) << "half an insert is in the file: " << rows;
        if (run.inserted) {
            ASSERT_EQ(rows, kCards) << "an insert that returned is lost";
        }
        if (rows == 0) {
            ++killedMidInsert;
            continue;
        }
        ++killedMidRounds;
        ASSERT_EQ(q.getColumn(1).getInt(), 1) << "half a round of counts is in the file";
        ASSERT_GE(q.getColumn(2).getInt(), lastSaved) << "a count whose save returned is lost";
    }
    // Both kinds of moment were hit, or the test proves less than it says.
    EXPECT_GT(killedMidRounds, 0);
    RecordProperty("killed_before_first_fill_saved", killedMidInsert);
}

// The player's own cards, written and imported by a process killed at random moments: the
// store holds each change whole or not at all, the copy beside it is always a whole file, and
// neither loses a change whose save had returned.
TEST_F(KillTest, OwnCardsAndTheirCopyAreNeverHalfWrittenNorLost)
{
    std::mt19937 random(11);
    const QString store = QDir(dataDir()).filePath(QStringLiteral("SingleViewCoreData.sqlite"));
    const QString copy = QDir(dataDir()).filePath(QLatin1String(OwnCards::mirrorFileName));
    // The number of cards after the change that follows one with `total` cards.
    const auto next = [](int total) { return total + (total % 10 == 9 ? 3 : 1); };
    int lastSaved = 0, kills = 0;
    for (int i = 0; i < 30; ++i) {
        QProcess writer;
        writer.start(QStringLiteral(VEXLO_OWN_CARDS_WRITER), {dataDir()});
        ASSERT_TRUE(writer.waitForStarted());
        writer.waitForReadyRead(20000); // its first change, so the kill lands among changes
        writer.waitForFinished(std::uniform_int_distribution<int>(0, 40)(random));
        writer.kill();
        writer.waitForFinished();
        for (const QByteArray &line : writer.readAllStandardOutput().split('\n'))
            if (line.startsWith("saved "))
                lastSaved = std::max(lastSaved, line.mid(6).toInt());
        ASSERT_GT(lastSaved, 0) << "the writer saved nothing";
        ++kills;

        SQLite::Database db(store.toStdString(), SQLite::OPEN_READWRITE);
        const int rows = db.execAndGet("SELECT count(*) FROM OwnText").getInt();
        ASSERT_TRUE(rows == lastSaved || rows == next(lastSaved))
            << rows << " cards in the store after " << lastSaved << " were saved";
        const CardFileReadResult kept = CardFile::readFile(copy, {}, CardFile::keptLimits);
        ASSERT_FALSE(kept.problem)
            << "the copy is not a whole file: " << kept.problem.details.toStdString();
        const int copied = int(kept.contents.cards.size());
        ASSERT_TRUE(copied == lastSaved || copied == next(lastSaved))
            << copied << " cards in the copy after " << lastSaved << " were saved";
        ASSERT_LE(copied, rows) << "the copy is written after the store";
        lastSaved = rows; // the next run goes on from what the store holds
    }
    RecordProperty("kills", kills);
}

} // namespace
} // namespace vexlo::testing
