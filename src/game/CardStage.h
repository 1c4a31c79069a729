#pragma once

#include "game/SwipeGestureRecognizer.h"

#include <QGraphicsView>
#include <QList>
#include <QPointer>

#include <memory>
#include <vector>

class QGraphicsScene;

namespace vexlo {

class CardTextView;
struct CardShell;

// The top layer of the game screen, on which the cards lie. Widgets cannot be turned, so
// each card is shown through a graphics scene, tilted about its centre and with its layer
// shadow; it is painted once into a picture at its tilt and then only moved, so a card in
// motion costs one blit a frame.
//
// The stage covers the whole screen and takes every touch first, as the screen's own view
// would: it feeds the swipe recognizers, hands touches on a card to that card, and passes
// the others on to the widget beneath. A card whose next button was pressed, or that is on
// its way out, is no longer hit. While user interaction is off it drops them all.
class CardStage : public QGraphicsView
{
    Q_OBJECT

public:
    explicit CardStage(QWidget *parent = nullptr);
    ~CardStage() override;

    // Lays the card on top of the others. The card (a widget without a parent) takes the
    // frame it was created with, in the stage's coordinates, and its tilt and shadow.
    void addCard(CardTextView *card);
    // Paints a card that shows nothing yet, ahead of its deal, as the stage would show it
    // now; when it is laid on the stage, only its picture and text are painted. One card at
    // a time: preparing another, or laying any card on the stage, forgets it.
    void prepareCard(CardTextView *card);
    // The cards on the stage, bottom to top; a card leaves the list once it is removed.
    QList<CardTextView *> cards() const;

    bool isUserInteractionEnabled() const { return interactionEnabled; }
    void setUserInteractionEnabled(bool on);

    void addGestureRecognizer(const SwipeGestureRecognizer &recognizer);

    // How many times the cards were painted into their pictures (tests and benchmarks).
    int cardRenderCount() const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void beginTouch(QMouseEvent *event);
    // The topmost card under the point that takes touches; a pressed or leaving card is
    // passed over, as if it were not there.
    CardTextView *cardAt(const QPoint &point) const;
    // The widget under the point, the stage itself left out.
    QWidget *widgetBeneath(const QPoint &point);
    void forward(QWidget *target, QMouseEvent *event, const QPointF &viewportPoint);
    void cancelTouch(QMouseEvent *event);

    QGraphicsScene *stageScene = nullptr;
    std::vector<SwipeGestureRecognizer> recognizers;
    bool interactionEnabled = true;
    // The touch in progress: whether it goes to the cards or to a widget beneath.
    bool touchActive = false;
    bool touchOnCards = false;
    QPointer<QWidget> touchTarget;
    double topZ = 0.0;
    std::unique_ptr<CardShell> prepared;
};

} // namespace vexlo
