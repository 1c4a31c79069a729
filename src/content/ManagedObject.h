#pragma once

#include "content/EntityDescription.h"

#include <QVariant>

#include <cstdint>
#include <type_traits>

namespace vexlo {

class ManagedObjectContext;

// One row of the content store, owned by the context it was fetched into or inserted in.
// The context keeps one object per row; setters record which attributes changed so that a
// save writes only those.
class ManagedObject
{
public:
    virtual ~ManagedObject() = default;
    ManagedObject(const ManagedObject &) = delete;
    ManagedObject &operator=(const ManagedObject &) = delete;

    const EntityDescription &entity() const { return *description; }
    ManagedObjectContext *managedObjectContext() const { return context; }
    // The row's id in the store file; 0 until the row has been saved.
    qint64 rowId() const { return rowid; }

    bool isInserted() const { return inserted; }
    bool isDeleted() const { return deleted; }
    bool isUpdated() const { return !inserted && !deleted && changedAttributes != 0; }
    bool hasChanges() const { return inserted || deleted || changedAttributes != 0; }
    bool hasChangedAttribute(int attribute) const
    {
        return (changedAttributes >> attribute) & 1U;
    }

    // Generic access by attribute index, for the store and for predicates.
    virtual QVariant value(int attribute) const = 0;
    QVariant value(const QString &attribute) const;

protected:
    explicit ManagedObject(const EntityDescription &description) : description(&description) {}

    // Fills an attribute from the store, without marking it changed.
    virtual void assign(int attribute, const QVariant &value) = 0;
    // Records that an attribute changed (called by setters after the field changed).
    void didChange(int attribute);

    template <class T> void setAttribute(T &field, const T &newValue, int attribute)
    {
        if (field == newValue && (!std::is_same_v<T, QString> || sameNullness(field, newValue)))
            return;
        field = newValue;
        didChange(attribute);
    }

private:
    friend class ManagedObjectContext;

    template <class T> static bool sameNullness(const T &a, const T &b)
    {
        if constexpr (std::is_same_v<T, QString>)
            return a.isNull() == b.isNull();
        else
            return true;
    }

    const EntityDescription *description;
    ManagedObjectContext *context = nullptr;
    qint64 rowid = 0;
    std::uint32_t changedAttributes = 0;
    bool inserted = false;
    bool deleted = false;
    bool pendingUpdate = false; // listed among the context's updated objects
};

} // namespace vexlo
