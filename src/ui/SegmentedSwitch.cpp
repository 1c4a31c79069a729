/*
 * Builds the pill switch at its first layout pass: container, default-style labels, a thumb with
 * optional shadow and gradient, and above it a window of selected-style labels. Every later pass
 * recomputes equal slots and snaps the thumb to the remembered selectedIndex. modelThumb is the
 * thumb's target and is set at once; shownThumb is the drawn frame, written by the animation
 * through presentedThumbFrame, which also slides the selected-label window with the thumb. Mouse
 * events feed the touch handlers, which drag the thumb and, on release or cancel, select and
 * report an item.
 */
#include "ui/SegmentedSwitch.h"

#include "ui/Fonts.h"
#include "views/Animation.h"
#include "views/ShadowEffect.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace vexlo {
namespace {

// Duration of the animated thumb move in selectAt; layerDuration times the shadow frame's move.
constexpr double selectDuration = 0.3;
constexpr double layerDuration = 0.4;
// Gap above and below the thumb view inside its container; layoutSubviews and dragTo make the
// shadow frame 2 × 2.0 = 4 shorter than the control to match.
constexpr double thumbInset = 2.0;

// The thumb: its background colour, or the vertical gradient painted over it.
class ThumbView final : public View
{
public:
    using View::View;
    // Spread top to bottom, and painted only while gradientOn is set and the list is not empty.
    QList<QColor> gradientColors;
    bool gradientOn = false;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        paintBackground(painter);
        if (!gradientOn || gradientColors.isEmpty())
            return;
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF bounds(rect());
        QLinearGradient gradient(bounds.center().x(), bounds.top(), bounds.center().x(),
                                 bounds.bottom());
        const int count = int(gradientColors.size());
        // One colour gets a single stop at 0, which avoids dividing by zero; otherwise the stops
        // are spaced evenly, so three colours sit at 0, 0.5 and 1.
        for (int i = 0; i < count; ++i)
            gradient.setColorAt(count == 1 ? 0.0 : double(i) / (count - 1), gradientColors.at(i));
        // The radius is held to half the shorter side, so a 40 by 20 thumb asked for radius 15
        // gets 10.
        const double r =
            std::clamp(cornerRadius(), 0.0, std::min(bounds.width(), bounds.height()) / 2.0);
        QPainterPath path;
        path.addRoundedRect(bounds, r, r);
        painter.fillPath(path, gradient);
    }
};

ThumbView *asThumb(View *view)
{
    // This cast holds only because configure always creates thumbView as a ThumbView.
    return static_cast<ThumbView *>(view);
}

// The text's natural single-block size.
QSizeF fittedSize(const SegmentedSwitch::StyledTitle &title)
{
    // The size is rounded up (41.3 becomes 42), so a label given this width holds the whole text.
    const QSizeF size = QFontMetricsF(title.font).size(0, title.text);
    return {std::ceil(size.width()), std::ceil(size.height())};
}

} // namespace

SegmentedSwitch::SegmentedSwitch(QWidget *parent)
    : View(parent), defaultTextFont(namedFont(FontName::helveticaNeueLight, 12)),
      selectedTextFont(namedFont(FontName::helveticaNeueLight, 12))
{
    setObjectName(QStringLiteral("segmentedSwitch"));
}

double SegmentedSwitch::slotWidth() const
{
    const int n = itemCount();
    // Each slot gets an equal share, so width 300 with three items gives slots of 100. With no
    // items the result is 0, not a division by zero.
    return n > 0 ? width() / double(n) : 0.0;
}

QRectF SegmentedSwitch::labelFrame(int index) const
{
    // An out-of-range index gives an empty rectangle, so its labelCentre is 0.
    return index >= 0 && index < labelFrames.size() ? labelFrames.at(index) : QRectF();
}

double SegmentedSwitch::labelCentre(int index) const
{
    return labelFrame(index).center().x();
}

QRectF SegmentedSwitch::selectedLabelsFrame() const
{
    // Follows modelThumb, the target, not the frame drawn mid-animation.
    return selectedLabelsView ? QRectF(modelThumb.x(), 0, modelThumb.width(), containerHeight())
                              : QRectF();
}

double SegmentedSwitch::containerCornerRadius() const
{
    // A negative cornerRadius makes the pill fully round: height 30 gives 15 here, and (30 - 4) /
    // 2 = 13 for the inset thumb.
    return cornerRadius < 0.0 ? containerHeight() / 2.0 : cornerRadius;
}

