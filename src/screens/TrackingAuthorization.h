#pragma once

#include "core/UserDefaults.h"

#include <QObject>

#include <functional>

namespace vexlo {

class Scheduler;

// Whether the user lets the game's analytics follow them. The question is asked once, in a
// system-style alert inside the game's window; the answer is kept in the data directory and
// given back from then on without asking again. A question still open when the program ends
// stays undetermined and is asked again at the next launch.
class TrackingAuthorization : public QObject
{
public:
    enum class Status { NotDetermined, Restricted, Denied, Authorized };
    // Shows the question and calls back with true for "Allow", false otherwise.
    using Prompt = std::function<void(std::function<void(bool)>)>;

    TrackingAuthorization();
    ~TrackingAuthorization();

    Status trackingAuthorizationStatus() const;
    // Undetermined: asks, keeps the answer and completes with it. Otherwise completes with
    // the kept answer, without a dialog. The completion runs on the main thread, later.
    void requestTrackingAuthorization(std::function<void(Status)> completion);

    void setPrompt(Prompt prompt) { ask = std::move(prompt); }
    void setStatus(Status status);

    // The system-style alert, presented over the key window's top screen, in the system
    // texts' language, with the program's name from the bundle. Asked before the window is
    // on screen, it waits until it is.
    static Prompt systemDialog();
    static constexpr const char *fileName = "permissions.jsonl";

private:
    UserDefaults answers;
    Scheduler &scheduler;
    Prompt ask;
    bool asking = false;
};

} // namespace vexlo
