#include "ScreenGlobals.h"

#include "Device.h"
#include "Environment.h"
#include "Storyboard.h"

#include <QSize>

namespace vexlo {
namespace {

struct ScreenBounds
{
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
