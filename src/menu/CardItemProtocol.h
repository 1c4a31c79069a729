#pragma once

#include <QString>

#include <utility>

namespace vexlo {

class CardEntity;

// A card as the pack preview shows it. Statements (`Text`) and punishments (`Punish`) both
// take part through what they share, `CardEntity`; the preview holds the store's own
// records, which live as long as the store's context.
class CardItemProtocol
{
public:
    explicit CardItemProtocol(const CardEntity *card) : card(card) {}

    // (text, picture name): the card's text with every word capitalised, or empty when it
    // has none; its `img`, or empty when it has none.
    std::pair<QString, QString> cardContent() const;
    const CardEntity *record() const { return card; }

    // The platform's per-word capitalisation: the first letter of every word (a run of
    // characters between blanks or line breaks) upper-case, the rest lower-case. The card
    // markers "<X>" and "<A>" keep their case, so that they can still be replaced.
    static QString capitalized(const QString &text);

    static const QString sideMarker;   // "<X>": the left or the right side
    static const QString numberMarker; // "<A>": a number from 2 to 7

private:
    const CardEntity *card;
};

} // namespace vexlo
