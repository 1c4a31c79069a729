/*
 * Turns a store error into text for logs, e.g. "The store x could not be opened, {domain = SQLite;
 * code = 0; reason = ...}".
 */
#include "content/StoreError.h"

#include <QStringList>

namespace vexlo {

QString StoreError::toString() const
{
    return description + QLatin1String(", ") + entriesString();
}

QString StoreError::entriesString() const
{
    QStringList entries;
    // Domain and code always come first, followed by the userInfo entries in their stored order.
    entries << QStringLiteral("domain = %1").arg(domain) << QStringLiteral("code = %1").arg(code);
    for (const auto &[key, value] : userInfo)
        entries << key + QLatin1String(" = ") + value;
    return u'{' + entries.join(QLatin1String("; ")) + u'}';
}

} // namespace vexlo
