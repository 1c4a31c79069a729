#pragma once

#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QObject;

namespace vexlo {

// The app-wide notification centre: named notifications without an object or user
// information, delivered synchronously on the posting thread to every observer of the
// name, in the order they were added. An observer lives as long as its owner: the token
// returned by `addObserver`, or the QObject given to it.
class NotificationCenter
{
    struct Registry;

public:
    using Handler = std::function<void()>;

    // Removes its observer when destroyed or reset. Safe to keep past the centre's end.
    class Observation
    {
    public:
        Observation() = default;
        ~Observation() { reset(); }
        Observation(Observation &&other) noexcept;
        Observation &operator=(Observation &&other) noexcept;
        Observation(const Observation &) = delete;
        Observation &operator=(const Observation &) = delete;

        void reset();
        bool isActive() const;

    private:
        friend class NotificationCenter;
        Observation(std::weak_ptr<Registry> registry, std::uint64_t id)
            : registry(std::move(registry)), id(id)
        {}

        std::weak_ptr<Registry> registry;
        std::uint64_t id = 0;
    };

    NotificationCenter();
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter &) = delete;
    NotificationCenter &operator=(const NotificationCenter &) = delete;

    // The centre of the current environment.
    static NotificationCenter &defaultCenter();

    [[nodiscard]] Observation addObserver(const QString &name, Handler handler);
    // The observer goes when `owner` is destroyed; a null owner adds nothing.
    void addObserver(QObject *owner, const QString &name, Handler handler);
    // Removes every observer that `owner` added (for any name).
    void removeObserver(QObject *owner);

    // Calls the observers of the name that exist when the post starts; one removed by an
    // earlier observer of the same post is not called.
    void post(const QString &name);

    int observerCount(const QString &name) const;

private:
    struct Entry
    {
        std::uint64_t id;
        QString name;
        std::shared_ptr<Handler> handler;
        bool owned = false; // tied to a QObject rather than a token
        QPointer<QObject> owner;
    };
    struct Registry
    {
        std::vector<Entry> entries;
        std::uint64_t nextId = 1;
        void remove(std::uint64_t id);
    };

    std::uint64_t add(const QString &name, Handler handler, QObject *owner);

    std::shared_ptr<Registry> registry;
};

} // namespace vexlo
