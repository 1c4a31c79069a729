#pragma once

#include <QFont>
#include <QLabel>

namespace vexlo {

// A label as the phone's screens set it: at most `numberOfLines` lines (0: no limit), an
// extra `lineSpacing` between lines, and, with `adjustsFontSizeToFitWidth`, a font that
// shrinks (down to `minimumScaleFactor` of its size) until the text fits those lines and
// no word is wider than the label. What still does not fit ends in an ellipsis. The text
// sits centred vertically.
class FittingLabel : public QLabel
{
    Q_OBJECT

public:
    explicit FittingLabel(QWidget *parent = nullptr);

    int numberOfLines() const { return lines; }
    void setNumberOfLines(int count);
    double lineSpacing() const { return spacing; }
    void setLineSpacing(double points);
    bool adjustsFontSizeToFitWidth() const { return adjusts; }
    void setAdjustsFontSizeToFitWidth(bool on);
    double minimumScaleFactor() const { return minimumScale; }
    void setMinimumScaleFactor(double factor);

    // The font the text is drawn with at the label's current size.
    QFont fittedFont() const;
    // The lines the text is broken into at the label's current width.
    QStringList displayedLines() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int lines = 1;
    double spacing = 0.0;
    bool adjusts = false;
    double minimumScale = 0.0;
};

} // namespace vexlo
