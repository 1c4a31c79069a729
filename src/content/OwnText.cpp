/*
 * Gives the OwnText entity one shared description, with "own_text_id" as its id attribute, and
 * inserts new rows of it through a context.
 */
#include "content/OwnText.h"

#include "content/ManagedObjectContext.h"

namespace vexlo {

const EntityDescription &OwnText::entityDescription()
{
    // Built on the first call and kept; the lambda is the factory for an empty OwnText.
    static const EntityDescription description{QStringLiteral("OwnText"),
                                               attributeDescriptions(QStringLiteral("own_text_id")),
                                               [] { return std::make_unique<OwnText>(); }};
    return description;
}

OwnText *OwnText::create(ManagedObjectContext &context)
{
    return context.insertNewObject<OwnText>();
}

} // namespace vexlo
