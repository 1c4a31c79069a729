#include "screens/TrackingAuthorization.h"

#include "core/Environment.h"
#include "core/Lifetime.h"
#include "screens/AlertController.h"
#include "screens/SystemTexts.h"
#include "screens/Window.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QPointer>

namespace vexlo {
namespace {

const QString kKey = QStringLiteral("trackingAuthorizationStatus");

// The screen a question can be presented over now: the top one of the key window, once
// that window is on screen and its root screen has appeared.
ViewController *screenToAskOver()
{
    Window *window = Window::keyWindow();
    if (!window || !window->isVisible())
        return nullptr;
    ViewController *root = window->rootViewController();
    return root && root->isAppeared() ? window->topmostViewController() : nullptr;
}

// Runs `ask` over the key window's top screen as soon as a window is shown and its screen
// has appeared.
class WhenWindowShown : public QObject
{
public:
    explicit WhenWindowShown(std::function<void(ViewController *)> ask) : ask(std::move(ask))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The window's first screen appears while the window shows; the question comes
        // right after, on the main queue.
        if (event->type() == QEvent::Show && qobject_cast<Window *>(watched) && !posted) {
            posted = true;
            Environment::current().scheduler().async(this, [this] { tryAsking(); });
        }
        return false;
    }

    void tryAsking()
    {
        posted = false;
        ViewController *top = screenToAskOver();
        if (!top)
            return;
        QCoreApplication::instance()->removeEventFilter(this);
        ask(top);
        deleteLater();
    }

private:
    std::function<void(ViewController *)> ask;
    bool posted = false;
};

// The question waiting for a window, if one is; it waits no longer than the environment
// that asked it.
struct PendingQuestion
{
    QPointer<WhenWindowShown> waiter;
    ~PendingQuestion() { delete waiter.data(); }
};

void askTrackingOver(ViewController *top, const std::function<void(bool)> &answer)
{
    const QString name = Environment::current().bundle().displayName();
    auto *alert =
        new AlertController(SystemTexts::text(SystemTexts::Key::TrackingQuestion).arg(name),
                            SystemTexts::text(SystemTexts::Key::TrackingExplanation));
    alert->setObjectName(QStringLiteral("trackingDialog"));
    // Neither answer is emphasised, and Return gives neither unless the keyboard is on it.
    alert->setReturnChoosesWithoutFocus(false);
    alert->addAction({SystemTexts::text(SystemTexts::Key::AskAppNotToTrack),
                      AlertController::Action::Style::Default, [answer] { answer(false); }});
    alert->addAction({SystemTexts::text(SystemTexts::Key::Allow),
                      AlertController::Action::Style::Default, [answer] { answer(true); }});
    top->present(alert, true);
}

} // namespace

TrackingAuthorization::TrackingAuthorization()
    : answers(QDir(Environment::current().dataDirectory()).filePath(QLatin1String(fileName))),
      scheduler(Environment::current().scheduler()), ask(systemDialog())
{
}

TrackingAuthorization::~TrackingAuthorization() = default;

TrackingAuthorization::Status TrackingAuthorization::trackingAuthorizationStatus() const
{
    const QVariant v = answers.object(kKey);
    if (v.typeId() != QMetaType::LongLong)
        return Status::NotDetermined;
    const qint64 n = v.toLongLong();
    return n >= 0 && n <= qint64(Status::Authorized) ? Status(n) : Status::NotDetermined;
}

void TrackingAuthorization::setStatus(Status status)
{
    answers.setInteger(kKey, qint64(status));
}

void TrackingAuthorization::requestTrackingAuthorization(std::function<void(Status)> completion)
{
    const Status status = trackingAuthorizationStatus();
    if (status != Status::NotDetermined || !ask) {
        scheduler.async([status, completion] { completion(status); });
        return;
    }
    if (asking)
        return; // one question at a time; the open dialog answers the first request
    asking = true;
    ask(tiedTo(this, [this, completion](bool allowed) {
        asking = false;
        setStatus(allowed ? Status::Authorized : Status::Denied);
        const Status answer = trackingAuthorizationStatus();
        scheduler.async([answer, completion] { completion(answer); });
    }));
}

TrackingAuthorization::Prompt TrackingAuthorization::systemDialog()
{
    return [](std::function<void(bool)> answer) {
        if (ViewController *top = screenToAskOver()) {
            askTrackingOver(top, answer);
            return;
        }
        if (!QCoreApplication::instance())
            return;
        PendingQuestion &pending = Environment::current().shared<PendingQuestion>();
        delete pending.waiter.data();
        pending.waiter =
            new WhenWindowShown([answer](ViewController *top) { askTrackingOver(top, answer); });
    };
}

} // namespace vexlo
