#include "RealProgram.h"
#include "content/CardFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <chrono>
#include <cstdio>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <random>

namespace vexlo::testing {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

#if defined(__SANITIZE_ADDRESS__)
constexpr int defaultKills = 30;
#else
constexpr int defaultKills = 90;
#endif

// The player's own cards by kind and id, with their texts.
using Cards = std::map<std::pair<QString, int>, QString>;

QString describe(const Cards &cards)
{
    QStringList list;
    for (const auto &[key, text] : cards)
        list << QStringLiteral("%1 %2 \"%3\"").arg(key.first).arg(key.second).arg(text);
    return list.join(QLatin1String(", "));
}

QMultiMap<QString, QString> textsOf(const Cards &cards)
{
    QMultiMap<QString, QString> texts;
    for (const auto &[key, text] : cards)
        texts.insert(key.first, text);
    return texts;
}

// A change announced by the program whose save had not returned when it was killed.
struct Pending
{
    QByteArray what; // "adding", "updating" or "deleting"
    std::pair<QString, int> key;
    QString text;
};

// The real program editing the player's own cards (`--edit-own-cards`) and importing card
// files (`--import-cards`), killed with SIGKILL at random moments, over and over on one data
// directory. After every kill the store and the copy of the cards beside it must each hold
// every change whose save had returned and nothing half-written: exactly the cards known
// after the changes reported, with the one change under way either whole or absent, and an
// import's cards all there or none.
class OwnCardKills
{
public:
    explicit OwnCardKills(const QString &root) : root(root)
    {
        writeGeneratedBundle(bundleDir(), QStringLiteral("3.1"), 40, 20);
        QDir().mkpath(dataDir());
    }

    void run(int kills, std::uint32_t seed);

private:
    QString dataDir() const { return QDir(root).filePath(QStringLiteral("data")); }
    QString bundleDir() const { return QDir(root).filePath(QStringLiteral("bundle")); }
    QString logPath() const { return QDir(root).filePath(QStringLiteral("vexlo.log")); }

    Cards storedCards();
    std::optional<Cards> mirroredCards();
    QString writeFriendsFile(int number, Cards &cards);
    void checkEdits(const QList<QByteArray> &lines, const std::string &when);
    void checkImport(const Cards &file, bool finished, const std::string &when);

