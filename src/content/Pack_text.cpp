/*
 * Gives Pack_text one shared description, with "pack_text_id" as its id, and inserts new rows of
 * it into a given context or the shared one.
 */
#include "content/Pack_text.h"

#include "content/CoreDataManager.h"
#include "content/ManagedObjectContext.h"

namespace vexlo {

const EntityDescription &Pack_text::entityDescription()
{
    static const EntityDescription description{
        QStringLiteral("Pack_text"), attributeDescriptions(QStringLiteral("pack_text_id")),
        [] { return std::make_unique<Pack_text>(); }};
    return description;
}

Pack_text *Pack_text::create()
{
    // With no context given, the row goes into the shared CoreDataManager's main context.
    return create(CoreDataManager::shared().mainContext());
}

Pack_text *Pack_text::create(ManagedObjectContext &context)
{
    return context.insertNewObject<Pack_text>();
}

} // namespace vexlo
