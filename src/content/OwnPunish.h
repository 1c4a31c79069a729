/*
 * A card the player wrote that always reports its kind as Punishment and takes its attributes from
 * the OwnPunish description.
 */
#pragma once

#include "content/OwnCardEntity.h"

namespace vexlo {

class ManagedObjectContext;

// One punishment the player wrote.
class OwnPunish final : public OwnCardEntity
{
public:
    OwnPunish() : OwnCardEntity(entityDescription()) {}

    static OwnPunish *create(ManagedObjectContext &context);
    static const EntityDescription &entityDescription();

    OwnCardKind kind() const override { return OwnCardKind::Punishment; }
};

} // namespace vexlo
