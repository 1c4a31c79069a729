#include "app/StartupSpeedups.h"

#include <cstddef>
#include <fontconfig/fontconfig.h>

namespace vexlo {

// The speed-ups, and what each buys (later launch, offscreen, two virtual cores):
//
// - The font configuration is read on a second thread. It is the longest single step of a
//   launch, and Qt would otherwise read it on the GUI thread while the application object is
//   made; beside the launch sequence it is ready by the time the first screen lays out text.
//
// - Heap warming (HeapWarmer): on a virtual machine the first write to a fresh page of memory
//   costs about 12 µs, and the first frame alone needs several hundred such pages. The same
//   helper thread writes to three blocks of memory before the GUI thread needs them, and each
//   is handed to malloc just before its stage: the launch sequence's (the store's page cache
//   above all), first and quickly, while the application object is made; then the first
//   screen's, once the launch sequence is done; then the first frame's (the window's backing
//   store and the painting's own), once the window is shown.
//
// - malloc keeps blocks of up to 4 MiB on its heap and grows it 4 MiB at a time, so that the
//   warmed blocks serve large allocations too and stay warm once freed, and a launch asks the
//   system for more heap a few times instead of a few dozen (each time holds up the other
//   thread's page faults).

namespace {
constexpr std::size_t largestHeapBlock = std::size_t(4) << 20;
constexpr std::size_t launchSequenceMemory = std::size_t(256) << 10;
constexpr std::size_t firstScreenMemory = std::size_t(512) << 10;
constexpr std::size_t firstFrameMemory = std::size_t(2) << 20;
} // namespace

StartupSpeedups::HeapSettings::HeapSettings()
{
    HeapWarmer::keepBlocksOnHeap(largestHeapBlock);
}

StartupSpeedups::StartupSpeedups()
    : launchMemory(launchSequenceMemory), menuMemory(firstScreenMemory),
      frameMemory(firstFrameMemory), helper([this] {
          launchMemory.warm();
          FcInit();
          fontsReady.count_down();
          menuMemory.warm();
          frameMemory.warm();
      })
{}

void StartupSpeedups::launchSequenceBegins()
{
    launchMemory.release();
}

void StartupSpeedups::firstScreenBegins()
{
    menuMemory.release();
}

void StartupSpeedups::firstFrameBegins()
{
    frameMemory.release();
}

void StartupSpeedups::waitForFontConfiguration()
{
    fontsReady.wait();
}

} // namespace vexlo
