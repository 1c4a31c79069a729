/*
 * Checks the shared CoreDataManager store end to end. Objects are created through the entity types
 * and saved through the manager. They are then read back either through the main context's fetch
 * or through a second SQLite connection on the same file, so each test can set what the context
 * holds against what is on disk. relaunch(), dataDir() and clock() come from the VexloTest base,
 * and relaunch() closes the store between writing and reading. Damage cases write or cut the file
 * before the store opens. The last test opens PersistentStore itself to watch when it reads the
 * whole file to check it.
 */
#include "VexloTest.h"
#include "content/CoreDataManager.h"
#include "content/Pack_punish.h"
#include "content/Pack_text.h"
#include "content/Punish.h"
#include "content/Text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace vexlo::testing {
namespace {

class StoreTest : public VexloTest
{
protected:
    // The process-wide instance, used as the program uses it; context() is its main context, where
    // every create and fetch in these tests happens.
    CoreDataManager &manager() { return CoreDataManager::shared(); }
    ManagedObjectContext &context() { return manager().mainContext(); }
    // The store file inside dataDir(); the -wal file and the -checked mark sit beside it, named by
    // appending a suffix to this path.
    QString storePath() const { return QDir(dataDir()).filePath(QStringLiteral("SingleViewCoreData.sqlite")); }

    // Builds a Text whose text is "text <id>", so round trips can compare it; it lives only in the
    // context until the next saveContext().
    Text *addText(qint32 id, qint32 pack, const QString &locale, qint32 showCount = 0)
    {
        Text *t = Text::create();
        t->setText_id(id);
        t->setPack_id(pack);
        t->setLocale(locale);
        t->setText(QStringLiteral("text %1").arg(id));
        t->setShow_count(showCount);
        return t;
    }

    // An empty predicate and sort fetch every row in store order. A failed fetch is recorded as a
    // test failure here but still returns whatever objects the result holds, so tests that expect
    // an error call context().fetch directly instead.
    std::vector<Text *> texts(const Predicate &predicate = {},
                              std::vector<SortDescriptor> sort = {})
    {
        FetchResult<Text> r = context().fetch<Text>({QStringLiteral("Text"), predicate, std::move(sort)});
        EXPECT_TRUE(r.ok());
        return r.objects;
    }

    // A second connection to the store file, as another process would see it.
    SQLite::Database openDirectly()
    {
        // Opened without OPEN_CREATE, so SQLiteCpp throws if the store file does not exist yet;
        // callers use it only after a save has written the file.
        return SQLite::Database(storePath().toStdString(), SQLite::OPEN_READWRITE);
    }
    // One value read through such a connection.
    std::string scalar(const char *sql)
    {
        // Each call opens and drops its own connection, so it sees only what has been committed; a
        // query with no row gives an empty string.
        SQLite::Database db = openDirectly();
        SQLite::Statement q(db, sql);
        return q.executeStep() ? q.getColumn(0).getString() : std::string();
    }
};

// A first fetch opens a new store: it has no rows, no reset flag, no read rights for group or
// others, WAL journaling and all four entity tables.
TEST_F(StoreTest, AFreshStoreIsEmptyOwnerOnlyAndInWalMode)
{
    EXPECT_TRUE(texts().empty());
    EXPECT_FALSE(manager().storeWasReset());
    EXPECT_EQ(QFile::permissions(storePath()) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    EXPECT_EQ(scalar("PRAGMA journal_mode"), "wal");
    SQLite::Database db = openDirectly();
    for (const char *table : {"Pack_text", "Pack_punish", "Text", "Punish"})
        EXPECT_TRUE(db.tableExists(table)) << table;
}

// Every Text attribute gets a value other than its default, and the other three entities keep most
// of theirs. All of it is saved before relaunch(), so the values read below come from the file,
// not from objects still in memory.
TEST_F(StoreTest, RowsRoundTripWithEveryAttributeAndAbsentStrings)
{
    Text *t = addText(7, 19, QStringLiteral("en"), 3);
    t->setLevel(2);
    t->setCategory_id(-1);
    t->setImg(QStringLiteral("party.svg"));
    Punish *p = Punish::create();
    p->setPunish_id(-1); // no text, img or locale: absent
    Pack_text *pack = Pack_text::create();
    pack->setPack_text_id(19);
    pack->setName(QStringLiteral("Вечеринка"));
    pack->setLocale(QStringLiteral("ru"));
    Pack_punish *punishPack = Pack_punish::create();
    punishPack->setIs_select(false);
    ASSERT_TRUE(manager().saveContext());

    relaunch();
    const std::vector<Text *> all = texts();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0]->text_id(), 7);
    EXPECT_EQ(all[0]->pack_id(), 19);
    EXPECT_EQ(all[0]->level(), 2);
    EXPECT_EQ(all[0]->category_id(), -1);
    EXPECT_EQ(all[0]->img(), QLatin1String("party.svg"));
    EXPECT_EQ(all[0]->locale(), QLatin1String("en"));
    EXPECT_EQ(all[0]->text(), QLatin1String("text 7"));
    EXPECT_EQ(all[0]->show_count(), 3);

