#include "ui/DefaultPageControl.h"

#include "core/Logging.h"


namespace vexlo {

DefaultPageControl::DefaultPageControl(QWidget *parent)
    : PageControl(parent), active(Image::named(QStringLiteral("pageControlSelectedDot"))),
      inactive(Image::named(QStringLiteral("pageControlUnselectedDot")))
{
    // Without its pictures the control still works, with plain white dots.
    if (active.isNull() || inactive.isNull())
        qCWarning(lcUi) << "The page control's dot pictures are missing; drawing plain dots";
    else
        setIndicatorImages(active, inactive);
}

} // namespace vexlo
