/*
 * Brings the game's own window to the front when a later start hands over its launcher token.
 * launcherToken and isUsableToken pick the token out of the environment; bringToFront then shows,
 * raises and activates the window through Qt, on Wayland first putting the token back into the
 * environment for Qt's plugin. On X11 it goes on through xcb: it ends the launch with a
 * startup-notification remove message and, when the ID carries a click time, sets that time as the
 * window's user time and asks the window manager for activation. startupRemoveMessage,
 * xMessageChunks and startupTime build the values that the xcb code sends.
 */
#include "app/DesktopActivation.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
#endif

namespace vexlo {

namespace {

#if QT_CONFIG(xcb)

// Replies of xcb, freed with free().
template <typename T> struct XcbReply
{
    // Takes ownership of the reply; copying is deleted so that it is freed once.
    explicit XcbReply(T *reply) : reply(reply) {}
    ~XcbReply() { std::free(reply); }
    XcbReply(const XcbReply &) = delete;
    XcbReply &operator=(const XcbReply &) = delete;
    T *operator->() const { return reply; }
    // False when xcb gave no reply, as it does on an error.
    explicit operator bool() const { return reply != nullptr; }
    T *reply;
};

// Each atom stays XCB_ATOM_NONE when interning it failed.
struct Atoms
{
    xcb_atom_t startupInfoBegin = XCB_ATOM_NONE;
    xcb_atom_t startupInfo = XCB_ATOM_NONE;
    xcb_atom_t activeWindow = XCB_ATOM_NONE;
    xcb_atom_t userTime = XCB_ATOM_NONE;
    xcb_atom_t userTimeWindow = XCB_ATOM_NONE;
};

Atoms internAtoms(xcb_connection_t *connection)
{
    const char *names[] = {"_NET_STARTUP_INFO_BEGIN", "_NET_STARTUP_INFO", "_NET_ACTIVE_WINDOW",
                           "_NET_WM_USER_TIME", "_NET_WM_USER_TIME_WINDOW"};
    // All five requests go out before any reply is awaited, so their round trips overlap.
    xcb_intern_atom_cookie_t cookies[std::size(names)];
    for (std::size_t i = 0; i < std::size(names); ++i)
        cookies[i] = xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(names[i])), names[i]);
    xcb_atom_t atoms[std::size(names)] = {};
    for (std::size_t i = 0; i < std::size(names); ++i) {
        const XcbReply reply(xcb_intern_atom_reply(connection, cookies[i], nullptr));
        // A missing reply leaves that atom as NONE.
        atoms[i] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }
    // The order of the names decides which atom goes into which field.
    return {atoms[0], atoms[1], atoms[2], atoms[3], atoms[4]};
}

// The startup notification message goes to the root window in pieces, each naming a window
// made for it, so that listeners can put the pieces of one message together.
void broadcastStartupMessage(xcb_connection_t *connection, xcb_window_t root, const Atoms &atoms,
                             const QByteArray &text)
{
    // A 1×1 input-only window placed off screen, with override-redirect so the window manager
    // leaves it alone; it exists only to name the message.
    const xcb_window_t messageWindow = xcb_generate_id(connection);
    const std::uint32_t overrideRedirect = 1;
    xcb_create_window(connection, 0, messageWindow, root, -100, -100, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT,
                      &overrideRedirect);
    bool first = true;
    for (const QByteArray &chunk : DesktopActivation::xMessageChunks(text)) {
        xcb_client_message_event_t event = {};
        event.response_type = XCB_CLIENT_MESSAGE;
        // With format 8 a client message carries 20 bytes, the size of each chunk, so the copy
        // fills data8 exactly.
        event.format = 8;
        event.window = messageWindow;
        // The first piece is marked as a beginning and the rest as continuations, which is how
        // listeners join them.
        event.type = first ? atoms.startupInfoBegin : atoms.startupInfo;
        std::memcpy(event.data.data8, chunk.constData(), sizeof event.data.data8);
        xcb_send_event(connection, 0, root, XCB_EVENT_MASK_PROPERTY_CHANGE,
                       reinterpret_cast<const char *>(&event));
        first = false;
    }
    // Destroyed only after every piece has been sent.
    xcb_destroy_window(connection, messageWindow);
}

// The window manager reads the time of the player's last action in the window from a window
// of its own when the window names one (Qt does so for window managers that support it).
void setUserTime(xcb_connection_t *connection, xcb_window_t window, const Atoms &atoms,
                 std::uint32_t time)
{
    // The time goes on the window itself unless its _NET_WM_USER_TIME_WINDOW property names
    // another window.
    xcb_window_t holder = window;
    const XcbReply reply(xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, window, atoms.userTimeWindow, XCB_ATOM_WINDOW, 0, 1),
        nullptr));
    // Only a 32-bit property with at least one value is taken as a window ID.
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply.reply) >= 4)
        std::memcpy(&holder, xcb_get_property_value(reply.reply), sizeof holder);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, holder, atoms.userTime,
                        XCB_ATOM_CARDINAL, 32, 1, &time);
}

