#include "screens/WindowHost.h"

#include "screens/NavigationController.h"
#include "screens/PopupPlacement.h"
#include "screens/Window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionGraphicsItem>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace vexlo {
namespace {

// The area of `rect` that lies on `area`.
qint64 overlap(const QRect &rect, const QRect &area)
{
    const QRect common = rect.intersected(area);
    return common.isEmpty() ? 0 : qint64(common.width()) * common.height();
}

} // namespace

// The phone screen in the scene. The toolkit would draw the widget through the scaled
// painter, but the graphics effects inside it (shadows, fades) then clip to their place at
// 1:1. So the phone screen is painted, region by region as it changes, into a picture of
// its own at the scale's device pixels, as into a window of that pixel ratio; the picture
// is then copied pixel for pixel.
class WindowHost::FrameProxy final : public QGraphicsProxyWidget
{
public:
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *) override
    {
        QWidget *content = widget();
        if (!content)
            return;
        const QTransform world = painter->worldTransform();
        const qreal dpr = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        if (world.m11() <= 0.0)
            return;
        // Below one device pixel per point the toolkit would not scale the painting: the
        // picture is made at 1:1 and drawn smaller, smoothed.
        const double scale = std::max(1.0, world.m11() * dpr);
        const QSize pixels(int(std::ceil(content->width() * scale)),
                           int(std::ceil(content->height() * scale)));
        QRect points = (option->exposedRect & rect()).toAlignedRect();
        if (frame.size() != pixels || frameScale != scale) {
            // Only what is exposed is painted into it, now and later: a close-up on a large
            // screen makes a picture far larger than the part it shows.
            frame = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
            frame.setDevicePixelRatio(scale);
            frameScale = scale;
        }
        // A point more: the pixels on the edge of a region are shared with the next.
        points = points.adjusted(-1, -1, 1, 1) & content->rect();
        if (points.isEmpty())
            return;
        content->render(&frame, points.topLeft(), QRegion(points),
                        QWidget::DrawWindowBackground | QWidget::DrawChildren);
        const QRect source =
            QRectF(QPointF(points.topLeft()) * scale, QSizeF(points.size()) * scale)
                .toAlignedRect() &
            frame.rect();
        painter->save();
        if (world.m11() * dpr < 1.0) {
            painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
            painter->drawImage(
                QRectF(QPointF(source.topLeft()) / scale, QSizeF(source.size()) / scale), frame,
                source);
        } else {
            const QPointF origin = world.map(QPointF(0.0, 0.0));
            painter->setWorldTransform(QTransform());
            painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
            painter->drawImage(
                QRectF(origin + QPointF(source.topLeft()) / dpr, QSizeF(source.size()) / dpr),
                frame, source);
        }
        painter->restore();
    }

    // Like a window, the phone screen keeps a touch that starts on it until it ends, even
    // when nothing under the press takes it: a drag across a card is a swipe.
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override
    {
        QGraphicsProxyWidget::mousePressEvent(event);
        event->accept();
    }

    // The phone screen is all the desktop window holds: Tab goes round its controls and
    // comes back to the first, as in a window of its own.
    bool focusNextPrevChild(bool next) override
    {
        QWidget *content = widget();
        if (!content)
            return false;
        QWidget *from = content->focusWidget() ? content->focusWidget() : content;
        auto step = [next](QWidget *w) {
            return next ? w->nextInFocusChain() : w->previousInFocusChain();
        };
        for (QWidget *candidate = step(from); candidate && candidate != from;
             candidate = step(candidate)) {
            if (candidate != content && content->isAncestorOf(candidate) &&
                !candidate->focusProxy() && candidate->isVisibleTo(content) &&
                candidate->isEnabled() &&
                (candidate->focusPolicy() & Qt::TabFocus) == Qt::TabFocus) {
                candidate->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
                return true;
            }
        }
        return false;
    }

    QImage frame;
    double frameScale = 0.0;
};

double WindowHost::pixelsPerPoint(const QWidget *widget)
{
    const QWidget *top = widget ? widget->window() : nullptr;
    const auto *frame =
        top ? dynamic_cast<const FrameProxy *>(top->graphicsProxyWidget()) : nullptr;
    if (!frame)
        return widget ? widget->devicePixelRatio() : 1.0;
    if (frame->frameScale > 0.0)
        return frame->frameScale;
    const QList<QGraphicsView *> views =
        frame->scene() ? frame->scene()->views() : QList<QGraphicsView *>();
    return views.isEmpty() ? 1.0
                           : std::max(1.0, views.first()->transform().m11() *
                                               views.first()->devicePixelRatio());
}