    // Punish with only its id set: its strings must come back as null QStrings, not empty ones.
    const auto punishments = context().fetch<Punish>({QStringLiteral("Punish"), {}, {}}).objects;
    ASSERT_EQ(punishments.size(), 1u);
    EXPECT_TRUE(punishments[0]->text().isNull());
    EXPECT_TRUE(punishments[0]->img().isNull());
    EXPECT_TRUE(punishments[0]->locale().isNull());
    EXPECT_EQ(punishments[0]->show_count(), 0); // new cards start level

    const auto packs = context().fetch<Pack_text>({QStringLiteral("Pack_text"), {}, {}}).objects;
    ASSERT_EQ(packs.size(), 1u);
    // Pack_text is read through its PackData interface, where the id given to setPack_text_id
    // comes back as packId().
    const PackData &data = *packs[0];
    EXPECT_EQ(data.packId(), 19);
    EXPECT_EQ(data.name(), QStringLiteral("Вечеринка"));
    EXPECT_TRUE(data.is_select()); // new packs start chosen
    // Pack_punish was set to false on purpose, so the default of chosen does not override a stored
    // false.
    EXPECT_FALSE(context().fetch<Pack_punish>({QStringLiteral("Pack_punish"), {}, {}}).objects[0]->is_select());
}

// Two objects with the same ids become two rows, because no uniqueness rule merges them. Two
// fetches return the same pointers, so the context keeps one object per row instead of building
// new ones on each fetch.
TEST_F(StoreTest, OneObjectPerRowAndDuplicateIdsAreBothKept)
{
    addText(1, 10, QStringLiteral("en"));
    addText(1, 10, QStringLiteral("en"));
    ASSERT_TRUE(manager().saveContext());
    const auto first = texts();
    const auto second = texts();
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first, second);
    EXPECT_NE(first[0], first[1]);
}

TEST_F(StoreTest, QueriesFilterAndSortOnStoredAndUnsavedRows)
{
    addText(1, 10, QStringLiteral("en"), 5);
    addText(2, 10, QStringLiteral("ru"), 0);
    addText(3, -1, QStringLiteral("en"), 2);
    addText(4, 11, QStringLiteral("en"), 1);
    ASSERT_TRUE(manager().saveContext());
    addText(5, 10, QStringLiteral("en"), 0); // not saved yet, still found

    // Pack 10 or the shared pool -1, and English: ids 1, 3 and 5 match, while 2 is Russian and 4
    // is in pack 11. Sorted by show_count with the true flag gives ascending order: 5 has 0, 3 has
    // 2, 1 has 5, and the unsaved 5 is sorted in with the stored rows.
    const Predicate englishOfPack10WithPool = Predicate::allOf(
        {Predicate::anyOf({Predicate::equals(QStringLiteral("pack_id"), 10),
                           Predicate::equals(QStringLiteral("pack_id"), -1)}),
         Predicate::equals(QStringLiteral("locale"), QStringLiteral("en"))});
    std::vector<qint32> ids;
    for (Text *t : texts(englishOfPack10WithPool, {{QStringLiteral("show_count"), true}}))
        ids.push_back(t->text_id());
    EXPECT_EQ(ids, (std::vector<qint32>{5, 3, 1}));

    EXPECT_TRUE(texts(Predicate::anyOf({})).empty()); // an OR of nothing matches nothing
    // Equality with a null QString finds nothing here, since every row has a locale.
    EXPECT_TRUE(texts(Predicate::equals(QStringLiteral("locale"), QString())).empty());
}

