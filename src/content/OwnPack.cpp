/*
 * Builds the `OwnPack` entity description once, on first use, from the pack attributes keyed by
 * `own_pack_id` and a factory, and inserts new packs through the context's typed insert.
 */
#include "content/OwnPack.h"

#include "content/ManagedObjectContext.h"

namespace vexlo {

const EntityDescription &OwnPack::entityDescription()
{
    static const EntityDescription description{QStringLiteral("OwnPack"),
                                               attributeDescriptions(QStringLiteral("own_pack_id")),
                                               [] { return std::make_unique<OwnPack>(); }};
    return description;
}

OwnPack *OwnPack::create(ManagedObjectContext &context)
{
    return context.insertNewObject<OwnPack>();
}

} // namespace vexlo
