// Prints, one line each, what programs tell the desktop through the root window of $DISPLAY:
//     startup <message>                          a startup notification message, whole
//     active-window <window> <source> <time> <user time>
//                                                a request for a window to become the active
//                                                one, with that window's _NET_WM_USER_TIME
//                                                (or "none")
// after a first line "ready" once it listens. With --as-window-manager it takes the window
// manager's place on a display without one (and fails there if another has it), which is who
// the requests for the active window go to; it lets every window map and move as asked.
// Runs until the display goes away or it is killed.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <xcb/xcb.h>

namespace {

struct FreeDeleter
{
    void operator()(void *p) const { std::free(p); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeDeleter>;

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name),
        nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// One 32-bit value of a window's property, if it has one.
bool cardinal(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t property,
              xcb_atom_t type, std::uint32_t &value)
{
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, type, 0, 1), nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return false;
    std::memcpy(&value, xcb_get_property_value(reply.get()), sizeof value);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    const bool windowManager = argc > 1 && std::strcmp(argv[1], "--as-window-manager") == 0;
    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "root_window_listener: no display\n");
        return 2;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    const xcb_window_t root = screens.data->root;

    const xcb_atom_t startupBegin = atom(connection, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t startupMore = atom(connection, "_NET_STARTUP_INFO");
    const xcb_atom_t activeWindow = atom(connection, "_NET_ACTIVE_WINDOW");
    const xcb_atom_t userTime = atom(connection, "_NET_WM_USER_TIME");
    const xcb_atom_t userTimeWindow = atom(connection, "_NET_WM_USER_TIME_WINDOW");

    std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    if (windowManager)
        mask |= XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    if (const Reply<xcb_generic_error_t> error(xcb_request_check(
            connection,
            xcb_change_window_attributes_checked(connection, root, XCB_CW_EVENT_MASK, &mask)));
        error) {
        std::fprintf(stderr, "root_window_listener: cannot listen on the root (error %d)\n",
                     error->error_code);
        return 2;
    }
    std::printf("ready\n");
    std::fflush(stdout);

    // Startup messages come in pieces, each naming the window that identifies its message.
    std::map<xcb_window_t, std::string> partial;
    while (const Reply<xcb_generic_event_t> event{xcb_wait_for_event(connection)}) {
        switch (event->response_type & 0x7f) {
        case XCB_CLIENT_MESSAGE: {
            const auto *message = reinterpret_cast<const xcb_client_message_event_t *>(event.get());
            if (message->format == 8 &&
                (message->type == startupBegin ||
                 (message->type == startupMore && partial.count(message->window)))) {
                std::string &text = partial[message->window];
                if (message->type == startupBegin)
                    text.clear();
                const char *bytes = reinterpret_cast<const char *>(message->data.data8);
                const std::size_t length = strnlen(bytes, 20);
                text.append(bytes, length);
                if (length < 20) {
                    std::printf("startup %s\n", text.c_str());
                    partial.erase(message->window);
                }
            } else if (message->format == 32 && message->type == activeWindow) {
                std::uint32_t holder = message->window;
                cardinal(connection, message->window, userTimeWindow, XCB_ATOM_WINDOW, holder);
                std::uint32_t time = 0;
                const bool hasTime =
                    cardinal(connection, holder, userTime, XCB_ATOM_CARDINAL, time);
                std::printf("active-window %u %u %u %s\n", message->window, message->data.data32[0],
                            message->data.data32[1],
                            hasTime ? std::to_string(time).c_str() : "none");
            }
            std::fflush(stdout);
            break;
        }
        case XCB_MAP_REQUEST:
            xcb_map_window(connection,
                           reinterpret_cast<const xcb_map_request_event_t *>(event.get())->window);
            xcb_flush(connection);
            break;
        case XCB_CONFIGURE_REQUEST: {
            const auto *request =
                reinterpret_cast<const xcb_configure_request_event_t *>(event.get());
            // The values in the order of their mask bits, as the request has them.
            std::uint32_t values[7];
            int n = 0;
            const std::uint16_t wanted = request->value_mask;
            if (wanted & XCB_CONFIG_WINDOW_X)
                values[n++] = std::uint32_t(request->x);
            if (wanted & XCB_CONFIG_WINDOW_Y)
                values[n++] = std::uint32_t(request->y);
            if (wanted & XCB_CONFIG_WINDOW_WIDTH)
                values[n++] = request->width;
            if (wanted & XCB_CONFIG_WINDOW_HEIGHT)
                values[n++] = request->height;
            if (wanted & XCB_CONFIG_WINDOW_BORDER_WIDTH)
                values[n++] = request->border_width;
            if (wanted & XCB_CONFIG_WINDOW_SIBLING)
                values[n++] = request->sibling;
            if (wanted & XCB_CONFIG_WINDOW_STACK_MODE)
                values[n++] = request->stack_mode;
            xcb_configure_window(connection, request->window, wanted, values);
            xcb_flush(connection);
            break;
        }
        default:
            break;
        }
    }
    return 0;
}
