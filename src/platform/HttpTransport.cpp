/*
 * Looks up the network module's factory on the first call only, then builds a new transport for
 * each call, or returns nullptr when the module is absent.
 */
#include "HttpTransport.h"

#include "Modules.h"

namespace vexlo {

std::unique_ptr<HttpTransport> makeHttpTransport()
{
    static auto *create = reinterpret_cast<CreateHttpTransport *>(
        resolveModuleSymbol(QStringLiteral("vexlo_http"), createHttpTransportSymbol));
    return create ? std::unique_ptr<HttpTransport>(create()) : nullptr;
}

} // namespace vexlo
