/*
 * Fills and lays out one sample card of the pack preview. configureCard resolves the card's
 * picture from the bundle, falling back to the placeholder, and puts it in the picture area. It
 * replaces the side and number markers in the text with random draws and keeps the full text.
 * layoutSubviews then fits that text to the current width in at most five lines and centres
 * picture and text together vertically. Every picture-changing and text-changing step ends in
 * layoutSubviews, so the geometry always follows the latest content.
 */
#include "menu/SmallCardCollectionViewCell.h"

#include "core/Environment.h"
#include "core/RandomSource.h"
#include "languages/TranslateHelper.h"
#include "menu/CardItemProtocol.h"
#include "ui/Fonts.h"
#include "views/ImageView.h"

#include <QLabel>
#include <QTextLayout>

#include <cmath>
#include <limits>

namespace vexlo {
namespace {

constexpr int textMargin = 16;
constexpr int pictureGap = 14;

// The text as the label shows it: broken into lines of `width` at most, between words
// where it can and anywhere inside a word too long for a line, `lines` lines at most, the
// last cut short with an ellipsis when the text needs more. The lines are joined with line
// breaks, so the label's own wrapping, which never breaks inside a word, has nothing left
// to do.
QString fittedText(const QString &text, const QFont &font, double width, int lines)
{
    // Nothing is fitted when there is no width to fit into or no text, and the text goes back
    // unchanged.
    if (width <= 0.0 || text.isEmpty())
        return text;
    QString prepared = text;
    // QTextLayout treats a Unicode line separator as a forced break inside one paragraph. A plain
    // newline does not act that way, so the player's own line breaks survive this way.
    prepared.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(prepared, font);
    QTextOption option(Qt::AlignCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QList<QTextLine> laid;
    // Lines are created until the layout runs out of text, each given the full width, so every
    // character lands in exactly one line.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        laid.push_back(line);
    }
    layout.endLayout();
    QStringList shown;
    // Only the first `lines` lines are kept, trimmed of the spaces left at each break.
    for (qsizetype i = 0; i < std::min<qsizetype>(lines, laid.size()); ++i)
        shown << prepared.mid(laid[i].textStart(), laid[i].textLength()).trimmed();
    // With more lines than allowed, the last kept line is replaced by all the text from its start
    // onward, whitespace collapsed and elided to the width. For seven laid lines and a limit of
    // five, line five shows the rest of lines five to seven, ending in an ellipsis.
    if (laid.size() > lines)
        shown.last() = QFontMetricsF(font).elidedText(prepared.mid(laid[lines - 1].textStart()).simplified(),
                                                      Qt::ElideRight, width);
    return shown.join(u'\n');
}

} // namespace

SmallCardCollectionViewCell::SmallCardCollectionViewCell(QWidget *parent) : View(parent)
{
    setObjectName(QString::fromLatin1(reuseIdentifier));
    loadLayout();
}

void SmallCardCollectionViewCell::loadLayout()
{
    imageView = new View(this);
    imageView->setObjectName(QStringLiteral("imageView"));
    imageView->setBackgroundColor(Qt::transparent);

    titleLabel = new QLabel(this);
    titleLabel->setObjectName(QStringLiteral("titleLabel"));
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setWordWrap(true);
    titleLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    titleLabel->setFont(namedFont(FontName::museoSans700, 15));
    QPalette palette = titleLabel->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    titleLabel->setPalette(palette);
}

void SmallCardCollectionViewCell::configureCard(const CardItemProtocol &card, double width)
{
    const auto [cardText, picture] = card.cardContent();
    if (picture.isEmpty()) {
        showEmptyCardImage(width);
    } else {
        // The bundle lookup takes the name and the extension separately, so a trailing ".svg" is
        // stripped: "cat.svg" becomes "cat", and "cat" stays as it is.
        const QString name =
            picture.endsWith(QLatin1String(".svg")) ? picture.left(picture.size() - 4) : picture;
        const QString path = Environment::current().bundle().path(name, QStringLiteral("svg"));
        // A picture the bundle cannot find, or a name that was only ".svg", falls back to the
        // placeholder.
        if (!path.isEmpty() && !name.isEmpty())
            showSvg(path, width);
        else
            showEmptyCardImage(width);
    }

    RandomSource &random = Environment::current().random();
    QString text = cardText;
    if (text.contains(CardItemProtocol::sideMarker)) {
        // A single draw picks the side, odd for right and even for left. replace then puts that
        // same side at every marker on the card.
        const std::uint32_t draw = random.uniform(std::numeric_limits<std::uint32_t>::max());
        const QString side = localized(draw % 2 == 1 ? QStringLiteral("onRight") : QStringLiteral("onLeft")).toLower();
        text.replace(CardItemProtocol::sideMarker, side);
    }
    // A punishment's number is drawn as the game card draws it; a sample card showing the
    // bare marker would read as a broken card.
    if (text.contains(CardItemProtocol::numberMarker)) {
        const std::uint32_t draw = random.uniform(std::numeric_limits<std::uint32_t>::max());
        // draw % 6 + 2 yields 2 to 7. A draw of 9 gives 9 % 6 = 3, so 5, and every number marker
        // on the card gets that one value.
        text.replace(CardItemProtocol::numberMarker, QString::number(draw % 6 + 2));
    }
    // The unfitted text is kept so that each layout can fit it again for the card's current width.
    fullText = text;
    titleLabel->setText(text);
    titleLabel->setAccessibleName(text);
    layoutSubviews();
}

void SmallCardCollectionViewCell::showEmptyCardImage(double width)
{
    const QString path = Environment::current().bundle().path(QStringLiteral("emptyCardImage"), QStringLiteral("svg"));
    if (!path.isEmpty())
        showSvg(path, width);
    else
        imageView->hide();
}

void SmallCardCollectionViewCell::showSvg(const QString &path, double width)
{
    // The side comes from the constraint's multiplier: a 200-wide card with 0.45 gives a 90×90
    // picture.
    pictureSide = imageViewWidthConstraint.multiplier * width;
    auto *svgView = new ImageView(Image::fromFile(path));
    svgView->setObjectName(QStringLiteral("cardImageView"));
    svgView->setProperty("tag", pictureTag);
    svgView->setContentMode(ImageView::ContentMode::ScaleAspectFit);
    svgView->setGeometry(0, 0, int(std::lround(pictureSide)), int(std::lround(pictureSide)));
    // Any earlier tagged picture is deleted so the area holds one picture at a time. The new view
    // has no parent yet, so this loop cannot delete it.
    for (QWidget *child : imageView->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (child->property("tag").toInt() == pictureTag)
            delete child;
    svgView->setParent(imageView);
    svgView->show();
    imageView->show();
    layoutSubviews();
}

QWidget *SmallCardCollectionViewCell::pictureView() const
{
    for (QWidget *child : imageView->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (child->property("tag").toInt() == pictureTag)
            return child;
    return nullptr;
}

void SmallCardCollectionViewCell::layoutSubviews()
{
    const int w = width(), h = height();
    // A hidden picture area takes no space, so the text alone is centred.
    const int side = imageView->isHidden() ? 0 : int(std::lround(pictureSide));
    const int textWidth = std::max(0, w - 2 * textMargin);
    const QString shown = fittedText(fullText, titleLabel->font(), textWidth, maximumLines);
    // The label's text is set only when the fitted version differs, which avoids needless
    // relayout.
    if (titleLabel->text() != shown)
        titleLabel->setText(shown);
    // The height is measured on the fitted text just set, at the same width it was fitted to.
    const int textHeight = fullText.isEmpty() ? 0 : titleLabel->heightForWidth(textWidth);
    const int gap = side > 0 && textHeight > 0 ? pictureGap : 0;
    // Picture and text sit together in the middle of the card.
    const int top = std::max(0, (h - side - gap - textHeight) / 2);
    imageView->setGeometry((w - side) / 2, top, side, side);
    // The label's height is cut to the space left below the picture, never below zero.
    titleLabel->setGeometry(textMargin, top + side + gap, textWidth, std::max(0, std::min(textHeight, h - top - side - gap)));
}

} // namespace vexlo
