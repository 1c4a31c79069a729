#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

namespace vexlo {

// HTTP(S) requests for the services clients. The implementation is the network module, loaded
// only when the deployment settings name an HTTP(S) address (see Modules.h).
class HttpTransport
{
public:
    struct Response
    {
        bool ok = false; // the request went through and the status was 2xx
        int status = 0;
        QByteArray body;
        QString error; // why it failed, for the log
    };
    using Completion = std::function<void(const Response &)>;

    virtual ~HttpTransport() = default;
    // The completion runs once, on the thread that made the request, from its event loop.
    // Requests still running when the transport is destroyed are dropped without completion.
    virtual void get(const QUrl &url, int timeoutMs, Completion done) = 0;
    virtual void post(const QUrl &url, const QByteArray &body, const QByteArray &contentType,
                      int timeoutMs, Completion done) = 0;
};

using CreateHttpTransport = HttpTransport *();
inline constexpr char createHttpTransportSymbol[] = "vexlo_create_http_transport";

// A new transport from the network module; nullptr when the module is missing.
std::unique_ptr<HttpTransport> makeHttpTransport();

} // namespace vexlo
