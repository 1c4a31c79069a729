/*
 * Opens the content store on first use and recovers when the file cannot be used. It makes
 * leftover read-only -wal/-shm files writable, moves a damaged file aside and opens a fresh one,
 * or falls back to a store in memory, and records in `reset` and `created` whether earlier data is
 * missing. The main context is built on first access on top of that store, and its creation tells
 * OwnCards what happened. Saves go through the context; one variant commits at a lower SQLite sync
 * level and leaves syncing the -wal file to a background task.
 */
#include "content/CoreDataManager.h"

#include "content/OwnCards.h"
#include "content/OwnPack.h"
#include "content/OwnPunish.h"
#include "content/OwnText.h"
#include "content/Pack_punish.h"
#include "content/Pack_text.h"
#include "content/Punish.h"
#include "content/Text.h"
#include "core/Environment.h"
#include "core/Logging.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

namespace vexlo {
namespace {

void logUnresolved(const StoreError &error)
{
    qCWarning(lcContent).noquote() << QStringLiteral("Unresolved error ") + error.toString();
}

// Every failure gets the same fixed domain, code and texts; only the underlying error's text,
// under the NSUnderlyingError key, tells one failure from another.
StoreError initializationError(const StoreError &underlying)
{
    StoreError error;
    error.domain = QStringLiteral("YOUR_ERROR_DOMAIN");
    error.code = 9999;
    error.description = QStringLiteral("Failed to initialize the application's saved data");
    error.userInfo = {
        {QStringLiteral("NSLocalizedDescription"),
         QStringLiteral("Failed to initialize the application's saved data")},
        {QStringLiteral("NSLocalizedFailureReason"),
         QStringLiteral("There was an error creating or loading the application's saved data.")},
        {QStringLiteral("NSUnderlyingError"), underlying.toString()}};
    return error;
}

// Moves the store file and its -wal/-shm companions aside under one new name, kept for
// inspection. Returns the new name of the main file, or an empty string on failure.
QString moveAside(const QString &path)
{
    // The companions get the same new stem plus their own suffix, so the three moved files stay
    // recognisable as one set.
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    const QString target = path + QLatin1String(".damaged-") + stamp;
    // A main file that does not exist still yields the new name, so only companions move; a failed
    // rename of an existing file returns empty and the caller does not open over it.
    if (QFile::exists(path) && !QFile::rename(path, target))
        return {};
    for (const char *suffix : {"-wal", "-shm"}) {
        const QString companion = path + QLatin1String(suffix);
        // A companion that fails to move stays where it is; only the main file's move decides the
        // result.
        if (QFile::exists(companion))
            QFile::rename(companion, target + QLatin1String(suffix));
    }
    return target;
}

// SQLite makes the -wal and -shm files with the store file's permissions. A run on a
// read-only store file leaves them read-only, and once the store file may be written
// again they would still fail every save; they follow the store file.
void makeCompanionsWritable(const QString &path)
{
    const QFileInfo store(path);
    // A store file that is itself read-only keeps read-only companions, since the store could not
    // be written anyway.
    if (!store.exists() || !store.isWritable())
        return;
    for (const char *suffix : {"-wal", "-shm"}) {
        const QFileInfo companion(path + QLatin1String(suffix));
        if (!companion.exists() || companion.isWritable())
            continue;
        // The new mode is owner read and write only; the warning is logged only when the change
        // succeeded.
        if (QFile::setPermissions(companion.filePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            qCWarning(lcContent).noquote() << "The content store's file" << companion.filePath()
                                 << "was left read-only; it may be written again, as the store may";
    }
}

} // namespace

const ManagedObjectModel &vexloModel()
{
    static const ManagedObjectModel model{
        QStringLiteral("VexloModel"),
        2, // 2: the player's own cards and packs
        {&Pack_text::entityDescription(), &Pack_punish::entityDescription(),
         &Text::entityDescription(), &Punish::entityDescription(), &OwnText::entityDescription(),
         &OwnPunish::entityDescription(), &OwnPack::entityDescription()}};
    return model;
}

CoreDataManager::CoreDataManager() = default;

CoreDataManager::~CoreDataManager()
{
    // The context holds a reference to the store, so it is destroyed first.
    context.reset();
    store.reset();
}

CoreDataManager &CoreDataManager::shared()
{
    return Environment::current().shared<CoreDataManager>();
}

QString CoreDataManager::applicationDocumentsDirectory() const
{
    return Environment::current().dataDirectory();
}

QString CoreDataManager::storeFilePath() const
{
    return QDir(applicationDocumentsDirectory()).filePath(QLatin1String(storeFileName));
}

const ManagedObjectModel &CoreDataManager::managedObjectModel() const
{
    return vexloModel();
}

PersistentStore &CoreDataManager::persistentStoreCoordinator()
{
    // The first caller opens the store; `openStore` either leaves `store` set or ends the program,
    // so the dereference below has a store.
    if (!store)
        openStore();
    return *store;
}

ManagedObjectContext &CoreDataManager::mainContext()
{
    if (!context) {
        // This runs once, when the context is first made, and tells OwnCards whether the store
        // lost or never held earlier data.
        context = std::make_unique<ManagedObjectContext>(persistentStoreCoordinator());
        // The player's own cards outlive a lost store through their copy beside it.
        OwnCards(*this).storeOpened(reset || created);
    }
    return *context;
}

void CoreDataManager::openStore()
{
    const QString path = storeFilePath();
    ensureDirectory(applicationDocumentsDirectory());

    // Done before the open, so SQLite finds companions it can write once the store file is
    // writable.
    makeCompanionsWritable(path);
    const QFileInfo file(path);
    // A zero-byte file counts as created too: SQLite sets it up as a new empty database.
    const bool emptyFile = file.exists() && file.size() == 0;
    created = !file.exists() || emptyFile;

    StoreError error;
    PersistentStore::OpenFailure failure;
    store = PersistentStore::open(path, managedObjectModel(), error, failure);
    if (store) {
        if (emptyFile)
            qCWarning(lcContent).noquote() << "The content store" << path
                                 << "was empty; it is set up again and the content will be loaded again";
        // SQLite opens a file it may not write read-only, without an error; every save would
        // then fail. Said once here, so the log tells why.
        if (sqlite3_db_readonly(store->database().getHandle(), "main") == 1)
            qCWarning(lcContent).noquote() << "The content store" << path
                                 << "is read-only; this run's ticks and counts are kept in memory only";
        return;
    }
    logUnresolved(initializationError(error));

    // Only a damaged file is moved aside; for lock, permission or space problems the file stays
    // untouched.
    if (failure == PersistentStore::OpenFailure::Damaged) {
        const QString aside = moveAside(path);
        if (!aside.isEmpty()) {
            qCWarning(lcContent).noquote() << "The damaged content store was moved to" << aside
                                 << "and a new one is created; the content will be loaded again";
            // The path is now free, so this open creates a new store there.
            store = PersistentStore::open(path, managedObjectModel(), error, failure);
            if (store) {
                // `created` keeps the value computed before the move, false for a file that
                // existed, so `reset` is what tells the launch sequence to load the content again.
                reset = true;
                return;
            }
            logUnresolved(initializationError(error));
        }
    }

    // The file is left as it is (it may be fine once the lock, permission or space problem
    // is gone); this run plays from a store in memory.
    qCWarning(lcContent).noquote() << "The content store" << path
                         << "cannot be used; this run keeps its content in memory only";
    // A store in memory starts empty at every run, hence `reset` below.
    store = PersistentStore::open(QStringLiteral(":memory:"), managedObjectModel(), error, failure);
    if (!store)
        qFatal("Unresolved error: not even a store in memory can be opened");
    reset = true;
}

bool CoreDataManager::storeHoldsContent()
{
    try {
        // The EXISTS checks stop at the first row of each table. The query reads the file, so rows
        // inserted in the context and not yet saved do not count.
        SQLite::Statement &query = persistentStoreCoordinator().statement(QStringLiteral(
            "SELECT EXISTS (SELECT 1 FROM \"Pack_text\") OR EXISTS (SELECT 1 FROM \"Pack_punish\") "
            "OR EXISTS (SELECT 1 FROM \"Text\") OR EXISTS (SELECT 1 FROM \"Punish\")"));
        const bool holds = query.executeStep() && query.getColumn(0).getInt() != 0;
        // Resetting leaves the store's statement ready for its next use.
        query.reset();
        return holds;
    } catch (const SQLite::Exception &) {
        // Any SQLite failure, such as a missing table, is reported as no content.
        return false;
    }
}

std::optional<QString> CoreDataManager::contentVersion()
{
    return persistentStoreCoordinator().metadata(QLatin1String(contentVersionName));
}

bool CoreDataManager::saveContext()
{
    ManagedObjectContext &ctx = mainContext();
    // No changes means nothing to write, which counts as a successful save.
    if (!ctx.hasChanges())
        return true;
    if (const std::optional<StoreError> error = ctx.save()) {
        logUnresolved(*error);
        return false;
    }
    return true;
}

bool CoreDataManager::saveContextSyncingLater()
{
    ManagedObjectContext &ctx = mainContext();
    if (!ctx.hasChanges())
        return true;
    // An empty path or ":memory:" has no log file on disk to sync, so the ordinary save is used.
    const bool onDisk = store && !store->path().isEmpty() && store->path() != QLatin1String(":memory:");
    if (!onDisk)
        return saveContext();
    SQLite::Database &db = store->database();
    // In WAL mode NORMAL lets the commit skip waiting for the disk; FULL is restored right after,
    // even when the save failed, so other saves stay fully synced.
    db.tryExec("PRAGMA synchronous = NORMAL");
    const bool saved = saveContext();
    db.tryExec("PRAGMA synchronous = FULL");
    if (saved) {
        // What the commit wrote is in the log file; syncing that file makes it last.
        const QByteArray log = QFile::encodeName(store->path() + QStringLiteral("-wal"));
        // Only the encoded path is captured, so the task touches neither the store nor this
        // manager; when the log file cannot be opened the sync is skipped.
        Environment::current().scheduler().background([log] {
            const int fd = ::open(log.constData(), O_RDONLY | O_CLOEXEC);
            if (fd >= 0) {
                ::fdatasync(fd);
                ::close(fd);
            }
        });
    }
    return saved;
}

void CoreDataManager::deleteAllObjects(const QString &entityName)
{
    ManagedObjectContext &ctx = mainContext();
    // The fetch has no predicate and no sort order; through the context it also returns unsaved
    // inserts and leaves out objects already deleted.
    FetchResult<ManagedObject> all = ctx.execute(FetchRequest{entityName, {}, {}});
    // When the fetch fails nothing is marked deleted; the failure is only logged.
    if (!all.ok()) {
        qCWarning(lcContent).noquote() << QStringLiteral("Detele all data in ") + entityName
                                    + QLatin1String(" error : ") + all.error->description + u' '
                                    + all.error->entriesString();
        return;
    }
    for (ManagedObject *object : all.objects)
        ctx.deleteObject(object);
}

} // namespace vexlo
