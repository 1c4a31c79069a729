/*
 * Loads the deployment's JSON object from the bundle once, then reads typed values from it;
 * anything missing or of the wrong type reads as empty or as a fallback.
 */
#include "core/DeploymentSettings.h"

#include "core/Bundle.h"
#include "core/Logging.h"

#include <QFile>
#include <QJsonDocument>

#include <algorithm>

namespace vexlo {

DeploymentSettings::DeploymentSettings(const Bundle &bundle)
{
    const QString path = bundle.path(QLatin1String(fileName), QStringLiteral("json"));
    // No file at all stays silent. A file that cannot be opened, does not parse or holds an array
    // instead of an object leaves a warning.
    if (path.isEmpty())
        return;
    QFile file(path);
    QJsonParseError error{};
    const QJsonDocument doc = file.open(QIODevice::ReadOnly)
                                  ? QJsonDocument::fromJson(file.readAll(), &error)
                                  : QJsonDocument();
    if (!doc.isObject()) {
        qCWarning(lcCore).noquote() << "Deployment settings" << path
                             << "are not a JSON object; every setting reads as empty";
        return;
    }
    values = doc.object();
}

QString DeploymentSettings::string(const QString &key) const
{
    // A missing key or a non-string value gives an empty string.
    return values.value(key).toString();
}

QStringList DeploymentSettings::strings(const QString &key) const
{
    QStringList list;
    // A non-array reads as an empty list, and non-string items are skipped: ["a", 3, "b"] gives
    // "a", "b".
    for (const QJsonValue &v : values.value(key).toArray())
        if (v.isString())
            list << v.toString();
    return list;
}

QJsonArray DeploymentSettings::array(const QString &key) const
{
    return values.value(key).toArray();
}

double DeploymentSettings::number(const QString &key, double fallback, double lowest,
                                  double highest) const
{
    const QJsonValue v = values.value(key);
    if (v.isUndefined())
        return fallback;
    if (!v.isDouble()) {
        qCWarning(lcCore).noquote() << "The deployment setting" << key << "is not a number; using"
                             << fallback;
        return fallback;
    }
    // Requires lowest ≤ highest; 150 with [0, 100] gives 100. A missing key falls back silently; a
    // wrong type falls back with a warning.
    return std::clamp(v.toDouble(), lowest, highest);
}

} // namespace vexlo
