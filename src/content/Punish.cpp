/*
 * Gives the Punish card entity one shared description, with "punish_id" as its id, and inserts new
 * rows into a given context or the shared one.
 */
#include "content/Punish.h"

#include "content/CoreDataManager.h"
#include "content/ManagedObjectContext.h"

namespace vexlo {

const EntityDescription &Punish::entityDescription()
{
    static const EntityDescription description{
        QStringLiteral("Punish"), attributeDescriptions(QStringLiteral("punish_id")),
        [] { return std::make_unique<Punish>(); }};
    return description;
}

Punish *Punish::create()
{
    // With no context given, the row goes into the shared CoreDataManager's main context.
    return create(CoreDataManager::shared().mainContext());
}

Punish *Punish::create(ManagedObjectContext &context)
{
    return context.insertNewObject<Punish>();
}

} // namespace vexlo