TEST_F(StoreTest, AnUnknownAttributeIsAFailedFetchNotACrash)
{
    // An attribute name that is not in the model, even one carrying SQL text, makes the fetch
    // report failure; an entity name not in the model does the same.
    FetchResult<Text> r = context().fetch<Text>(
        {QStringLiteral("Text"), Predicate::equals(QStringLiteral("pack_id; DROP TABLE Text"), 1), {}});
    EXPECT_FALSE(r.ok());
    EXPECT_FALSE(context().fetch<Text>({QStringLiteral("Nope"), {}, {}}).ok());
}

TEST_F(StoreTest, SavingWithoutChangesLeavesTheFileUntouched)
{
    addText(1, 10, QStringLiteral("en"));
    ASSERT_TRUE(manager().saveContext());
    texts(); // a fetch is not a change
    // Size and modification time of the main file and the -wal file; a -wal file that does not
    // exist gives the same stamp both times.
    const auto stamp = [&] {
        QFileInfo db(storePath()), wal(storePath() + QLatin1String("-wal"));
        return std::make_tuple(db.size(), db.lastModified(), wal.size(), wal.lastModified());
    };
    const auto before = stamp();
    EXPECT_FALSE(context().hasChanges());
    // A save with nothing to write still reports success.
    EXPECT_TRUE(manager().saveContext());
    EXPECT_EQ(stamp(), before);
}

TEST_F(StoreTest, ASaveWritesOnlyTheChangedAttributes)
{
    Text *t = addText(1, 10, QStringLiteral("en"));
    ASSERT_TRUE(manager().saveContext());
    // Another writer changes the text; our save of the count must not put the old text back.
    openDirectly().exec("UPDATE Text SET text = 'edited elsewhere'");
    t->setShow_count(9);
    EXPECT_TRUE(context().hasChanges());
    ASSERT_TRUE(manager().saveContext());
    // Both columns in one string: the other writer's text and this context's count.
    EXPECT_EQ(scalar("SELECT text || '/' || show_count FROM Text"), "edited elsewhere/9");
}

// A deal's count is committed before the save returns, as any save; only the wait for the
// disk goes to the background, and later saves wait for it again.
TEST_F(StoreTest, ASaveThatSyncsLaterIsCommittedAtOnceAndLeavesFullSyncOn)
{
    Text *t = addText(1, 10, QStringLiteral("en"));
    ASSERT_TRUE(manager().saveContext());
    t->setShow_count(4);
    // On return the count is committed and the context is clean; only the wait for the disk is
    // deferred.
    ASSERT_TRUE(manager().saveContextSyncingLater());
    EXPECT_FALSE(context().hasChanges());
    // Seen by another connection before the background task has run.
    EXPECT_EQ(scalar("SELECT show_count FROM Text"), "4");
    // Read on the store's own connection, the one the deferred save used; it must still be set to
    // FULL after that save.
    SQLite::Statement mode(manager().persistentStoreCoordinator().database(), "PRAGMA synchronous");
    ASSERT_TRUE(mode.executeStep());
    EXPECT_EQ(mode.getColumn(0).getInt(), 2); // FULL
    // Runs the deferred task on the test clock; the stored value is the same after it.
    clock().runPending();
    EXPECT_EQ(scalar("SELECT show_count FROM Text"), "4");
}

