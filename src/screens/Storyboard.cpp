/*
 * Keeps storyboards for each environment in a map keyed by name, creating an empty one on first
 * request. Each storyboard maps identifiers to factories and may name an initial identifier.
 * Creating a screen calls its factory, then stamps the new controller with a pointer back to this
 * storyboard and with its identifier.
 */
#include "screens/Storyboard.h"

#include "core/Environment.h"
#include "core/Logging.h"
#include "screens/ViewController.h"


#include <map>
#include <memory>

namespace vexlo {
namespace {

// `std::map` nodes never move and each storyboard is held through a pointer, so the reference that
// `named` returns stays valid while the environment's `Storyboards` lives.
struct Storyboards
{
    std::map<QString, std::unique_ptr<Storyboard>> byName;
};

} // namespace

Storyboard::Storyboard(const QString &name) : storyboardName(name) {}

Storyboard &Storyboard::named(const QString &name)
{
    auto &all = Environment::current().shared<Storyboards>().byName;
    auto found = all.find(name);
    if (found == all.end())
        found = all.emplace(name, std::make_unique<Storyboard>(name)).first;
    return *found->second;
}

void Storyboard::registerViewController(const QString &identifier, Factory factory)
{
    factories.insert(identifier, std::move(factory));
}

std::unique_ptr<ViewController> Storyboard::instantiateViewController(const QString &identifier)
{
    const auto found = factories.constFind(identifier);
    // A registered but empty factory counts as missing.
    if (found == factories.constEnd() || !*found) {
        qCWarning(lcScreens).noquote() << "Storyboard" << storyboardName << "has no screen" << identifier;
        return nullptr;
    }
    // A factory that returns null gives null here, with no warning.
    std::unique_ptr<ViewController> controller((*found)());
    if (controller) {
        controller->sourceStoryboard = this;
        controller->identifier = identifier;
        // A name set by the factory is kept; only an unnamed screen is named after its identifier.
        if (controller->objectName().isEmpty())
            controller->setObjectName(identifier);
    }
    return controller;
}

std::unique_ptr<ViewController> Storyboard::instantiateInitialViewController()
{
    if (initialIdentifier.isEmpty()) {
        qCWarning(lcScreens).noquote() << "Storyboard" << storyboardName << "has no initial screen";
        return nullptr;
    }
    return instantiateViewController(initialIdentifier);
}

} // namespace vexlo
