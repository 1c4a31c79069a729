/*
 * A card the player wrote that always reports its kind as Statement and takes its attributes from
 * the OwnText description.
 */
#pragma once

#include "content/OwnCardEntity.h"

namespace vexlo {

class ManagedObjectContext;

// One statement the player wrote.
class OwnText final : public OwnCardEntity
{
public:
    OwnText() : OwnCardEntity(entityDescription()) {}

    static OwnText *create(ManagedObjectContext &context);
    static const EntityDescription &entityDescription();

    OwnCardKind kind() const override { return OwnCardKind::Statement; }
};

} // namespace vexlo
