#pragma once

#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

namespace vexlo {

class ManagedObject;
struct EntityDescription;

// A condition over a row's attributes: attribute equals value, and OR / AND of
// conditions. It becomes SQL with bound values for the store and is evaluated in memory
// for rows not saved yet. An OR of nothing matches nothing; an AND of nothing, everything.
class Predicate
{
public:
    // Matches every row.
    Predicate();

    static Predicate equals(const QString &attribute, const QVariant &value);
    static Predicate anyOf(std::vector<Predicate> members);
    static Predicate allOf(std::vector<Predicate> members);

    bool evaluate(const ManagedObject &object) const;

    // The WHERE clause for the entity, its values appended to `bindings`. Returns false
    // (and sets `error`) when an attribute does not belong to the entity.
    bool toSql(const EntityDescription &entity, QString &sql, QVariantList &bindings,
               QString &error) const;

private:
    enum class Kind { Equals, Any, All };
    Kind kind = Kind::All;
    QString attribute;
    QVariant value;
    std::vector<Predicate> members;
};

struct SortDescriptor
{
    QString attribute;
    bool ascending = true;
};

struct FetchRequest
{
    QString entityName;
    Predicate predicate;
    std::vector<SortDescriptor> sortDescriptors;
};

} // namespace vexlo
