#include "Camera.h"

#include "Environment.h"

#include <QCameraDevice>
#include <QMediaDevices>

namespace vexlo {

Camera &Camera::shared()
{
    return Environment::current().shared<Camera>();
}

bool Camera::isAvailable() const
{
    if (fixed)
        return *fixed;
    return !QMediaDevices::videoInputs().isEmpty();
}

} // namespace vexlo
