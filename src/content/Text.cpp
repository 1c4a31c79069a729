/*
 * Gives the Text card entity one shared description, with "text_id" as its id, and inserts new
 * rows into a given context or the shared one.
 */
#include "content/Text.h"

#include "content/CoreDataManager.h"
#include "content/ManagedObjectContext.h"

namespace vexlo {

const EntityDescription &Text::entityDescription()
{
    static const EntityDescription description{
        QStringLiteral("Text"), attributeDescriptions(QStringLiteral("text_id")),
        [] { return std::make_unique<Text>(); }};
    return description;
}

Text *Text::create()
{
    // With no context given, the row goes into the shared CoreDataManager's main context.
    return create(CoreDataManager::shared().mainContext());
}

Text *Text::create(ManagedObjectContext &context)
{
    return context.insertNewObject<Text>();
}

} // namespace vexlo