double SegmentedSwitch::thumbCornerRadius() const
{
    return cornerRadius < 0.0 ? (containerHeight() - 2 * thumbInset) / 2.0 : cornerRadius;
}

int SegmentedSwitch::itemAt(double x) const
{
    const int n = itemCount();
    if (n == 0)
        return 0;
    const double w = width();
    // The clamp and the min below send x at or past the right edge to the last item. At width 300
    // with three items, x = 300 gives floor(3) = 3, held to 2, and x = 150 gives 1.
    x = std::clamp(x, 0.0, w);
    const double s = slotWidth();
    if (s <= 0.0)
        return 0;
    return std::min(n - 1, int(std::floor(x / s)));
}

double SegmentedSwitch::thumbWidthForItem(int index) const
{
    const int n = itemCount();
    double w = slotWidth();
    // With width changes off, or before the labels are laid out, every thumb is one slot wide.
    if (allowChangeThumbWidth && index >= 0 && index < labelFrames.size()) {
        // The end items reach the control's edge, so a first label centred at 50 gives width 100.
        // A middle label 40 wide, plus a padding height of 10, gives 50.
        if (index == 0)
            w = 2.0 * labelCentre(0);
        else if (index == n - 1)
            w = 2.0 * (width() - labelCentre(index));
        else
            w = labelFrames.at(index).width() + padding.height();
    }
    // The thumb is never narrower than the control is tall: at height 30, a width of 50 stands but
    // 20 becomes 30.
    return std::max(w, containerHeight());
}

void SegmentedSwitch::setNoItemSelected(bool on)
{
    noSelection = on;
    // Before configuration only the flag is stored, and configure hides the parts itself at the
    // end.
    if (!configured)
        return;
    thumbContainerView->setVisible(!on);
    selectedLabelsView->setVisible(!on);
}

void SegmentedSwitch::applyLabelTitle(QLabel *label, const StyledTitle &title)
{
    label->setText(title.text);
    label->setFont(title.font);
    QPalette palette = label->palette();
    // QLabel draws its text in the WindowText role.
    palette.setColor(QPalette::WindowText, title.color);
    label->setPalette(palette);
}

