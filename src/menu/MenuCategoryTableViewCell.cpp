/*
 * Shows one pack as a menu row, built once and then refilled by `configure` each time the table
 * hands the row a new pack. `layoutSubviews` places the children from the row's current size and
 * re-fits the title; `setSubtitle` and `configure` both lead into it. The labels, the tick image
 * and the line let mouse events through to the row. A left press and release inside the row, or
 * Return, Enter or Space, emits `tapped`, while clicks on the tick button go to `selectAction`
 * with the row stored in the button's "tag" property.
 */
#include "menu/MenuCategoryTableViewCell.h"

#include "content/PackData.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "views/Button.h"
#include "views/ImageView.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

namespace vexlo {
namespace {

constexpr int sideMargin = 24;
constexpr int tickSize = 30;
// The tick button reaches past the picture, so that a thumb need not aim.
constexpr int tickAreaWidth = 84;
constexpr int titleGap = 12;
constexpr double titleFontSize = 18.0;
constexpr double minimumTitleFontSize = 14.0;
constexpr double subtitleFontSize = 12.0;

} // namespace

MenuCategoryTableViewCell::MenuCategoryTableViewCell(QWidget *parent) : View(parent)
{
    setObjectName(QString::fromLatin1(reuseIdentifier));
    setBackgroundColor(Qt::white);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    loadLayout();
}

void MenuCategoryTableViewCell::loadLayout()
{
    titleLabel = new QLabel(this);
    titleLabel->setObjectName(QStringLiteral("titleLabel"));
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setFont(namedFont(FontName::bloggerSansBold, titleFontSize));
    // The same palette object is reused for the subtitle, which only overrides the text colour.
    QPalette palette = titleLabel->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    titleLabel->setPalette(palette);
    // Lets presses on the name fall through to the row's own press and release handlers, so a tap
    // on the text opens the pack.
    titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);

    subtitleLabel = new QLabel(this);
    subtitleLabel->setObjectName(QStringLiteral("subtitleLabel"));
    subtitleLabel->setTextFormat(Qt::PlainText);
    subtitleLabel->setFont(namedFont(FontName::museoSans700, subtitleFontSize));
    palette.setColor(QPalette::WindowText, colorFromHex(QStringLiteral("979797")));
    subtitleLabel->setPalette(palette);
    subtitleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Hidden until `setSubtitle` gets text; `layoutSubviews` reads this flag to choose between the
    // one-line and the two-line placement.
    subtitleLabel->hide();

    selectedImageView = new ImageView(this);
    selectedImageView->setObjectName(QStringLiteral("selectedImageView"));
    selectedImageView->setContentMode(ImageView::ContentMode::ScaleAspectFit);
    selectedImageView->setAttribute(Qt::WA_TransparentForMouseEvents);

    separator = new ImageView(this);
    separator->setObjectName(QStringLiteral("separator"));
    separator->setBackgroundColor(colorFromHex(QStringLiteral("979797")));
    separator->setAttribute(Qt::WA_TransparentForMouseEvents);

    // Created last, so among siblings it lies above the tick image and takes clicks over the whole
    // tick area.
    actionButton = new Button(this);
    actionButton->setObjectName(QStringLiteral("actionButton"));
    // A check box to assistive technology, so that it announces the tick.
    actionButton->setCheckable(true);
    actionButton->setFocusPolicy(Qt::TabFocus);
    connect(actionButton, &Button::clicked, this, &MenuCategoryTableViewCell::selectedButtonPress);
}

void MenuCategoryTableViewCell::configure(const PackData &pack)
{
    // Clears any second line left by the previous pack this reused row showed; the menu sets it
    // again after `configure` where needed.
    setSubtitle(QString());
    const QString name = pack.name().isNull() ? QString() : pack.name().toUpper();
    titleLabel->setText(name);
    ticked = pack.is_select();
    selectedImageView->setImage(
        Image::named(ticked ? QStringLiteral("selectCategoryIcon") : QStringLiteral("unSelectCategoryIcon")));
    actionButton->setChecked(ticked);
    fitTitle();
    actionButton->setAccessibleName(name);
    setAccessibleName(name);
}