TEST_F(StoreTest, DeleteAllObjectsMarksAndTheNextSaveDeletes)
{
    manager().deleteAllObjects(QStringLiteral("Text")); // no rows: nothing happens
    EXPECT_FALSE(context().hasChanges());
    addText(1, 10, QStringLiteral("en"));
    addText(2, 10, QStringLiteral("en"));
    ASSERT_TRUE(manager().saveContext());

    // Deleting marks the objects: fetches stop returning them at once, but both rows stay in the
    // file until the next save.
    manager().deleteAllObjects(QStringLiteral("Text"));
    EXPECT_TRUE(context().hasChanges());
    EXPECT_TRUE(texts().empty());
    EXPECT_EQ(std::stoi(scalar("SELECT count(*) FROM Text")), 2);
    // An object added after the mark is written by the same save that removes the two old rows.
    addText(3, 10, QStringLiteral("en"));
    ASSERT_TRUE(manager().saveContext());
    EXPECT_EQ(scalar("SELECT group_concat(text_id) FROM Text"), "3");
}

TEST_F(StoreTest, AFetchThatFailsInsideDeleteAllIsReportedOnceAndDeletesNothing)
{
    addText(1, 10, QStringLiteral("en"));
    ASSERT_TRUE(manager().saveContext());
    ::testing::internal::CaptureStderr();
    // An unknown entity makes the fetch inside deleteAllObjects fail; the error is printed with
    // its domain and code, and no objects are marked.
    manager().deleteAllObjects(QStringLiteral("Nope"));
    const std::string log = ::testing::internal::GetCapturedStderr();
    // The description, a blank and the entries: the description only once.
    EXPECT_NE(
        log.find(
            "Detele all data in Nope error : Unknown entity Nope {domain = VexloStore; code = 1}"),
        std::string::npos)
        << log;
    // The first and last positions are equal only when the message appears exactly once in the
    // log.
    EXPECT_EQ(log.find("Unknown entity Nope"), log.rfind("Unknown entity Nope")) << log;
    EXPECT_FALSE(context().hasChanges());
    EXPECT_EQ(texts().size(), 1u);
}

TEST_F(StoreTest, EveryFileOfTheStoreIsOwnerOnly)
{
    // Checks each file whose name starts with the store file's name, such as the database, its
    // -wal file and the -checked mark; none may give read or write rights to group or others.
    const auto expectOwnerOnly = [&](const char *when) {
        const auto groupOrOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                   QFileDevice::ReadOther | QFileDevice::WriteOther;
        for (const QFileInfo &file : QDir(dataDir()).entryInfoList(
                 {QStringLiteral("SingleViewCoreData.sqlite*")}, QDir::Files))
            EXPECT_EQ(file.permissions() & groupOrOthers, 0)
                << when << ": " << file.fileName().toStdString();
    };
    const QString mark = storePath() + QLatin1String("-checked");
    addText(1, 10, QStringLiteral("en"));
    ASSERT_TRUE(manager().saveContext());
    ASSERT_TRUE(QFile::exists(storePath() + QLatin1String("-wal")));
    expectOwnerOnly("open");
    // relaunch() closes the store, and closing after a check leaves the -checked mark beside the
    // file.
    relaunch(); // closed: what was checked is marked
    ASSERT_TRUE(QFile::exists(mark));
    expectOwnerOnly("closed");

    // A mark that an earlier version of the program left readable by all.
    ASSERT_TRUE(QFile::setPermissions(mark, QFile::permissions(mark) | QFileDevice::ReadGroup |
                                                QFileDevice::ReadOther));
    // The fetch opens the store again while the mark is readable by group and others; after the
    // next close the mark is owner-only again.
    EXPECT_EQ(texts().size(), 1u);
    relaunch();
    expectOwnerOnly("marked again");
}