void SegmentedSwitch::configure()
{
    const int n = itemCount();
    // 1. Styled titles.
    attributedDefaultTitles.clear();
    attributedSelectedTitles.clear();
    // Both styles take the fonts and colours set at this moment. Later changes to those fields
    // reach the labels only through the change operations.
    for (const QString &title : std::as_const(itemTitles)) {
        attributedDefaultTitles.append({title, defaultTextFont, defaultTextColor});
        attributedSelectedTitles.append({title, selectedTextFont, selectedTextColor});
    }

    // 2. Grow to fit the widest and tallest title; never shrink.
    double widest = 0.0, tallest = 0.0;
    // Both styles are measured, because a bolder selected font may need more room.
    for (const auto *titles : {&attributedDefaultTitles, &attributedSelectedTitles})
        for (const StyledTitle &title : *titles) {
            const QSizeF size = fittedSize(title);
            widest = std::max(widest, size.width());
            tallest = std::max(tallest, size.height());
        }
    // Each slot must hold the widest title plus the horizontal padding. Widest 42, padding 30 and
    // three items need 216, so a 300-wide control keeps its size and a 200-wide one grows to 216.
    const double grownWidth = std::max(double(width()), (widest + padding.width()) * n);
    const double grownHeight = std::max(double(height()), tallest + padding.height());
    if (grownWidth > width() || grownHeight > height())
        resize(int(std::ceil(grownWidth)), int(std::ceil(grownHeight)));

    // 3. The pill.
    containerView = new View(this);
    containerView->setObjectName(QStringLiteral("containerView"));
    // Sized now so the labels have a parent of the right size; layoutSubviews sets it again on
    // every pass.
    containerView->setGeometry(rect());
    containerView->setBackgroundColor(containerBackgroundColor);

    // 4. Default-style labels.
    auto makeLabel = [](QWidget *parent, const QString &name) {
        auto *label = new QLabel(parent);
        label->setObjectName(name);
        label->setAlignment(Qt::AlignCenter);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(false);
        // Presses pass through the labels to the switch, whose own handlers drive the touches.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        return label;
    };
    // Created before the thumb, so as earlier siblings these labels are painted beneath it.
    for (int i = 0; i < n; ++i) {
        QLabel *label = makeLabel(containerView, QStringLiteral("itemLabel%1").arg(i));
        applyLabelTitle(label, attributedDefaultTitles.at(i));
        allItemLabels.append(label);
    }

    // 5. The thumb.
    thumbContainerView = new QWidget(containerView);
    thumbContainerView->setObjectName(QStringLiteral("thumbContainerView"));
    thumbContainerView->setAttribute(Qt::WA_TransparentForMouseEvents);
    thumbView = new ThumbView(thumbContainerView);
    thumbView->setObjectName(QStringLiteral("thumbView"));
    thumbView->setBackgroundColor(thumbColor);

    // 6. Its shadow, cast by a layer of the thumb's colour (a clear layer casts none).
    if (useShadow) {
        // The effect sits on the thumb's container; updateShadow sets its rounded rectangle from
        // shadowFrame.
        shadowLayer = new ShadowEffect(thumbContainerView);
        shadowLayer->setColor(thumbShadowColor);
        shadowLayer->setOffset({0.0, 1.0});
        shadowLayer->setShadowOpacity(0.6);
        shadowLayer->setBlurRadius(3.0);
        // updateShadow enables the shadow only when this colour is not fully clear, so the default
        // transparent thumbColor draws no shadow.
        shadowLayerBackground = thumbColor;
        thumbContainerView->setGraphicsEffect(shadowLayer);
    }

    // 7. The gradient over the thumb.
    if (thumbGradientColors && useGradient) {
        // Needs both a colour list and useGradient. The background is then cleared, so only the
        // gradient shows.
        asThumb(thumbView)->gradientColors = *thumbGradientColors;
        asThumb(thumbView)->gradientOn = true;
        thumbView->setBackgroundColor(Qt::transparent);
    }

    // 8. The window of selected-style titles above the thumb.
    selectedLabelsView = new QWidget(containerView);
    // Created after the thumb, so this window is stacked above it and its titles show over the
    // thumb.
    selectedLabelsView->setObjectName(QStringLiteral("selectedLabelsView"));
    selectedLabelsView->setAttribute(Qt::WA_TransparentForMouseEvents);
    for (int i = 0; i < n; ++i) {
        QLabel *label = makeLabel(selectedLabelsView, QStringLiteral("selectedItemLabel%1").arg(i));
        applyLabelTitle(label, attributedSelectedTitles.at(i));
        allSelectedItemLabels.append(label);
    }
    // Children created after their parent is visible stay hidden until shown, so each one is shown
    // here.
    containerView->show();
    thumbContainerView->show();
    thumbView->show();
    selectedLabelsView->show();
    if (noSelection) {
        thumbContainerView->hide();
        selectedLabelsView->hide();
    }

    // 9.
    configured = true;
}

void SegmentedSwitch::layoutSubviews()
{
    // Configuration is lazy, so the configuration fields may be set at any time before the first
    // layout.
    if (!configured)
        configure();
    const double h = containerHeight();
    containerView->setGeometry(rect());
    containerView->setCornerRadius(containerCornerRadius());
    selectedLabelsView->setGeometry(rect());
    applyLabelGeometry();

    thumbView->setCornerRadius(thumbCornerRadius());
    // Only the heights follow the new size here. With items, selectItemAt below replaces both
    // frames anyway.
    const QRectF thumb(modelThumb.x(), 0.0, modelThumb.width(), h);
    modelThumb = thumb;
    setPresentedThumbFrame(QRectF(shownThumb.x(), 0.0, shownThumb.width(), h));
    setShadowLayerFrame(QRectF(0.0, 0.0, thumb.width(), h - 2 * thumbInset));

    // Snaps the thumb, unanimated, to the remembered item, so a resize or a title change keeps the
    // selection.
    if (itemCount() > 0)
        selectItemAt(selectedIndex, false);
}

void SegmentedSwitch::applyLabelGeometry()
{
    const int n = itemCount();
    const double s = slotWidth();
    labelFrames.clear();
    // Each label is as wide as its text but no wider than its slot, and centred in it. Slot 100
    // and text 42 put label 1 at x 129 with width 42.
    for (int i = 0; i < n && i < attributedDefaultTitles.size(); ++i) {
        const double fitted = fittedSize(attributedDefaultTitles.at(i)).width();
        const double w = std::min(s, fitted);
        const QRectF frame(s * i + (s - w) / 2.0, 0.0, w, height());
        labelFrames.append(frame);
        allItemLabels.at(i)->setGeometry(frame.toAlignedRect());
    }
    // The selected-style labels sit at the same places, seen through the window.
    for (int i = 0; i < allSelectedItemLabels.size() && i < labelFrames.size(); ++i) {
        // The window's content is shifted left by the window's own x, so each selected label lands
        // over its default one.
        const QRectF frame = labelFrames.at(i).translated(-windowOriginX, 0.0);
        allSelectedItemLabels.at(i)->setGeometry(frame.toAlignedRect());
    }
}