WindowHost::WindowHost(Window *window) : phone(window)
{
    setObjectName(QStringLiteral("windowHost"));
    setWindowTitle(window->windowTitle());
    setWindowIcon(window->windowIcon());
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform |
                   QPainter::TextAntialiasing);
    setOptimizationFlags(QGraphicsView::DontAdjustForAntialiasing);
    setViewportUpdateMode(QGraphicsView::MinimalViewportUpdate);
    setFocusPolicy(Qt::StrongFocus);
    setBackdrop(window->palette().color(QPalette::Window));

    auto *stage = new QGraphicsScene(this);
    stage->setItemIndexMethod(QGraphicsScene::NoIndex);
    setScene(stage);
    proxy = new FrameProxy();
    proxy->setWidget(window);
    // At the scene's origin, whatever place the widget had as a window of its own.
    proxy->setPos(0.0, 0.0);
    stage->addItem(proxy);
    proxy->setFocusPolicy(Qt::StrongFocus);
    stage->setFocusItem(proxy);
    // A pop-up that ran off the phone screen would be cut off at its edge.
    new PopupPlacement(proxy, this);
    setMinimumSize((QSizeF(window->size()) * minimumScale).toSize());
    resize(window->size());
    refit();
}

WindowHost::~WindowHost()
{
    // The phone screen belongs to whoever made it, not to the scene.
    if (proxy && phone)
        proxy->setWidget(nullptr);
}

void WindowHost::setBackdrop(const QColor &color)
{
    setBackgroundBrush(color);
    QPalette colors = palette();
    colors.setColor(QPalette::Window, color);
    colors.setColor(QPalette::Base, color);
    setPalette(colors);
}

void WindowHost::setStartPlace(const std::optional<WindowPlace> &place, bool fullScreen)
{
    startPlace = place;
    startFullScreen = fullScreen;
}

void WindowHost::open()
{
    if (isVisible()) {
        show();
        return;
    }
    const QMargins frame = frameMargins();
    std::optional<QRect> placed;
    if (startPlace)
        placed = restoredGeometry(*startPlace, presentScreens(), frame);
    if (placed) {
        setGeometry(*placed);
    } else {
        QScreen *screen = QGuiApplication::primaryScreen();
        const QRect available =
            screen ? screen->availableGeometry() : QRect(QPoint(), phone->size());
        setGeometry(fittedGeometry(phone->size(), available, frame));
    }
    normalFrame = geometry();
    if (startFullScreen || (placed && startPlace->fullScreen))
        setFullScreen(true);
    else
        show();
}

void WindowHost::toggleFullScreen()
{
    setFullScreen(!isFullScreen());
}

void WindowHost::setFullScreen(bool on)
{
    if (on) {
        // A window manager makes a fullscreen window the screen's size; without one (a bare
        // X server driving a television) the window does it itself. The place to come back
        // to stays the one before.
        const QRect before = normalFrame;
        if (const QScreen *current = screen())
            setGeometry(current->geometry());
        showFullScreen();
        normalFrame = before;
    } else if (isFullScreen()) {
        showNormal();
        // Without a window manager nothing else gives the window its place back.
        if (normalFrame.isValid())
            setGeometry(normalFrame);
    }
}

WindowPlace WindowHost::place() const
{
    const QScreen *current = screen();
    return {normalFrame.isValid() ? normalFrame : geometry(), current ? current->name() : QString(),
            isFullScreen()};
}

double WindowHost::fittingScale(const QSizeF &content, const QSizeF &area, bool enlarge)
{
    if (content.isEmpty() || area.isEmpty())
        return 1.0;
    const double scale = std::min(area.width() / content.width(), area.height() / content.height());
    return enlarge ? scale : std::min(scale, 1.0);
}

QRect WindowHost::fittedGeometry(const QSize &phone, const QRect &available, const QMargins &frame)
{
    const QRect inner = available.marginsRemoved(frame);
    const double scale = std::max(minimumScale, fittingScale(phone, inner.size(), false));
    // Whole pixels, rounded down so that the phone screen fits without a scroll.
    const QSize size(int(std::floor(phone.width() * scale)),
                     int(std::floor(phone.height() * scale)));
    QRect rect(QPoint(), size);
    rect.moveCenter(inner.center());
    // A screen smaller than the smallest window: the title bar stays on it.
    rect.moveTop(std::max(rect.top(), inner.top()));
    rect.moveLeft(std::max(rect.left(), inner.left()));
    return rect;
}

