#pragma once

#include <QString>

namespace vexlo {

class AlertController;
class ViewController;

// Presents, animated, the attention alert from `screen`: the title is the translation of
// "attention", then the message and one "OK" action that only closes it. Returns the alert
// (owned by the screen's window until dismissed). Callers post it to the main queue.
AlertController *showAlert(const QString &message, ViewController *screen);

} // namespace vexlo
