#pragma once

#include <QKeyEvent>

#include <optional>

namespace vexlo {

// Tells the system's repeats of a key held down from a person's presses. Most repeats come
// flagged (`isAutoRepeat`), but on X11 the flag is only set when the repeat's release and
// its new press reach the program together; otherwise the repeat looks like a release and a
// fresh press. The system makes that pair at one instant, which no hand can: a press of the
// key just released, with the release's timestamp, is a repeat too.
//
// A screen feeds it every key release and asks it about every key press.
class KeyRepeat
{
public:
    void released(const QKeyEvent *event)
    {
        lastKey = event->key();
        lastRelease = event->timestamp();
    }

    bool isRepeat(const QKeyEvent *event) const
    {
        if (event->isAutoRepeat())
            return true;
        // Events made without a system time (0) say nothing about when they happened.
        return lastRelease && *lastRelease != 0 && event->key() == lastKey && event->timestamp() == *lastRelease;
    }

private:
    int lastKey = 0;
    std::optional<quint64> lastRelease;
};

} // namespace vexlo