    QString root;
    Cards known;                      // what the store held after the last check
    std::optional<Cards> knownMirror; // and the copy beside it
    std::map<QByteArray, int> found;
};

Cards OwnCardKills::storedCards()
{
    // Read from a copy, so that recovering the write-ahead log is the copy's business and the
    // next run finds the files as the kill left them.
    const QString scratch = QDir(root).filePath(QStringLiteral("inspect"));
    QDir(scratch).removeRecursively();
    const QString store = QDir(dataDir()).filePath(QStringLiteral("SingleViewCoreData.sqlite"));
    Cards cards;
    if (!QFile::exists(store))
        return cards;
    SQLite::Database db(copyStore(store, scratch).toStdString(), SQLite::OPEN_READWRITE);
    EXPECT_EQ(db.execAndGet("PRAGMA integrity_check").getString(), "ok");
    for (const auto &[kind, table, id] : {std::tuple("statement", "OwnText", "own_text_id"),
                                          std::tuple("punishment", "OwnPunish", "own_punish_id")}) {
        if (!db.tableExists(table))
            continue;
        SQLite::Statement query(db, std::string("SELECT ") + id + ", text FROM " + table);
        while (query.executeStep()) {
            const auto key = std::pair(QString::fromLatin1(kind), query.getColumn(0).getInt());
            EXPECT_FALSE(cards.contains(key)) << "two cards " << kind << ' ' << key.second;
            cards[key] = QString::fromStdString(query.getColumn(1).getString());
        }
    }
    return cards;
}

std::optional<Cards> OwnCardKills::mirroredCards()
{
    const QString path = QDir(dataDir()).filePath(QStringLiteral("own_cards.json"));
    if (!QFile::exists(path))
        return std::nullopt;
    const CardFileReadResult kept = CardFile::readFile(path, {}, CardFile::keptLimits);
    EXPECT_FALSE(kept.problem) << "the copy of the cards is not a whole card file: "
                               << kept.problem.details.toStdString();
    Cards cards;
    for (const CardFileCard &card : kept.contents.cards)
        cards[{CardFile::kindName(card.kind), card.id.value_or(0)}] = card.text;
    return cards;
}

QString OwnCardKills::writeFriendsFile(int number, Cards &cards)
{
    QByteArray json = R"({"format": "vexlo-cards", "version": 1, "cards": [)";
    for (int i = 0; i < 40; ++i) {
        const QString kind = QLatin1String(i % 4 == 3 ? "punishment" : "statement");
        const QString text = QStringLiteral("Friend %1 card %2").arg(number).arg(i);
        cards[{kind, i}] = text;
        json += (i ? "," : "") + QByteArray(R"({"kind": ")") + kind.toUtf8() + R"(", "text": ")" +
                text.toUtf8() + "\"}";
    }
    const QString path = QDir(root).filePath(QStringLiteral("friend-%1.vexlo-cards").arg(number));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(json + "]}");
    return path;
}

void OwnCardKills::checkEdits(const QList<QByteArray> &lines, const std::string &when)
{
    Cards expected = known;
    std::optional<Pending> pending;
    for (const QByteArray &line : lines) {
        const QList<QByteArray> f = line.split(' ');
        if (f.size() < 3 || f[0] != "own")
            continue;
        const QString kind = QString::fromLatin1(f[2]);
        const auto rest = [&](int from) { return QString::fromUtf8(f.mid(from).join(' ')); };
        if (f[1] == "adding")
            pending = Pending{f[1], {kind, 0}, rest(3)};
        else if (f[1] == "updating" || f[1] == "deleting")
            pending = Pending{f[1], {kind, f[3].toInt()}, rest(4)};
        else if (f[1] == "saved") {
            expected[{kind, f[3].toInt()}] = rest(4);
            pending.reset();
        } else if (f[1] == "deleted") {
            expected.erase({kind, f[3].toInt()});
            pending.reset();
        }
    }
    // The change under way, done whole.
    const Cards stored = storedCards();
    Cards done = expected;
    if (pending && pending->what == "adding") {
        for (const auto &[key, text] : stored)
            if (!expected.contains(key) && key.first == pending->key.first && text == pending->text)
                done[key] = text;
    } else if (pending && pending->what == "updating") {
        done[pending->key] = pending->text;
    } else if (pending && pending->what == "deleting") {
        done.erase(pending->key);
    }
    ASSERT_TRUE(stored == expected || stored == done)
        << when << ": the store holds " << describe(stored).toStdString() << "\nexpected "
        << describe(expected).toStdString()
        << (pending ? "\nor with the " + pending->what.toStdString() + " under way done" : "");
    // The copy is written after the store, and before a save is reported.
    // (The run had begun its changes: the copy had been brought up to date with the store.)
    const std::optional<Cards> mirrored = mirroredCards();
    ASSERT_TRUE(mirrored || expected.empty()) << when << ": no copy of the cards";
    if (mirrored) {
        ASSERT_TRUE(*mirrored == expected || *mirrored == done)
            << when << ": the copy holds " << describe(*mirrored).toStdString();
    }
    knownMirror = mirrored;
    ++found[stored == expected
                ? (pending ? "edit: the change under way not there" : "edit: between changes")
                : "edit: the change under way whole"];
    known = stored;
}

void OwnCardKills::checkImport(const Cards &file, bool finished, const std::string &when)
{
    const Cards stored = storedCards();
    QMultiMap<QString, QString> without = textsOf(known), with = without;
    for (const auto &[key, text] : file)
        with.insert(key.first, text);
    const QMultiMap<QString, QString> texts = textsOf(stored);
    ASSERT_TRUE(texts == with || (!finished && texts == without))
        << when << ": after an import " << (finished ? "that ended" : "killed")
        << ", the store holds " << describe(stored).toStdString();
    // The copy follows the store: it holds the import once the store does and the import
    // ended; killed earlier it may be as it was, even behind the store by a change the last
    // kill cut off between the two writes (the next run brings it up to date).
    const std::optional<Cards> mirrored = mirroredCards();
    if (mirrored) {
        const bool asBefore = textsOf(*mirrored) == without || mirrored == knownMirror;
        ASSERT_TRUE(texts == with ? textsOf(*mirrored) == with || (!finished && asBefore)
                                  : asBefore)
            << when << ": the copy holds " << describe(*mirrored).toStdString();
    }
    knownMirror = mirrored;
    ++found[finished        ? "import: ended"
            : texts == with ? "import: killed after its save"
                            : "import: killed before its save"];
    known = stored;
}

void OwnCardKills::run(int kills, std::uint32_t seed)
{
    std::mt19937 random(seed);
    // How long an import takes, start to end, and a first set of cards to edit.
    microseconds importTime{0};
    for (int i = 0; i < 3; ++i) {
        Cards file;
        const QString path = writeFriendsFile(1000 + i, file);
        RealProgram program(dataDir(), bundleDir(), logPath());
        ASSERT_TRUE(program.start({QStringLiteral("--import-cards"), path}));
        program.wait();
        ASSERT_TRUE(program.exitedNormally())
            << program.describeEnd().toStdString() << program.log().toStdString();
        importTime = std::max(importTime, duration_cast<microseconds>(RealProgram::Clock::now() -
                                                                      program.startedAt()));
        checkImport(file, true, "calibration");
    }
    std::printf("[ timing ] an import of 40 cards: %.1f ms\n", importTime.count() / 1000.0);

    const auto began = steady_clock::now();
    for (int cycle = 0; cycle < kills; ++cycle) {
        const std::string when = "kill " + std::to_string(cycle + 1);
        const bool importing = cycle % 3 == 2;
        Cards file;
        RealProgram program(dataDir(), bundleDir(), logPath());
        if (importing) {
            ASSERT_TRUE(
                program.start({QStringLiteral("--import-cards"), writeFriendsFile(cycle, file)}));
            program.readFor(microseconds(
                std::uniform_int_distribution<long long>(0, importTime.count() * 3 / 2)(random)));
        } else {
            ASSERT_TRUE(
                program.start({QStringLiteral("--edit-own-cards"), QStringLiteral("1000000")}));
            // Among the changes, once they have begun.
            ASSERT_TRUE(program.readUntil(
                [](const QByteArray &line) { return line.startsWith("own "); }, 30s))
                << when << ": " << program.describeEnd().toStdString()
                << program.log().toStdString();
            program.readFor(
                microseconds(std::uniform_int_distribution<long long>(0, 150000)(random)));
        }
        program.kill();
        program.wait();
        const bool finished = program.exitedNormally();
        ASSERT_TRUE(finished || program.killedBySigkill())
            << when << ": " << program.describeEnd().toStdString() << program.log().toStdString();
        if (importing)
            checkImport(file, finished, when);
        else
            checkEdits(program.lines(), when);
        if (::testing::Test::HasFailure())
            return;
    }
    const double seconds = duration<double>(steady_clock::now() - began).count();

    // The next run finds the copy brought up to date with the store, and changes on.
    RealProgram last(dataDir(), bundleDir(), logPath());
    ASSERT_TRUE(last.start({QStringLiteral("--edit-own-cards"), QStringLiteral("20")}));
    last.wait();
    ASSERT_TRUE(last.exitedNormally())
        << last.describeEnd().toStdString() << last.log().toStdString();
    checkEdits(last.lines(), "after the last run");
    EXPECT_EQ(mirroredCards(), std::optional(known));

    std::printf("[ kills  ] %d kills in %.1f s; found:\n", kills, seconds);
    for (const auto &[where, count] : found)
        std::printf("           %4d  %s\n", count, where.constData());
    if (kills >= 60) {
        EXPECT_GT(found["edit: the change under way whole"] +
                      found["edit: the change under way not there"],
                  0);
        EXPECT_GT(found["import: killed before its save"], 0);
    }
}

// VEXLO_OWN_KILLS sets the number of kills, VEXLO_KILL_SEED the seed.
TEST(OwnCardsKillTest, EditingAndImportingKilledAtAnyMomentLoseNoSavedCardAndHalfWriteNone)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    bool ok = false;
    const int kills = qEnvironmentVariableIntValue("VEXLO_OWN_KILLS", &ok);
    const int seed = qEnvironmentVariableIntValue("VEXLO_KILL_SEED", &ok);
    OwnCardKills(temp.path())
        .run(qEnvironmentVariableIsSet("VEXLO_OWN_KILLS") ? kills : defaultKills,
             std::uint32_t(ok ? seed : 20261214));
}

} // namespace
} // namespace vexlo::testing