TEST_F(StoreTest, AFailedSaveKeepsTheFileAndTheChangesForTheNextSave)
{
    Text *t = addText(1, 10, QStringLiteral("en"));
    ASSERT_TRUE(manager().saveContext());
    // The trigger, made on another connection, aborts every UPDATE of Text, so a save that holds
    // both an update and an insert fails.
    openDirectly().exec("CREATE TRIGGER refuse BEFORE UPDATE ON Text "
                        "BEGIN SELECT RAISE(ABORT, 'refused by test'); END");
    t->setShow_count(1);
    addText(2, 10, QStringLiteral("en"));

    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(manager().saveContext());
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Unresolved error "), std::string::npos) << log;
    EXPECT_NE(log.find("refused by test"), std::string::npos) << log;
    // All or nothing: the insert that came before the refused update is not in the file.
    EXPECT_EQ(std::stoi(scalar("SELECT count(*) FROM Text")), 1);
    EXPECT_EQ(std::stoi(scalar("SELECT show_count FROM Text")), 0);
    // The failed save keeps both changes pending, so once the trigger is dropped the same context
    // writes the insert and the update together.
    EXPECT_TRUE(context().hasChanges());

    openDirectly().exec("DROP TRIGGER refuse");
    ASSERT_TRUE(manager().saveContext());
    EXPECT_EQ(std::stoi(scalar("SELECT count(*) FROM Text")), 2);
    EXPECT_EQ(std::stoi(scalar("SELECT max(show_count) FROM Text")), 1);
}

TEST_F(StoreTest, AnOlderFileGainsTheNewAttributesAndKeepsItsRows)
{
    // The table has four of the columns and no show_count, and it is created before the store
    // first opens the file. Opening must add the missing attributes, with show_count reading 0 and
    // a later save of it succeeding, and this does not count as a reset.
    ASSERT_TRUE(QDir().mkpath(dataDir()));
    {
        SQLite::Database old(storePath().toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        old.exec("CREATE TABLE Text (text_id INTEGER, pack_id INTEGER, locale TEXT, text TEXT);"
                 "INSERT INTO Text VALUES (4, 10, 'en', 'kept');");
    }
    const auto all = texts();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0]->text(), QLatin1String("kept"));
    EXPECT_EQ(all[0]->show_count(), 0);
    EXPECT_FALSE(manager().storeWasReset());
    all[0]->setShow_count(2);
    EXPECT_TRUE(manager().saveContext());
}

