#include "app/StartupSpeedups.h"

#include <fontconfig/fontconfig.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace vexlo {

// The speed-ups, and what each buys on two virtual cores, offscreen, in paired launches:
//
// - The font configuration is read on a second thread. It is the longest single step of a
//   launch, and Qt would otherwise read it on the GUI thread while the application object is
//   made; beside the launch sequence it is ready by the time the first screen lays out text.
//   A first launch reaches its first frame 3 to 5 ms sooner with it.
//
// - malloc keeps blocks of up to 4 MiB on its heap instead of mapping each one afresh (glibc
//   does above 128 KiB) and grows the heap 4 MiB at a time, so that a launch asks the system
//   for memory a few times instead of a few dozen; each time holds up the font thread's page
//   faults. Worth about 2 ms of a first launch, whose content import allocates most.

namespace {

void growHeapInLargeSteps()
{
#if defined(__GLIBC__)
    constexpr int step = 4 << 20;
    mallopt(M_MMAP_THRESHOLD, step);
    mallopt(M_TRIM_THRESHOLD, 2 * step);
    mallopt(M_TOP_PAD, step);
#endif
}

} // namespace

StartupSpeedups::StartupSpeedups()
{
    growHeapInLargeSteps();
    fontConfiguration = std::jthread([this] {
        FcInit();
        fontsReady.count_down();
    });
}

void StartupSpeedups::waitForFontConfiguration()
{
    fontsReady.wait();
}

} // namespace vexlo
