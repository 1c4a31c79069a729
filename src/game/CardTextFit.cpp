/*
 * Lays out one card at the game's card size, then measures a player's text by setting it on that
 * card's title label and asking whether the label shows it whole. A punishment is tried once for
 * each side word, with its number marker set to 7, and it fits only if both versions do. check()
 * wraps fits in a callable that holds this pointer.
 */
#include "game/CardTextFit.h"

#include "game/CardTextView.h"
#include "game/CardTitleLabel.h"
#include "game/GameViewController.h"
#include "languages/TranslateHelper.h"

namespace vexlo {
namespace {

// Same markers as the card's own punishment text, so the measured text matches the dealt one.
const QString sideMarker = QStringLiteral("<X>");
const QString numberMarker = QStringLiteral("<A>");

} // namespace

CardTextFit::CardTextFit()
{
    const QSizeF size = GameViewController::cardSize();
    // The game screen places its cards with the same rounding.
    card = std::make_unique<CardTextView>(QRectF(0.0, 0.0, size.width(), size.height()).toRect());
    card->setNeedsLayout();
    card->layoutIfNeeded();
}

CardTextFit::~CardTextFit() = default;

bool CardTextFit::fits(OwnCardKind kind, const QString &text) const
{
    QStringList shown{text};
    if (kind == OwnCardKind::Punishment) {
        shown.clear();
        for (const char *side : {"onLeft", "onRight"}) {
            QString t = text;
            t.replace(sideMarker, localized(QString::fromLatin1(side)).toLower());
            t.replace(numberMarker, QStringLiteral("7"));
            shown << t;
        }
    }
    // The label compares its text on every fit, so each setText below is measured afresh; the
    // label keeps the last text tried.
    CardTitleLabel &label = *card->titleLabel;
    for (const QString &t : std::as_const(shown)) {
        label.setText(t);
        if (!label.showsWholeText())
            return false;
    }
    return true;
}

CardFitCheck CardTextFit::check() const
{
    return [this](OwnCardKind kind, const QString &text) { return fits(kind, text); };
}

} // namespace vexlo
