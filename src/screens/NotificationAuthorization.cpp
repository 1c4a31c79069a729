/*
 * Keeps the notification answer and the remote registration flag in a UserDefaults file in the
 * data directory. requestAuthorization completes from the stored status when it is decided or when
 * no prompt is set; otherwise it queues the completion and runs the prompt once, storing its
 * answer and completing every queued request through the scheduler. The default prompt is an alert
 * over the key window's topmost screen.
 */
#include "screens/NotificationAuthorization.h"

#include "core/Environment.h"
#include "core/Lifetime.h"
#include "screens/AlertController.h"
#include "screens/SystemTexts.h"
#include "screens/Window.h"

#include <QDir>

namespace vexlo {
namespace {

const QString statusKey = QStringLiteral("notificationAuthorizationStatus");
const QString registeredKey = QStringLiteral("registeredForRemoteNotifications");

} // namespace

NotificationAuthorization::NotificationAuthorization()
    : answers(QDir(Environment::current().dataDirectory()).filePath(QLatin1String(fileName))),
      ask(systemDialog())
{}

NotificationAuthorization &NotificationAuthorization::shared()
{
    return Environment::current().shared<NotificationAuthorization>();
}

NotificationAuthorization::Status NotificationAuthorization::authorizationStatus() const
{
    const QVariant v = answers.object(statusKey);
    // Anything stored other than a 64-bit integer, or an integer outside the enum's range, reads
    // as NotDetermined; a stored 5 does too.
    if (v.typeId() != QMetaType::LongLong)
        return Status::NotDetermined;
    const qint64 n = v.toLongLong();
    return n >= 0 && n <= qint64(Status::Authorized) ? Status(n) : Status::NotDetermined;
}

void NotificationAuthorization::setStatus(Status status)
{
    answers.setInteger(statusKey, qint64(status));
}

void NotificationAuthorization::requestAuthorization(Completion completion)
{
    Scheduler &scheduler = Environment::current().scheduler();
    const Status status = authorizationStatus();
    // With no prompt set, an undetermined status completes with false and an empty error.
    if (status != Status::NotDetermined || !ask) {
        scheduler.async([status, completion] {
            if (completion)
                completion(status == Status::Authorized, QString());
        });
        return;
    }
    // One question at a time; its answer completes every request made meanwhile.
    waiting.push_back(std::move(completion));
    // Requests made while the prompt is open only join the queue.
    if (asking)
        return;
    asking = true;
    ask(tiedTo(this, [this](std::optional<bool> answer) {
        asking = false;
        QString error;
        // No answer leaves the status undetermined, so the next request asks again; this one
        // reports an error with granted false.
        if (answer)
            setStatus(*answer ? Status::Authorized : Status::Denied);
        else
            error = QStringLiteral("The notification question could not be asked");
        const bool granted = answer.value_or(false);
        std::vector<Completion> done;
        // The queue is swapped out before completing, so requests made from a completion start a
        // fresh queue.
        done.swap(waiting);
        Environment::current().scheduler().async([done, granted, error] {
            for (const Completion &c : done)
                if (c)
                    c(granted, error);
        });
    }));
}

bool NotificationAuthorization::isRegisteredForRemoteNotifications() const
{
    return answers.boolForKey(registeredKey);
}

void NotificationAuthorization::registerForRemoteNotifications()
{
    answers.setBool(registeredKey, true);
    if (onRegistered)
        onRegistered();
}

NotificationAuthorization::Prompt NotificationAuthorization::systemDialog()
{
    return [](std::function<void(std::optional<bool>)> answer) {
        Window *window = Window::keyWindow();
        ViewController *top = window ? window->topmostViewController() : nullptr;
        // Without a key window or a screen to present on, the prompt answers with nothing at once.
        if (!top) {
            answer(std::nullopt);
            return;
        }
        auto *alert =
            new AlertController(SystemTexts::text(SystemTexts::Key::NotificationsQuestion)
                                    .arg(Environment::current().bundle().displayName()),
                                SystemTexts::text(SystemTexts::Key::NotificationsExplanation));
        alert->setObjectName(QStringLiteral("notificationPermissionDialog"));
        // Each button answers through the same callback, false for Don't Allow and true for Allow.
        alert->addAction({SystemTexts::text(SystemTexts::Key::DontAllow),
                          AlertController::Action::Style::Default, [answer] { answer(false); }});
        alert->addAction({SystemTexts::text(SystemTexts::Key::Allow),
                          AlertController::Action::Style::Cancel, [answer] { answer(true); }});
        top->present(alert, true);
    };
}

} // namespace vexlo
