#pragma once

#include "content/CardEntity.h"

namespace vexlo {

class ManagedObjectContext;

// One statement card.
class Text final : public CardEntity
{
public:
    Text() : CardEntity(entityDescription()) {}

    // A new, empty row inserted into the shared store's context (saved at its next save).
    static Text *create();
    static Text *create(ManagedObjectContext &context);
    static const EntityDescription &entityDescription();

    qint32 text_id() const { return cardId; }
    void setText_id(qint32 v) { setAttribute(cardId, v, CardId); }
};

} // namespace vexlo
