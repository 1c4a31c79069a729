/*
 * Makes a random registration token at construction and reports it, through the scheduler, to each
 * delegate that is set.
 */
#include "services/PushMessagingClient.h"

#include "core/Scheduler.h"

#include <stdlib.h>

namespace vexlo {

PushMessagingClient::PushMessagingClient(Scheduler &scheduler) : scheduler(scheduler)
{
    // 32 random bytes in base64url without padding give a 43-character token.
    QByteArray bytes(32, '\0');
    arc4random_buf(bytes.data(), size_t(bytes.size()));
    token = QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

PushMessagingClient::~PushMessagingClient() = default;

void PushMessagingClient::setDelegate(PushMessagingDelegate *delegate)
{
    currentDelegate = delegate;
    if (!delegate)
        return;
    scheduler.async(this, [this, delegate] {
        // A delegate that was replaced or cleared before the task runs is not told.
        if (currentDelegate == delegate)
            delegate->didReceiveRegistrationToken(token);
    });
}

} // namespace vexlo
