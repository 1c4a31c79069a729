// The camera module: Qt Multimedia behind the picker's camera interface.
#include "screens/CameraBackend.h"

#include <QCamera>
#include <QCameraDevice>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPointer>
#include <QVideoWidget>

namespace vexlo {
namespace {

// Each start builds a new capture session. The camera and capture object are children of the
// viewfinder, so deleting the viewfinder deletes them and the QPointer fields then read null.
class QtCameraBackend final : public CameraBackend
{
public:
    ~QtCameraBackend() override { stop(); }

    bool hasCamera() override { return !QMediaDevices::videoInputs().isEmpty(); }

    // Returns null when no video input exists. Both callbacks use the viewfinder as their
    // connection context, so they stop firing once it is destroyed.
    QWidget *start(QWidget *parent, std::function<void(const QImage &)> captured,
                   std::function<void(const QString &)> failed) override
    {
        if (!hasCamera())
            return nullptr;
        auto *viewfinder = new QVideoWidget(parent);
        session = std::make_unique<QMediaCaptureSession>();
        camera = new QCamera(QMediaDevices::defaultVideoInput(), viewfinder);
        imageCapture = new QImageCapture(viewfinder);
        session->setCamera(camera);
        session->setImageCapture(imageCapture);
        session->setVideoOutput(viewfinder);
        QObject::connect(imageCapture, &QImageCapture::imageCaptured, viewfinder,
                         [captured](int, const QImage &image) { captured(image); });
        QObject::connect(
            imageCapture, &QImageCapture::errorOccurred, viewfinder,
            [failed](int, QImageCapture::Error, const QString &message) { failed(message); });
        camera->start();
        return viewfinder;
    }

    bool capture() override
    {
        // False before start, after the viewfinder is gone, or while the last capture is still
        // pending; true only means a capture was asked for, and the image arrives later through
        // captured.
        if (!imageCapture || !imageCapture->isReadyForCapture())
            return false;
        imageCapture->capture();
        return true;
    }

    void stop() override
    {
        // Only halts the camera; the session lives until the next start replaces it.
        if (camera)
            camera->stop();
    }

private:
    std::unique_ptr<QMediaCaptureSession> session;
    QPointer<QCamera> camera;
    QPointer<QImageCapture> imageCapture;
};

} // namespace
} // namespace vexlo

// C linkage keeps the exported name unmangled, so it can be looked up by name in the built
// library.
extern "C" Q_DECL_EXPORT vexlo::CameraBackend *vexlo_create_camera_backend()
{
    return new vexlo::QtCameraBackend;
}
