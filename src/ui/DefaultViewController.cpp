#include "ui/DefaultViewController.h"

#include "ui/Palette.h"
#include "views/Image.h"
#include "views/ImageView.h"

namespace vexlo {

DefaultViewController::DefaultViewController(QWidget *parent) : ViewController(parent)
{
    // Forced before the view loads, so that subclasses need not remember to call up.
    forceLightAppearance();
}

void DefaultViewController::addBackgroundImage()
{
    setBackgroundColor(turquoiseColor());
    if (!background) {
        background = new ImageView(Image::named(QStringLiteral("background_with_icons")), this);
        background->setObjectName(QStringLiteral("backgroundImageView"));
        background->setContentMode(ImageView::ContentMode::ScaleToFill);
        background->setAttribute(Qt::WA_TransparentForMouseEvents);
        pinToParentEdges(background);
    }
    background->lower();
    background->show();
}

} // namespace vexlo
