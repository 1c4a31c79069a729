#pragma once

#include <atomic>
#include <cstddef>

namespace vexlo {

// Heap memory made ready on another thread. The first write to a fresh page of memory is one
// of the dearest steps of a launch (about 12 µs a page on a virtual machine, where the first
// frame alone needs several hundred of them). The GUI thread allocates a block it does not
// use; a helper thread writes one byte to each of its pages; the GUI thread then gives the
// block back to malloc just before it needs that much memory, and its next allocations land
// on pages that are already there.
//
// Only the GUI thread allocates the block. The helper writes to it until it is done or is
// told to stop; whichever of the two comes last frees it: release() when the helper has
// finished or not begun, the helper when it sees the stop. The GUI thread never waits for the
// helper, which may not be running just then.
class HeapWarmer
{
public:
    // Makes malloc keep blocks of up to `largest` bytes on its heap (rather than mapping each
    // one afresh, as glibc does above 128 KiB) and keep freed memory rather than returning
    // it, so that a warmed block serves large allocations too and stays warm once freed.
    // Heaps also grow by `largest` bytes at a time: address space only, but a launch asks
    // the system for more heap a few times instead of a few dozen, and each time holds up
    // the other threads' page faults. Call before the warmers are made. Does nothing where
    // malloc has no such settings.
    static void keepBlocksOnHeap(std::size_t largest);

    // On the GUI thread.
    explicit HeapWarmer(std::size_t bytes);
    ~HeapWarmer();
    HeapWarmer(const HeapWarmer &) = delete;
    HeapWarmer &operator=(const HeapWarmer &) = delete;

    // On the helper thread: writes to the block's pages in order until all are written or
    // release() is called. Does nothing once release() has been called.
    void warm();
    // On the GUI thread: stops the helper and hands the block back to malloc, at once when
    // the helper is not writing, otherwise through the helper as soon as it sees the stop.
    // Later calls do nothing. The helper must be done with the warmer before it is destroyed.
    void release();

    // Pages written so far (for tests and measurements).
    std::size_t pagesWarmed() const { return warmed.load(std::memory_order_acquire); }

private:
    enum State { Waiting, Warming, Warmed, Released };

    char *block = nullptr;
    std::size_t size = 0;
    std::atomic<int> state{Waiting};
    std::atomic<std::size_t> warmed{0};
};

} // namespace vexlo