void SegmentedSwitch::setPresentedThumbFrame(const QRectF &frame)
{
    // The animation writes this property at every step. The frame is kept even before
    // configuration, so the getter reports it.
    shownThumb = frame;
    if (!configured)
        return;
    const QRect rounded = frame.toRect();
    thumbContainerView->setGeometry(rounded);
    // The visible thumb is inset by thumbInset at top and bottom, and its height never goes below
    // 0.
    thumbView->setGeometry(0, int(thumbInset), rounded.width(),
                           std::max(0, rounded.height() - int(2 * thumbInset)));
    // The window of selected titles covers exactly the thumb's horizontal extent, and its
    // content moves the other way, so the titles stay where the default ones are.
    windowOriginX = frame.x();
    selectedLabelsView->setGeometry(rounded.x(), 0, rounded.width(), height());
    // The rounded x matches the window's integer geometry. A thumb at 129.6 puts the window at
    // 130, so label 1 sits at 129 - 130 = -1 inside it.
    for (int i = 0; i < allSelectedItemLabels.size() && i < labelFrames.size(); ++i)
        allSelectedItemLabels.at(i)->setGeometry(
            labelFrames.at(i).translated(-rounded.x(), 0.0).toAlignedRect());
}

void SegmentedSwitch::setShadowLayerFrame(const QRectF &frame)
{
    shadowFrame = frame;
    updateShadow();
}

void SegmentedSwitch::updateShadow()
{
    // With useShadow off no effect exists, and the frame is only stored.
    if (!shadowLayer)
        return;
    shadowLayer->setShadowEnabled(shadowLayerBackground.alpha() > 0);
    // Capped at half the shorter side of the shadow frame, like the thumb's gradient.
    const double r = std::clamp(thumbCornerRadius(), 0.0,
                                std::min(shadowFrame.width(), shadowFrame.height()) / 2.0);
    shadowLayer->setShadowRoundedRect(shadowFrame, r);
}

void SegmentedSwitch::selectItemAt(int index, bool animated)
{
    // Before configuration the index is kept as given; clamping waits for the first layout, which
    // calls back in here.
    if (!configured) {
        selectedIndex = index;
        return;
    }
    const int n = itemCount();
    if (n == 0)
        return;
    // An out-of-range index is clamped: 5 with three items selects item 2, and -1 selects item 0.
    const int item = std::clamp(index, 0, n - 1);
    // Remembered, so that later layout passes keep this item rather than an older one.
    selectedIndex = item;
    selectedLabelsView->setVisible(!noSelection);
    // The label's centre lies in that item's slot, so itemAt in selectAt finds the same item.
    selectAt(labelCentre(item), animated);
}

void SegmentedSwitch::selectAt(double x, bool animated)
{
    // Each selection brings back the thumb and its title window.
    thumbContainerView->show();
    selectedLabelsView->show();
    lastX = x;
    const int item = itemAt(x);
    // The width comes from the item holding x, but the thumb is centred on that item's label. A
    // point anywhere in a slot therefore lands the thumb on the item's centre.
    const double w = thumbWidthForItem(item);
    const double h = containerHeight();

    // The shadow frame moves on its own, longer timing.
    const QRectF layer(0.0, 0.0, w, h);
    if (animated) {
        AnimationOptions options;
        options.duration = layerDuration;
        Animation::animateProperty(this, "shadowLayerFrame", layer, options);
    } else {
        Animation::stop(this, "shadowLayerFrame");
        setShadowLayerFrame(layer);
    }

    const QRectF target(labelCentre(item) - w / 2.0, 0.0, w, h);
    // Stored at once, so thumbFrame and currentIndex report the destination while the drawn frame
    // still moves.
    modelThumb = target;
    if (!animated) {
        Animation::stop(this, "presentedThumbFrame");
        setPresentedThumbFrame(target);
        return;
    }
    AnimationOptions options;
    options.duration = selectDuration;
    // Spring values apply only with hasBounceAnimation; BounceOptions::options is never read.
    if (hasBounceAnimation)
        options.spring =
            Spring{animationOptions.springDamping, animationOptions.springInitialVelocity};
    Animation::animateProperty(this, "presentedThumbFrame", target, options);
}

