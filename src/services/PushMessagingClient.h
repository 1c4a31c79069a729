#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

namespace vexlo {

class Scheduler;

class PushMessagingDelegate
{
public:
    virtual ~PushMessagingDelegate() = default;
    virtual void didReceiveRegistrationToken(const QString &token) = 0;
};

// The push messaging service's client. It reports a registration token to its delegate
// once one is set. The token identifies this installation to the service: it is kept in
// memory only and never written to a log or a file.
class PushMessagingClient : public QObject
{
public:
    explicit PushMessagingClient(Scheduler &scheduler);
    ~PushMessagingClient();

    // The token is reported on the main thread, after this call has returned.
    void setDelegate(PushMessagingDelegate *delegate);
    PushMessagingDelegate *delegate() const { return currentDelegate; }

private:
    Scheduler &scheduler;
    PushMessagingDelegate *currentDelegate = nullptr;
    QString token;
};

} // namespace vexlo
