#pragma once

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace vexlo {

class ManagedObject;

enum class AttributeType { Int32, Bool, String };

struct AttributeDescription
{
    QString name;
    AttributeType type;
    // The value of a new row; an invalid QVariant is an absent (NULL) value.
    QVariant defaultValue;
};

// One entity of the model: its name (also the table's name), its attributes in column
// order, and the factory of its class.
struct EntityDescription
{
    QString name;
    std::vector<AttributeDescription> attributes;
    std::function<std::unique_ptr<ManagedObject>()> makeObject;

    // Index of the attribute, or -1 when the entity has none of that name.
    int indexOf(const QString &attribute) const
    {
        for (size_t i = 0; i < attributes.size(); ++i)
            if (attributes[i].name == attribute)
                return int(i);
        return -1;
    }
};

// The entities of one model version. A later version may add attributes; an older store
// file gains them, with their defaults, when it is opened.
struct ManagedObjectModel
{
    QString name;
    int version = 1;
    std::vector<const EntityDescription *> entities;

    const EntityDescription *entity(const QString &entityName) const
    {
        for (const EntityDescription *e : entities)
            if (e->name == entityName)
                return e;
        return nullptr;
    }
};

} // namespace vexlo
