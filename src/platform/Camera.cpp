#include "Camera.h"

#include "Environment.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QtDebug>

namespace vexlo {

Camera &Camera::shared()
{
    return Environment::current().shared<Camera>();
}

CreateCameraBackend *Camera::create()
{
    if (loaded)
        return factory;
    loaded = true;
    // Installed beside the program under lib/vexlo; a build tree keeps it in its own folder.
    const QStringList folders{QCoreApplication::applicationDirPath() +
                                  QLatin1String("/../lib/vexlo"),
                              QStringLiteral(VEXLO_MODULE_BUILD_DIR)};
    for (const QString &folder : folders) {
        QLibrary module(QDir(folder).filePath(QStringLiteral("vexlo_camera")));
        // The module stays loaded for the rest of the run: the cameras it made may outlive
        // any one picker's use of them.
        factory =
            reinterpret_cast<CreateCameraBackend *>(module.resolve(createCameraBackendSymbol));
        if (factory)
            return factory;
    }
    qInfo("The camera module is not installed: the game runs without a camera.");
    return nullptr;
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
