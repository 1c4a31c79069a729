/*
 * Exercises a key-value store that writes one JSON record per line to a file under the fixture's
 * data directory. Most tests reopen a second UserDefaults on the same path to see what reached the
 * disk. They cover types that survive reopening, removal, file permissions, order of queued
 * writes, damaged lines, how values are read as bools, and recovery after a failed write.
 * synchronize waits for queued writes, and destroying a store also leaves its final values in the
 * file.
 */
#include "VexloTest.h"
#include "core/UserDefaults.h"

#include <QDir>
#include <QFile>

#include <limits>

namespace vexlo::testing {
namespace {

class UserDefaultsTest : public VexloTest
{
protected:
    // Every test in this fixture uses this one path inside its own data directory.
    QString settingsPath() const { return QDir(dataDir()).filePath(QStringLiteral("prefs.jsonl")); }
};

TEST_F(UserDefaultsTest, ValuesKeepTheirTypeAcrossReopening)
{
    // A fixed instant in UTC, so the comparison does not depend on the local time zone.
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(1765650000123, Qt::UTC);
    {
        UserDefaults defaults(settingsPath());
        // Quotes and a newline must be escaped for the record to stay on one line.
        defaults.setString(QStringLiteral("s"), QStringLiteral("Привет, \"мир\"\n"));
        defaults.setBool(QStringLiteral("b"), false);
        // Integers are read from string values (see the damaged-lines test), so these extremes,
        // beyond a double's exact range, must come back exactly.
        defaults.setInteger(QStringLiteral("max"), std::numeric_limits<qint64>::max());
        defaults.setInteger(QStringLiteral("min"), std::numeric_limits<qint64>::min());
        defaults.setDate(QStringLiteral("d"), when);
        defaults.setObject(QStringLiteral("x"), 2.5);
        defaults.setObject(QStringLiteral("i"), 7); // a plain int is kept as a 64-bit integer
    }
    UserDefaults reopened(settingsPath());
    EXPECT_EQ(reopened.object(QStringLiteral("s")), QVariant(QStringLiteral("Привет, \"мир\"\n")));
    // The stored type stays bool rather than becoming a number or string.
    EXPECT_EQ(reopened.object(QStringLiteral("b")).typeId(), QMetaType::Bool);
    EXPECT_FALSE(reopened.object(QStringLiteral("b")).toBool());
    EXPECT_EQ(reopened.object(QStringLiteral("max")).toLongLong(), std::numeric_limits<qint64>::max());
    EXPECT_EQ(reopened.object(QStringLiteral("min")).toLongLong(), std::numeric_limits<qint64>::min());
    EXPECT_EQ(reopened.object(QStringLiteral("i")).typeId(), QMetaType::LongLong);
    EXPECT_EQ(reopened.object(QStringLiteral("d")).toDateTime(), when);
    EXPECT_EQ(reopened.object(QStringLiteral("x")).toDouble(), 2.5);
    EXPECT_FALSE(reopened.object(QStringLiteral("absent")).isValid());
}

TEST_F(UserDefaultsTest, RemovingAKeyAndStoringNothingBothForgetIt)
{
    UserDefaults defaults(settingsPath());
    defaults.setBool(QStringLiteral("a"), true);
    defaults.setBool(QStringLiteral("b"), true);
    defaults.removeObject(QStringLiteral("a"));
    defaults.setObject(QStringLiteral("b"), QVariant());
    // This store is still alive, so it must be flushed before a second one reads the file.
    defaults.synchronize();
    UserDefaults reopened(settingsPath());
    EXPECT_FALSE(reopened.object(QStringLiteral("a")).isValid());
    EXPECT_FALSE(reopened.object(QStringLiteral("b")).isValid());
}

TEST_F(UserDefaultsTest, FileIsOwnerOnlyAndReplacedWhole)
{
    UserDefaults defaults(settingsPath());
    defaults.setBool(QStringLiteral("a"), true);
    defaults.synchronize();
    // Owner read and write only; Qt also reports the User flags when the running user owns the
    // file.
    EXPECT_EQ(QFile::permissions(settingsPath()),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                  | QFileDevice::WriteUser);
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(dataDir()).entryList(QDir::Files), QStringList{QStringLiteral("prefs.jsonl")});
}

TEST_F(UserDefaultsTest, ChangesReachTheFileInOrderWithoutWaitingForTheDisk)
{
    // A burst of changes, as a first launch makes them: the file ends with the newest value
    // of every key, whether the store is asked to wait or simply goes away.
    for (const bool waitFirst : {true, false}) {
        // Each pass starts without a file, so the first pass cannot leak into the second.
        QFile::remove(settingsPath());
        {
            UserDefaults defaults(settingsPath());
            for (qint64 n = 1; n <= 200; ++n) {
                defaults.setInteger(QStringLiteral("count"), n);
                defaults.setBool(QStringLiteral("odd"), n % 2 == 1);
            }
            // This removal comes after two hundred sets of the same key and must be the one that
            // lasts.
            defaults.removeObject(QStringLiteral("odd"));
            defaults.setString(QStringLiteral("last"), QStringLiteral("done"));
            if (waitFirst) {
                defaults.synchronize();
                EXPECT_TRUE(defaults.lastWriteSucceeded());
                // A second store on the same path reads the disk, showing that synchronize really
                // waited.
                UserDefaults reader(settingsPath());
                EXPECT_EQ(reader.object(QStringLiteral("count")).toLongLong(), 200);
            }
        }
        // In the pass without waiting, only the destructor can have written these final values.
        UserDefaults reopened(settingsPath());
        EXPECT_EQ(reopened.object(QStringLiteral("count")).toLongLong(), 200) << waitFirst;
        EXPECT_FALSE(reopened.object(QStringLiteral("odd")).isValid()) << waitFirst;
        EXPECT_EQ(reopened.object(QStringLiteral("last")).toString(), QStringLiteral("done")) << waitFirst;
    }
}

TEST_F(UserDefaultsTest, DamagedLinesAreLeftOutAndTheRestKept)
{
    QFile file(settingsPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Each damaged line fails a different way: a value of the wrong type, an unparsable integer,
    // text that is not JSON, and a last line cut short.
    file.write(R"({"key":"good","type":"bool","value":true})" "\n"
               R"({"key":"wrongType","type":"bool","value":"yes"})" "\n"
               R"({"key":"badInt","type":"int","value":"12x"})" "\n"
               "not json at all\n"
               R"({"key":"alsoGood","type":"int","value":"-5"})" "\n"
               R"({"key":"truncated","type":"str)");
    file.close();

    UserDefaults defaults(settingsPath());
    EXPECT_TRUE(defaults.object(QStringLiteral("good")).toBool());
    EXPECT_EQ(defaults.object(QStringLiteral("alsoGood")).toLongLong(), -5);
    for (const char *key : {"wrongType", "badInt", "truncated"})
        EXPECT_FALSE(defaults.object(QLatin1String(key)).isValid()) << key;
}

TEST_F(UserDefaultsTest, BoolForKeyFollowsThePlatformRead)
{
    UserDefaults defaults(settingsPath());
    // Nonzero integers and the strings YES and true read as true; no, zero, false and a missing
    // value read as false.
    const struct
    {
        QVariant stored;
        bool expected;
    } cases[] = {
        {QVariant(), false},          {true, true},
        {false, false},               {QVariant::fromValue<qint64>(3), true},
        {QVariant::fromValue<qint64>(0), false}, {QStringLiteral("YES"), true},
        {QStringLiteral("true"), true}, {QStringLiteral("no"), false},
    };
    for (const auto &c : cases) {
        // Each case overwrites the same key, so only the value just stored is read.
        defaults.setObject(QStringLiteral("k"), c.stored);
        EXPECT_EQ(defaults.boolForKey(QStringLiteral("k")), c.expected) << c.stored.toString().toStdString();
    }
}

TEST_F(UserDefaultsTest, AFailedWriteKeepsValuesInMemory)
{
    // The parent folder does not exist, so every write to this path fails.
    const QString blocked = QDir(dataDir()).filePath(QStringLiteral("no-such-dir/prefs.jsonl"));
    UserDefaults defaults(blocked);
    defaults.setBool(QStringLiteral("a"), true);
    // The failure is known as soon as the setter returns, yet the value stays readable from
    // memory.
    EXPECT_FALSE(defaults.lastWriteSucceeded());
    EXPECT_TRUE(defaults.object(QStringLiteral("a")).toBool());
    // Once the folder is there, the next change carries the earlier one with it.
    ASSERT_TRUE(QDir(dataDir()).mkdir(QStringLiteral("no-such-dir")));
    defaults.setBool(QStringLiteral("b"), true);
    EXPECT_TRUE(defaults.lastWriteSucceeded());
    UserDefaults reopened(blocked);
    EXPECT_TRUE(reopened.object(QStringLiteral("a")).toBool());
}

} // namespace
} // namespace vexlo::testing
