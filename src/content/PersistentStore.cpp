#include "content/PersistentStore.h"

#include <QFile>
#include <QSet>

#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Transaction.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vexlo {
namespace {

QString sqlType(AttributeType type)
{
    return type == AttributeType::String ? QStringLiteral("TEXT") : QStringLiteral("INTEGER");
}

QString sqlLiteral(const AttributeDescription &attribute)
{
    const QVariant &v = attribute.defaultValue;
    if (!v.isValid() || v.isNull())
        return QStringLiteral("NULL");
    if (attribute.type == AttributeType::Bool)
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    return QString::number(v.toLongLong()); // model defaults are never strings
}

QString columnDefinition(const AttributeDescription &attribute)
{
    return quotedIdentifier(attribute.name) + u' ' + sqlType(attribute.type)
           + QLatin1String(" DEFAULT ") + sqlLiteral(attribute);
}

bool isDamage(int code)
{
    // Errors that say the file's content cannot be used; every other error (locks, I/O,
    // permissions, space) may pass, and the file must then be left where it is.
    switch (code & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
    case SQLITE_SCHEMA:
    case SQLITE_ERROR:
    case SQLITE_MISMATCH:
        return true;
    default:
        return false;
    }
}

// A store file is created owner-only; SQLite gives its -wal and -shm files the same mode.
void createOwnerOnly(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
}

// The size and modification time of a file, or nothing when it does not exist.
std::optional<std::pair<qint64, qint64>> fileStamp(const QString &path)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return std::pair<qint64, qint64>(qint64(info.st_size),
                                     qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec);
}

// Reading the whole file to check it is most of a launch's store work, and a file that no
// one has written since it was last found whole (or closed by this program) needs no second
// look. The stamp of such a file is kept beside it; a file changed from outside (cut short,
// overwritten, copied back) no longer matches it, and a write-ahead log left by a run that
// did not end gets the full check too.
QString checkedMarkPath(const QString &storePath)
{
    return storePath + QLatin1String("-checked");
}

QByteArray stampText(const std::pair<qint64, qint64> &stamp)
{
    return QByteArray::number(stamp.first) + ' ' + QByteArray::number(stamp.second) + '\n';
}

bool knownWhole(const QString &storePath)
{
    const auto stamp = fileStamp(storePath);
    const auto log = fileStamp(storePath + QLatin1String("-wal"));
    if (!stamp || (log && log->first > 0))
        return false;
    QFile mark(checkedMarkPath(storePath));
    return mark.open(QIODevice::ReadOnly) && mark.read(64) == stampText(*stamp);
}

void markWhole(const QString &storePath)
{
    const auto stamp = fileStamp(storePath);
    if (!stamp)
        return; // a missing mark only costs the next launch a full check
    // Owner-only like the store itself, also when an earlier run left the mark open to all.
    const QString path = checkedMarkPath(storePath);
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const QByteArray text = stampText(*stamp);
    const bool written = ::fchmod(fd, 0600) == 0 &&
                         ::write(fd, text.constData(), size_t(text.size())) == text.size();
    ::close(fd);
    if (!written)
        QFile::remove(path);
}

void forgetWhole(const QString &storePath)
{
    QFile::remove(checkedMarkPath(storePath));
}

const char *const createMetadataTable = "CREATE TABLE IF NOT EXISTS \"StoreMetadata\" (\"key\" "
                                        "TEXT PRIMARY KEY NOT NULL, \"value\" TEXT)";

struct DamagedStore : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

} // namespace

QString quotedIdentifier(const QString &name)
{
    QString escaped = name;
    escaped.replace(u'"', QLatin1String("\"\""));
    return u'"' + escaped + u'"';
}

void bindValue(SQLite::Statement &statement, int index, const QVariant &value)
{
    if (!value.isValid() || value.isNull()) {
        statement.bind(index);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::QString:
        statement.bind(index, value.toString().toStdString());
        break;
    case QMetaType::Bool:
        statement.bind(index, int32_t(value.toBool() ? 1 : 0));
        break;
    default:
        statement.bind(index, int64_t(value.toLongLong()));
        break;
    }
}

PersistentStore::PersistentStore(const QString &path, const ManagedObjectModel &model)
    : filePath(path), modelPtr(&model),
      db(std::in_place, QFile::encodeName(path).toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE, 5000)
{
}

PersistentStore::~PersistentStore()
{
    statements.clear();
    db.reset(); // the last connection's close writes the log back into the file
    // Only a store that opened: one that failed half-way was never found whole.
    if (opened && filePath != QLatin1String(":memory:") && !fileStamp(filePath + QLatin1String("-wal")))
        markWhole(filePath);
}

std::unique_ptr<PersistentStore> PersistentStore::open(const QString &path,
                                                       const ManagedObjectModel &model,
                                                       StoreError &error, OpenFailure &failure)
{
    failure = OpenFailure::None;
    const bool inMemory = path == QLatin1String(":memory:");
    if (!inMemory)
        createOwnerOnly(path);
    try {
        std::unique_ptr<PersistentStore> store(new PersistentStore(path, model));
        store->migrate();
        return store;
    } catch (const SQLite::Exception &e) {
        failure = isDamage(e.getErrorCode()) ? OpenFailure::Damaged : OpenFailure::Unusable;
        error.userInfo = {{QStringLiteral("sqlite error code"), QString::number(e.getErrorCode())},
                          {QStringLiteral("reason"), QString::fromUtf8(e.what())}};
    } catch (const DamagedStore &e) {
        failure = OpenFailure::Damaged;
        error.userInfo = {{QStringLiteral("reason"), QString::fromUtf8(e.what())}};
    }
    error.domain = QStringLiteral("SQLite");
    error.code = 0;
    error.description = QStringLiteral("The store %1 could not be opened").arg(path);
    return nullptr;
}

