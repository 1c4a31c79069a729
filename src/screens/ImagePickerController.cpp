/*
 * Runs the camera picker: viewDidLoad builds the shutter and cancel buttons and, when a camera is
 * available, starts a backend whose live view becomes the viewfinder. A captured picture goes
 * through finishPicking; a capture failure, the cancel button, Escape and Back go through cancel.
 * The reported flag lets only the first of these reach the owner's callbacks, and both paths stop
 * the camera.
 */
#include "screens/ImagePickerController.h"

#include "core/Lifetime.h"
#include "core/Logging.h"
#include "screens/Camera.h"
#include "screens/SystemTexts.h"
#include "views/Button.h"
#include "views/SystemFont.h"

#include <QKeyEvent>
#include <QPainter>

namespace vexlo {
namespace {

constexpr int shutterSize = 72;

// The round white shutter with its ring.
Image shutterImage()
{
    // Drawn at twice shutterSize, 144 pixels: the ring's circle is inset 6 so its 8-pixel pen
    // stays inside the image, and the white disc sits 12 pixels further in.
    QImage image(QSize(shutterSize, shutterSize) * 2, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 8));
    p.drawEllipse(QRectF(6, 6, 132, 132));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(18, 18, 108, 108));
    return Image(image);
}

} // namespace

ImagePickerController::ImagePickerController(QWidget *parent) : ViewController(parent)
{
    setObjectName(QStringLiteral("imagePickerController"));
    setBackgroundColor(Qt::black);
    setFocusPolicy(Qt::StrongFocus);
}

ImagePickerController::~ImagePickerController() = default;

void ImagePickerController::viewDidLoad()
{
    shutter = new Button(this);
    shutter->setObjectName(QStringLiteral("shutterButton"));
    shutter->setImage(shutterImage(), Button::State::Normal, Button::Rendering::Original);
    shutter->setAccessibleName(SystemTexts::text(SystemTexts::Key::TakePhoto));
    shutter->setFocusPolicy(Qt::TabFocus);
    connect(shutter, &Button::clicked, this, &ImagePickerController::takePicture);

    cancelButton = new Button(this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    cancelButton->setTitle(SystemTexts::text(SystemTexts::Key::Cancel), Button::State::Normal);
    cancelButton->setTitleColor(Qt::white, Button::State::Normal);
    cancelButton->setTitleFont(systemFont(17));
    cancelButton->setFocusPolicy(Qt::TabFocus);
    connect(cancelButton, &Button::clicked, this, &ImagePickerController::cancel);

    // The camera runs only on a machine that has one; the picker still shows without it,
    // over a black viewfinder.
    if (Camera::shared().isAvailable())
        camera = Camera::shared().makeBackend();
    // There is no backend when the camera is unavailable or the module is missing, and start
    // itself may also return nullptr.
    if (camera)
        viewfinder = camera->start(
            this, tiedTo(this, [this](const QImage &image) { finishPicking(image); }),
            [giveUp = tiedTo(this, [this] { cancel(); })](const QString &message) {
                // A capture failure is logged, then ends the picker as a cancel.
                qCWarning(lcScreens).noquote() << "The camera could not take the picture:" << message;
                giveUp();
            });
    if (!viewfinder)
        viewfinder = new QWidget(this);
    viewfinder->setObjectName(QStringLiteral("viewfinder"));
    // The viewfinder is created after the buttons and would otherwise cover them.
    viewfinder->lower();
}

void ImagePickerController::viewDidLayoutSubviews()
{
    if (!viewfinder)
        return;
    // In a 400×800 view the viewfinder is 400×660, the shutter sits at (164, 694) and the cancel
    // button at y 708, centred on the shutter.
    const int bottomBar = 140;
    viewfinder->setGeometry(0, 0, width(), height() - bottomBar);
    shutter->setGeometry((width() - shutterSize) / 2,
                         height() - bottomBar + (bottomBar - shutterSize) / 2, shutterSize,
                         shutterSize);
    cancelButton->setGeometry(16, shutter->y() + (shutterSize - 44) / 2, 100, 44);
}

void ImagePickerController::viewDidDisappear(bool animated)
{
    ViewController::viewDidDisappear(animated);
    // Leaving the screen releases the camera even when nothing was reported.
    if (camera)
        camera->stop();
}

void ImagePickerController::takePicture()
{
    // The shutter is disabled only when a capture really started, so a refused capture leaves it
    // usable.
    if (camera && camera->capture())
        shutter->setEnabled(false);
}

void ImagePickerController::finishPicking(const QImage &image)
{
    // Whichever of finishPicking and cancel runs first reports; any later call does nothing.
    if (reported)
        return;
    reported = true;
    if (camera)
        camera->stop();
    if (didFinishPicking)
        didFinishPicking(image);
}

void ImagePickerController::keyPressEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Escape && event->key() != Qt::Key_Back) {
        ViewController::keyPressEvent(event);
        return;
    }
    // Escape and Back are consumed even while the picker is not on screen, but they cancel only
    // once it has appeared.
    event->accept();
    if (isAppeared())
        cancel();
}

void ImagePickerController::cancel()
{
    if (reported)
        return;
    reported = true;
    if (camera)
        camera->stop();
    if (didCancel)
        didCancel();
}

} // namespace vexlo
