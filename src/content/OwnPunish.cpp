/*
 * Gives the OwnPunish entity one shared description and inserts new rows of it through a context.
 */
#include "content/OwnPunish.h"

#include "content/ManagedObjectContext.h"

namespace vexlo {

const EntityDescription &OwnPunish::entityDescription()
{
    // Built on the first call and kept; the lambda is the factory that makes an empty OwnPunish.
    static const EntityDescription description{
        QStringLiteral("OwnPunish"), attributeDescriptions(QStringLiteral("own_punish_id")),
        [] { return std::make_unique<OwnPunish>(); }};
    return description;
}

OwnPunish *OwnPunish::create(ManagedObjectContext &context)
{
    return context.insertNewObject<OwnPunish>();
}

} // namespace vexlo
