/*
 * A focusable tile showing a flag image above a name label. A completed left click, or Return,
 * Enter or Space, becomes a call of action with the tile's tag, which is kept as a dynamic
 * property. The constructor builds the children and then styles them. configureFlag fills them
 * from a language, and layoutSubviews centres the flag-and-title block.
 */
#include "menu/CountryFlagView.h"

#include "languages/AppLanguage.h"
#include "ui/Fonts.h"
#include "views/Image.h"
#include "views/ImageView.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

namespace vexlo {
namespace {

constexpr int titleGap = 8;
constexpr int titleHeight = 18;

} // namespace

CountryFlagView::CountryFlagView(QWidget *parent) : View(parent)
{
    setObjectName(QStringLiteral("countryFlagView"));
    loadLayout();
    setupView();
}

void CountryFlagView::loadLayout()
{
    contentView = new View(this);
    contentView->setObjectName(QStringLiteral("contentView"));
    pinToParentEdges(contentView);
    // The content ignores the mouse, so presses land on the tile's own handlers.
    contentView->setAttribute(Qt::WA_TransparentForMouseEvents);
    flagImageView = new ImageView(contentView);
    flagImageView->setObjectName(QStringLiteral("flagImageView"));
    flagImageView->setContentMode(ImageView::ContentMode::ScaleAspectFit);
    titleLabel = new QLabel(contentView);
    titleLabel->setObjectName(QStringLiteral("titleLabel"));
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setAlignment(Qt::AlignCenter);
}

void CountryFlagView::setupView()
{
    setBackgroundColor(Qt::transparent);
    QPalette palette = titleLabel->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    titleLabel->setPalette(palette);
    titleLabel->setFont(namedFont(FontName::museoSans700, 12));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

void CountryFlagView::configureFlag(AppLanguage language)
{
    flagImageView->setImage(Image::named(language.flagImageName()));
    titleLabel->setText(language.displayName());
    flagImageView->setCornerRadius(25);
    flagImageView->setBorderWidth(3);
    flagImageView->setBorderColor(Qt::white);
    setAccessibleName(language.displayName());
}

void CountryFlagView::tapOnView()
{
    // With no action set, a tap does nothing.
    if (action)
        action(tag());
}

void CountryFlagView::layoutSubviews()
{
    const int w = width();
    // A 92-high tile gives (92 - 50 - 8 - 18) / 2 = 8, so the flag sits at y 8 and the title at
    // 66. A tile too short for the block starts it at 0.
    const int top = std::max(0, (height() - flagSize - titleGap - titleHeight) / 2);
    // Centred across: on a 96-wide tile the flag starts at x 23.
    flagImageView->setGeometry((w - flagSize) / 2, top, flagSize, flagSize);
    titleLabel->setGeometry(0, top + flagSize + titleGap, w, titleHeight);
}

void CountryFlagView::mousePressEvent(QMouseEvent *event)
{
    // Only a left press arms a tap.
    pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void CountryFlagView::mouseReleaseEvent(QMouseEvent *event)
{
    // A tap needs a left press and a left release inside the tile, so sliding off before letting
    // go cancels it. pressed is cleared before action runs.
    const bool tap = pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed = false;
    event->accept();
    if (tap)
        tapOnView();
}

void CountryFlagView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    // These keys are consumed here and do not reach the base class.
    case Qt::Key_Space:
        event->accept();
        tapOnView();
        return;
    default:
        View::keyPressEvent(event);
    }
}

} // namespace vexlo
