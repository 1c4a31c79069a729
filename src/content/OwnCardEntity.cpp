/*
 * Extends the card attributes with a creation time and maps the 18+ flag onto the kind's own
 * field. The time is held as ISO 8601 UTC text with milliseconds; `value` and `assign` route
 * `CreatedAt` to that text and hand every other attribute to `CardEntity`.
 */
#include "content/OwnCardEntity.h"

namespace vexlo {
namespace {
constexpr qint32 adultLevel = 3;
constexpr qint32 plainLevel = 1;
constexpr qint32 adultCategory = 2;
constexpr qint32 plainCategory = 1;
} // namespace

std::vector<AttributeDescription> OwnCardEntity::attributeDescriptions(const QString &idAttribute)
{
    std::vector<AttributeDescription> attributes = CardEntity::attributeDescriptions(idAttribute);
    attributes.push_back({QStringLiteral("created_at"), AttributeType::String, {}});
    return attributes;
}

bool OwnCardEntity::isAdult() const
{
    // A statement counts as adult from level 3 up, so level 4 does too; a punishment only when its
    // category is exactly 2.
    return kind() == OwnCardKind::Statement ? level() >= adultLevel
                                            : category_id() == adultCategory;
}

void OwnCardEntity::setAdult(bool adult)
{
    // Both fields are written each time so the one the kind does not use is reset: an adult
    // statement gets level 3 and category 1.
    if (kind() == OwnCardKind::Statement) {
        setLevel(adult ? adultLevel : plainLevel);
        setCategory_id(plainCategory);
    } else {
        setCategory_id(adult ? adultCategory : plainCategory);
        setLevel(plainLevel);
    }
}

QDateTime OwnCardEntity::created_at() const
{
    // Empty or unparsable text gives an invalid `QDateTime`.
    return QDateTime::fromString(createdValue, Qt::ISODateWithMs);
}

void OwnCardEntity::setCreated_at(const QDateTime &time)
{
    // An invalid time is stored as a null string, which `value` reports as a null `QVariant`.
    setAttribute(createdValue,
                 time.isValid() ? time.toUTC().toString(Qt::ISODateWithMs) : QString(), CreatedAt);
}

QVariant OwnCardEntity::value(int attribute) const
{
    if (attribute == CreatedAt)
        return createdValue.isNull() ? QVariant() : QVariant(createdValue);
    return CardEntity::value(attribute);
}

void OwnCardEntity::assign(int attribute, const QVariant &v)
{
    if (attribute == CreatedAt)
        createdValue = v.isNull() ? QString() : v.toString();
    else
        CardEntity::assign(attribute, v);
}

} // namespace vexlo
