#pragma once

#include "screens/ViewController.h"

namespace vexlo {

class ImageView;

// The base of the game, language, rules and pack preview screens: always in the light
// look, with the turquoise picture background on demand.
class DefaultViewController : public ViewController
{
    Q_OBJECT

public:
    explicit DefaultViewController(QWidget *parent = nullptr);

    // Turquoise background with the picture "background_with_icons" stretched over the
    // whole screen, behind every other child ("backgroundImageView").
    void addBackgroundImage();
    ImageView *backgroundImageView() const { return background; }

private:
    ImageView *background = nullptr;
};

} // namespace vexlo
