#pragma once

#include "content/CardFile.h"

#include <QString>

#include <memory>

namespace vexlo {

class CardTextView;

// Whether a text the player writes fits on the game's card: measured by the card's own
// text label (the one the content checker's card measure reads too), on a card laid out at
// the size the game screen gives the current device. A text fits when the label shows it
// whole at some size down to its smallest text scale. A punishment is measured as it can be
// dealt: with each side word of the interface language and the widest number.
class CardTextFit
{
public:
    CardTextFit();
    ~CardTextFit();
    CardTextFit(const CardTextFit &) = delete;
    CardTextFit &operator=(const CardTextFit &) = delete;

    bool fits(OwnCardKind kind, const QString &text) const;
    // The same check in the form the own-card store and the card file reader take; it
    // refers to this measure, which must outlive it.
    CardFitCheck check() const;

private:
    std::unique_ptr<CardTextView> card;
};

} // namespace vexlo
