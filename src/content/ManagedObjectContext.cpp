#include "content/ManagedObjectContext.h"

#include "content/PersistentStore.h"

#include <QStringEncoder>
#include <QStringList>

#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Transaction.h>
#include <algorithm>
#include <string>

namespace vexlo {
namespace {

QVariant columnValue(const SQLite::Column &column, AttributeType type)
{
    if (column.isNull())
        return {};
    switch (type) {
    case AttributeType::Int32:
        return column.getInt();
    case AttributeType::Bool:
        return column.getInt() != 0;
    case AttributeType::String: {
        // The text before its length, as SQLite asks; an empty text comes back as a
        // non-null pointer (where a blob's would be null), so "" stays "" and not absent.
        const char *text = column.getText();
        return QString::fromUtf8(text, column.getBytes());
    }
    }
    return {};
}

bool lessThan(const QVariant &a, const QVariant &b)
{
    // Absent values sort first, as in SQL.
    if (a.isNull() || b.isNull())
        return a.isNull() && !b.isNull();
    if (a.typeId() == QMetaType::QString)
        return a.toString() < b.toString();
    return a.toLongLong() < b.toLongLong();
}

StoreError sqliteError(const QString &description, const SQLite::Exception &e)
{
    StoreError error;
    error.domain = QStringLiteral("SQLite");
    error.code = e.getErrorCode();
    error.description = description;
    error.userInfo = {{QStringLiteral("reason"), QString::fromUtf8(e.what())}};
    return error;
}

QString insertSql(const EntityDescription &entity)
{
    QStringList names, marks;
    for (const AttributeDescription &a : entity.attributes) {
        names << quotedIdentifier(a.name);
        marks << QStringLiteral("?");
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(quotedIdentifier(entity.name), names.join(QLatin1String(", ")),
             marks.join(QLatin1String(", ")));
}

// Binds a row's values as `bindValue` does, but encodes strings into buffers that live
// until the next row, so SQLite can read them in place instead of copying each one.
class InsertBuffers
{
public:
    void resize(size_t columns)
    {
        if (texts.size() < columns)
            texts.resize(columns);
    }

    void bind(SQLite::Statement &statement, int column, const QVariant &value)
    {
        // The types the entities hold are read without QVariant's general conversion.
        switch (value.typeId()) {
        case QMetaType::Int:
            statement.bind(column + 1, value.value<qint32>());
            return;
        case QMetaType::Bool:
            statement.bind(column + 1, qint32(value.value<bool>() ? 1 : 0));
            return;
        case QMetaType::QString:
            break;
        default:
            bindValue(statement, column + 1, value);
            return;
        }
        const QString &string = *static_cast<const QString *>(value.constData());
        std::string &buffer = texts[size_t(column)];
        buffer.resize(size_t(encoder.requiredSpace(string.size())));
        char *end = encoder.appendToBuffer(buffer.data(), string);
        buffer.resize(size_t(end - buffer.data()));
        statement.bindNoCopy(column + 1, buffer);
    }

private:
    // Stateless: a lone surrogate at the end of one value must not carry over into the next.
    QStringEncoder encoder{QStringEncoder::Utf8, QStringConverter::Flag::Stateless};
    std::vector<std::string> texts;
};

} // namespace

ManagedObjectContext::ManagedObjectContext(PersistentStore &store) : store(store) {}

ManagedObjectContext::~ManagedObjectContext() = default;

ManagedObject *ManagedObjectContext::registerObject(std::unique_ptr<ManagedObject> object)
{
    object->context = this;
    objects.push_back(std::move(object));
    return objects.back().get();
}

ManagedObject *ManagedObjectContext::insertNewObject(const EntityDescription &entity)
{
    ManagedObject *object = registerObject(entity.makeObject());
    object->inserted = true;
    insertedObjects.push_back(object);
    return object;
}

void ManagedObjectContext::deleteObject(ManagedObject *object)
{
    if (!object || object->context != this || object->deleted)
        return;
    object->deleted = true;
    deletedObjects.push_back(object);
}

void ManagedObjectContext::objectDidChange(ManagedObject *object)
{
    if (!object->inserted && !object->pendingUpdate) {
        object->pendingUpdate = true;
        updatedObjects.push_back(object);
    }
}

bool ManagedObjectContext::hasChanges() const
{
    if (!insertedObjects.empty() || !updatedObjects.empty() || store.hasPendingMetadata())
        return true;
    // An object inserted and deleted again before a save leaves nothing to write, but it
    // is gone from the inserted list only at the save; any deletion counts as a change.
    return !deletedObjects.empty();
}

bool ManagedObjectContext::hasPendingChanges(const EntityDescription &entity) const
{
    const auto ofEntity = [&](const ManagedObject *o) { return &o->entity() == &entity; };
    return std::any_of(insertedObjects.begin(), insertedObjects.end(), ofEntity)
           || std::any_of(updatedObjects.begin(), updatedObjects.end(), ofEntity);
}

FetchResult<ManagedObject> ManagedObjectContext::execute(const FetchRequest &request)
{
    FetchResult<ManagedObject> result;
    const EntityDescription *entity = store.model().entity(request.entityName);
    if (!entity) {
        result.error = StoreError{QStringLiteral("VexloStore"), 1,
                                  QStringLiteral("Unknown entity %1").arg(request.entityName),
                                  {}};
        return result;
    }

    QString where;
    QVariantList bindings;
    QString problem;
    QStringList order;
    for (const SortDescriptor &s : request.sortDescriptors) {
        if (entity->indexOf(s.attribute) < 0)
            problem = QStringLiteral("keypath %1 not found in entity %2").arg(s.attribute, entity->name);
        order << quotedIdentifier(s.attribute) + (s.ascending ? QLatin1String(" ASC") : QLatin1String(" DESC"));
    }
    order << QStringLiteral("rowid");
    if (!problem.isEmpty() || !request.predicate.toSql(*entity, where, bindings, problem)) {
        result.error = StoreError{QStringLiteral("VexloStore"), 2, problem, {}};
        return result;
    }

    QStringList columns{QStringLiteral("rowid")};
    for (const AttributeDescription &a : entity->attributes)
        columns << quotedIdentifier(a.name);
    const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %4")
                            .arg(columns.join(QLatin1String(", ")), quotedIdentifier(entity->name),
                                 where, order.join(QLatin1String(", ")));

    QHash<qint64, ManagedObject *> &known = rows[entity];
    try {
        SQLite::Statement &query = store.statement(sql);
        for (int i = 0; i < bindings.size(); ++i)
            bindValue(query, i + 1, bindings[i]);
        while (query.executeStep()) {
            const qint64 rowid = query.getColumn(0).getInt64();
            ManagedObject *object = known.value(rowid);
            if (!object) {
                std::unique_ptr<ManagedObject> fresh = entity->makeObject();
                // SQLite binds from 1 but numbers result columns from 0; column 0 is the rowid.
                for (size_t a = 0; a < entity->attributes.size(); ++a)
                    fresh->assign(int(a), columnValue(query.getColumn(int(a) + 1),
                                                      entity->attributes[a].type));
                fresh->rowid = rowid;
                object = registerObject(std::move(fresh));
                known.insert(rowid, object);
            }
            if (!object->deleted)
                result.objects.push_back(object);
        }
        query.reset();
    } catch (const SQLite::Exception &e) {
        store.resetStatements();
        result.error = sqliteError(QStringLiteral("The fetch of %1 failed").arg(entity->name), e);
        return result;
    }

    // Unsaved inserts and changes take part as the context sees them, not as the file does.
    if (hasPendingChanges(*entity)) {
        std::vector<ManagedObject *> merged;
        for (ManagedObject *o : result.objects)
            if (request.predicate.evaluate(*o))
                merged.push_back(o);
        for (ManagedObject *o : updatedObjects)
            if (&o->entity() == entity && !o->deleted && request.predicate.evaluate(*o)
                && std::find(merged.begin(), merged.end(), o) == merged.end())
                merged.push_back(o);
        for (ManagedObject *o : insertedObjects)
            if (&o->entity() == entity && !o->deleted && request.predicate.evaluate(*o))
                merged.push_back(o);
        std::vector<std::pair<int, bool>> keys;
        for (const SortDescriptor &s : request.sortDescriptors)
            keys.emplace_back(entity->indexOf(s.attribute), s.ascending);
        std::stable_sort(merged.begin(), merged.end(), [&](ManagedObject *a, ManagedObject *b) {
            for (const auto &[index, ascending] : keys) {
                const QVariant va = a->value(index), vb = b->value(index);
                if (lessThan(va, vb))
                    return ascending;
                if (lessThan(vb, va))
                    return !ascending;
            }
            return false;
        });
        result.objects = std::move(merged);
    }
    return result;
}

void ManagedObjectContext::writeChanges(std::vector<std::pair<ManagedObject *, qint64>> &newRowIds)
{
    SQLite::Database &db = store.database();
    for (ManagedObject *o : deletedObjects) {
        if (o->inserted)
            continue; // never reached the file
        SQLite::Statement &del = store.statement(
            QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quotedIdentifier(o->entity().name)));
        del.bind(1, int64_t(o->rowid));
        del.exec();
    }
    // One statement per entity for the whole save, and one UTF-8 buffer per column that is
    // reused from row to row: a content import inserts a hundred thousand rows here.
    const EntityDescription *lastEntity = nullptr;
    SQLite::Statement *insert = nullptr;
    InsertBuffers buffers;
    newRowIds.reserve(newRowIds.size() + insertedObjects.size());
    for (ManagedObject *o : insertedObjects) {
        if (o->deleted)
            continue;
        const EntityDescription &entity = o->entity();
        if (&entity != lastEntity) {
            if (insert)
                insert->clearBindings(); // its buffers are about to be reused
            insert = &store.statement(insertSql(entity));
            lastEntity = &entity;
        } else {
            insert->reset();
        }
        buffers.resize(entity.attributes.size());
        for (size_t a = 0; a < entity.attributes.size(); ++a)
            buffers.bind(*insert, int(a), o->value(int(a)));
        insert->exec();
        newRowIds.emplace_back(o, db.getLastInsertRowid());
    }
    if (insert) {
        // The kept statement must not point into buffers that end here.
        insert->reset();
        insert->clearBindings();
    }
    for (ManagedObject *o : updatedObjects) {
        if (o->deleted || o->inserted || o->changedAttributes == 0)
            continue;
        const EntityDescription &entity = o->entity();
        QStringList assignments;
        QList<int> changed;
        for (size_t a = 0; a < entity.attributes.size(); ++a)
            if (o->hasChangedAttribute(int(a))) {
                assignments << quotedIdentifier(entity.attributes[a].name) + QLatin1String(" = ?");
                changed << int(a);
            }
        SQLite::Statement &update = store.statement(
            QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?")
                .arg(quotedIdentifier(entity.name), assignments.join(QLatin1String(", "))));
        int index = 1;
        for (int a : std::as_const(changed))
            bindValue(update, index++, o->value(a));
        update.bind(index, int64_t(o->rowid));
        update.exec();
    }
}

std::optional<StoreError> ManagedObjectContext::save()
{
    if (!hasChanges())
        return std::nullopt;

    std::vector<std::pair<ManagedObject *, qint64>> newRowIds;
    try {
        SQLite::Transaction transaction(store.database(), SQLite::TransactionBehavior::IMMEDIATE);
        writeChanges(newRowIds);
        store.writePendingMetadata();
        transaction.commit();
    } catch (const SQLite::Exception &e) {
        store.resetStatements();
        // The transaction rolled back: the file keeps its last saved state and the context
        // keeps every change, so a later save can still write them.
        return sqliteError(QStringLiteral("The content store could not be saved"), e);
    }

    for (const auto &[object, rowid] : newRowIds) {
        object->rowid = rowid;
        rows[&object->entity()].insert(rowid, object);
    }
    for (ManagedObject *o : insertedObjects) {
        o->inserted = false;
        o->changedAttributes = 0;
    }
    for (ManagedObject *o : updatedObjects) {
        o->pendingUpdate = false;
        o->changedAttributes = 0;
    }
    for (ManagedObject *o : deletedObjects) {
        rows[&o->entity()].remove(o->rowid);
        o->context = nullptr; // no longer part of the context; changes to it go nowhere
    }
    insertedObjects.clear();
    updatedObjects.clear();
    deletedObjects.clear();
    store.pendingMetadataSaved();
    return std::nullopt;
}

} // namespace vexlo
