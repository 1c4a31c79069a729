#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace vexlo {

class Bundle;

// What belongs to one deployment of the game rather than to its code: store and policy
// links, the other-apps rows, the service endpoints. Read from the bundle's
// "deployment.json", a flat JSON object; a missing file or key reads as empty.
class DeploymentSettings
{
public:
    explicit DeploymentSettings(const Bundle &bundle);
    explicit DeploymentSettings(QJsonObject values) : values(std::move(values)) {}

    QString string(const QString &key) const;
    QStringList strings(const QString &key) const;
    QJsonArray array(const QString &key) const;
    // A number setting: `fallback` when the key is missing or not a number, else the value
    // held within [lowest, highest].
    double number(const QString &key, double fallback, double lowest, double highest) const;
    const QJsonObject &all() const { return values; }

    static constexpr const char *fileName = "deployment";

private:
    QJsonObject values;
};

} // namespace vexlo
