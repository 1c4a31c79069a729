#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

class QWidget;

namespace vexlo {

// The desktop's leave for a window to come to the front. A launcher starts the game with a
// token: XDG_ACTIVATION_TOKEN on Wayland, DESKTOP_STARTUP_ID on X11 (a startup notification
// ID, usually ending in "_TIME" and the X server time of the click). Qt spends it on the first
// window of the copy it was given to, which also ends the launcher's busy cursor. A later
// start on the same data directory shows no window: it hands its token to the running copy,
// which spends it here on its own window.
class DesktopActivation
{
public:
    static constexpr int maxTokenBytes = 1024;

    // The token this process was started with, XDG_ACTIVATION_TOKEN, else DESKTOP_STARTUP_ID;
    // empty without a usable one. Read before the application object is made: Qt's X11 plugin
    // takes DESKTOP_STARTUP_ID out of the environment then.
    static QString launcherToken();
    // Printable ASCII without spaces, at most `maxTokenBytes`: what launchers make, and
    // nothing that could change the messages it goes into.
    static bool isUsableToken(const QString &token);

    // Shows `window` (a top-level one), raises it and asks for the focus, for a later start
    // whose launcher gave it `token` (empty: none). With a token the desktop is asked as the
    // launcher's click: on Wayland Qt hands the token to the compositor; on X11 the launch
    // is ended and the window manager asked for the window with the click's time. Window
    // managers that keep focus from being taken away may still only mark the window as
    // wanting attention.
    static void bringToFront(QWidget *window, const QString &token);

    // The X11 pieces, apart so that they can be checked without a display.
    // The startup notification message that ends the launch `id`.
    static QByteArray startupRemoveMessage(const QByteArray &id);
    // A text as the client messages that carry it: 20 bytes each, the text ended by a NUL,
    // the last message filled up with NULs.
    static QList<QByteArray> xMessageChunks(const QByteArray &text);
    // The X server time of the click a startup ID ends with ("..._TIME<n>"); none when it
    // carries none (or 0, which X reads as "now").
    static std::optional<std::uint32_t> startupTime(const QByteArray &id);
};

} // namespace vexlo
