/*
 * Keeps a title, a title colour and a picture per state in maps and resolves each lookup by
 * falling back to the normal state's entry. Painting resolves the current state once and then
 * draws in layers: the background, the picture placed by imageRect, and the title drawn with
 * fittedTitleFont. Every setter stores its value and asks for a repaint, so a change shows on the
 * next paint. Resizing also runs layoutSubviews, so subclasses can adjust to the new size.
 */
#include "views/Button.h"

#include "views/View.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

namespace vexlo {

Button::Button(QWidget *parent) : QAbstractButton(parent)
{
    // Both sizeHint and fittedTitleFont measure this font, so a title starts at 15 pixels.
    font.setPixelSize(15);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

void Button::setTitle(const QString &value, State state)
{
    titles.insert(state, value);
    // Only the normal title becomes QAbstractButton's text, which is the text sizeHint measures,
    // so other states' titles never change the hinted size.
    if (state == State::Normal)
        setText(value);
    update();
}

QString Button::title(State state) const
{
    // If neither the state nor Normal has a title, this is an empty string, and nothing is drawn.
    return titles.value(state, titles.value(State::Normal));
}

void Button::setTitleColor(const QColor &color, State state)
{
    titleColors.insert(state, color);
    update();
}

QColor Button::titleColor(State state) const
{
    // Falls back from the state's own colour to the normal colour, then to the tint.
    if (titleColors.contains(state))
        return titleColors.value(state);
    if (titleColors.contains(State::Normal))
        return titleColors.value(State::Normal);
    return tint;
}

void Button::setImage(const Image &image, State state, Rendering rendering)
{
    pictures.insert(state, Picture{image, rendering});
    update();
}

Image Button::image(State state) const
{
    // A state with no picture falls back to the normal one; with neither, the default Picture
    // gives a null Image, which paintEvent and imageRect skip.
    return pictures.value(state, pictures.value(State::Normal)).image;
}

Button::Rendering Button::imageRendering(State state) const
{
    return pictures.value(state, pictures.value(State::Normal)).rendering;
}

Button::State Button::currentState() const
{
    // Disabled wins over pressed, and pressed over selected, so a selected button that is being
    // pressed shows its highlighted entries.
    if (!isEnabled())
        return State::Disabled;
    if (isDown())
        return State::Highlighted;
    if (selected)
        return State::Selected;
    return State::Normal;
}

void Button::setSelected(bool on)
{
    selected = on;
    update();
}

void Button::setTitleFont(const QFont &value)
{
    font = value;
    updateGeometry();
    update();
}

void Button::setTitleMinimumScaleFactor(double factor)
{
    // The floor of 0.01 keeps the shrunk size above zero; a factor of 1 turns shrinking off.
    minimumScale = std::clamp(factor, 0.01, 1.0);
    update();
}

QFont Button::fittedTitleFont() const
{
    const QString text = currentTitle();
    // Leaves 8 pixels of the width as padding around the title.
    const double available = width() - 8.0;
    const double natural = QFontMetricsF(font).horizontalAdvance(text);
    // The font stays unchanged when shrinking is off, the title fits, or the title is empty.
    if (minimumScale >= 1.0 || natural <= available || natural <= 0.0)
        return font;
    // For example, a button 108 wide gives 100 of room; a title 150 wide then gives a scale of
    // 0.667, and a 15-pixel font becomes 10 pixels, unless the minimum factor is higher, say 0.8,
    // which gives 12 pixels and a title that stays too wide.
    const double scale = std::max(minimumScale, available / natural);
    QFont shrunk = font;
    // A font set by point size has that number used as its pixel size here.
    const double size = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF();
    shrunk.setPixelSize(std::max(1, int(size * scale)));
    return shrunk;
}

void Button::setTintColor(const QColor &color)
{
    tint = color;
    update();
}

void Button::setAdjustsImageWhenHighlighted(bool on)
{
    // This setter does not repaint; the change shows on the next paint.
    dimWhenHighlighted = on;
}

void Button::setAdjustsImageWhenDisabled(bool on)
{
    dimWhenDisabled = on;
}

void Button::setImageEdgeInsets(const QMarginsF &insets)
{
    imageInsets = insets;
    update();
}

void Button::setContentAlignment(ContentAlignment horizontal, ContentAlignment vertical)
{
    horizontalAlignment = horizontal;
    verticalAlignment = vertical;
    update();
}

QRectF Button::imageRect() const
{
    const Image picture = image(currentState());
    if (picture.isNull())
        return {};
    const QRectF available = QRectF(rect()).marginsRemoved(imageInsets);
    QSizeF size = picture.size();
    // A picture larger than its room shrinks to fit, keeping its proportions.
    if (size.width() > available.width() || size.height() > available.height())
        size = size.scaled(available.size().expandedTo(QSizeF(0, 0)), Qt::KeepAspectRatio);
    // Fill stretches the picture to the full room on that axis and ignores its proportions.
    if (horizontalAlignment == ContentAlignment::Fill)
        size.setWidth(available.width());
    if (verticalAlignment == ContentAlignment::Fill)
        size.setHeight(available.height());
    double x = available.center().x() - size.width() / 2.0;
    const double y = available.center().y() - size.height() / 2.0;
    // For example, with a room centre of 50, a picture 20 wide and a title 40 wide, x is 50 − 30 =
    // 20 rather than 40, which leaves room for the title.
    if (!currentTitle().isEmpty() && horizontalAlignment == ContentAlignment::Center) {
        // Picture and title side by side, centred together.
        const double titleWidth =
            QFontMetricsF(fittedTitleFont()).horizontalAdvance(currentTitle());
        x = available.center().x() - (size.width() + titleWidth) / 2.0;
    }
    return {x, y, size.width(), size.height()};
}

void Button::setBackgroundColor(const QColor &color)
{
    background = color;
    update();
}

void Button::setCornerRadius(double value)
{
    radius = value;
    update();
}

void Button::setBorderWidth(double value)
{
    border = value;
    update();
}

void Button::setBorderColor(const QColor &color)
{
    borderCol = color;
    update();
}

QSize Button::sizeHint() const
{
    const QFontMetricsF metrics(font);
    // Uses the normal picture and the normal title, plus 16 pixels of horizontal padding and 12 of
    // vertical padding.
    const QSizeF picture = image(State::Normal).size();
    return QSizeF(metrics.horizontalAdvance(text()) + picture.width() + 16.0,
                  std::max(metrics.height(), picture.height()) + 12.0)
        .toSize();
}

void Button::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The background is painted first, so the picture and the title sit on top of it.
    paintLayer(painter, QRectF(rect()), background, radius, border, borderCol);

    const State state = currentState();
    const Image picture = image(state);
    QRectF pictureRect;
    if (!picture.isNull()) {
        pictureRect = imageRect();
        const bool dim = (state == State::Highlighted && dimWhenHighlighted) ||
                         (state == State::Disabled && dimWhenDisabled);
        painter.save();
        if (dim)
            painter.setOpacity(state == State::Disabled ? 0.5 : 0.65);
        if (imageRendering(state) == Rendering::Original)
            picture.draw(painter, pictureRect);
        else
            picture.drawTinted(painter, pictureRect, tint);
        painter.restore();
    }

    const QString text = title(state);
    if (!text.isEmpty()) {
        QRectF textRect = QRectF(rect());
        // With a picture, the title is centred in the space to the right of the picture's right
        // edge.
        if (!pictureRect.isNull())
            textRect.setLeft(pictureRect.right());
        painter.setFont(fittedTitleFont());
        painter.setPen(titleColor(state));
        painter.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine, text);
    }
}

void Button::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    // Runs after the base class has handled the resize, so subclasses see the new size.
    layoutSubviews();
}

void Button::changeEvent(QEvent *event)
{
    QAbstractButton::changeEvent(event);
    // currentState depends on isEnabled, so an enabled change needs a repaint.
    if (event->type() == QEvent::EnabledChange)
        update();
}

} // namespace vexlo
