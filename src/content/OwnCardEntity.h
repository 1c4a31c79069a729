#pragma once

#include "content/CardEntity.h"
#include "content/CardFile.h"

#include <QDateTime>

namespace vexlo {

// A card the player wrote (`OwnText`, `OwnPunish`): the attributes of every card, so the
// deal and the card view take it like any other, and the time it was written. Such a card
// belongs to no language (`locale` absent) and sits in its kind's own pack (`pack_id`).
// Its 18+ mark is the deal's own rule: level 3 for a statement, category 2 for a punishment.
class OwnCardEntity : public CardEntity
{
public:
    enum OwnAttribute
    {
        CreatedAt = ShowCount + 1
    };

    virtual OwnCardKind kind() const = 0;
    qint32 ownId() const { return cardId; }
    void setOwnId(qint32 v) { setAttribute(cardId, v, CardId); }

    bool isAdult() const;
    void setAdult(bool adult);

    // When the card was written, in UTC to the millisecond; invalid when unknown.
    QDateTime created_at() const;
    void setCreated_at(const QDateTime &time);
    // The same as stored: compared as text, it orders as the time does.
    const QString &createdAtText() const { return createdValue; }

    QVariant value(int attribute) const override;

    static std::vector<AttributeDescription> attributeDescriptions(const QString &idAttribute);

protected:
    using CardEntity::CardEntity;
    void assign(int attribute, const QVariant &value) override;

private:
    // ISO 8601 in UTC with milliseconds, so the text sorts as the time does.
    QString createdValue;
};

} // namespace vexlo
