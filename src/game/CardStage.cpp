#include "CardStage.h"

#include "CardTextView.h"
#include "ShadowEffect.h"
#include "StandardShadow.h"

#include <QApplication>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionGraphicsItem>

#include <cmath>

namespace vexlo {
namespace {

int &renderCounter()
{
    static int count = 0;
    return count;
}

// How far the standard shadow reaches beyond the card: the blur's spread around the
// inset path, moved down by the offset.
QMarginsF shadowMargins()
{
    const double spread = StandardShadow::blurRadius * 1.5 + 1.0 - StandardShadow::pathInset;
    return {spread - StandardShadow::offsetX, spread - StandardShadow::offsetY, spread + StandardShadow::offsetX,
            spread + StandardShadow::offsetY};
}

// One card on the stage. The card and its shadow are painted into a picture in device
// pixels at the card's tilt; moving the card only moves that picture. The picture is
// painted again when the card changes (it says so) or the tilt or pixel ratio does.
class CardProxy final : public QGraphicsProxyWidget
{
public:
    explicit CardProxy(CardTextView *card)
    {
        setWidget(card);
        QObject::connect(card, &CardTextView::contentChanged, this, [this] { invalidate(); });
    }

    QRectF boundingRect() const override
    {
        return QGraphicsProxyWidget::boundingRect().marginsAdded(shadowMargins());
    }

