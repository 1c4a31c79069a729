#pragma once

#include "views/View.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

class QLabel;

namespace vexlo {

class ShadowEffect;

// A pill-shaped switch of equally wide item slots with a title each and a rounded thumb
// under the selected item. Titles under the thumb show in the selected style. Tapping
// selects (with exactly two items every tap flips to the other item); with `allowDrag` the
// thumb follows the finger, its width blending between neighbouring items.
//
// The look is built once, at the first layout pass, from the configuration values below;
// later changes to the look go through the change operations. The other values are read
// whenever they are used. Children: "containerView", "thumbContainerView", "thumbView",
// "selectedLabelsView", and the labels "itemLabel<i>" and "selectedItemLabel<i>".
class SegmentedSwitch : public View
{
    Q_OBJECT
    Q_PROPERTY(QRectF presentedThumbFrame READ presentedThumbFrame WRITE setPresentedThumbFrame)
    Q_PROPERTY(QRectF shadowLayerFrame READ shadowLayerFrame WRITE setShadowLayerFrame)

public:
    enum class DraggingState
    {
        none = 0,
        dragging = 1,
        cancel = 2
    };
    struct BounceOptions
    {
        double springDamping = 0.7;
        double springInitialVelocity = 0.2;
        // The platform's animation option set; no option changes how this switch moves.
        unsigned options = 0;
    };
    // A title with its font and colour.
    struct StyledTitle
    {
        QString text;
        QFont font;
        QColor color;
    };

    explicit SegmentedSwitch(QWidget *parent = nullptr);

    // Configuration, with its defaults.
    QFont defaultTextFont;
    QFont selectedTextFont;
    QColor defaultTextColor = Qt::black;
    QColor selectedTextColor = Qt::white;
    bool useGradient = true;
    QColor containerBackgroundColor{0xF4, 0xF4, 0xF4};
    QColor thumbColor = Qt::transparent;
    std::optional<QList<QColor>> thumbGradientColors =
        QList<QColor>{QColor(0xFF, 0xE9, 0x00), QColor(0xFF, 0xB4, 0x00)};
    QColor thumbShadowColor{0x9B, 0x9B, 0x9B};
    bool useShadow = true;
    QSizeF padding{30.0, 10.0};
    // Negative: half the height.
    double cornerRadius = -1.0;
    BounceOptions animationOptions;
    bool hasBounceAnimation = false;
    QStringList itemTitles{QStringLiteral("Item1"), QStringLiteral("Item2"),
                           QStringLiteral("Item3")};
    std::function<void(int index, const std::optional<QString> &title)> didSelectItemWith;
    std::function<void(DraggingState state)> didChangeDraggingState;
    bool allowDrag = true;
    bool allowChangeThumbWidth = true;

    bool noItemSelected() const { return noSelection; }
    // Hides (true) or shows (false) the thumb and the selected-style titles at once.
    void setNoItemSelected(bool on);

    // Selects from code, without the callback; before configuration it only stores the index
    // that the first layout applies. An index past the last item selects the last item.
    void selectItemAt(int index, bool animated);
    // The item under the thumb's centre; 0 before configuration or when there is none.
    int currentIndex() const;
    // The plain text of the item's default-style title; empty before configuration.
    QString titleForItem(int index) const;
    // The item's default-style and selected-style titles; none before configuration.
    std::optional<std::pair<StyledTitle, StyledTitle>> attributedTitlesForItem(int index) const;
    // After configuration, gives the item a new title in both styles and lays the control
    // out again; before it, does nothing.
    void changeTitle(const QString &text, int index);
    void changeAttributedTitle(const StyledTitle &defaultTitle, const StyledTitle &selectedTitle,
                               int index);
    void changeThumbShadowColor(const QColor &color);
    void changeThumbColor(const QColor &color);
    void changeBackgroundColor(const QColor &color);
    void changeThumbGradientColors(const QList<QColor> &colors);

    // The touch handlers; the mouse drives them, tests may call them directly. Points are in
    // the control's coordinates; an ended or cancelled touch may come without a point.
    void touchesBegan(const QPointF &point);
    void touchesMoved(const QPointF &point);
    void touchesEnded(const std::optional<QPointF> &point);
    void touchesCancelled(const std::optional<QPointF> &point);

    // State, for the owner and for tests.
    bool isConfigurated() const { return configured; }
    bool isDragging() const { return dragging; }
    int currentSelectedIndex() const { return selectedIndex; }
    double lastPointX() const { return lastX; }
    int itemCount() const { return int(itemTitles.size()); }
    // Where the thumb is going (the end of a running animation) and where it is drawn now.
    QRectF thumbFrame() const { return modelThumb; }
    QRectF presentedThumbFrame() const { return shownThumb; }
    QRectF shadowLayerFrame() const { return shadowFrame; }
    // The frame of the item's labels (both styles share it), in the container.
    QRectF labelFrame(int index) const;
    // The selected-title window: its frame in the container and its bounds' origin.
    QRectF selectedLabelsFrame() const;
    double selectedLabelsBoundsOriginX() const { return windowOriginX; }
    double containerCornerRadius() const;
    double thumbCornerRadius() const;
    // The width the thumb takes under the item.
    double thumbWidthForItem(int index) const;
    // The item whose slot holds x (clamped to the control).
    int itemAt(double x) const;

protected:
    void layoutSubviews() override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void configure();
    void setPresentedThumbFrame(const QRectF &frame);
    void setShadowLayerFrame(const QRectF &frame);
    void selectAt(double x, bool animated);
    void dragTo(double x);
    void finishTouch(QPointF point);
    QPointF clampTouch(const QPointF &point) const;
    double labelCentre(int index) const;
    double slotWidth() const;
    double containerHeight() const { return height(); }
    void applyLabelTitle(QLabel *label, const StyledTitle &title);
    void applyLabelGeometry();
    void updateShadow();

    QList<StyledTitle> attributedDefaultTitles;
    QList<StyledTitle> attributedSelectedTitles;
    QList<QLabel *> allItemLabels;
    QList<QLabel *> allSelectedItemLabels;
    QList<QRectF> labelFrames;
    View *containerView = nullptr;
    QWidget *thumbContainerView = nullptr;
    View *thumbView = nullptr;
    QWidget *selectedLabelsView = nullptr;
    ShadowEffect *shadowLayer = nullptr;
    QColor shadowLayerBackground = Qt::transparent;

    bool configured = false;
    bool dragging = false;
    bool touching = false;
    bool allowToChangeThumb = false;
    bool allowMove = false;
    bool noSelection = false;
    int selectedIndex = 0;
    double lastX = 0.0;
    double windowOriginX = 0.0;
    QRectF modelThumb;
    QRectF shownThumb;
    QRectF shadowFrame;
};

} // namespace vexlo
