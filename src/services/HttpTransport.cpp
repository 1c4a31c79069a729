/*
 * Creates transports through a factory found in the network module, and looks up response header
 * fields.
 */
#include "services/HttpTransport.h"

#include "core/Modules.h"

namespace vexlo {

std::unique_ptr<HttpTransport> makeHttpTransport()
{
    // Resolved once per process. A missing module leaves it null, and every call then returns
    // nullptr.
    static auto *create = reinterpret_cast<CreateHttpTransport *>(
        resolveModuleSymbol(QStringLiteral("vexlo_http"), createHttpTransportSymbol));
    return create ? std::unique_ptr<HttpTransport>(create()) : nullptr;
}

QByteArray HttpTransport::Response::header(const QByteArray &name) const
{
    // Names compare without case, and the first match wins.
    for (const auto &[field, value] : headers)
        if (field.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

} // namespace vexlo