void PersistentStore::migrate()
{
    SQLite::Database &db = *this->db;
    const bool inMemory = filePath == QLatin1String(":memory:");
    const bool whole = !inMemory && knownWhole(filePath);
    if (!inMemory && !whole)
        forgetWhole(filePath);
    const int fileApplicationId = db.execAndGet("PRAGMA application_id").getInt();
    if (fileApplicationId != 0 && fileApplicationId != applicationId)
        throw DamagedStore("the file belongs to another application");

    // WAL keeps readers and the writer apart and makes each commit one append; FULL
    // syncs every commit, so a saved tick or count survives a power cut too. A new file's
    // switch to WAL writes its header through a rollback journal, four syncs of a file that
    // holds nothing yet: that one write goes unsynced (a file cut short by a power cut is
    // found and replaced at the next launch, like any damaged store).
    const bool newFile = !inMemory && db.execAndGet("PRAGMA page_count").getInt() == 0;
    if (newFile)
        db.exec("PRAGMA synchronous = OFF");
    db.exec("PRAGMA journal_mode = WAL");
    db.exec("PRAGMA synchronous = FULL");

    if (!whole) {
        const std::string check = db.execAndGet("PRAGMA quick_check").getString();
        if (check != "ok")
            throw DamagedStore("integrity check failed: " + check);
        checked = true;
    }

    SQLite::Transaction transaction(db);
    for (const EntityDescription *entity : model().entities) {
        const QString table = quotedIdentifier(entity->name);
        QSet<QString> existing;
        SQLite::Statement columns(db, "PRAGMA table_info(" + table.toStdString() + ")");
        while (columns.executeStep())
            existing.insert(QString::fromStdString(columns.getColumn(1).getString()));

        if (existing.isEmpty()) {
            QStringList definitions;
            for (const AttributeDescription &attribute : entity->attributes)
                definitions << columnDefinition(attribute);
            db.exec(QStringLiteral("CREATE TABLE %1 (%2)")
                        .arg(table, definitions.join(QLatin1String(", ")))
                        .toStdString());
        } else {
            for (const AttributeDescription &attribute : entity->attributes)
                if (!existing.contains(attribute.name))
                    db.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2")
                                .arg(table, columnDefinition(attribute))
                                .toStdString());
        }
        // The card queries filter on language and pack.
        if (entity->indexOf(QStringLiteral("pack_id")) >= 0
            && entity->indexOf(QStringLiteral("locale")) >= 0)
            db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (\"locale\", \"pack_id\")")
                        .arg(quotedIdentifier(entity->name + QLatin1String("_locale_pack")), table)
                        .toStdString());
    }
    // A file SQLite opened read-only cannot take the table; it reads as holding no values.
    if (sqlite3_db_readonly(db.getHandle(), "main") != 1)
        db.exec(createMetadataTable);
    const int fileVersion = db.execAndGet("PRAGMA user_version").getInt();
    if (fileVersion < model().version)
        db.exec("PRAGMA user_version = " + std::to_string(model().version));
    if (fileApplicationId == 0)
        db.exec("PRAGMA application_id = " + std::to_string(applicationId));
    transaction.commit();
    opened = true;
}

void PersistentStore::resetStatements()
{
    for (const auto &s : std::as_const(statements))
        s->tryReset();
}

std::optional<QString> PersistentStore::metadata(const QString &name)
{
    if (const auto pending = pendingMetadata.constFind(name); pending != pendingMetadata.cend())
        return *pending;
    try {
        SQLite::Statement &query =
            statement(QStringLiteral("SELECT \"value\" FROM \"StoreMetadata\" WHERE \"key\" = ?"));
        query.bind(1, name.toStdString());
        std::optional<QString> value;
        if (query.executeStep() && !query.getColumn(0).isNull())
            value = QString::fromStdString(query.getColumn(0).getString());
        query.reset();
        return value;
    } catch (const SQLite::Exception &) {
        resetStatements();
        return std::nullopt; // a file from before the table, opened read-only
    }
}

void PersistentStore::setMetadata(const QString &name, const std::optional<QString> &value)
{
    pendingMetadata.insert(name, value);
}

void PersistentStore::writePendingMetadata()
{
    if (pendingMetadata.isEmpty())
        return;
    db->exec(createMetadataTable);
    for (auto it = pendingMetadata.cbegin(); it != pendingMetadata.cend(); ++it) {
        if (it.value()) {
            SQLite::Statement &write = statement(QStringLiteral(
                "INSERT OR REPLACE INTO \"StoreMetadata\" (\"key\", \"value\") VALUES (?, ?)"));
            write.bind(1, it.key().toStdString());
            write.bind(2, it.value()->toStdString());
            write.exec();
        } else {
            SQLite::Statement &remove =
                statement(QStringLiteral("DELETE FROM \"StoreMetadata\" WHERE \"key\" = ?"));
            remove.bind(1, it.key().toStdString());
            remove.exec();
        }
    }
}

SQLite::Statement &PersistentStore::statement(const QString &sql)
{
    auto it = statements.find(sql);
    if (it == statements.end())
        it = statements.insert(sql, std::make_shared<SQLite::Statement>(*db, sql.toStdString()));
    SQLite::Statement &s = **it;
    s.reset();
    s.clearBindings();
    return s;
}

} // namespace vexlo
