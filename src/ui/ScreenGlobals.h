#pragma once

namespace vexlo {

class Storyboard;

// The main screen's width and height in points, read from the device once, on first use,
// and kept for the rest of the run (of the current environment).
double screenWidth();
double screenHeight();
// The storyboard "Main", from which screens are created by identifier.
Storyboard &mainStoryboard();

} // namespace vexlo