// Asked as the launcher's click: the time is the click's, the source an application (1).
void requestActiveWindow(xcb_connection_t *connection, xcb_window_t root, xcb_window_t window,
                         const Atoms &atoms, std::uint32_t time)
{
    xcb_client_message_event_t event = {};
    event.response_type = XCB_CLIENT_MESSAGE;
    // Format 32: source 1, the click's time, then the window of this program that has the focus
    // now, or none.
    event.format = 32;
    event.window = window;
    event.type = atoms.activeWindow;
    event.data.data32[0] = 1;
    event.data.data32[1] = time;
    const QWindow *focused = QGuiApplication::focusWindow();
    event.data.data32[2] =
        focused ? std::uint32_t(focused->winId()) : std::uint32_t(XCB_WINDOW_NONE);
    // Sent to the root window with the substructure masks, so that the window manager receives it.
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&event));
}

void activateOnX11(QWidget *window, const QByteArray &startupId)
{
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    // Without a working connection or a native window nothing is sent.
    if (!connection || xcb_connection_has_error(connection) || !window->windowHandle())
        return;
    const auto id = xcb_window_t(window->windowHandle()->winId());
    const XcbReply geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr));
    // The geometry reply is needed only for the window's root.
    if (!geometry)
        return;
    const xcb_window_t root = geometry->root;
    const Atoms atoms = internAtoms(connection);
    // Without the startup atoms nothing is sent, not even the activation request.
    if (atoms.startupInfoBegin == XCB_ATOM_NONE || atoms.startupInfo == XCB_ATOM_NONE)
        return;
    broadcastStartupMessage(connection, root, atoms,
                            DesktopActivation::startupRemoveMessage(startupId));
    // The user time and the activation request need the click's time; the remove message alone
    // ends the launch without one.
    if (const std::optional<std::uint32_t> time = DesktopActivation::startupTime(startupId)) {
        setUserTime(connection, id, atoms, *time);
        requestActiveWindow(connection, root, id, atoms, *time);
    }
    // Flushed so that the requests reach the server now rather than with later traffic.
    xcb_flush(connection);
}

#endif

} // namespace

QString DesktopActivation::launcherToken()
{
    // XDG_ACTIVATION_TOKEN is tried first; an unusable one falls through to DESKTOP_STARTUP_ID.
    for (const char *name : {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"}) {
        const QString token = qEnvironmentVariable(name);
        if (isUsableToken(token))
            return token;
    }
    return {};
}

bool DesktopActivation::isUsableToken(const QString &token)
{
    // Every character must lie between 0x21 and 0x7e: "abc_TIME5" passes, while "a b" fails on its
    // space.
    return !token.isEmpty() && token.size() <= maxTokenBytes &&
           std::all_of(token.begin(), token.end(),
                       [](QChar c) { return c.unicode() > 0x20 && c.unicode() < 0x7f; });
}

void DesktopActivation::bringToFront(QWidget *window, const QString &token)
{
    if (!window)
        return;
    const QString platform = QGuiApplication::platformName();
    // Qt's Wayland plugin hands it to the compositor with the activation below, and unsets it.
    if (!token.isEmpty() && platform.startsWith(QLatin1String("wayland")))
        qputenv("XDG_ACTIVATION_TOKEN", token.toLatin1());
    // Clears only the minimized flag and keeps any others, such as full screen.
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
    // Asks for attention as well, for window managers that refuse to hand over the focus.
    QApplication::alert(window);
#if QT_CONFIG(xcb)
    // After Qt's own request, which carries the time of the last event the game saw: the
    // window manager takes the last one.
    if (!token.isEmpty() && platform == QLatin1String("xcb"))
        activateOnX11(window, token.toLatin1());
#endif
}

QByteArray DesktopActivation::startupRemoveMessage(const QByteArray &id)
{
    QByteArray value = id;
    // Quoted when it holds a space; inside quotes a backslash takes the next byte as it is.
    if (value.contains(' ') || value.contains('"') || value.contains('\\') || value.isEmpty()) {
        // Backslashes are doubled before quotes are escaped, so the backslashes added for the
        // quotes are not doubled again.
        value.replace('\\', "\\\\").replace('"', "\\\"");
        value = '"' + value + '"';
    }
    return "remove: ID=" + value;
}

QList<QByteArray> DesktopActivation::xMessageChunks(const QByteArray &text)
{
    constexpr qsizetype chunkSize = 20;
    // The NUL always goes in, and the padding rounds up to a multiple of 20: a 19-byte text
    // becomes 20 bytes, one chunk; a 25-byte text becomes 26 plus 14 NULs, two chunks.
    QByteArray bytes = text + '\0';
    bytes.append((chunkSize - bytes.size() % chunkSize) % chunkSize, '\0');
    QList<QByteArray> chunks;
    for (qsizetype at = 0; at < bytes.size(); at += chunkSize)
        chunks.append(bytes.sliced(at, chunkSize));
    return chunks;
}

std::optional<std::uint32_t> DesktopActivation::startupTime(const QByteArray &id)
{
    // The last "_TIME" counts, so an ID containing the word earlier still works.
    const qsizetype at = id.lastIndexOf("_TIME");
    if (at < 0)
        return std::nullopt;
    // Skips the five characters of "_TIME".
    const QByteArray digits = id.sliced(at + 5);
    // Only 1 to 10 digits and nothing else: "x_TIME123" gives 123, while "x_TIME12a" gives none.
    if (digits.isEmpty() || digits.size() > 10 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const qulonglong time = digits.toULongLong();
    // Ten digits can exceed 32 bits, e.g. 4294967296, which is refused like 0.
    if (time == 0 || time > 0xffffffffULL)
        return std::nullopt;
    return std::uint32_t(time);
}

} // namespace vexlo
