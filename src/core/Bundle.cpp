#include "core/Bundle.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>

namespace vexlo {

Bundle::Bundle(const QString &rootDirectory) : root(QDir(rootDirectory).absolutePath())
{
    // Resources are looked up by file name alone, as the phone's bundle does; when two
    // folders hold the same name, the one met first in sorted order wins.
    QStringList paths;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << it.next();
    paths.sort();
    for (const QString &p : std::as_const(paths)) {
        const QString fileName = QFileInfo(p).fileName();
        if (!files.contains(fileName))
            files.insert(fileName, p);
    }

    QFile infoFile(path(QStringLiteral("Info"), QStringLiteral("json")));
    if (infoFile.open(QIODevice::ReadOnly))
        info = QJsonDocument::fromJson(infoFile.readAll()).object();
}

QString Bundle::path(const QString &name, const QString &extension) const
{
    const QString fileName = extension.isEmpty() ? name : name + u'.' + extension;
    return files.value(fileName);
}

std::optional<QString> Bundle::shortVersion() const
{
    const QJsonValue v = info.value(QLatin1String("CFBundleShortVersionString"));
    if (!v.isString())
        return std::nullopt;
    return v.toString();
}

QString Bundle::displayName() const
{
    for (const char *key : {"CFBundleDisplayName", "CFBundleName"}) {
        const QString name = info.value(QLatin1String(key)).toString().trimmed();
        if (!name.isEmpty())
            return name;
    }
    return QCoreApplication::applicationName();
}

} // namespace vexlo
