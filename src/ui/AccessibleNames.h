#pragma once

#include <QString>

namespace vexlo {

// Names that a screen reader announces for the controls that show only a picture, in the
// interface language. Controls with a title are announced by their title.
enum class AccessibleName
{
    AdultCards, // the 18+ switch of the game screen
    DrinkCards, // the glass switch of the game screen
    ShareCard,  // the share button of the game screen
    TakePhoto,  // the camera button of the game screen
    Close,      // a cross that closes a screen
    StarRating, // a star of the rate prompt; "%1" is its number
};

QString accessibleText(AccessibleName name);

} // namespace vexlo
