#pragma once

#include <QHash>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace vexlo {

// The program's resources: files found by name and extension anywhere under one
// directory, and the info dictionary ("Info.json") that carries the version.
class Bundle
{
public:
    explicit Bundle(const QString &rootDirectory);

    const QString &rootDirectory() const { return root; }
    // Full path of the resource "name.extension", or an empty string when there is none.
    QString path(const QString &name, const QString &extension) const;
    // The parsed info dictionary; empty when the file is missing or malformed.
    const QJsonObject &infoDictionary() const { return info; }
    // "CFBundleShortVersionString" when it is present and a string.
    std::optional<QString> shortVersion() const;
    // The program's name as the system shows it in its own dialogs: "CFBundleDisplayName",
    // else "CFBundleName", else the executable's name.
    QString displayName() const;

private:
    QString root;
    QHash<QString, QString> files; // "name.extension" -> path
    QJsonObject info;
};

} // namespace vexlo
