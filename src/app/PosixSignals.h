#pragma once

class QCoreApplication;

namespace vexlo {

// SIGTERM and SIGINT end the program through the event loop, as closing the window does: the
// handler only writes a byte to a socket pair, the loop reads it and quits, so everything
// that runs on the way out of a normal quit (saves, the analytics hand-over) runs here too.
// Call once the application object exists; does nothing where the socket pair cannot be made.
void quitOnSignals(QCoreApplication &app);

} // namespace vexlo
