/*
 * Shows the app's settings sheet: a heading, a Done button and one white row with a Notifications
 * label and an on/off switch, presented over the key window's topmost controller. The switch
 * mirrors NotificationAuthorization: flipping it writes the new status and refresh reads the
 * status back, so the switch shows what the store reports. Children are made in viewDidLoad and
 * placed at fixed offsets by viewDidLayoutSubviews.
 */
#include "screens/AppSettingsController.h"

#include "screens/NotificationAuthorization.h"
#include "screens/SystemTexts.h"
#include "screens/Window.h"
#include "views/Button.h"
#include "views/SystemFont.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPainter>

namespace vexlo {
namespace {

const QColor groupedBackground(0xF2, 0xF2, 0xF7);
const QColor systemGreen(0x34, 0xC7, 0x59);
const QColor switchOff(0xE9, 0xE9, 0xEA);

} // namespace

// The platform's on/off switch: a green track when on, with the white knob on that side.
class ToggleSwitch final : public QAbstractButton
{
public:
    explicit ToggleSwitch(QWidget *parent) : QAbstractButton(parent)
    {
        // Being checkable makes a click flip the checked state and emit toggled, which the
        // settings screen listens to.
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset keeps the antialiased edge crisp; a radius of half the height
        // rounds the track into a pill.
        const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const double r = track.height() / 2.0;
        painter.setPen(Qt::NoPen);
        painter.setBrush(isChecked() ? systemGreen : switchOff);
        painter.drawRoundedRect(track, r, r);
        // Example: a 31 px tall switch gives a 30 px track and a 26 px knob, 2 px from the track's
        // edge; a faint dark copy 1 px lower is drawn first as its shadow.
        const double knob = track.height() - 4.0;
        const double x = isChecked() ? track.right() - 2.0 - knob : track.left() + 2.0;
        painter.setBrush(QColor(0, 0, 0, 30));
        painter.drawEllipse(QRectF(x, track.top() + 3.0, knob, knob));
        painter.setBrush(Qt::white);
        painter.drawEllipse(QRectF(x, track.top() + 2.0, knob, knob));
    }
};

AppSettingsController::AppSettingsController(QWidget *parent) : ViewController(parent)
{
    setObjectName(QStringLiteral("appSettingsController"));
    setBackgroundColor(groupedBackground);
}

bool AppSettingsController::showForKeyWindow()
{
    Window *window = Window::keyWindow();
    ViewController *top = window ? window->topmostViewController() : nullptr;
    // False when there is no key window or nothing is on it to present from.
    if (!top)
        return false;
    top->present(new AppSettingsController, true);
    return true;
}

void AppSettingsController::viewDidLoad()
{
    forceLightAppearance();
    auto *heading = new QLabel(SystemTexts::text(SystemTexts::Key::Settings), this);
    heading->setObjectName(QStringLiteral("settingsTitle"));
    heading->setFont(systemFont(17, QFont::DemiBold));
    heading->setAlignment(Qt::AlignCenter);
    // viewDidLayoutSubviews returns early while title is null, so a layout before the view loads
    // does nothing.
    title = heading;

    done = new Button(this);
    done->setObjectName(QStringLiteral("doneButton"));
    done->setTitle(SystemTexts::text(SystemTexts::Key::Done), Button::State::Normal);
    done->setTitleFont(systemFont(17, QFont::DemiBold));
    connect(done, &Button::clicked, this, [this] { dismiss(true); });

    auto *card = new View(this);
    card->setBackgroundColor(Qt::white);
    card->setCornerRadius(10);
    row = card;
    auto *label = new QLabel(SystemTexts::text(SystemTexts::Key::Notifications), card);
    label->setObjectName(QStringLiteral("notificationsLabel"));
    label->setFont(systemFont(17));
    label->setGeometry(16, 0, 220, 44);

    notificationsSwitch = new ToggleSwitch(card);
    notificationsSwitch->setObjectName(QStringLiteral("notificationsSwitch"));
    connect(notificationsSwitch, &QAbstractButton::toggled, this, [this](bool on) {
        NotificationAuthorization::shared().setStatus(
            on ? NotificationAuthorization::Status::Authorized
               : NotificationAuthorization::Status::Denied);
        refresh();
    });
    refresh();
}

void AppSettingsController::refresh()
{
    const bool on = NotificationAuthorization::shared().authorizationStatus() ==
                    NotificationAuthorization::Status::Authorized;
    {
        // Blocking signals stops setChecked from emitting toggled, which would write the status
        // again and call refresh again.
        const QSignalBlocker blocker(notificationsSwitch);
        notificationsSwitch->setChecked(on);
    }
    // Repaints even when the checked state did not change.
    notificationsSwitch->update();
}

void AppSettingsController::viewDidLayoutSubviews()
{
    if (!title)
        return;
    // The title keeps 80 px clear on each side; Done sits 8 px from the right edge. The 51 × 31
    // switch ends 16 px from the row's right edge and is 6 px down in the 44 px row.
    title->setGeometry(80, 12, width() - 160, 44);
    done->setGeometry(width() - 88, 12, 80, 44);
    row->setGeometry(16, 76, width() - 32, 44);
    notificationsSwitch->setGeometry(row->width() - 67, 6, 51, 31);
}

} // namespace vexlo
