/*
 * Lays out one row of the other-apps list: an icon on the left, and a one-line name above a
 * description of up to four lines. The constructor creates the children, then styles them.
 * `layoutSubviews` places them on every layout, centring the text block vertically on the row.
 */
#include "prompts/OtherAppTableViewCell.h"

#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "views/FittingLabel.h"
#include "views/ImageView.h"

#include <algorithm>

namespace vexlo {
namespace {

constexpr int sideMargin = 20;
constexpr int iconSize = 72;
constexpr int iconToText = 16;
constexpr int titleToSubTitle = 4;

} // namespace

OtherAppTableViewCell::OtherAppTableViewCell(QWidget *parent) : View(parent)
{
    // The list later renames each cell with its row number appended.
    setObjectName(reuseIdentifier);
    setBackgroundColor(Qt::white);
    loadLayout();
    // Styling needs the labels, so it has to come after they are made.
    awakeFromNib();
}

void OtherAppTableViewCell::loadLayout()
{
    iconImageView = new ImageView(this);
    iconImageView->setObjectName(QStringLiteral("iconImageView"));
    iconImageView->setContentMode(ImageView::ContentMode::ScaleAspectFit);
    auto *title = new FittingLabel(this);
    title->setObjectName(QStringLiteral("titleLabel"));
    title->setNumberOfLines(1);
    titleLabel = title;
    auto *subTitle = new FittingLabel(this);
    subTitle->setObjectName(QStringLiteral("subTitleLabel"));
    subTitle->setNumberOfLines(4);
    subTitleLabel = subTitle;
}

void OtherAppTableViewCell::awakeFromNib()
{
    QPalette titlePalette = titleLabel->palette();
    titlePalette.setColor(QPalette::WindowText, Qt::black);
    titleLabel->setPalette(titlePalette);
    titleLabel->setFont(namedFont(FontName::museoSans900, 16));

    QPalette subTitlePalette = subTitleLabel->palette();
    subTitlePalette.setColor(QPalette::WindowText, colorFromHex(QStringLiteral("D8D8D8")));
    subTitleLabel->setPalette(subTitlePalette);
    subTitleLabel->setFont(namedFont(FontName::museoSans900, 12));
    titleLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    subTitleLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void OtherAppTableViewCell::layoutSubviews()
{
    iconImageView->setGeometry(sideMargin, (height() - iconSize) / 2, iconSize, iconSize);
    const int textLeft = sideMargin + iconSize + iconToText;
    // Clamped so a row narrower than the margins gives the texts zero width, never a negative one.
    const int textWidth = std::max(0, width() - textLeft - sideMargin);
    const int titleHeight = titleLabel->heightForWidth(textWidth);
    // An empty description takes no height and no gap, so the name alone is centred.
    const int subTitleHeight =
        subTitleLabel->text().isEmpty() ? 0 : subTitleLabel->heightForWidth(textWidth);
    const int block = titleHeight + (subTitleHeight > 0 ? titleToSubTitle + subTitleHeight : 0);
    // Name and description sit together, centred on the icon.
    const int top = std::max(0, (height() - block) / 2);
    titleLabel->setGeometry(textLeft, top, textWidth, titleHeight);
    subTitleLabel->setGeometry(textLeft, top + titleHeight + titleToSubTitle, textWidth,
                               subTitleHeight);
}

} // namespace vexlo
