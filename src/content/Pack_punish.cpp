/*
 * Gives Pack_punish one shared description, with "pack_punish_id" as its id, and inserts new rows
 * of it into a given context or the shared one.
 */
#include "content/Pack_punish.h"

#include "content/CoreDataManager.h"
#include "content/ManagedObjectContext.h"

namespace vexlo {

const EntityDescription &Pack_punish::entityDescription()
{
    static const EntityDescription description{
        QStringLiteral("Pack_punish"), attributeDescriptions(QStringLiteral("pack_punish_id")),
        [] { return std::make_unique<Pack_punish>(); }};
    return description;
}

Pack_punish *Pack_punish::create()
{
    // With no context given, the row goes into the main context of the shared CoreDataManager.
    return create(CoreDataManager::shared().mainContext());
}

Pack_punish *Pack_punish::create(ManagedObjectContext &context)
{
    return context.insertNewObject<Pack_punish>();
}

} // namespace vexlo