std::optional<QRect> WindowHost::restoredGeometry(const WindowPlace &place,
                                                  const std::vector<ScreenArea> &screens,
                                                  const QMargins &frame)
{
    if (!place.frame.isValid() || screens.empty())
        return std::nullopt;
    // Its own screen when that is still there and the window is on it; else the screen it
    // lies on most. A window with no part on any screen (a screen unplugged, a place from
    // another desktop) opens as a new one.
    const QRect outer = place.frame.marginsAdded(frame);
    const ScreenArea *target = nullptr;
    for (const ScreenArea &screen : screens)
        if (screen.name == place.screen && overlap(outer, screen.available) > 0)
            target = &screen;
    if (!target) {
        qint64 best = 0;
        for (const ScreenArea &screen : screens)
            if (const qint64 area = overlap(outer, screen.available); area > best) {
                best = area;
                target = &screen;
            }
    }
    if (!target)
        return std::nullopt;
    // At most the available area, and whole on it: the title bar can always be reached.
    const QRect inner = target->available.marginsRemoved(frame);
    QRect rect(place.frame.topLeft(), place.frame.size().boundedTo(inner.size()));
    rect.moveLeft(std::clamp(rect.left(), inner.left(), inner.right() - rect.width() + 1));
    rect.moveTop(std::clamp(rect.top(), inner.top(), inner.bottom() - rect.height() + 1));
    return rect;
}

std::vector<ScreenArea> WindowHost::presentScreens()
{
    std::vector<ScreenArea> areas;
    for (const QScreen *screen : QGuiApplication::screens())
        areas.push_back({screen->name(), screen->geometry(), screen->availableGeometry()});
    return areas;
}

bool WindowHost::event(QEvent *event)
{
    // F11 belongs to the window whatever has the focus inside the phone screen.
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_F11 || closeUpKey(key) != 0 ||
            (key->key() == Qt::Key_Escape && escapeLeavesFullScreen())) {
            event->accept();
            return true;
        }
    }
    return QGraphicsView::event(event);
}

void WindowHost::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F11 && !event->isAutoRepeat()) {
        toggleFullScreen();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_F11) {
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape && escapeLeavesFullScreen()) {
        setFullScreen(false);
        event->accept();
        return;
    }
    if (const int step = closeUpKey(event)) {
        setCloseUp(step > 0);
        event->accept();
        return;
    }
    QGraphicsView::keyPressEvent(event);
}

int WindowHost::closeUpKey(const QKeyEvent *event)
{
    if (!(event->modifiers() & Qt::ControlModifier))
        return 0;
    switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        return 1;
    case Qt::Key_Minus:
    case Qt::Key_0:
        return -1;
    default:
        return 0;
    }
}

void WindowHost::wheelEvent(QWheelEvent *event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        const int turn = event->angleDelta().y();
        if (turn != 0)
            setCloseUp(turn > 0);
        event->accept();
        return;
    }
    QGraphicsView::wheelEvent(event);
}

void WindowHost::setCloseUp(bool on)
{
    if (closeUpWanted == on)
        return;
    closeUpWanted = on;
    refit();
}

void WindowHost::shownScreenChanged()
{
    if (closeUpWanted)
        refit();
}

std::optional<QRectF> WindowHost::shownCloseUpArea() const
{
    if (!phone)
        return std::nullopt;
    const ViewController *shown = phone->topmostViewController();
    if (const auto *stack = qobject_cast<const NavigationController *>(shown)) {
        if (stack->isTransitioning())
            return std::nullopt;
        shown = stack->topViewController();
    }
    if (!shown)
        return std::nullopt;
    const std::optional<QRectF> area = shown->closeUpArea();
    if (!area)
        return std::nullopt;
    const QRectF onScreen = *area & QRectF(QPointF(), QSizeF(phone->size()));
    return onScreen.isEmpty() ? std::nullopt : std::optional<QRectF>(onScreen);
}

bool WindowHost::escapeLeavesFullScreen() const
{
    if (!isFullScreen() || !phone)
        return false;
    const ViewController *root = phone->rootViewController();
    if (!root || root->presentedViewController())
        return false;
    if (const auto *stack = qobject_cast<const NavigationController *>(root))
        return stack->viewControllers().size() <= 1 && !stack->isTransitioning() &&
               !stack->topViewController()->presentedViewController();
    return true;
}

