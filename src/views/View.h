#pragma once

#include <QColor>
#include <QWidget>

class QPainter;

namespace vexlo {

// The plain view of the phone platform: a widget that paints its own background with an
// optional rounded corner and border, and that lays out its children in one place,
// `layoutSubviews`, on every layout pass (a size change, or a pass asked for with
// `setNeedsLayout`). Subclasses place their children with plain geometry there.
class View : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor)
    Q_PROPERTY(double cornerRadius READ cornerRadius WRITE setCornerRadius)
    Q_PROPERTY(double alpha READ alpha WRITE setAlpha)

public:
    explicit View(QWidget *parent = nullptr);

    const QColor &backgroundColor() const { return background; }
    void setBackgroundColor(const QColor &color);
    double cornerRadius() const { return radius; }
    void setCornerRadius(double value);
    double borderWidth() const { return border; }
    void setBorderWidth(double value);
    const QColor &borderColor() const { return borderCol; }
    void setBorderColor(const QColor &color);
    // Opacity of the view and everything in it, 0 to 1.
    double alpha() const;
    void setAlpha(double value);

    // Asks for a layout pass on the main queue; several requests make one pass.
    void setNeedsLayout();
    // Runs the pending layout pass now, if there is one.
    void layoutIfNeeded();
    // How many layout passes have run; screens and tests can tell a pass happened.
    int layoutPassCount() const { return passes; }

protected:
    // Places the children; runs on every layout pass. The base does nothing.
    virtual void layoutSubviews() {}

    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    // Paints the background and border; subclasses that paint more call it first.
    void paintBackground(QPainter &painter);

private:
    void runLayoutPass();

    QColor background = Qt::transparent;
    QColor borderCol = Qt::transparent;
    double radius = 0.0;
    double border = 0.0;
    bool layoutPending = false;
    bool inLayout = false;
    int passes = 0;
};

// Keeps `view` covering its parent's whole area, whatever size the parent takes (the
// platform's constraints pinning a view to the four edges with zero distance).
void pinToParentEdges(QWidget *view);

// Paints a layer's background and inner border over `bounds`, with the corner radius
// capped at half the shorter side, as views and buttons draw themselves.
void paintLayer(QPainter &painter, const QRectF &bounds, const QColor &background,
                double cornerRadius, double borderWidth, const QColor &borderColor);

} // namespace vexlo
