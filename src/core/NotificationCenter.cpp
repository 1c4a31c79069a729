/*
 * Keeps named observers in a registry held by shared pointer, so tokens and destroyed-signal
 * clean-ups reach it weakly and do nothing once the centre is gone. add() gives each entry a fresh
 * id. post() calls the handlers of a name in insertion order, working from a snapshot.
 */
#include "core/NotificationCenter.h"

#include "core/Environment.h"

#include <QObject>

#include <algorithm>
#include <utility>

namespace vexlo {

void NotificationCenter::Registry::remove(std::uint64_t id)
{
    // Ids are never reused, so this removes at most one entry.
    entries.erase(
        std::remove_if(entries.begin(), entries.end(), [id](const Entry &e) { return e.id == id; }),
        entries.end());
}

NotificationCenter::Observation::Observation(Observation &&other) noexcept
    : registry(std::move(other.registry)), id(std::exchange(other.id, 0))
{}

NotificationCenter::Observation &
NotificationCenter::Observation::operator=(Observation &&other) noexcept
{
    if (this != &other) {
        // Releases this token's own observer before taking over the other's.
        reset();
        registry = std::move(other.registry);
        id = std::exchange(other.id, 0);
    }
    return *this;
}

void NotificationCenter::Observation::reset()
{
    if (const std::shared_ptr<Registry> r = registry.lock())
        r->remove(id);
    registry.reset();
    id = 0;
}

bool NotificationCenter::Observation::isActive() const
{
    const std::shared_ptr<Registry> r = registry.lock();
    return r && std::any_of(r->entries.begin(), r->entries.end(),
                            [this](const Entry &e) { return e.id == id; });
}

NotificationCenter::NotificationCenter() : registry(std::make_shared<Registry>()) {}

NotificationCenter::~NotificationCenter() = default;

NotificationCenter &NotificationCenter::defaultCenter()
{
    return Environment::current().shared<NotificationCenter>();
}

std::uint64_t NotificationCenter::add(const QString &name, Handler handler, QObject *owner)
{
    // Ids start at 1, so the id 0 of an empty or moved-from token matches no entry.
    const std::uint64_t id = registry->nextId++;
    registry->entries.push_back(
        {id, name, std::make_shared<Handler>(std::move(handler)), owner != nullptr, owner});
    return id;
}

NotificationCenter::Observation NotificationCenter::addObserver(const QString &name,
                                                                Handler handler)
{
    return Observation(registry, add(name, std::move(handler), nullptr));
}

void NotificationCenter::addObserver(QObject *owner, const QString &name, Handler handler)
{
    if (!owner)
        return;
    const std::uint64_t id = add(name, std::move(handler), owner);
    // The centre may end before the owner does (a test replaces the environment), so the
    // clean-up holds the registry weakly.
    QObject::connect(owner, &QObject::destroyed, [weak = std::weak_ptr<Registry>(registry), id] {
        if (const std::shared_ptr<Registry> r = weak.lock())
            r->remove(id);
    });
}

void NotificationCenter::removeObserver(QObject *owner)
{
    if (!owner)
        return;
    std::vector<Entry> &entries = registry->entries;
    // Only owned entries match, so token observers stay.
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [owner](const Entry &e) { return e.owned && e.owner == owner; }),
                  entries.end());
}

void NotificationCenter::post(const QString &name)
{
    // Observers may add or remove observers (or destroy their owners) while being called,
    // so the post works from a snapshot and checks each one is still registered.
    std::vector<std::pair<std::uint64_t, std::shared_ptr<Handler>>> due;
    for (const Entry &e : registry->entries)
        if (e.name == name)
            due.emplace_back(e.id, e.handler);

    // Keeps the registry alive in case a handler destroys the centre itself, for example by
    // installing a new environment.
    const std::shared_ptr<Registry> keep = registry;
    for (const auto &[id, handler] : due) {
        const auto it = std::find_if(keep->entries.begin(), keep->entries.end(),
                                     [id = id](const Entry &e) { return e.id == id; });
        // An owned entry whose owner is already gone is skipped, even before its clean-up has
        // removed it. Example: A and B observe "x", and A resets B's token, so B is not found and
        // is not called. An observer that A adds is not in the snapshot.
        if (it == keep->entries.end() || (it->owned && it->owner.isNull()))
            continue;
        (*handler)();
    }
}

int NotificationCenter::observerCount(const QString &name) const
{
    return int(
        std::count_if(registry->entries.begin(), registry->entries.end(), [&](const Entry &e) {
            // Counts the way post would call: owned entries with a dead owner are left out.
            return e.name == name && (!e.owned || !e.owner.isNull());
        }));
}

} // namespace vexlo
