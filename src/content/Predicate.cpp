/*
 * Builds conditions and checks them in two ways. evaluate tests a row in memory. toSql appends a
 * WHERE fragment and collects the bound values in the same order as their placeholders, because
 * nested members are visited depth-first.
 */
#include "content/Predicate.h"

#include "content/EntityDescription.h"
#include "content/ManagedObject.h"

namespace vexlo {

Predicate::Predicate() = default;

Predicate Predicate::equals(const QString &attribute, const QVariant &value)
{
    Predicate p;
    p.kind = Kind::Equals;
    p.attribute = attribute;
    p.value = value;
    return p;
}

Predicate Predicate::anyOf(std::vector<Predicate> members)
{
    Predicate p;
    p.kind = Kind::Any;
    p.members = std::move(members);
    return p;
}

Predicate Predicate::allOf(std::vector<Predicate> members)
{
    Predicate p;
    p.kind = Kind::All;
    p.members = std::move(members);
    return p;
}

bool Predicate::evaluate(const ManagedObject &object) const
{
    switch (kind) {
    case Kind::Equals: {
        const QVariant v = object.value(attribute);
        if (v.isNull() || value.isNull())
            return false; // as in SQL, an absent value equals nothing
        // If either side is text, both are compared as text, so an int 5 matches "5". Otherwise
        // both are compared as 64-bit integers, so true matches 1.
        if (v.typeId() == QMetaType::QString || value.typeId() == QMetaType::QString)
            return v.toString() == value.toString();
        return v.toLongLong() == value.toLongLong();
    }
    case Kind::Any:
        for (const Predicate &m : members)
            if (m.evaluate(object))
                return true;
        return false;
    case Kind::All:
        for (const Predicate &m : members)
            if (!m.evaluate(object))
                return false;
        return true;
    }
    // Reached only if kind holds a value outside the enum.
    return false;
}

bool Predicate::toSql(const EntityDescription &entity, QString &sql, QVariantList &bindings,
                      QString &error) const
{
    switch (kind) {
    case Kind::Equals:
        // Attribute names come from the model, never from outside input; values are bound.
        if (entity.indexOf(attribute) < 0) {
            error = QStringLiteral("keypath %1 not found in entity %2").arg(attribute, entity.name);
            return false;
        }
        sql += u'"' + attribute + QLatin1String("\" = ?");
        // Each value is pushed as its "?" is written, which keeps bindings in step with the SQL
        // text.
        bindings << value;
        return true;
    case Kind::Any:
    case Kind::All: {
        if (members.empty()) {
            // Constant terms keep the empty cases right. The default Predicate is an All with no
            // members and becomes "1", which matches every row.
            sql += kind == Kind::Any ? QLatin1String("0") : QLatin1String("1");
            return true;
        }
        // The parentheses keep the order of nested groups, e.g. ("a" = ? AND ("b" = ? OR "c" =
        // ?)).
        sql += u'(';
        for (size_t i = 0; i < members.size(); ++i) {
            if (i > 0)
                sql += kind == Kind::Any ? QLatin1String(" OR ") : QLatin1String(" AND ");
            // On failure the SQL text appended so far stays in sql, and error names the missing
            // attribute.
            if (!members[i].toSql(entity, sql, bindings, error))
                return false;
        }
        sql += u')';
        return true;
    }
    }
    return false;
}

} // namespace vexlo
