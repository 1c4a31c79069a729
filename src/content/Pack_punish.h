#pragma once

#include "content/PackEntity.h"

namespace vexlo {

class ManagedObjectContext;

// One punishment pack.
class Pack_punish final : public PackEntity
{
public:
    Pack_punish() : PackEntity(entityDescription()) {}

    // A new, empty row inserted into the shared store's context (saved at its next save).
    static Pack_punish *create();
    static Pack_punish *create(ManagedObjectContext &context);
    static const EntityDescription &entityDescription();

    qint32 pack_punish_id() const { return id; }
    void setPack_punish_id(qint32 v) { setAttribute(id, v, PackId); }
};

} // namespace vexlo
