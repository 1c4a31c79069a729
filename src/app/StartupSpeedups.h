#pragma once

#include <latch>
#include <thread>

namespace vexlo {

// Everything a launch does only to reach its first frame sooner, in one place. Each piece is
// kept because launch_bench (scripts/bench) shows it still pays on the machines we measure on;
// what each buys is written beside it in StartupSpeedups.cpp.
//
// Make it first thing in main(), before the application object: its thread starts at once,
// on the machine's second core.
class StartupSpeedups
{
public:
    StartupSpeedups();
    StartupSpeedups(const StartupSpeedups &) = delete;
    StartupSpeedups &operator=(const StartupSpeedups &) = delete;

    // Returns once the font configuration has been read. Anything that measures or draws
    // text waits for it first, or Qt reads the configuration a second time beside the thread.
    void waitForFontConfiguration();

private:
    std::latch fontsReady{1};
    std::jthread fontConfiguration;
};

} // namespace vexlo
