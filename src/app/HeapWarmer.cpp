#include "app/HeapWarmer.h"

#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace vexlo {

namespace {
constexpr std::size_t pageSize = 4096;
}

void HeapWarmer::keepBlocksOnHeap(std::size_t largest)
{
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, int(largest));
    mallopt(M_TRIM_THRESHOLD, int(2 * largest));
    mallopt(M_TOP_PAD, int(largest));
#else
    (void)largest;
#endif
}

HeapWarmer::HeapWarmer(std::size_t bytes)
    : block(static_cast<char *>(std::malloc(bytes)))
    , size(block ? bytes : 0)
{
}

HeapWarmer::~HeapWarmer()
{
    release();
}

void HeapWarmer::warm()
{
    int expected = Waiting;
    if (!state.compare_exchange_strong(expected, Warming, std::memory_order_acq_rel))
        return;
    std::size_t pages = 0;
    for (std::size_t offset = 0; offset < size; offset += pageSize) {
        if (state.load(std::memory_order_acquire) != Warming)
            break;
        static_cast<volatile char *>(block)[offset] = 0;
        warmed.store(++pages, std::memory_order_release);
    }
    // Released while writing: the block is this thread's to free.
    expected = Warming;
    if (!state.compare_exchange_strong(expected, Warmed, std::memory_order_acq_rel))
        std::free(block);
}

void HeapWarmer::release()
{
    switch (state.exchange(Released, std::memory_order_acq_rel)) {
    case Waiting:
    case Warmed:
        std::free(block);
        break;
    case Warming:
        // The helper frees the block once it has seen the stop, rather than make the GUI
        // thread wait for a thread that may not be running just now.
        break;
    case Released:
        break;
    }
}

} // namespace vexlo
