#pragma once

#include "screens/ViewController.h"

namespace vexlo {

class Button;
class ToggleSwitch;

// This application's page in the system settings: whether it may send notifications.
// Children: "notificationsSwitch" (checked = allowed), "doneButton".
class AppSettingsController : public ViewController
{
    Q_OBJECT

public:
    explicit AppSettingsController(QWidget *parent = nullptr);

    // Presents the page over the key window's top screen; false when there is no window.
    static bool showForKeyWindow();

protected:
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    void refresh();

    QWidget *title = nullptr;
    QWidget *row = nullptr;
    ToggleSwitch *notificationsSwitch = nullptr;
    Button *done = nullptr;
};

} // namespace vexlo
