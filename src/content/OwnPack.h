#pragma once

#include "content/PackEntity.h"

namespace vexlo {

class ManagedObjectContext;

// The player's own pack of one kind: only its tick is kept. Its id tells the kind
// (`statementPackId`, `punishmentPackId`); cards of the pack carry it as their `pack_id`.
class OwnPack final : public PackEntity
{
public:
    OwnPack() : PackEntity(entityDescription()) {}

    static OwnPack *create(ManagedObjectContext &context);
    static const EntityDescription &entityDescription();

    // Below the shipped packs' ids and the shared pool's -1.
    static constexpr qint32 statementPackId = -2;
    static constexpr qint32 punishmentPackId = -3;

    qint32 own_pack_id() const { return id; }
    void setOwn_pack_id(qint32 v) { setAttribute(id, v, PackId); }
};

} // namespace vexlo
