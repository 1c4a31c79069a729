#pragma once

#include "content/ManagedObject.h"
#include "content/Predicate.h"
#include "content/StoreError.h"

#include <QHash>

#include <memory>
#include <optional>
#include <vector>

namespace vexlo {

class PersistentStore;

template <class T> struct FetchResult
{
    std::vector<T *> objects;
    std::optional<StoreError> error; // set when the fetch failed; `objects` is then empty

    bool ok() const { return !error.has_value(); }
};

// The unit of work over the store: one object per row, the rows inserted, changed and
// deleted since the last save, and the save that writes all of them in one transaction.
// Objects live as long as the context, deleted ones included, so a screen's handle never
// dangles.
class ManagedObjectContext
{
public:
    explicit ManagedObjectContext(PersistentStore &store);
    ~ManagedObjectContext();
    ManagedObjectContext(const ManagedObjectContext &) = delete;
    ManagedObjectContext &operator=(const ManagedObjectContext &) = delete;

    PersistentStore &persistentStore() { return store; }

    template <class T> T *insertNewObject()
    {
        return static_cast<T *>(insertNewObject(T::entityDescription()));
    }
    ManagedObject *insertNewObject(const EntityDescription &entity);
    // Marks the object deleted; the row goes at the next save.
    void deleteObject(ManagedObject *object);

    FetchResult<ManagedObject> execute(const FetchRequest &request);
    template <class T> FetchResult<T> fetch(const FetchRequest &request)
    {
        FetchResult<ManagedObject> rows = execute(request);
        FetchResult<T> result;
        result.error = std::move(rows.error);
        result.objects.reserve(rows.objects.size());
        for (ManagedObject *o : rows.objects)
            if (T *t = dynamic_cast<T *>(o))
                result.objects.push_back(t);
        return result;
    }

    bool hasChanges() const;
    // Writes every pending change, and the store's pending metadata, in one transaction. On
    // failure nothing is written, the changes stay pending for the next save, and the error
    // is returned.
    std::optional<StoreError> save();

private:
    friend class ManagedObject;
    void objectDidChange(ManagedObject *object);
    ManagedObject *registerObject(std::unique_ptr<ManagedObject> object);
    void writeChanges(std::vector<std::pair<ManagedObject *, qint64>> &newRowIds);
    bool hasPendingChanges(const EntityDescription &entity) const;

    PersistentStore &store;
    std::vector<std::unique_ptr<ManagedObject>> objects;
    QHash<const EntityDescription *, QHash<qint64, ManagedObject *>> rows;
    std::vector<ManagedObject *> insertedObjects;
    std::vector<ManagedObject *> updatedObjects;
    std::vector<ManagedObject *> deletedObjects;
};

} // namespace vexlo
