#include "ui/StandardShadow.h"

#include "views/Animation.h"
#include "views/ShadowEffect.h"

#include <QWidget>

namespace vexlo {

ShadowEffect *addStandardShadow(QWidget *view, const QColor &color)
{
    // The view keeps its opacity: the shadow effect carries it from now on.
    const double alpha = viewAlpha(view);
    auto *effect = new ShadowEffect(view);
    effect->setColor(color);
    effect->setShadowOpacity(StandardShadow::opacity);
    effect->setOffset({StandardShadow::offsetX, StandardShadow::offsetY});
    effect->setBlurRadius(StandardShadow::blurRadius);
    effect->setShadowPathInset(StandardShadow::pathInset);
    effect->setContentOpacity(alpha);
    view->setGraphicsEffect(effect);
    return effect;
}

} // namespace vexlo
