/*
 * A plain-text label that fits its own text: it wraps at word boundaries and shrinks the font one
 * unit at a time, down to the minimum scale, until the lines keep within the line limit, the
 * height and the width. If nothing fits, the smallest size is laid out with breaks inside words
 * and cut to the lines there is room for, the last ending in an ellipsis. The result is cached
 * against text, font and size and reset by resizing, font changes and the line and scale setters;
 * paintEvent draws the cached lines.
 */
#include "game/CardTitleLabel.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace vexlo {
namespace {

constexpr double shrinkStep = 1.0;

double fontSize(const QFont &font)
{
    // A font set in points reports a pixel size of -1, so its point size is used.
    return font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF();
}

QFont withSize(const QFont &font, double size)
{
    QFont sized = font;
    // Sizes stay in the unit the font was given in: points here are the screen's points.
    if (font.pixelSize() > 0)
        sized.setPixelSize(std::max(1, int(std::lround(size))));
    else
        sized.setPointSizeF(std::max(1.0, size));
    return sized;
}

struct Layout
{
    QStringList lines;
    QList<int> starts;
    double widest = 0.0;
};

Layout layoutText(const QString &text, const QFont &font, double width, QTextOption::WrapMode wrap)
{
    QString prepared = text;
    // QTextLayout breaks at line separators but not at '\n'.
    prepared.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(prepared, font);
    QTextOption option;
    option.setWrapMode(wrap);
    layout.setTextOption(option);
    Layout out;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // Trimmed so spaces at a break are not drawn; starts keeps the untrimmed offsets that the
        // ellipsis needs.
        out.lines.append(prepared.mid(line.textStart(), line.textLength()).trimmed());
        out.starts.append(line.textStart());
        // Under word wrap a word wider than the line overflows, so widest exceeds the width and
        // that size fails.
        out.widest = std::max(out.widest, line.naturalTextWidth());
    }
    layout.endLayout();
    return out;
}

} // namespace

CardTitleLabel::CardTitleLabel(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
}

void CardTitleLabel::setNumberOfLines(int count)
{
    // Zero means no line limit, as fits() reads it.
    lines = std::max(0, count);
    cacheValid = false;
    update();
}

void CardTitleLabel::setMinimumScaleFactor(double factor)
{
    minimumScale = std::clamp(factor, 0.01, 1.0);
    cacheValid = false;
    update();
}

void CardTitleLabel::setTextColor(const QColor &textColor)
{
    color = textColor;
    // No cache reset: colour does not change the layout.
    update();
}

QFont CardTitleLabel::fittedFont() const
{
    return fit().font;
}

QStringList CardTitleLabel::fittedLines() const
{
    return fit().lines;
}

bool CardTitleLabel::showsWholeText() const
{
    return fit().whole;
}

const CardTitleLabel::Fit &CardTitleLabel::fit() const
{
    // The text is compared on every call, so setText needs no invalidation of its own.
    if (cacheValid && cachedText == text() && cachedFont == font() && cachedSize == size())
        return cachedFit;
    cachedText = text();
    cachedFont = font();
    cachedSize = size();
    cacheValid = true;

    // At least 1, so an unsized label still lays out.
    const double width = std::max(1, this->width());
    const double height = std::max(1, this->height());
    const double natural = fontSize(font());
    const double smallest = natural * minimumScale;
    const auto fits = [&](const Layout &layout, double lineHeight) {
        const qsizetype count = layout.lines.size();
        // Half a unit of slack absorbs rounding in line heights and widths.
        return (lines == 0 || count <= lines) && count * lineHeight <= height + 0.5
            && layout.widest <= width + 0.5;
    };
    for (double size = natural;; size -= shrinkStep) {
        // Example: natural 18 and scale 0.5 give smallest 9; sizes 18, 17, …, 10 are tried, then 9
        // as the last; a scale of 1 makes the natural size the last at once.
        const bool last = size - shrinkStep < smallest - 1e-9;
        if (last)
            size = smallest;
        // The natural size keeps the label's font exactly as set.
        const QFont font = size == natural ? this->font() : withSize(this->font(), size);
        const double lineHeight = QFontMetricsF(font).lineSpacing();
        const Layout words = layoutText(cachedText, font, width, QTextOption::WordWrap);
        if (fits(words, lineHeight)) {
            cachedFit = {font, words.lines, lineHeight, true};
            return cachedFit;
        }
        if (!last)
            continue;
        // Even the smallest size is too large: break inside words where needed, keep the
        // lines there is room for and end the last one with an ellipsis.
        const Layout anywhere = layoutText(cachedText, font, width, QTextOption::WrapAtWordBoundaryOrAnywhere);
        // Rows that fit the height, at least one even when a line is taller than the label.
        qsizetype room = qsizetype(std::max(1.0, std::floor((height + 0.5) / lineHeight)));
        if (lines > 0)
            room = std::min<qsizetype>(room, lines);
        QStringList shown = anywhere.lines.mid(0, room);
        if (anywhere.lines.size() > room && !shown.isEmpty()) {
            QString rest = cachedText.mid(anywhere.starts.at(room - 1));
            rest.replace(u'\n', u' ');
            shown.last() = QFontMetricsF(font).elidedText(rest.simplified() + QChar(0x2026), Qt::ElideRight, width);
        }
        cachedFit = {font, shown, lineHeight, false};
        return cachedFit;
    }
}

void CardTitleLabel::paintEvent(QPaintEvent *)
{
    const Fit &current = fit();
    if (current.lines.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(current.font);
    painter.setPen(color);
    const double block = current.lines.size() * current.lineHeight;
    double y = (height() - block) / 2.0;
    if (alignment() & Qt::AlignTop)
        y = 0.0;
    else if (alignment() & Qt::AlignBottom)
        y = height() - block;
    const Qt::Alignment horizontal = alignment() & Qt::AlignHorizontal_Mask;
    for (const QString &line : current.lines) {
        // TextSingleLine keeps each fitted line on one row.
        painter.drawText(QRectF(0.0, y, width(), current.lineHeight), horizontal | Qt::AlignVCenter | Qt::TextSingleLine,
                         line);
        y += current.lineHeight;
    }
}

void CardTitleLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    cacheValid = false;
}

void CardTitleLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        cacheValid = false;
}

} // namespace vexlo
