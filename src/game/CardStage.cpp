#include "game/CardStage.h"

#include "game/CardTextView.h"
#include "game/CardTitleLabel.h"
#include "screens/WindowHost.h"
#include "ui/DefaultButton.h"
#include "ui/StandardShadow.h"
#include "views/ImageView.h"
#include "views/Shadow.h"

#include <QApplication>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionGraphicsItem>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

namespace vexlo {

// A copy of the upright picture under a part, made with the card ahead of its deal: a copy
// made at the deal would write to fresh memory, which is slow to come by on some systems.
struct CardPatch
{
    QPointer<QWidget> part;
    QRect rect;
    QImage piece;
};

namespace {

int &renderCounter()
{
    static int count = 0;
    return count;
}

// What casts a card's standard shadow: its bounds inset on every side, moved down.
QRectF shadowCaster(const QRectF &card)
{
    const double inset = StandardShadow::pathInset;
    return card.adjusted(inset, inset, -inset, -inset);
}

constexpr QPointF shadowOffset(StandardShadow::offsetX, StandardShadow::offsetY);

// The card's bounds with its shadow's reach.
QRectF withShadow(const QRectF &card)
{
    return card.united(shadowReach(shadowCaster(card), shadowOffset, StandardShadow::blurRadius));
}

// Where the upright picture of a card of that size lies, in device pixels of the card's
// coordinates: the card and its shadow's reach, on whole pixels.
QRect uprightPixels(const QSizeF &cardSize, qreal dpr)
{
    const QRectF bounds = withShadow(QRectF(QPointF(), cardSize));
    return QRectF(bounds.topLeft() * dpr, bounds.size() * dpr).toAlignedRect();
}

// The upright picture before the card is painted into it: its shadow, if it has one.
QImage uprightBase(const QSizeF &cardSize, const std::optional<QColor> &shadowColor, qreal dpr)
{
    const QRect pixels = uprightPixels(cardSize, dpr);
    const QSize size = pixels.size().expandedTo(QSize(1, 1));
    QImage upright;
    if (shadowColor) {
        const QRectF shape = shadowCaster(QRectF(QPointF(), cardSize)).translated(shadowOffset);
        QColor color = *shadowColor;
        color.setAlphaF(color.alphaF() * StandardShadow::opacity);
        upright = renderShadowOnCanvas(
            size, QRectF(shape.topLeft() * dpr - QPointF(pixels.topLeft()), shape.size() * dpr),
            color.rgba(), StandardShadow::blurRadius * dpr);
    } else {
        upright = QImage(size, QImage::Format_ARGB32_Premultiplied);
        upright.fill(Qt::transparent);
    }
    upright.setDevicePixelRatio(dpr);
    return upright;
}

// Lets `paint` draw into the card's own part of its upright picture, which starts on a whole
// pixel: to the widgets and their effects it is a picture of the card's size.
void paintCardPart(QImage &upright, const QSizeF &cardSize, qreal dpr,
                   const std::function<void(QPainter &)> &paint)
{
    const QPoint at = -uprightPixels(cardSize, dpr).topLeft();
    const QSize cardPixels =
        (cardSize * dpr).toSize().boundedTo(upright.size() - QSize(at.x(), at.y()));
    uchar *const first =
        upright.bits() + qsizetype(at.y()) * upright.bytesPerLine() + qsizetype(at.x()) * 4;
    QImage part(first, cardPixels.width(), cardPixels.height(), upright.bytesPerLine(),
                QImage::Format_ARGB32_Premultiplied);
    part.setDevicePixelRatio(dpr);
    QPainter u(&part);
    u.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    paint(u);
}

// What a dealt card adds to the picture it was prepared with: its picture and its text.
std::vector<QWidget *> dealtParts(CardTextView &card)
{
    std::vector<QWidget *> parts;
    for (QWidget *part : {static_cast<QWidget *>(card.webViewContainer.data()),
                          static_cast<QWidget *>(card.titleLabel.data())})
        if (part && part->isVisibleTo(&card))
            parts.push_back(part);
    return parts;
}

void paintDealtParts(CardTextView &card, QPainter &painter)
{
    for (QWidget *part : dealtParts(card))
        part->render(&painter, part->mapTo(&card, QPoint()), QRegion(), QWidget::DrawChildren);
}

// A card's picture at its tilt, in device pixels, and where it lies from the card's origin.
struct Turned
{
    QImage sprite;
    QPointF offset;
};

// Turns the upright picture of a card (card and shadow) by `linear`, as the phone turns a
// layer: one picture, resampled once.
Turned turn(const QImage &upright, const QSizeF &cardSize, const QRectF &bounds,
            const QTransform &linear, qreal dpr)
{
    const QPointF uprightOrigin = QPointF(uprightPixels(cardSize, dpr).topLeft()) / dpr;
    const QRectF mapped = linear.mapRect(bounds);
    const QRect pixels = QRectF(mapped.topLeft() * dpr, mapped.size() * dpr).toAlignedRect();
    Turned turned{QImage(pixels.size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied),
                  QPointF(pixels.topLeft()) / dpr};
    turned.sprite.setDevicePixelRatio(dpr);
    turned.sprite.fill(Qt::transparent);
    QPainter p(&turned.sprite);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    p.translate(-turned.offset);
    p.setTransform(linear, true);
    p.drawImage(QRectF(uprightOrigin, QSizeF(upright.size()) / dpr), upright);
    return turned;
}

// The pixels of `piece` (a copy of `whole` from `at`, painted over since) that differ from
// `whole`, as a rectangle in `piece`.
QRect changedPixels(const QImage &piece, const QImage &whole, const QPoint &at)
{
    int top = piece.height(), bottom = -1, left = piece.width(), right = -1;
    for (int y = 0; y < piece.height(); ++y) {
        const auto *now = reinterpret_cast<const QRgb *>(piece.constScanLine(y));
        const auto *before = reinterpret_cast<const QRgb *>(whole.constScanLine(at.y() + y)) + at.x();
        if (std::equal(now, now + piece.width(), before))
            continue;
        top = std::min(top, y);
        bottom = y;
        int first = 0;
        while (now[first] == before[first])
            ++first;
        int last = piece.width() - 1;
        while (now[last] == before[last])
            --last;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    return bottom < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// The patch of a card's upright picture under one of its parts, in the picture's pixels.
QRect patchUnder(const CardTextView &card, const QWidget &part, const QImage &upright, qreal dpr)
{
    const QPointF uprightOrigin = QPointF(uprightPixels(card.size(), dpr).topLeft()) / dpr;
    const QRectF inCard(QPointF(part.mapTo(&card, QPoint())), QSizeF(part.size()));
    return QRectF((inCard.topLeft() - uprightOrigin) * dpr, inCard.size() * dpr).toAlignedRect() &
           upright.rect();
}

// Paints a dealt card's picture and text onto its turned picture, made before they were
// set. The text is drawn turned, straight onto the turned face, as text is drawn at any
// angle. The picture is painted upright over its own patch of the upright picture the card
// was turned from, and the patch is turned the same way as the whole was: its pixels come
// out as if the whole card had been turned with them.
void paintPartsTurned(CardTextView &card, const QImage &upright, Turned &turned,
                      const QTransform &linear, qreal dpr, std::vector<CardPatch> &copied)
{
    const QSizeF cardSize = card.size();
    const QPointF uprightOrigin = QPointF(uprightPixels(cardSize, dpr).topLeft()) / dpr;
    QPainter p(&turned.sprite);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    p.translate(-turned.offset);
    p.setTransform(linear, true);
    for (QWidget *part : dealtParts(card)) {
        const QRectF inCard(QPointF(part->mapTo(&card, QPoint())), QSizeF(part->size()));
        if (part == card.titleLabel.data()) {
            // Turning a patch of text costs Qt's helper threads more than drawing it turned.
            p.save();
            p.translate(inCard.topLeft());
            part->render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
            p.restore();
            continue;
        }
        const QRect patch = patchUnder(card, *part, upright, dpr);
        if (patch.isEmpty())
            continue;
        const auto ready = std::find_if(copied.begin(), copied.end(), [&](const CardPatch &c) {
            return c.part == part && c.rect == patch;
        });
        QImage piece = ready != copied.end() ? std::move(ready->piece) : upright.copy(patch);
        piece.setDevicePixelRatio(dpr);
        {
            QPainter u(&piece);
            u.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
            u.translate(inCard.topLeft() - uprightOrigin - QPointF(patch.topLeft()) / dpr);
            part->render(&u, QPoint(), QRegion(), QWidget::DrawChildren);
        }
        // Only what the part changed is turned (its text, its picture, not the empty face
        // around them), with two pixels of the face around it for the resampling.
        const QRect changed = changedPixels(piece, upright, patch.topLeft());
        if (changed.isEmpty())
            continue;
        const QRect drawn = changed.adjusted(-2, -2, 2, 2) & piece.rect();
        p.drawImage(QRectF(uprightOrigin + QPointF(patch.topLeft() + drawn.topLeft()) / dpr,
                           QSizeF(drawn.size()) / dpr),
                    piece, QRectF(drawn));
    }
}

} // namespace

// A card's picture, painted ahead of its deal while it showed no picture and no text:
// upright, and turned by the tilt it was given then.
struct CardShell
{
    QPointer<CardTextView> card;
    QImage upright;
    QImage turned;
    QPointF turnedOffset;
    QTransform linear;
    qreal dpr = 0.0;
    QSizeF size;
    std::optional<QColor> shadow;
    std::vector<CardPatch> patches;

    // Whether the card still looks as it did then, apart from what its deal adds.
    bool isFor(const CardTextView &dealt, qreal pixelRatio) const
    {
        return card == &dealt && !upright.isNull() && dpr == pixelRatio &&
               QSizeF(dealt.size()) == size && dealt.layerShadowColor() == shadow &&
               dealt.nextButton && !dealt.nextButton->isDown();
    }
    // And whether it is shown at the tilt it was turned by.
    bool isTurnedFor(const QTransform &shown) const
    {
        const auto near = [](double a, double b) { return std::abs(a - b) < 1e-9; };
        return !turned.isNull() && near(shown.m11(), linear.m11()) && near(shown.m12(), linear.m12()) &&
               near(shown.m21(), linear.m21()) && near(shown.m22(), linear.m22());
    }
};

namespace {

// Device pixels per unit of the painter's world: the device's pixel ratio, or that of the
// picture its painting is redirected into (the phone screen shown larger on the desktop).
qreal devicePixelsPerUnit(const QPainter &painter)
{
    const double world = std::abs(painter.worldTransform().determinant());
    const double device = std::abs(painter.deviceTransform().determinant());
    // In steps of 1/4096, so that a turned card finds the same ratio from frame to frame.
    return world > 0.0 && device > 0.0 ? std::round(std::sqrt(device / world) * 4096.0) / 4096.0 : 1.0;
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
        return withShadow(QGraphicsProxyWidget::boundingRect());
    }

    // A card that takes no touches lets a press through to the card beneath it.
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override
    {
        const auto *card = qobject_cast<CardTextView *>(widget());
        if (card && !card->takesTouches()) {
            event->ignore();
            return;
        }
        QGraphicsProxyWidget::mousePressEvent(event);
    }

    // The picture the card was prepared with, used for its first painting.
    void setShell(CardShell prepared) { shell = std::move(prepared); }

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
        const qreal dpr = devicePixelsPerUnit(*painter);
        if (!isSpriteFor(world, dpr))
            renderSprite(world, dpr, option, widget);
        // The picture lands on whole device pixels, so it is copied, never resampled.
        const QPointF origin = world.map(QPointF(0.0, 0.0)) + spriteOffset;
        const QPointF snapped(std::round(origin.x() * dpr) / dpr, std::round(origin.y() * dpr) / dpr);
        painter->save();
        painter->setWorldTransform(QTransform());
        painter->drawImage(snapped, sprite);
        painter->restore();
    }

    // Paints the picture for the way `view` will show the card, so that the card's first
    // frame on screen is a copy like every other.
    void prepare(QGraphicsView *view)
    {
        const QTransform world = deviceTransform(view->viewportTransform());
        const qreal dpr = WindowHost::pixelsPerPoint(view->viewport());
        if (isSpriteFor(world, dpr))
            return;
        QStyleOptionGraphicsItem option;
        option.exposedRect = boundingRect();
        renderSprite(world, dpr, &option, view->viewport());
    }

private:
    static QTransform linearPart(const QTransform &t)
    {
        return {t.m11(), t.m12(), t.m21(), t.m22(), 0.0, 0.0};
    }

    bool isSpriteFor(const QTransform &world, qreal dpr) const
    {
        return spriteValid && linearPart(world) == spriteLinear && dpr == spriteDpr;
    }

    void renderSprite(const QTransform &world, qreal dpr, const QStyleOptionGraphicsItem *option, QWidget *widget)
    {
        ++renderCounter();
        // The card and its shadow are drawn upright first, on whole pixels, and then turned as
        // one picture, as the phone turns a layer: widgets and their effects only ever paint
        // untransformed.
        const QRectF bounds = boundingRect();
        const QSizeF cardSize = size();
        const QTransform linear = linearPart(world);
        auto *card = qobject_cast<CardTextView *>(this->widget());
        if (card && shell.isFor(*card, dpr) && shell.isTurnedFor(linear)) {
            // Prepared before the deal at this tilt: only the picture and the text are new.
            Turned turned{std::move(shell.turned), shell.turnedOffset};
            paintPartsTurned(*card, shell.upright, turned, linear, dpr, shell.patches);
            shell = {};
            setSprite(std::move(turned), linear, dpr);
            return;
        }
        QImage upright;
        if (card && shell.isFor(*card, dpr)) {
            // Prepared before the deal: only the picture and the text are new.
            upright = std::move(shell.upright);
            paintCardPart(upright, cardSize, dpr,
                          [card](QPainter &u) { paintDealtParts(*card, u); });
        } else {
            upright = uprightBase(cardSize, card ? card->layerShadowColor() : std::nullopt, dpr);
            paintCardPart(upright, cardSize, dpr, [&](QPainter &u) {
                QStyleOptionGraphicsItem whole = *option;
                whole.exposedRect = rect();
                QGraphicsProxyWidget::paint(&u, &whole, widget);
            });
        }
        shell = {};
        setSprite(turn(upright, cardSize, bounds, linear, dpr), linear, dpr);
    }

    void setSprite(Turned turned, const QTransform &linear, qreal dpr)
    {
        sprite = std::move(turned.sprite);
        spriteOffset = turned.offset;
        // Set last: the card lays itself out while it is first drawn, and says so.
        spriteLinear = linear;
        spriteDpr = dpr;
        spriteValid = true;
    }

    QImage sprite;
    QPointF spriteOffset;
    QTransform spriteLinear;
    qreal spriteDpr = 0.0;
    bool spriteValid = false;
    CardShell shell;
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

void CardStage::prepareCard(CardTextView *card)
{
    prepared.reset();
    // Only a card that shows nothing yet: what its deal adds is painted over this picture.
    if (!card || card->graphicsProxyWidget() || !card->titleLabel ||
        !card->titleLabel->text().isEmpty() || !card->findChildren<ImageView *>().isEmpty())
        return;
    card->ensurePolished();
    card->layoutIfNeeded();
    const qreal dpr = WindowHost::pixelsPerPoint(viewport());
    const QSizeF size = card->size();
    QImage upright = uprightBase(size, card->layerShadowColor(), dpr);
    paintCardPart(upright, size, dpr, [card](QPainter &u) { card->render(&u); });
    // Turned now by the tilt the card will have on the stage (as the stage shows it,
    // unscaled: its scale is in the pixel ratio).
    const QTransform linear = QTransform().rotate(card->rotation());
    const QRectF bounds = withShadow(QRectF(QPointF(), size));
    Turned turned = turn(upright, size, bounds, linear, dpr);
    std::vector<CardPatch> patches;
    for (QWidget *part : dealtParts(*card))
        if (part != card->titleLabel.data()) // the text is drawn turned, without a patch
            if (const QRect rect = patchUnder(*card, *part, upright, dpr); !rect.isEmpty())
                patches.push_back({part, rect, upright.copy(rect)});
    prepared = std::make_unique<CardShell>(CardShell{card, std::move(upright), std::move(turned.sprite),
                                                     turned.offset, linear, dpr, size,
                                                     card->layerShadowColor(), std::move(patches)});
}

void CardStage::addCard(CardTextView *card)
{
    if (!card)
        return;
    const QRectF frame = card->geometry();
    auto *proxy = new CardProxy(card);
    if (prepared && prepared->card == card)
        proxy->setShell(std::move(*prepared));
    prepared.reset();
    proxy->setZValue(++topZ);
    stageScene->addItem(proxy);
    proxy->setPos(frame.topLeft());
    proxy->resize(frame.size());
    card->setRotation(card->rotation());
    proxy->prepare(this);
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
    touchOnCards = cardAt(point) != nullptr;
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
    if (!touchActive && event->buttons() == Qt::NoButton) {
        // A pointer without a touch: show the cursor of what lies under it.
        const QPoint point = event->position().toPoint();
        if (itemAt(point)) {
            QGraphicsView::mouseMoveEvent(event);
        } else if (QWidget *under = widgetBeneath(point)) {
            viewport()->setCursor(under->cursor());
        }
        event->accept();
        return;
    }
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

CardTextView *CardStage::cardAt(const QPoint &point) const
{
    const auto under = items(point);
    for (QGraphicsItem *item : under)
        if (CardTextView *card = cardOf(item); card && card->takesTouches())
            return card;
    return nullptr;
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