void WindowHost::resizeEvent(QResizeEvent *event)
{
    QGraphicsView::resizeEvent(event);
    refit();
    if (windowState() == Qt::WindowNoState && isVisible())
        normalFrame = geometry();
}

void WindowHost::moveEvent(QMoveEvent *event)
{
    QGraphicsView::moveEvent(event);
    if (windowState() == Qt::WindowNoState && isVisible())
        normalFrame = geometry();
    // Once the window manager has framed the window, a frame that does not fit the screen
    // (a title bar taller than guessed) is made to fit, once.
    if (!frameChecked && isVisible() && frameGeometry() != geometry() &&
        windowState() == Qt::WindowNoState) {
        frameChecked = true;
        const QScreen *current = screen();
        if (!current)
            return;
        const QRect available = current->availableGeometry();
        if (!available.contains(frameGeometry())) {
            const QMargins frame(geometry().left() - frameGeometry().left(),
                                 geometry().top() - frameGeometry().top(),
                                 frameGeometry().right() - geometry().right(),
                                 frameGeometry().bottom() - geometry().bottom());
            setGeometry(fittedGeometry(phone ? phone->size() : size(), available, frame));
        }
    }
}

void WindowHost::changeEvent(QEvent *event)
{
    QGraphicsView::changeEvent(event);
    // Fullscreen comes from F11, the option or the window manager alike; the size that
    // follows fits the phone screen anew.
    if (event->type() == QEvent::WindowStateChange) {
        refit();
        Q_EMIT placeChanged();
    }
}

void WindowHost::closeEvent(QCloseEvent *event)
{
    Q_EMIT placeChanged();
    // Closing the desktop's window closes the phone screen, which may end the program.
    if (phone && !phone->close()) {
        event->ignore();
        return;
    }
    QGraphicsView::closeEvent(event);
}

void WindowHost::refit()
{
    if (!phone)
        return;
    // The whole phone screen, or its close-up: fitted and centred.
    const std::optional<QRectF> closeUp = closeUpWanted ? shownCloseUpArea() : std::nullopt;
    closeUpShown = closeUp.has_value();
    const QRectF shown = closeUp ? *closeUp : QRectF(QPointF(), QSizeF(phone->size()));
    const QSizeF area = viewport()->size();
    // In steps of 1/1024 (a fraction of a pixel on any screen): the scale times any of the
    // usual pixel ratios is then exact, and the same wherever it is worked out.
    currentScale = std::max(1.0 / 1024.0,
                            std::floor(fittingScale(shown.size(), area, true) * 1024.0) / 1024.0);
    // The phone screen starts on a whole device pixel, so its straight edges stay sharp.
    const double dpr = devicePixelRatio();
    const QPointF spare(area.width() / 2.0 - shown.center().x() * currentScale,
                        area.height() / 2.0 - shown.center().y() * currentScale);
    const QPointF offset(std::round(spare.x() * dpr) / dpr, std::round(spare.y() * dpr) / dpr);
    setTransform(QTransform::fromScale(currentScale, currentScale));
    setSceneRect(QRectF(-offset / currentScale, area / currentScale));
}

QMargins WindowHost::frameMargins() const
{
    // Before the window manager has framed the window its frame is unknown: a title bar of
    // the style's height and thin borders are allowed for.
    const int title = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
    const int border = 4;
    return {border, std::max(title, 24) + border, border, border};
}

void WindowHost::setFileDropHandler(FileDropHandler handler)
{
    dropHandler = std::move(handler);
    setAcceptDrops(true);
}

std::optional<QString> WindowHost::draggedFile(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return std::nullopt;
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.front().isLocalFile())
        return std::nullopt;
    const QString path = urls.front().toLocalFile();
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

// The phone screen takes no drops of its own: a drag is the window's as a whole.
void WindowHost::dragEnterEvent(QDragEnterEvent *event)
{
    if (dropHandler && draggedFile(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void WindowHost::dragMoveEvent(QDragMoveEvent *event)
{
    if (dropHandler && draggedFile(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void WindowHost::dropEvent(QDropEvent *event)
{
    const std::optional<QString> path = draggedFile(event->mimeData());
    if (!dropHandler || !path) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    dropHandler(*path);
}

} // namespace vexlo
