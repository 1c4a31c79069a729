#pragma once

#include "ContentChecker.h"
#include "core/DeviceProfile.h"

#include <QString>

#include <memory>

namespace vexlo {
class CardTextView;
}

namespace vexlo::contentcheck {

// Measures card texts on the game's own card: a `CardTextView` laid out offscreen at the
// card size the game screen gives the current device, its text label with the card's font.
class CardFit
{
public:
    // The device whose game screen shows the narrowest card. Each profile is tried in an
    // environment of its own (the screen size is read once per environment), over the two
    // scratch folders given; none is left installed.
    static DeviceProfile narrowestCardProfile(const QString &dataDirectory,
                                              const QString &bundleDirectory);

    // Lays a card out for the current environment's device.
    CardFit();
    ~CardFit();
    CardFit(const CardFit &) = delete;
    CardFit &operator=(const CardFit &) = delete;

    struct Result
    {
        int lines = 0;          // at the card's natural font size, wrapped at word boundaries
        double widest = 0.0;    // the widest of those lines
        bool keepsSize = false; // the label shows the text without shrinking it
        bool fits =
            false; // all three: lines within the card's maximum, none too wide, no shrinking
    };
    Result fit(const QString &text) const;

    // What the texts are measured with; `deviceName` and the screen width are left to the caller.
    const CardMeasure &measure() const { return cardMeasure; }

private:
    std::unique_ptr<CardTextView> card;
    CardMeasure cardMeasure;
};

} // namespace vexlo::contentcheck
