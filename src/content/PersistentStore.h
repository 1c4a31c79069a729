#pragma once

#include "content/EntityDescription.h"
#include "content/StoreError.h"

#include <QHash>
#include <QString>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <memory>
#include <optional>

namespace vexlo {

// One SQLite file holding the model's entities, one table per entity and one column per
// attribute. Opening creates missing tables and adds the columns that a newer model
// brought (the lightweight migration). Statements are prepared once and kept.
class PersistentStore
{
public:
    ~PersistentStore();

    enum class OpenFailure {
        None,
        Damaged,  // not a database, corrupt, written by another model: cannot be used again
        Unusable, // locked, unreadable, no space, no permission: the file itself may be fine
    };

    // Opens (creating when absent) the store at `path`, or ":memory:" for a store in memory.
    static std::unique_ptr<PersistentStore> open(const QString &path,
                                                 const ManagedObjectModel &model,
                                                 StoreError &error, OpenFailure &failure);

    const QString &path() const { return filePath; }
    const ManagedObjectModel &model() const { return *modelPtr; }
    SQLite::Database &database() { return *db; }
    // Whether this open read the whole file to check it (false: it was known to be whole).
    bool wasChecked() const { return checked; }

    // A prepared statement for the SQL, reset and without bindings.
    SQLite::Statement &statement(const QString &sql);
    // Resets every kept statement, so that none holds a read snapshot after a failure.
    void resetStatements();

    // Small named values about the store as a whole, kept in a table of their own. A value
    // set here is pending, and read back as set, until the next save of the context writes
    // it in the same transaction as the rows; no value removes the name.
    std::optional<QString> metadata(const QString &name);
    void setMetadata(const QString &name, const std::optional<QString> &value);
    bool hasPendingMetadata() const { return !pendingMetadata.isEmpty(); }
    // Inside the context's save transaction, and after its commit.
    void writePendingMetadata();
    void pendingMetadataSaved() { pendingMetadata.clear(); }

    static constexpr int applicationId = 0x56584C4F; // "VXLO"

private:
    PersistentStore(const QString &path, const ManagedObjectModel &model);
    void migrate();

    QString filePath;
    const ManagedObjectModel *modelPtr;
    std::optional<SQLite::Database> db;
    bool checked = false;
    bool opened = false;
    QHash<QString, std::shared_ptr<SQLite::Statement>> statements;
    QHash<QString, std::optional<QString>> pendingMetadata;
};

// Binds a QVariant holding an integer, boolean or string (or nothing, as NULL).
void bindValue(SQLite::Statement &statement, int index, const QVariant &value);
QString quotedIdentifier(const QString &name);

} // namespace vexlo
