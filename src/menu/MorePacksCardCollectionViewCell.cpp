/*
 * Builds the pack preview's closing card as one centred, word-wrapping plain-text label in black
 * 15-point MuseoSans 700, and keeps that label inset by a fixed margin on every side whenever the
 * card is laid out.
 */
#include "menu/MorePacksCardCollectionViewCell.h"

#include "ui/Fonts.h"

#include <QLabel>

namespace vexlo {
namespace {

constexpr int textMargin = 24;

} // namespace

MorePacksCardCollectionViewCell::MorePacksCardCollectionViewCell(QWidget *parent) : View(parent)
{
    setObjectName(QString::fromLatin1(reuseIdentifier));
    titleLabel = new QLabel(this);
    titleLabel->setObjectName(QStringLiteral("titleLabel"));
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setWordWrap(true);
    titleLabel->setAlignment(Qt::AlignCenter);
    titleLabel->setFont(namedFont(FontName::museoSans700, 15));
    QPalette palette = titleLabel->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    titleLabel->setPalette(palette);
}

void MorePacksCardCollectionViewCell::layoutSubviews()
{
    // The label keeps the card's rect less 24 on each edge, so a 200×120 card gives the label
    // 152×72.
    titleLabel->setGeometry(rect().adjusted(textMargin, textMargin, -textMargin, -textMargin));
}

} // namespace vexlo
