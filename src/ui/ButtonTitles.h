#pragma once

#include <QString>

namespace vexlo {

class Button;

// Gives the button the same title for the normal, selected, highlighted and disabled
// states, in that order.
void setTitleForAllStates(const QString &title, Button *button);

} // namespace vexlo
