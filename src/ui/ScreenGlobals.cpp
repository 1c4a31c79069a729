/*
 * Gives the main screen's width and height from a ScreenBounds shared through the current
 * environment, and the storyboard named "Main".
 */
#include "ui/ScreenGlobals.h"

#include "core/Device.h"
#include "core/Environment.h"
#include "screens/Storyboard.h"

#include <QSize>

namespace vexlo {
namespace {

struct ScreenBounds
{
    // The device is asked for its size whenever a ScreenBounds is constructed.
    QSize size = Device::current().screenSize();
};

} // namespace

double screenWidth()
{
    return Environment::current().shared<ScreenBounds>().size.width();
}

double screenHeight()
{
    return Environment::current().shared<ScreenBounds>().size.height();
}

Storyboard &mainStoryboard()
{
    return Storyboard::named(QStringLiteral("Main"));
}

} // namespace vexlo
