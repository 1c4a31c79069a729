/*
 * Lists the attributes that both pack entities share and reads or writes them by their index.
 */
#include "content/PackEntity.h"

namespace vexlo {

std::vector<AttributeDescription> PackEntity::attributeDescriptions(const QString &idAttribute)
{
    // The order must match the Attribute enum, since value and assign switch on that index. New
    // rows start with id 0, no name or locale, and selected.
    return {
        {idAttribute, AttributeType::Int32, 0},
        {QStringLiteral("name"), AttributeType::String, {}},
        {QStringLiteral("locale"), AttributeType::String, {}},
        {QStringLiteral("is_select"), AttributeType::Bool, true},
    };
}

QVariant PackEntity::value(int attribute) const
{
    switch (attribute) {
    case PackId: return id;
    // A null QString becomes an invalid QVariant, so an absent name is bound as NULL rather than
    // as empty text.
    case Name: return nameValue.isNull() ? QVariant() : QVariant(nameValue);
    case Locale: return localeValue.isNull() ? QVariant() : QVariant(localeValue);
    case IsSelect: return selected;
    default: return {};
    }
}

void PackEntity::assign(int attribute, const QVariant &v)
{
    switch (attribute) {
    case PackId: id = v.toInt(); break;
    // A null variant comes back as a null QString, which keeps absent and empty apart.
    case Name: nameValue = v.isNull() ? QString() : v.toString(); break;
    case Locale: localeValue = v.isNull() ? QString() : v.toString(); break;
    case IsSelect: selected = v.toBool(); break;
    default: break;
    }
}

} // namespace vexlo
