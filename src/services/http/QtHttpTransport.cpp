// The network module: Qt Network behind the services clients' HTTP transport.
#include "services/HttpTransport.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace vexlo {
namespace {

// Sends every request through one QNetworkAccessManager and passes the outcome to the completion
// as a Response.
class QtHttpTransport final : public HttpTransport
{
public:
    void get(const QUrl &url, const Headers &headers, int timeoutMs, Completion done) override
    {
        QNetworkRequest request(url);
        for (const auto &[name, value] : headers) {
            request.setRawHeader(name, value);
            // A request that carries credentials follows only same-origin redirects, so the
            // Authorization header is not sent on to another host.
            if (name.compare("Authorization", Qt::CaseInsensitive) == 0)
                request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                     QNetworkRequest::SameOriginRedirectPolicy);
        }
        // The timeout applies to a stall in the transfer, not to the request's total time.
        request.setTransferTimeout(timeoutMs);
        watch(network.get(request), std::move(done));
    }

    void post(const QUrl &url, const QByteArray &body, const QByteArray &contentType, int timeoutMs,
              Completion done) override
    {
        QNetworkRequest request(url);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QString::fromLatin1(contentType));
        request.setTransferTimeout(timeoutMs);
        watch(network.post(request, body), std::move(done));
    }

private:
    void watch(QNetworkReply *reply, Completion done)
    {
        // An answer past the limit is cut off where it stands, before it fills the memory.
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                         [reply](qint64 received, qint64 total) {
                             // Either the bytes received so far or the announced total can trip
                             // the limit; the total is -1 when the server gives no length, and
                             // then only the received count can.
                             if (received > maxResponseBytes || total > maxResponseBytes) {
                                 // The property marks the abort as a size refusal, because abort()
                                 // also finishes the reply with an ordinary error.
                                 reply->setProperty("tooLarge", true);
                                 reply->abort();
                             }
                         });
        // The reply is a child of the manager: destroying the transport drops it unanswered.
        QObject::connect(reply, &QNetworkReply::finished, reply, [reply, done = std::move(done)] {
            reply->deleteLater();
            Response response;
            // A refused answer reports only the error; the partial body and the headers are not
            // passed on.
            if (reply->property("tooLarge").toBool()) {
                response.error =
                    QStringLiteral("the answer is larger than %1 bytes").arg(maxResponseBytes);
                done(response);
                return;
            }
            response.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            // ok needs both a reply without a network error and a 2xx status; for example, a 304
            // sets status 304 and leaves ok false.
            response.ok = reply->error() == QNetworkReply::NoError && response.status >= 200 &&
                          response.status < 300;
            response.body = reply->readAll();
            for (const auto &[name, value] : reply->rawHeaderPairs())
                response.headers.emplace_back(name, value);
            // Qt's error text is preferred; the status text covers a reply that has no network
            // error but has a non-2xx code.
            if (!response.ok)
                response.error = reply->error() != QNetworkReply::NoError
                                     ? reply->errorString()
                                     : QStringLiteral("HTTP status %1").arg(response.status);
            done(response);
        });
    }

    QNetworkAccessManager network;
};

} // namespace
} // namespace vexlo

// Exported with C linkage, so the symbol name is not mangled; each call returns a new transport
// that the caller must delete.
extern "C" Q_DECL_EXPORT vexlo::HttpTransport *vexlo_create_http_transport()
{
    return new vexlo::QtHttpTransport;
}