void MenuCategoryTableViewCell::selectedButtonPress()
{
    // The tag is set by the menu on every configure; without it `toInt` yields 0, the first row.
    if (selectAction)
        selectAction(actionButton->property("tag").toInt());
}

void MenuCategoryTableViewCell::setSubtitle(const QString &text)
{
    // The full text is kept as the accessible description because the visible label may hold an
    // elided copy; an unchanged text and visibility skip the re-layout.
    if (accessibleDescription() == text && subtitleLabel->isHidden() == text.isEmpty())
        return;
    subtitleLabel->setText(text);
    subtitleLabel->setHidden(text.isEmpty());
    setAccessibleDescription(text);
    layoutSubviews();
}

void MenuCategoryTableViewCell::layoutSubviews()
{
    const int w = width(), h = height();
    separator->setGeometry(sideMargin, h - 1, std::max(0, w - 2 * sideMargin), 1);
    // The tick is centred vertically at the right margin: a 55-point row puts it at y = (55 − 30)
    // / 2 = 12.
    selectedImageView->setGeometry(w - sideMargin - tickSize, (h - tickSize) / 2, tickSize, tickSize);
    actionButton->setGeometry(w - tickAreaWidth, 0, tickAreaWidth, h);
    // The room left of the tick: a 375-wide row gives 375 − 48 − 30 − 12 = 285 points.
    const int textWidth = std::max(0, w - 2 * sideMargin - tickSize - titleGap);
    if (subtitleLabel->isHidden()) {
        titleLabel->setGeometry(sideMargin, 0, textWidth, h);
    } else {
        // The name a little above the middle, the second line under it.
        const int subtitleHeight = int(QFontMetricsF(subtitleLabel->font()).height()) + 2;
        titleLabel->setGeometry(sideMargin, 4, textWidth, h - 8 - subtitleHeight);
        subtitleLabel->setGeometry(sideMargin, h - 6 - subtitleHeight, textWidth, subtitleHeight);
        // Elides the stored full text, not the label's current text, so a wider row can bring back
        // characters cut earlier.
        subtitleLabel->setText(QFontMetricsF(subtitleLabel->font())
                                   .elidedText(accessibleDescription(), Qt::ElideRight, textWidth));
    }
    fitTitle();
}

void MenuCategoryTableViewCell::fitTitle()
{
    // A long name steps down in size to stay on one line; the longest wrap onto a second.
    const QString text = titleLabel->text();
    const double available = titleLabel->width();
    // Not laid out yet (a new row still has a widget's default size): the layout fits it.
    if (available <= 0.0 || !titleLabel->testAttribute(Qt::WA_Resized))
        return;
    // Skips fitting when neither the name nor the width changed since the last fit.
    if (text == fittedText && available == fittedWidth)
        return;
    fittedText = text;
    fittedWidth = available;
    auto advance = [&text](const QFontMetricsF &metrics) { return metrics.horizontalAdvance(text); };
    // The measuring lambda lets `fittingFontSize` test candidate sizes, from 18 points down to a
    // 14-point floor, against the label's width.
    const QFont font = namedFont(FontName::bloggerSansBold, fittingFontSize(FontName::bloggerSansBold, titleFontSize,
                                                                            minimumTitleFontSize, 0.5, available, advance));
    titleLabel->setFont(font);
    // Wrapping is turned on only when even the chosen size is still wider than the label.
    titleLabel->setWordWrap(advance(QFontMetricsF(font)) > available);
}

void MenuCategoryTableViewCell::mousePressEvent(QMouseEvent *event)
{
    // Remembers a left press so the release can be matched against it; other buttons clear it.
    pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void MenuCategoryTableViewCell::mouseReleaseEvent(QMouseEvent *event)
{
    // A release outside the row, or one without a matching left press, is not a tap, so dragging
    // off the row cancels it.
    const bool tap = pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed = false;
    event->accept();
    if (tap)
        Q_EMIT tapped();
}

void MenuCategoryTableViewCell::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        event->accept();
        Q_EMIT tapped();
        return;
    default:
        View::keyPressEvent(event);
    }
}

} // namespace vexlo
