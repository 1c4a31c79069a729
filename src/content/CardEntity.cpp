/*
 * Gives ManagedObject indexed access to a card's fields. Each Attribute value picks one field in
 * value and assign. attributeDescriptions lists the attributes in the enum's order, CardId first,
 * with their types and defaults. A null QString stands for an absent value and travels as a null
 * QVariant in both directions.
 */
#include "content/CardEntity.h"

namespace vexlo {
namespace {
// A null string becomes an empty QVariant, while an empty but non-null string stays a string
// value.
QVariant optionalString(const QString &s)
{
    return s.isNull() ? QVariant() : QVariant(s);
}
} // namespace

std::vector<AttributeDescription> CardEntity::attributeDescriptions(const QString &idAttribute)
{
    // Integers default to 0 and strings to an empty QVariant. Only the id attribute's name varies
    // between entity kinds.
    return {
        {idAttribute, AttributeType::Int32, 0},
        {QStringLiteral("pack_id"), AttributeType::Int32, 0},
        {QStringLiteral("level"), AttributeType::Int32, 0},
        {QStringLiteral("category_id"), AttributeType::Int32, 0},
        {QStringLiteral("img"), AttributeType::String, {}},
        {QStringLiteral("locale"), AttributeType::String, {}},
        {QStringLiteral("text"), AttributeType::String, {}},
        {QStringLiteral("show_count"), AttributeType::Int32, 0},
    };
}

QVariant CardEntity::value(int attribute) const
{
    switch (attribute) {
    case CardId: return cardId;
    case PackId: return packId;
    case Level: return levelValue;
    case CategoryId: return categoryId;
    case Img: return optionalString(imgValue);
    case Locale: return optionalString(localeValue);
    case TextValue: return optionalString(textValue);
    case ShowCount: return showCount;
    // An index outside the enum yields an empty QVariant, and assign ignores it.
    default: return {};
    }
}

void CardEntity::assign(int attribute, const QVariant &v)
{
    switch (attribute) {
    case CardId: cardId = v.toInt(); break;
    case PackId: packId = v.toInt(); break;
    case Level: levelValue = v.toInt(); break;
    case CategoryId: categoryId = v.toInt(); break;
    // A null variant keeps the field a null string rather than an empty one, so the absence
    // survives the round trip.
    case Img: imgValue = v.isNull() ? QString() : v.toString(); break;
    case Locale: localeValue = v.isNull() ? QString() : v.toString(); break;
    case TextValue: textValue = v.isNull() ? QString() : v.toString(); break;
    case ShowCount: showCount = v.toInt(); break;
    default: break;
    }
}

} // namespace vexlo
