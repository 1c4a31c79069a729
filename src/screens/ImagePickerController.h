#pragma once

#include "screens/CameraBackend.h"
#include "screens/ViewController.h"

#include <QImage>

#include <functional>
#include <memory>

namespace vexlo {

class Button;

// The camera picker: a full-screen viewfinder with a shutter and a cancel button. It only
// reports; the screen that presented it dismisses it. Present it only when
// `Camera::shared().isAvailable()`. Children: "viewfinder", "shutterButton", "cancelButton".
class ImagePickerController : public ViewController
{
    Q_OBJECT

public:
    explicit ImagePickerController(QWidget *parent = nullptr);
    ~ImagePickerController() override;

    // The picture taken, at the camera's full size.
    std::function<void(const QImage &image)> didFinishPicking;
    std::function<void()> didCancel;

    // What the shutter does once the camera delivers the picture (tests call it directly).
    void finishPicking(const QImage &image);
    void cancel();

protected:
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void viewDidDisappear(bool animated) override;
    // Escape cancels.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void takePicture();

    std::unique_ptr<CameraBackend> camera;
    QWidget *viewfinder = nullptr;
    Button *shutter = nullptr;
    Button *cancelButton = nullptr;
    bool reported = false;
};

} // namespace vexlo
