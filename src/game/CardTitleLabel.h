#pragma once

#include <QFont>
#include <QLabel>

namespace vexlo {

// A label that always shows its text as plain text (markup appears literally), wrapped
// into at most `numberOfLines` lines and centred in its bounds. Text that does not fit
// shrinks, down to `minimumScaleFactor` of the font; what still does not fit is cut off
// with an ellipsis on the last line.
class CardTitleLabel : public QLabel
{
    Q_OBJECT

public:
    explicit CardTitleLabel(QWidget *parent = nullptr);

    int numberOfLines() const { return lines; }
    void setNumberOfLines(int count);
    double minimumScaleFactor() const { return minimumScale; }
    void setMinimumScaleFactor(double factor);
    const QColor &textColor() const { return color; }
    void setTextColor(const QColor &textColor);

    // The font the text is drawn with at the label's current size.
    QFont fittedFont() const;
    // The lines as drawn at the label's current size (the last one elided if need be).
    QStringList fittedLines() const;
    // True when the whole text shows at some size down to the smallest scale; false when
    // even that size cuts it off.
    bool showsWholeText() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Fit
    {
        QFont font;
        QStringList lines;
        double lineHeight = 0.0;
        bool whole = true;
    };
    const Fit &fit() const;

    int lines = 0;
    double minimumScale = 1.0;
    QColor color = Qt::black;
    // The fit of the last text, font and size; text layout is the costly part of a paint.
    mutable Fit cachedFit;
    mutable QString cachedText;
    mutable QFont cachedFont;
    mutable QSize cachedSize;
    mutable bool cacheValid = false;
};

} // namespace vexlo
