#pragma once

#include "core/UserDefaults.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace vexlo {

// The system's notification permission and the registration for remote notifications, as
// the phone keeps them: the question (badges, sounds and alerts) is asked once, in a
// system-style dialog; the answer and the registration are kept in the data directory and
// given back from then on. A shared instance of the environment.
class NotificationAuthorization : public QObject
{
public:
    enum class Status
    {
        NotDetermined,
        Denied,
        Authorized
    };
    // Asks the user; answers true for "Allow", false for "Don't Allow", and nothing when it
    // could not ask (no window to ask in).
    using Prompt = std::function<void(std::function<void(std::optional<bool>)>)>;
    using Completion = std::function<void(bool granted, const QString &error)>;

    NotificationAuthorization();
    static NotificationAuthorization &shared();

    Status authorizationStatus() const;
    // What the settings page sets.
    void setStatus(Status status);
    // Undetermined: asks, keeps the answer and completes with it. Decided: completes with
    // the kept answer without asking. The completion runs on the main queue, later; the
    // error is empty unless the question could not be asked.
    void requestAuthorization(Completion completion);

    bool isRegisteredForRemoteNotifications() const;
    void registerForRemoteNotifications();
    // Runs at every registration (the push client takes it from there).
    void setRegistrationHandler(std::function<void()> handler)
    {
        onRegistered = std::move(handler);
    }

    void setPrompt(Prompt prompt) { ask = std::move(prompt); }
    // The system-style dialog, presented over the key window's top screen.
    static Prompt systemDialog();

    static constexpr const char *fileName = "notification_permissions.jsonl";

private:
    UserDefaults answers;
    Prompt ask;
    std::function<void()> onRegistered;
    bool asking = false;
    std::vector<Completion> waiting;
};

} // namespace vexlo
