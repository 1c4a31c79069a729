#pragma once

#include "content/CardEntity.h"

namespace vexlo {

class ManagedObjectContext;

// One punishment card.
class Punish final : public CardEntity
{
public:
    Punish() : CardEntity(entityDescription()) {}

    // A new, empty row inserted into the shared store's context (saved at its next save).
    static Punish *create();
    static Punish *create(ManagedObjectContext &context);
    static const EntityDescription &entityDescription();

    qint32 punish_id() const { return cardId; }
    void setPunish_id(qint32 v) { setAttribute(cardId, v, CardId); }
};

} // namespace vexlo
