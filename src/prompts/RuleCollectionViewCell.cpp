/*
 * Builds one rules page in code, styles it for the screen size, and places the picture above a
 * navy text area at the bottom. The walkthrough asks requiredBottomViewHeight what the text needs
 * at the page's width. It then hands a common height back through setBottomViewHeight, which lays
 * the page out again.
 */
#include "prompts/RuleCollectionViewCell.h"

#include "core/Device.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "views/Image.h"
#include "views/ImageView.h"

#include <QLabel>

#include <algorithm>
#include <cmath>

namespace vexlo {
namespace {

// A device the query does not know reports -1 and so is in no range.
bool diagonalAtMost(double inches)
{
    const double diagonal = Device::current().screenDiagonal();
    return diagonal >= 0.0 && diagonal <= inches;
}

} // namespace

RuleCollectionViewCell::RuleCollectionViewCell(QWidget *parent) : View(parent)
{
    setObjectName(reuseIdentifier);
    loadLayout();
    awakeFromNib();
}

void RuleCollectionViewCell::loadLayout()
{
    mainImageView = new ImageView(this);
    mainImageView->setObjectName(QStringLiteral("mainImageView"));
    mainImageView->setContentMode(ImageView::ContentMode::ScaleAspectFit);
    bottomView = new View(this);
    bottomView->setObjectName(QStringLiteral("bottomView"));
    titleLabel = new QLabel(bottomView);
    titleLabel->setObjectName(QStringLiteral("titleLabel"));
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setWordWrap(true);
    titleLabel->setAlignment(Qt::AlignCenter);
}

void RuleCollectionViewCell::awakeFromNib()
{
    bottomView->setBackgroundColor(navyColor());
    QPalette palette = titleLabel->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    titleLabel->setPalette(palette);
    // Screens of 4 inches or less get the 17-point font, and screens of 4.7 or less get the wider
    // 50-point margins. So a 4.7-inch screen has size 21 with 50-point margins.
    titleLabel->setFont(namedFont(FontName::museoSans700, diagonalAtMost(4.0) ? smallFontSize : regularFontSize));
    const double margin = diagonalAtMost(4.7) ? compactMargin : regularMargin;
    leadingConstraint = margin;
    trailingConstraint = margin;
}

void RuleCollectionViewCell::configure(const QString &text, int item)
{
    titleLabel->setText(text);
    mainImageView->setImage(item >= 0 && item < 4 ? Image::named(QStringLiteral("rule%1").arg(item + 1)) : Image());
    setBackgroundColor(Qt::transparent);
    layoutSubviews();
}

void RuleCollectionViewCell::setBottomViewHeight(double height)
{
    // An unchanged height lays nothing out again, since the walkthrough sets it on every page at
    // each layout.
    if (textAreaHeight == height)
        return;
    textAreaHeight = height;
    layoutSubviews();
}

double RuleCollectionViewCell::requiredBottomViewHeight() const
{
    // The width is at least 1, so the label is measured at a positive width even before the page
    // has a size.
    const int textWidth = std::max(1, int(width() - leadingConstraint - trailingConstraint));
    return textTopPadding + titleLabel->heightForWidth(textWidth) + textBottomPadding;
}

void RuleCollectionViewCell::layoutSubviews()
{
    // A 400-high page with a 120 text area: the area runs from 280 down, the text starts at 18
    // inside it and is 88 high, and the picture starts at 16 and is 248 high. The area never runs
    // above the page's top.
    const int areaHeight = int(std::lround(std::min<double>(height(), textAreaHeight)));
    bottomView->setGeometry(0, height() - areaHeight, width(), areaHeight);
    const int textLeft = int(std::lround(leadingConstraint));
    const int textWidth = std::max(0, int(width() - leadingConstraint - trailingConstraint));
    const int textHeight = std::max(0, int(areaHeight - textTopPadding - textBottomPadding));
    titleLabel->setGeometry(textLeft, int(textTopPadding), textWidth, textHeight);
    const int imageTop = int(imagePadding);
    const int imageHeight = std::max(0, int(height() - areaHeight - 2 * imagePadding));
    // The picture keeps the text's side margins.
    mainImageView->setGeometry(textLeft, imageTop, textWidth, imageHeight);
}

} // namespace vexlo