    void invalidate()
    {
        if (!spriteValid)
            return;
        spriteValid = false;
        update();
    }

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override
    {
        const QTransform world = painter->worldTransform();
        const QTransform linear(world.m11(), world.m12(), world.m21(), world.m22(), 0.0, 0.0);
        const qreal dpr = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        if (!spriteValid || linear != spriteLinear || dpr != spriteDpr)
            renderSprite(linear, dpr, option, widget);
        // The picture lands on whole device pixels, so it is copied, never resampled.
        const QPointF origin = world.map(QPointF(0.0, 0.0)) + spriteOffset;
        const QPointF snapped(std::round(origin.x() * dpr) / dpr, std::round(origin.y() * dpr) / dpr);
        painter->save();
        painter->setWorldTransform(QTransform());
        painter->drawImage(snapped, sprite);
        painter->restore();
    }

private:
    void renderSprite(const QTransform &linear, qreal dpr, const QStyleOptionGraphicsItem *option, QWidget *widget)
    {
        ++renderCounter();
        spriteValid = true;
        spriteLinear = linear;
        spriteDpr = dpr;
        const QRectF mapped = linear.mapRect(boundingRect());
        const QRect pixels = QRectF(mapped.topLeft() * dpr, mapped.size() * dpr).toAlignedRect();
        spriteOffset = QPointF(pixels.topLeft()) / dpr;
        sprite = QImage(pixels.size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
        sprite.setDevicePixelRatio(dpr);
        sprite.fill(Qt::transparent);

        QPainter p(&sprite);
        p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
        p.translate(-spriteOffset);
        p.setTransform(linear, true);
        const auto *card = qobject_cast<CardTextView *>(this->widget());
        if (card && card->layerShadowColor())
            drawShadow(p, *card->layerShadowColor());
        QStyleOptionGraphicsItem whole = *option;
        whole.exposedRect = rect();
        QGraphicsProxyWidget::paint(&p, &whole, widget);
    }

    void drawShadow(QPainter &p, const QColor &color)
    {
        const QRectF bounds = rect();
        const double inset = StandardShadow::pathInset;
        const QRectF shape = bounds.adjusted(inset, inset, -inset, -inset);
        if (shadow.isNull() || shadowShape != shape || shadowColor != color) {
            shadowShape = shape;
            shadowColor = color;
            const double spread = StandardShadow::blurRadius * 1.5 + 1.0;
            shadowArea = shape.adjusted(-spread, -spread, spread, spread);
            shadow = QImage(shadowArea.size().toSize() + QSize(1, 1), QImage::Format_ARGB32_Premultiplied);
            shadow.fill(Qt::transparent);
            {
                QPainter s(&shadow);
                s.translate(-shadowArea.topLeft());
                s.fillRect(shape, color);
            }
            blurImage(shadow, StandardShadow::blurRadius / 2.0);
        }
        p.save();
        p.setOpacity(p.opacity() * StandardShadow::opacity);
        p.drawImage(QRectF(shadowArea.topLeft() + QPointF(StandardShadow::offsetX, StandardShadow::offsetY),
                           QSizeF(shadow.size())),
                    shadow);
        p.restore();
    }

    QImage sprite;
    QPointF spriteOffset;
    QTransform spriteLinear;
    qreal spriteDpr = 0.0;
    bool spriteValid = false;

    QImage shadow;
    QRectF shadowShape;
    QRectF shadowArea;
    QColor shadowColor;
};

CardTextView *cardOf(QGraphicsItem *item)
{
    auto *proxy = dynamic_cast<QGraphicsProxyWidget *>(item);
    return proxy ? qobject_cast<CardTextView *>(proxy->widget()) : nullptr;
}

} // namespace

CardStage::CardStage(QWidget *parent) : QGraphicsView(parent)
{
    setObjectName(QStringLiteral("cardStage"));
    stageScene = new QGraphicsScene(this);
    // No index: a handful of moving items is found faster by a plain walk.
    stageScene->setItemIndexMethod(QGraphicsScene::NoIndex);
    setScene(stageScene);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setFocusPolicy(Qt::NoFocus);
    setBackgroundBrush(Qt::NoBrush);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    viewport()->setFocusPolicy(Qt::NoFocus);
    setStyleSheet(QStringLiteral("background: transparent"));
    setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    setOptimizationFlags(QGraphicsView::DontAdjustForAntialiasing);
    setViewportUpdateMode(QGraphicsView::MinimalViewportUpdate);
    setCacheMode(QGraphicsView::CacheNone);
}

CardStage::~CardStage() = default;

void CardStage::addCard(CardTextView *card)
{
    if (!card)
        return;
    const QRectF frame = card->geometry();
    auto *proxy = new CardProxy(card);
    proxy->setZValue(++topZ);
    stageScene->addItem(proxy);
    proxy->setPos(frame.topLeft());
    proxy->resize(frame.size());
    card->setRotation(card->rotation());
}

QList<CardTextView *> CardStage::cards() const
{
    QList<CardTextView *> list;
    const auto items = stageScene->items(Qt::AscendingOrder);
    for (QGraphicsItem *item : items)
        if (CardTextView *card = cardOf(item); card && !card->isRemoved())
            list.append(card);
    return list;
}

int CardStage::cardRenderCount() const
{
    return renderCounter();
}

void CardStage::setUserInteractionEnabled(bool on)
{
    interactionEnabled = on;
}

void CardStage::addGestureRecognizer(const SwipeGestureRecognizer &recognizer)
{
    recognizers.push_back(recognizer);
}

void CardStage::beginTouch(QMouseEvent *event)
{
    touchActive = true;
    for (SwipeGestureRecognizer &recognizer : recognizers)
        recognizer.touchesBegan(event->position(), event->timestamp());
    const QPoint point = event->position().toPoint();
    touchOnCards = itemAt(point) != nullptr;
    touchTarget = touchOnCards ? nullptr : widgetBeneath(point);
}

void CardStage::mousePressEvent(QMouseEvent *event)
{
    if (!interactionEnabled) {
        touchActive = false;
        event->accept();
        return;
    }
    beginTouch(event);
    if (touchOnCards)
        QGraphicsView::mousePressEvent(event);
    else
        forward(touchTarget, event, event->position());
}

void CardStage::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A quick second tap is another tap.
    mousePressEvent(event);
}

void CardStage::mouseMoveEvent(QMouseEvent *event)
{
    if (!touchActive || !interactionEnabled) {
        event->accept();
        return;
    }
    if (touchOnCards)
        QGraphicsView::mouseMoveEvent(event);
    else
        forward(touchTarget, event, event->position());
}

void CardStage::mouseReleaseEvent(QMouseEvent *event)
{
    if (!touchActive || !interactionEnabled) {
        touchActive = false;
        for (SwipeGestureRecognizer &recognizer : recognizers)
            recognizer.reset();
        event->accept();
        return;
    }
    touchActive = false;
    std::function<void()> swipe;
    for (SwipeGestureRecognizer &recognizer : recognizers)
        if (recognizer.touchesEnded(event->position(), event->timestamp()) && !swipe)
            swipe = recognizer.action();
    if (swipe) {
        // A recognised swipe takes the touch: what it started on is not tapped.
        cancelTouch(event);
        swipe();
        return;
    }
    if (touchOnCards)
        QGraphicsView::mouseReleaseEvent(event);
    else
        forward(touchTarget, event, event->position());
}

void CardStage::cancelTouch(QMouseEvent *event)
{
    // A release far outside everything: buttons go back to normal without a tap.
    const QPointF away(-100000.0, -100000.0);
    QMouseEvent cancel(QEvent::MouseButtonRelease, away, mapToGlobal(away.toPoint()), event->button(),
                       event->buttons(), event->modifiers(), event->pointingDevice());
    if (touchOnCards)
        QGraphicsView::mouseReleaseEvent(&cancel);
    else
        forward(touchTarget, &cancel, away);
}

void CardStage::wheelEvent(QWheelEvent *event)
{
    // The stage never scrolls.
    event->ignore();
}

void CardStage::keyPressEvent(QKeyEvent *event)
{
    // Arrow keys would scroll the view; the screen handles keys itself.
    event->ignore();
}

void CardStage::resizeEvent(QResizeEvent *event)
{
    QGraphicsView::resizeEvent(event);
    stageScene->setSceneRect(QRectF(QPointF(0, 0), QSizeF(viewport()->size())));
}

QWidget *CardStage::widgetBeneath(const QPoint &point)
{
    QWidget *host = parentWidget();
    if (!host)
        return nullptr;
    const bool wasTransparent = testAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    QWidget *under = host->childAt(viewport()->mapTo(host, point));
    setAttribute(Qt::WA_TransparentForMouseEvents, wasTransparent);
    return under ? under : host;
}

void CardStage::forward(QWidget *target, QMouseEvent *event, const QPointF &viewportPoint)
{
    if (!target) {
        event->accept();
        return;
    }
    const QPointF local = target->mapFromGlobal(viewport()->mapToGlobal(viewportPoint));
    const QPointF inWindow = target->mapTo(target->window(), local);
    QMouseEvent copy(event->type(), local, inWindow, event->globalPosition(), event->button(), event->buttons(),
                     event->modifiers(), event->pointingDevice());
    copy.setTimestamp(event->timestamp());
    QApplication::sendEvent(target, &copy);
    event->setAccepted(copy.isAccepted());
}

} // namespace vexlo
