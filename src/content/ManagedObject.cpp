/*
 * Reads attributes by name, giving an invalid QVariant for unknown names, and records each change
 * in a bit mask that it reports to the owning context.
 */
#include "content/ManagedObject.h"

#include "content/ManagedObjectContext.h"

namespace vexlo {

QVariant ManagedObject::value(const QString &attribute) const
{
    const int index = description->indexOf(attribute);
    return index < 0 ? QVariant() : value(index);
}

void ManagedObject::didChange(int attribute)
{
    changedAttributes |= 1U << attribute;
    if (context)
        context->objectDidChange(this);
}

} // namespace vexlo
