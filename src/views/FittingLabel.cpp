/*
 * Lays out plain label text itself and does not use QLabel's drawing. fittedFont tries font sizes
 * from the label's own size downward, one pixel at a time, and checks each size with breakLines
 * and widestWord against the width, the line limit and the height. displayedLines breaks the text
 * with the chosen font and elides the overflow, and paintEvent draws those lines centred
 * vertically. Size hints measure the unshrunk font.
 */
#include "views/FittingLabel.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRegularExpression>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace vexlo {
namespace {

double fontSize(const QFont &font)
{
    // Prefers the pixel size and otherwise uses the point size as a plain number.
    return font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF();
}

QFont withSize(const QFont &font, int pixels)
{
    QFont sized = font;
    // Never goes below 1 pixel, so a tiny scale still gives a usable font.
    sized.setPixelSize(std::max(1, pixels));
    return sized;
}

// The text broken into lines of at most `width`, words kept whole where they fit.
QStringList breakLines(const QString &text, const QFont &font, double width)
{
    QStringList result;
    // Explicit newlines start new paragraphs, and an empty paragraph keeps its blank line.
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (const QString &paragraph : paragraphs) {
        if (paragraph.isEmpty()) {
            result << QString();
            continue;
        }
        QTextLayout layout(paragraph, font);
        QTextOption option;
        // A word wider than the width is broken inside the word instead of overflowing the line.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The floor of 1 keeps the layout moving forward when the width is zero or negative.
            line.setLineWidth(std::max(1.0, width));
            // Trimming drops the spaces left at each break.
            result << paragraph.mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
    }
    return result;
}

double widestWord(const QString &text, const QFont &font)
{
    const QFontMetricsF metrics(font);
    double widest = 0.0;
    // Splits on runs of whitespace and skips empty pieces, so leading or repeated spaces add no
    // zero-width words.
    for (const QString &word :
         text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        widest = std::max(widest, metrics.horizontalAdvance(word));
    return widest;
}

} // namespace

FittingLabel::FittingLabel(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
}

void FittingLabel::setNumberOfLines(int count)
{
    // A negative count is treated as 0, which means no line limit.
    lines = std::max(0, count);
    updateGeometry();
    update();
}

void FittingLabel::setLineSpacing(double points)
{
    spacing = std::max(0.0, points);
    updateGeometry();
    update();
}

void FittingLabel::setAdjustsFontSizeToFitWidth(bool on)
{
    adjusts = on;
    update();
}

void FittingLabel::setMinimumScaleFactor(double factor)
{
    // A factor of 0 lets the font shrink as far as the 1-pixel floor in fittedFont.
    minimumScale = std::clamp(factor, 0.0, 1.0);
    update();
}

QFont FittingLabel::fittedFont() const
{
    const QFont base = font();
    const double width = contentsRect().width();
    const double height = contentsRect().height();
    // The base font is kept when fitting is off, the text is empty, or the label has no width yet.
    if (!adjusts || text().isEmpty() || width <= 0)
        return base;
    const int largest = int(std::lround(fontSize(base)));
    // For example, a base of 17 with a factor of 0.5 gives ceil(8.5) = 9 as the smallest size.
    const int smallest = std::max(1, int(std::ceil(largest * minimumScale)));
    auto fits = [&](const QFont &candidate) {
        // A word wider than the label is rejected first, because breakLines would otherwise split
        // it across lines.
        if (widestWord(text(), candidate) > width)
            return false;
        const QStringList broken = breakLines(text(), candidate, width);
        if (lines > 0 && broken.size() > lines)
            return false;
        const QFontMetricsF metrics(candidate);
        const double needed = broken.size() * metrics.height() + (broken.size() - 1) * spacing;
        // Several lines also have to fit the label's height, as the phone's labels do.
        return lines == 1 || height <= 0 || needed <= height + 0.5;
    };
    // Returns the first fitting size from the largest down; the smallest size is never tested and
    // is returned even when the text still does not fit.
    for (int size = largest; size > smallest; --size)
        if (fits(withSize(base, size)))
            return withSize(base, size);
    return withSize(base, smallest);
}

QStringList FittingLabel::displayedLines() const
{
    const QFont used = fittedFont();
    const double width = contentsRect().width();
    QStringList broken = breakLines(text(), used, width);
    // Lines beyond the limit are joined with spaces into the last line, then elided to the width.
    if (lines > 0 && broken.size() > lines) {
        // What does not fit runs into the last line, which ends in an ellipsis.
        QStringList rest = broken.mid(lines - 1);
        broken = broken.mid(0, lines - 1);
        broken << QFontMetricsF(used).elidedText(rest.join(QLatin1Char(' ')), Qt::ElideRight,
                                                 width);
    } else if (!broken.isEmpty() && QFontMetricsF(used).horizontalAdvance(broken.last()) > width) {
        broken.last() = QFontMetricsF(used).elidedText(broken.last(), Qt::ElideRight, width);
    }
    return broken;
}

int FittingLabel::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    const double available = width - margins.left() - margins.right();
    // Measures with the unshrunk font, so the hinted height is the one before any shrinking.
    QStringList broken = breakLines(text(), font(), available);
    // An empty text still counts as one line of height.
    qsizetype count = std::max<qsizetype>(1, broken.size());
    if (lines > 0)
        count = std::min<qsizetype>(count, lines);
    const QFontMetricsF metrics(font());
    return int(std::ceil(count * metrics.height() + (count - 1) * spacing)) + margins.top() +
           margins.bottom();
}

QSize FittingLabel::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const int natural = int(std::ceil(metrics.horizontalAdvance(text()))) +
                        contentsMargins().left() + contentsMargins().right();
    // Once the label has a width, the height hint follows that width instead of the single-line
    // width.
    const int width = this->width() > 0 ? this->width() : natural;
    return {natural, heightForWidth(width)};
}

QSize FittingLabel::minimumSizeHint() const
{
    // A minimum width of 0 lets layouts squeeze the label, and the text then elides.
    return {0, heightForWidth(std::max(1, width()))};
}

void FittingLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QFont used = fittedFont();
    painter.setFont(used);
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    const QRectF area = contentsRect();
    const QStringList shown = displayedLines();
    const QFontMetricsF metrics(used);
    const double lineHeight = metrics.height();
    const double total =
        shown.size() * lineHeight + std::max<qsizetype>(0, shown.size() - 1) * spacing;
    // Centres the block of lines vertically; a block taller than the area starts above its top.
    double y = area.top() + (area.height() - total) / 2.0;
    // Only the horizontal part of QLabel's alignment is used, because vertical placement is
    // computed here.
    const Qt::Alignment horizontal = alignment() & Qt::AlignHorizontal_Mask;
    for (const QString &line : shown) {
        const QRectF lineRect(area.left(), y, area.width(), lineHeight);
        painter.drawText(lineRect, int(horizontal | Qt::AlignVCenter), line);
        y += lineHeight + spacing;
    }
}

} // namespace vexlo
