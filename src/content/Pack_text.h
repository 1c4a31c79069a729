#pragma once

#include "content/PackEntity.h"

namespace vexlo {

class ManagedObjectContext;

// One statement pack.
class Pack_text final : public PackEntity
{
public:
    Pack_text() : PackEntity(entityDescription()) {}

    // A new, empty row inserted into the shared store's context (saved at its next save).
    static Pack_text *create();
    static Pack_text *create(ManagedObjectContext &context);
    static const EntityDescription &entityDescription();

    qint32 pack_text_id() const { return id; }
    void setPack_text_id(qint32 v) { setAttribute(id, v, PackId); }
};

} // namespace vexlo
