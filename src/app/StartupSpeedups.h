#pragma once

#include "app/HeapWarmer.h"

#include <latch>
#include <thread>

namespace vexlo {

// Everything a launch does only to reach its first frame sooner, in one place. Each piece is
// kept because launch_bench (scripts/bench) shows it still pays on the machines we measure on;
// what each buys is written beside it in StartupSpeedups.cpp.
//
// Make it first thing in main(), before the application object: its helper thread starts at
// once on the machine's second core. The stages are announced from the GUI thread, in order,
// just before each begins; a run that shows no window announces none.
class StartupSpeedups
{
public:
    StartupSpeedups();
    ~StartupSpeedups() = default;
    StartupSpeedups(const StartupSpeedups &) = delete;
    StartupSpeedups &operator=(const StartupSpeedups &) = delete;

    void launchSequenceBegins();
    void firstScreenBegins();
    void firstFrameBegins();

    // Returns once the font configuration has been read. Anything that measures or draws
    // text waits for it first, or Qt reads the configuration a second time beside the helper.
    void waitForFontConfiguration();

private:
    // Before the warmers are made: their blocks must come from the heap malloc keeps.
    struct HeapSettings
    {
        HeapSettings();
    } heapSettings;
    HeapWarmer launchMemory;
    HeapWarmer menuMemory;
    HeapWarmer frameMemory;
    std::latch fontsReady{1};
    // Last, so that it is joined before the warmers it writes to are destroyed.
    std::jthread helper;
};

} // namespace vexlo
