#pragma once

class QWidget;

namespace vexlo {

class ViewController;

// Gives `screen` the keyboard focus unless a widget inside it has it already, so that the
// keys pressed on a screen that has just appeared reach it rather than the screen it covers.
void focusScreen(QWidget *screen);

// Whether the keys of `screen` act now: it has appeared, it is the top of its navigation
// stack with no push or pop under way, and nothing is presented over the window.
bool isFrontScreen(const ViewController *screen);

} // namespace vexlo
