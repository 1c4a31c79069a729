/*
 * Holds the process-wide environment in one static slot and builds each environment's services.
 * install() swaps the slot, and current() reads it. Shared instances are torn down newest first
 * when an environment dies.
 */
#include "core/Environment.h"

#include "core/Logging.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace vexlo {
namespace {
std::unique_ptr<Environment> &installed()
{
    static std::unique_ptr<Environment> environment;
    return environment;
}
} // namespace

// Members initialise in declaration order, so the bundle exists before the deployment settings
// read from it. A data directory that cannot be created only leaves a warning.
Environment::Environment(const QString &dataDirectory, const QString &resourcesDirectory,
                         std::unique_ptr<Scheduler> scheduler, std::unique_ptr<RandomSource> random)
    : dataDir(dataDirectory), resourceBundle(resourcesDirectory), deploymentSettings(resourceBundle),
      schedulerPtr(std::move(scheduler)), randomPtr(std::move(random))
{
    ensureDirectory(dataDir);
}

Environment::~Environment()
{
    // Pops from the back so shared instances go newest first, before any other member, while the
    // scheduler and settings store still exist.
    while (!instances.empty())
        instances.pop_back();
}

Environment &Environment::current()
{
    if (!installed())
        qFatal("No environment is installed");
    return *installed();
}

bool Environment::isInstalled()
{
    return installed() != nullptr;
}

void Environment::install(std::unique_ptr<Environment> environment)
{
    // reset() empties the slot before deleting the old environment. While that environment is
    // being destroyed, isInstalled() is false and current() would end the program.
    installed().reset();
    installed() = std::move(environment);
}

UserDefaults &Environment::userDefaults()
{
    // Created on the first call, as settings.jsonl inside the data directory.
    if (!defaults)
        defaults = std::make_unique<UserDefaults>(
            QDir(dataDir).filePath(QLatin1String(settingsFileName)));
    return *defaults;
}

QString defaultDataDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

bool ensureDirectory(const QString &path)
{
    QDir dir(path);
    // An existing directory is left as it is, permissions included.
    if (dir.exists())
        return true;
    if (!QDir().mkpath(path)) {
        qCWarning(lcCore).noquote() << "Cannot create the directory" << path;
        return false;
    }
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                    | QFileDevice::ExeOwner);
    return true;
}

} // namespace vexlo
