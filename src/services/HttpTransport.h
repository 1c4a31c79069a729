#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace vexlo {

// HTTP(S) requests for the services clients. The implementation is the network module, loaded
// only when the deployment settings name an HTTP(S) address (see Modules.h).
class HttpTransport
{
public:
    // Header fields as name and value, in the order they are sent or came.
    using Headers = std::vector<std::pair<QByteArray, QByteArray>>;

    struct Response
    {
        bool ok = false; // the request went through and the status was 2xx
        int status = 0;
        QByteArray body;
        Headers headers;
        QString error; // why it failed, for the log

        // The value of the first header field named `name` (in any case); empty when absent.
        QByteArray header(const QByteArray &name) const;
    };
    using Completion = std::function<void(const Response &)>;
    // A longer answer is not read: the request fails with `ok` false and status 0.
    static constexpr qint64 maxResponseBytes = 8 * 1024 * 1024;

    virtual ~HttpTransport() = default;
    // The completion runs once, on the thread that made the request, from its event loop.
    // Requests still running when the transport is destroyed are dropped without completion.
    // `headers` are sent as given; a request that carries an "Authorization" field follows
    // redirects only within the same scheme, host and port, so the credential never leaves.
    virtual void get(const QUrl &url, const Headers &headers, int timeoutMs, Completion done) = 0;
    virtual void post(const QUrl &url, const QByteArray &body, const QByteArray &contentType,
                      int timeoutMs, Completion done) = 0;
};

using CreateHttpTransport = HttpTransport *();
inline constexpr char createHttpTransportSymbol[] = "vexlo_create_http_transport";

// A new transport from the network module; nullptr when the module is missing.
std::unique_ptr<HttpTransport> makeHttpTransport();

} // namespace vexlo