int SegmentedSwitch::currentIndex() const
{
    if (!configured || itemCount() == 0)
        return 0;
    // Reads modelThumb, so during an animation this is the item being moved to.
    return itemAt(modelThumb.center().x());
}

QString SegmentedSwitch::titleForItem(int index) const
{
    if (index < 0 || index >= attributedDefaultTitles.size())
        return {};
    return attributedDefaultTitles.at(index).text;
}

std::optional<std::pair<SegmentedSwitch::StyledTitle, SegmentedSwitch::StyledTitle>>
SegmentedSwitch::attributedTitlesForItem(int index) const
{
    if (index < 0 || index >= attributedDefaultTitles.size() ||
        index >= attributedSelectedTitles.size())
        return std::nullopt;
    return std::make_pair(attributedDefaultTitles.at(index), attributedSelectedTitles.at(index));
}

void SegmentedSwitch::changeTitle(const QString &text, int index)
{
    changeAttributedTitle({text, defaultTextFont, defaultTextColor},
                          {text, selectedTextFont, selectedTextColor}, index);
}

void SegmentedSwitch::changeAttributedTitle(const StyledTitle &defaultTitle,
                                            const StyledTitle &selectedTitle, int index)
{
    // Out-of-range indexes are ignored, which keeps the title lists and the label lists the same
    // length.
    if (!configured || index < 0 || index >= attributedDefaultTitles.size())
        return;
    attributedDefaultTitles[index] = defaultTitle;
    attributedSelectedTitles[index] = selectedTitle;
    applyLabelTitle(allItemLabels.at(index), defaultTitle);
    applyLabelTitle(allSelectedItemLabels.at(index), selectedTitle);
    if (index < itemTitles.size())
        itemTitles[index] = defaultTitle.text;
    // A new text can change the label's fitted width, so the labels and the thumb are laid out
    // again.
    setNeedsLayout();
    layoutIfNeeded();
}

void SegmentedSwitch::changeThumbShadowColor(const QColor &color)
{
    thumbShadowColor = color;
    if (configured && shadowLayer)
        shadowLayer->setColor(color);
}

void SegmentedSwitch::changeThumbColor(const QColor &color)
{
    thumbColor = color;
    if (configured)
        thumbView->setBackgroundColor(color);
}

void SegmentedSwitch::changeBackgroundColor(const QColor &color)
{
    containerBackgroundColor = color;
    if (configured)
        containerView->setBackgroundColor(color);
}

void SegmentedSwitch::changeThumbGradientColors(const QList<QColor> &colors)
{
    thumbGradientColors = colors;
    // The colours are stored for later. On an existing thumb gradientOn is left unchanged, so they
    // show only if configure turned the gradient on.
    if (thumbView) {
        asThumb(thumbView)->gradientColors = colors;
        thumbView->update();
    }
}

QPointF SegmentedSwitch::clampTouch(const QPointF &point) const
{
    const int n = itemCount();
    // Touches are held between the first and last label centres, widened by 0.1 on each side.
    // std::max keeps the upper bound at or above the lower one, as std::clamp requires, and y goes
    // to the control's middle.
    const double low = labelCentre(0) - 0.1;
    const double high = labelCentre(n - 1) + 0.1;
    return {std::clamp(point.x(), low, std::max(low, high)), containerHeight() / 2.0};
}

void SegmentedSwitch::touchesBegan(const QPointF &point)
{
    touching = true;
    // With exactly two items, a touch that never moves the thumb flips the selection on release.
    allowToChangeThumb = itemCount() == 2;
    // Only a press inside the thumb's target frame may move the thumb.
    allowMove = modelThumb.contains(point);
}

void SegmentedSwitch::touchesMoved(const QPointF &point)
{
    if (!allowDrag)
        return;
    // Dragging is reported on every move, even when the press began off the thumb and nothing
    // moves.
    dragging = true;
    if (didChangeDraggingState)
        didChangeDraggingState(DraggingState::dragging);
    if (allowMove && configured && itemCount() > 0) {
        // Moving the thumb cancels the two-item flip, so release selects the item under the
        // finger.
        allowToChangeThumb = false;
        dragTo(clampTouch(point).x());
    }
}

