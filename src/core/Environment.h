#pragma once

#include "core/Bundle.h"
#include "core/DeploymentSettings.h"
#include "core/RandomSource.h"
#include "core/Scheduler.h"
#include "core/UserDefaults.h"

#include <QString>

#include <memory>
#include <typeindex>
#include <utility>
#include <vector>

namespace vexlo {

// Everything the game reaches as a shared single instance: the data directory, the
// bundle, the scheduler, the random source, the settings store and the shared instances
// of the layers above (the content store, the translations, ...), created on first use.
// A test replaces the whole environment, and with it every shared instance.
class Environment
{
public:
    Environment(const QString &dataDirectory, const QString &resourcesDirectory,
                std::unique_ptr<Scheduler> scheduler, std::unique_ptr<RandomSource> random);
    ~Environment();
    Environment(const Environment &) = delete;
    Environment &operator=(const Environment &) = delete;

    // The installed environment; the program ends with a message when there is none.
    static Environment &current();
    static bool isInstalled();
    // Installs the environment, destroying the one before it (and its shared instances).
    static void install(std::unique_ptr<Environment> environment);

    const QString &dataDirectory() const { return dataDir; }
    const Bundle &bundle() const { return resourceBundle; }
    const DeploymentSettings &deployment() const { return deploymentSettings; }
    Scheduler &scheduler() { return *schedulerPtr; }
    RandomSource &random() { return *randomPtr; }
    UserDefaults &userDefaults();

    // The shared single instance of T, constructed with no arguments on first use and
    // destroyed with the environment, in the reverse order of creation.
    template <class T> T &shared()
    {
        for (auto &entry : instances)
            if (entry.type == std::type_index(typeid(T)))
                return *static_cast<T *>(entry.object.get());
        auto object = std::make_shared<T>();
        T &ref = *object;
        instances.push_back({std::type_index(typeid(T)), std::move(object)});
        return ref;
    }

    static constexpr const char *settingsFileName = "settings.jsonl";

private:
    struct Instance
    {
        std::type_index type;
        std::shared_ptr<void> object;
    };

    QString dataDir;
    Bundle resourceBundle;
    DeploymentSettings deploymentSettings;
    std::unique_ptr<Scheduler> schedulerPtr;
    std::unique_ptr<RandomSource> randomPtr;
    std::unique_ptr<UserDefaults> defaults;
    std::vector<Instance> instances;
};

// The platform's documents directory for this user: the writable application data
// location, created with owner-only permissions.
QString defaultDataDirectory();
// Creates the directory (and its parents) when missing; new folders are owner-only.
bool ensureDirectory(const QString &path);

} // namespace vexlo