TEST_F(StoreTest, AnUnusableFileIsMovedAsideAndAFreshStoreOpened)
{
    // Each case damages the file in a new data directory before the store opens it. The first
    // fetch then logs the failure, moves the file to a name holding .damaged-, and starts an empty
    // store whose later saves survive a relaunch.
    const struct
    {
        const char *name;
        std::function<void(const QString &)> damage;
    } cases[] = {
        {"garbage", [](const QString &path) {
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(QByteArray(8192, 'x'));
         }},
        {"another program's database", [](const QString &path) {
             SQLite::Database other(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
             other.exec("PRAGMA application_id = 12345; CREATE TABLE notes (body TEXT)");
         }},
        {"truncated database", [](const QString &path) {
             {
                 SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
                 // Small pages and 200 rows of 500 characters make a file of many pages. Cutting
                 // it to half its size plus 100 bytes leaves it ending partway through a page.
                 db.exec("PRAGMA page_size = 1024; CREATE TABLE Text (text_id INTEGER, text TEXT)");
                 for (int i = 0; i < 200; ++i)
                     db.exec("INSERT INTO Text VALUES (1, printf('%.500c', 'y'))");
             }
             QFile f(path);
             ASSERT_TRUE(f.resize(f.size() / 2 + 100));
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the installed environment before the directory is emptied and the damaged file is
        // written; relaunch() then opens that file.
        Environment::install(nullptr);
        QDir(dataDir()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(dataDir()));
        c.damage(storePath());
        relaunch();

        ::testing::internal::CaptureStderr();
        EXPECT_TRUE(texts().empty());
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("Unresolved error Failed to initialize the application's saved data"),
                  std::string::npos) << log;
        EXPECT_TRUE(manager().storeWasReset());
        const QStringList aside = QDir(dataDir()).entryList({QStringLiteral("*.damaged-*")});
        EXPECT_FALSE(aside.isEmpty());

        addText(1, 10, QStringLiteral("en"));
        EXPECT_TRUE(manager().saveContext());
        relaunch();
        EXPECT_EQ(texts().size(), 1u);
        // After a good save and close, the next open is normal, so storeWasReset() is false again.
        EXPECT_FALSE(manager().storeWasReset());
    }
}


// Opens PersistentStore itself on a separate file. A new file, a file whose log still holds
// another connection's writes, and a file changed after its last close are read in full; a file
// the store closed and nobody touched since is not.
TEST_F(StoreTest, OnlyAFileChangedSinceItWasLastFoundWholeIsReadInFullAtOpen)
{
    Environment::install(nullptr);
    const QString path = QDir(dataDir()).filePath(QStringLiteral("checked.sqlite"));
    const auto openStore = [&path](PersistentStore::OpenFailure &failure) {
        StoreError error;
        // The error text is dropped; only the returned store and the failure value are examined.
        return PersistentStore::open(path, vexloModel(), error, failure);
    };
    const auto write = [](PersistentStore &store, int id) {
        store.database().exec("INSERT INTO \"Text\" (\"text_id\") VALUES (" + std::to_string(id) + ")");
    };
    PersistentStore::OpenFailure failure;
    {
        auto store = openStore(failure);
        ASSERT_TRUE(store);
        EXPECT_TRUE(store->wasChecked()) << "a new file";
        write(*store, 1);
        // Pages of cards that no open reads, as a played store has them.
        store->database().exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
                               "INSERT INTO \"Text\" (\"text_id\", \"text\") SELECT i, printf('%.200c', 'x') FROM n");
    }
    {
        auto store = openStore(failure);
        ASSERT_TRUE(store);
        EXPECT_FALSE(store->wasChecked()) << "closed by the store itself and not touched since";
    }

    {
        // A log left by a run that did not end: the first connection's writes are still in
        // the log when the second opens the file.
        auto running = openStore(failure);
        ASSERT_TRUE(running);
        write(*running, 3);
        auto again = openStore(failure);
        ASSERT_TRUE(again);
        EXPECT_TRUE(again->wasChecked());
    }

    // Run in this order on the file the earlier steps left closed: another program's write still
    // opens, and the two damages follow, the second applied to a file the first already broke.
    const struct
    {
        const char *name;
        std::function<void()> change;
        bool opens;
    } cases[] = {
        {"written by another program",
         [&path] {
             SQLite::Database other(path.toStdString(), SQLite::OPEN_READWRITE);
             other.exec("INSERT INTO \"Text\" (\"text_id\") VALUES (2)");
         },
         true},
        {"a page overwritten",
         [&path] {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             // Overwrites the last 4096 bytes with one repeated byte, replacing whatever page data
             // was there.
             ASSERT_TRUE(file.seek(file.size() - 4096));
             file.write(QByteArray(4096, '\x55'));
         },
         false},
        {"cut short", [&path] { QFile(path).resize(QFile(path).size() / 2); }, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        auto store = openStore(failure);
        if (!c.opens) {
            EXPECT_FALSE(store);
            EXPECT_EQ(failure, PersistentStore::OpenFailure::Damaged);
            EXPECT_FALSE(openStore(failure)) << "a file that failed its check is checked again";
            continue;
        }
        ASSERT_TRUE(store);
        EXPECT_TRUE(store->wasChecked());
        // Closing the store after a check that passed lets the next open skip the check.
        store.reset();
        EXPECT_FALSE(openStore(failure)->wasChecked()) << "found whole and closed";
    }
}

} // namespace
} // namespace vexlo::testing
