#pragma once

#include "views/Image.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QMap>
#include <QMarginsF>

namespace vexlo {

// The platform's button: a title, a title colour and a picture for each of the states
// normal, highlighted (pressed), disabled and selected, each falling back to the normal
// one; a background with corner radius and border; picture insets; a tint colour that
// colours template pictures. `clicked` is the tap.
class Button : public QAbstractButton
{
    Q_OBJECT
    Q_PROPERTY(double cornerRadius READ cornerRadius WRITE setCornerRadius)

public:
    enum class State
    {
        Normal,
        Highlighted,
        Disabled,
        Selected
    };
    // Original pictures keep their own colours; template pictures take the tint.
    enum class Rendering
    {
        Template,
        Original
    };
    enum class ContentAlignment
    {
        Center,
        Fill
    };

    explicit Button(QWidget *parent = nullptr);

    void setTitle(const QString &title, State state);
    // The title set for the state, or the normal one when the state has none.
    QString title(State state) const;
    // The title shown now, for the button's current state.
    QString currentTitle() const { return title(currentState()); }
    void setTitleColor(const QColor &color, State state);
    QColor titleColor(State state) const;
    void setImage(const Image &image, State state, Rendering rendering = Rendering::Template);
    Image image(State state) const;
    Rendering imageRendering(State state) const;

    State currentState() const;
    bool isSelected() const { return selected; }
    void setSelected(bool on);

    const QFont &titleFont() const { return font; }
    void setTitleFont(const QFont &font);
    // With a factor below 1 a title too wide for the button shrinks, down to that factor.
    void setTitleMinimumScaleFactor(double factor);
    // The font the title is drawn with at the button's current width.
    QFont fittedTitleFont() const;

    const QColor &tintColor() const { return tint; }
    void setTintColor(const QColor &color);
    bool adjustsImageWhenHighlighted() const { return dimWhenHighlighted; }
    void setAdjustsImageWhenHighlighted(bool on);
    bool adjustsImageWhenDisabled() const { return dimWhenDisabled; }
    void setAdjustsImageWhenDisabled(bool on);
    const QMarginsF &imageEdgeInsets() const { return imageInsets; }
    void setImageEdgeInsets(const QMarginsF &insets);
    void setContentAlignment(ContentAlignment horizontal, ContentAlignment vertical);
    // Where the current picture is drawn, in the button's coordinates.
    QRectF imageRect() const;

    const QColor &backgroundColor() const { return background; }
    void setBackgroundColor(const QColor &color);
    double cornerRadius() const { return radius; }
    void setCornerRadius(double value);
    double borderWidth() const { return border; }
    void setBorderWidth(double value);
    const QColor &borderColor() const { return borderCol; }
    void setBorderColor(const QColor &color);

    QSize sizeHint() const override;

protected:
    // Runs on every size change; subclasses adjust their look to the new size here.
    virtual void layoutSubviews() {}

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Picture
    {
        Image image;
        Rendering rendering = Rendering::Template;
    };

    QMap<State, QString> titles;
    QMap<State, QColor> titleColors;
    QMap<State, Picture> pictures;
    bool selected = false;
    QFont font;
    double minimumScale = 1.0;
    QColor tint{0x00, 0x7A, 0xFF};
    bool dimWhenHighlighted = true;
    bool dimWhenDisabled = true;
    QMarginsF imageInsets;
    ContentAlignment horizontalAlignment = ContentAlignment::Center;
    ContentAlignment verticalAlignment = ContentAlignment::Center;
    QColor background = Qt::transparent;
    QColor borderCol = Qt::transparent;
    double radius = 0.0;
    double border = 0.0;
};

} // namespace vexlo