void SegmentedSwitch::dragTo(double x)
{
    lastX = x;
    const int n = itemCount();
    double w = slotWidth();
    if (allowChangeThumbWidth) {
        const int item = itemAt(x);
        const double centre = labelCentre(item);
        int leftItem = item, rightItem = item;
        // x is paired with the neighbour on its own side of the item's centre. On the last item,
        // at or past its centre, the pair is the previous item and the last one, which gives the
        // last item's width.
        if (x < centre && item > 0)
            leftItem = item - 1;
        else if (x > centre && item < n - 1)
            rightItem = item + 1;
        else if (item == n - 1 && x >= centre && n > 1)
            leftItem = item - 1;
        const double wL = thumbWidthForItem(leftItem), wR = thumbWidthForItem(rightItem);
        if (leftItem == rightItem) {
            w = wL;
        } else {
            const double cL = labelCentre(leftItem), cR = labelCentre(rightItem);
            const double span = cR - cL;
            const double along = std::clamp(x - cL, 0.0, span);
            // The width blends linearly: centres 50 and 150 with widths 100 and 50, at x = 100,
            // give 100 + (50 - 100) × 50 / 100 = 75.
            w = span > 0.0 ? wL + (wR - wL) * along / span : wL;
        }
    }
    const double h = containerHeight();
    // The thumb's centre never passes the centres of the end labels.
    const double centreX = std::clamp(x, labelCentre(0), labelCentre(n - 1));
    const QRectF frame(centreX - w / 2.0, modelThumb.y(), w, h);
    // Running animations are stopped before the frames are set directly, so an animation cannot
    // pull the thumb away from the finger.
    Animation::stop(this, "presentedThumbFrame");
    Animation::stop(this, "shadowLayerFrame");
    modelThumb = frame;
    setPresentedThumbFrame(frame);
    setShadowLayerFrame(QRectF(0.0, 0.0, w, h - 2 * thumbInset));
}

void SegmentedSwitch::touchesEnded(const std::optional<QPointF> &point)
{
    touching = false;
    dragging = false;
    if (didChangeDraggingState)
        didChangeDraggingState(DraggingState::none);
    // Without a point the thumb stays where it was dragged, and nothing is selected or reported.
    if (!point)
        return;
    finishTouch(*point);
}

void SegmentedSwitch::touchesCancelled(const std::optional<QPointF> &point)
{
    touching = false;
    dragging = false;
    if (didChangeDraggingState)
        didChangeDraggingState(DraggingState::cancel);
    // A cancel still selects. With no point it uses the control's centre, so x = 150 on a 300-wide
    // control picks the middle of three items.
    finishTouch(point ? *point : QPointF(width() / 2.0, height() / 2.0));
}

void SegmentedSwitch::finishTouch(QPointF point)
{
    if (!configured || itemCount() == 0)
        return;
    if (itemCount() == 2 && allowToChangeThumb) {
        // With two items every tap flips, wherever it lands.
        const int other = currentIndex() == 1 ? 0 : 1;
        // The other item is found from modelThumb, so a second tap during the animation flips
        // back.
        point = QPointF(labelCentre(other), containerHeight() / 2.0);
    }
    const QPointF clamped = clampTouch(point);
    selectAt(clamped.x(), true);
    // Taken from the same clamped x that selectAt used, so the reported index is the item the
    // thumb goes to.
    const int index = itemAt(clamped.x());
    selectedIndex = index;
    if (didSelectItemWith)
        didSelectItemWith(index, titleForItem(index));
    // Reset, so touchesBegan decides afresh on the next touch.
    allowToChangeThumb = false;
}

void SegmentedSwitch::mousePressEvent(QMouseEvent *event)
{
    // Only the left button starts a touch.
    if (event->button() != Qt::LeftButton)
        return;
    event->accept();
    touchesBegan(event->position());
}

void SegmentedSwitch::mouseMoveEvent(QMouseEvent *event)
{
    // Moves count only between a left-button press and its release.
    if (!touching)
        return;
    event->accept();
    touchesMoved(event->position());
}

void SegmentedSwitch::mouseReleaseEvent(QMouseEvent *event)
{
    if (!touching || event->button() != Qt::LeftButton)
        return;
    event->accept();
    touchesEnded(event->position());
}

void SegmentedSwitch::hideEvent(QHideEvent *event)
{
    // The base handler runs first. The cancel below has no point, so it selects at the control's
    // centre.
    View::hideEvent(event);
    // A touch that the window takes away is cancelled, as the phone does.
    if (touching)
        touchesCancelled(std::nullopt);
}

} // namespace vexlo
