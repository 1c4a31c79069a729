/*
 * Finds a symbol in an optional module library, trying the installed location before the build
 * tree.
 */
#include "core/Modules.h"

#include "core/Logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

namespace vexlo {

void *resolveModuleSymbol(const QString &name, const char *symbol)
{
    const QStringList folders{QCoreApplication::applicationDirPath() +
                                  QLatin1String("/../lib/vexlo"),
                              QStringLiteral(VEXLO_MODULE_BUILD_DIR)};
    QString lastError;
    for (const QString &folder : folders) {
        QLibrary module(QDir(folder).filePath(name));
        // resolve() loads the library on demand, and the QLibrary going out of scope does not
        // unload it. Only the last folder's error reaches the log.
        if (void *address = reinterpret_cast<void *>(module.resolve(symbol)))
            return address;
        lastError = module.errorString();
    }
    qCInfo(lcCore).noquote() << "The module" << name << "is not available:" << lastError;
    return nullptr;
}

} // namespace vexlo
