#pragma once

#include "core/WindowPlace.h"
#include "screens/Window.h"

#include <QColor>
#include <QGraphicsView>
#include <QPointer>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QMimeData;
class QScreen;

namespace vexlo {

// The window the desktop sees. It shows the phone screen (a Window, laid out in points at
// the device's size) as one picture, scaled uniformly to the largest size that fits,
// centred, the spare area in a colour of the game's. The scene maps every mouse and touch
// position to the phone screen's points and paints it through the scaled painter, so text
// and shapes are drawn at the screen's real resolution. The pop-up menus its controls open
// stay on the phone screen, as on a phone.
//
// It opens with the whole phone screen inside the screen's available area, never larger
// than 1:1; the user may resize it, take it fullscreen with F11 (or the window manager's
// own command) and leave with F11, or Escape on the first screen.
//
// For a room reading a TV from the sofa it can also show the shown screen's close-up (the
// card on the game screen) alone, as large as it fits: Ctrl+Plus (or Ctrl and the wheel
// forward) shows it, Ctrl+Minus or Ctrl+0 (or the wheel back) the whole phone screen again.
// A screen without a close-up, or one with something over it, is shown whole meanwhile.
class WindowHost final : public QGraphicsView
{
    Q_OBJECT

public:
    // The smallest scale the window can be made: below it the texts cannot be read.
    static constexpr double minimumScale = 0.3;

    explicit WindowHost(Window *window);
    ~WindowHost() override;

    Window *phoneWindow() const { return phone; }
    // Device-independent pixels per point at which the phone screen is shown.
    double scale() const { return currentScale; }

    // The spare area's colour.
    void setBackdrop(const QColor &color);

    // Where the window opens: the remembered place when it lies on a present screen (else
    // fitted into the primary screen's available area), fullscreen when asked for or when
    // it was so.
    void setStartPlace(const std::optional<WindowPlace> &place, bool fullScreen);
    // Shows the window, the first time at its start place.
    void open();
    void toggleFullScreen();
    void setFullScreen(bool on);
    // Whether the close-up is asked for, and whether it is shown now.
    void setCloseUp(bool on);
    bool isCloseUpWanted() const { return closeUpWanted; }
    bool showsCloseUp() const { return closeUpShown; }
    // The phone screen shows another screen, or something over it: the part shown follows.
    void shownScreenChanged();
    // The place to remember: the window's normal place, its screen and whether it is
    // fullscreen.
    WindowPlace place() const;

    // The largest scale at which `content` fits in `area`; no larger than 1 unless `enlarge`.
    static double fittingScale(const QSizeF &content, const QSizeF &area, bool enlarge);
    // The inner area a new window takes: the phone screen at the largest scale up to 1 at
    // which it fits, with `frame` (the title bar and borders) around it, in `available`;
    // centred.
    static QRect fittedGeometry(const QSize &phone, const QRect &available, const QMargins &frame);
    // Where a remembered place puts the window among the present screens, or nothing when
    // it is off every one of them. On its own screen when that screen is still there.
    // The size is cut down to the screen's available area.
    static std::optional<QRect> restoredGeometry(const WindowPlace &place,
                                                 const std::vector<ScreenArea> &screens,
                                                 const QMargins &frame);
    static std::vector<ScreenArea> presentScreens();
    // Device pixels per point at which the widget is painted: in a phone screen shown by a
    // host, its picture's (never below 1: a smaller window shows the 1:1 picture smaller);
    // elsewhere the widget's device pixel ratio.
    static double pixelsPerPoint(const QWidget *widget);

    // A file dragged onto the window is taken when it is one local file, and given to the
    // handler when dropped; every other drag, and every drag while there is no handler, is
    // refused. What the file holds is the handler's to check.
    using FileDropHandler = std::function<void(const QString &path)>;
    void setFileDropHandler(FileDropHandler handler);
    // The local file a drag carries, when it carries exactly one.
    static std::optional<QString> draggedFile(const QMimeData *data);

Q_SIGNALS:
    // The place changed (moved, resized, fullscreen on or off).
    void placeChanged();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    class FrameProxy;

    void refit();
    // Whether Escape leaves fullscreen: the phone shows its first screen, nothing over it.
    bool escapeLeavesFullScreen() const;
    // The close-up of the screen on top of the phone's, when it offers one now.
    std::optional<QRectF> shownCloseUpArea() const;
    // The close-up key a key event is, if any: +1 shows it, -1 leaves it.
    static int closeUpKey(const QKeyEvent *event);
    QMargins frameMargins() const;

    QPointer<Window> phone;
    FrameProxy *proxy = nullptr;
    double currentScale = 1.0;
    bool closeUpWanted = false;
    bool closeUpShown = false;
    // The window's place while not fullscreen, kept to come back to and to remember.
    QRect normalFrame;
    bool frameChecked = false;
    std::optional<WindowPlace> startPlace;
    bool startFullScreen = false;
    FileDropHandler dropHandler;
};

} // namespace vexlo
