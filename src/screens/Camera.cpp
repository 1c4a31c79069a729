/*
 * Answers whether a camera exists and makes backends for pickers; the module's factory is resolved
 * once, on first need, the probe's answer is cached, and an answer fixed by tests wins over both.
 */
#include "screens/Camera.h"

#include "core/Environment.h"
#include "core/Modules.h"

namespace vexlo {

Camera &Camera::shared()
{
    return Environment::current().shared<Camera>();
}

CreateCameraBackend *Camera::create()
{
    if (!loaded) {
        // Marked before resolving, so a module that does not resolve is not tried again and
        // factory stays null.
        loaded = true;
        factory = reinterpret_cast<CreateCameraBackend *>(
            resolveModuleSymbol(QStringLiteral("vexlo_camera"), createCameraBackendSymbol));
    }
    return factory;
}

std::unique_ptr<CameraBackend> Camera::makeBackend()
{
    CreateCameraBackend *make = create();
    return make ? std::unique_ptr<CameraBackend>(make()) : nullptr;
}

bool Camera::isAvailable()
{
    if (fixed)
        return *fixed;
    if (!probed) {
        const auto backend = makeBackend();
        probed = backend && backend->hasCamera();
    }
    return *probed;
}

} // namespace vexlo
