#pragma once

#include <QImage>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace vexlo {

// What the picker needs from a camera. The implementation lives in a module of its own,
// loaded the first time a camera is asked for, so that the multimedia libraries it needs
// (and the audio and codec libraries they pull in) stay out of every launch.
class CameraBackend
{
public:
    virtual ~CameraBackend() = default;

    // Whether the machine has a video input.
    virtual bool hasCamera() = 0;
    // Starts the default camera with its live picture in a new child of `parent`; returns
    // that child, or nullptr when the camera cannot start. `captured` receives a picture
    // taken with `capture`, `failed` a reason when taking it went wrong.
    virtual QWidget *start(QWidget *parent, std::function<void(const QImage &)> captured,
                           std::function<void(const QString &)> failed) = 0;
    // Whether a picture is on its way.
    virtual bool capture() = 0;
    virtual void stop() = 0;
};

// The entry point the module exports, by this name.
using CreateCameraBackend = CameraBackend *();
inline constexpr char createCameraBackendSymbol[] = "vexlo_create_camera_backend";

// The module's backend, or nullptr when the module is not installed or does not load.
std::unique_ptr<CameraBackend> loadCameraBackend();

} // namespace vexlo
