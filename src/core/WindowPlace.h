#pragma once

#include <QRect>
#include <QString>

namespace vexlo {

// Where the desktop window stood when it was last closed: its inner area in the desktop's
// coordinates (as it was before going fullscreen), the name of its screen and whether it
// filled that screen.
struct WindowPlace
{
    QRect frame;
    QString screen;
    bool fullScreen = false;

    bool operator==(const WindowPlace &) const = default;
};

// A screen as far as placing the window goes.
struct ScreenArea
{
    QString name;
    QRect geometry;
    // Without the panels and docks.
    QRect available;
};

} // namespace vexlo
