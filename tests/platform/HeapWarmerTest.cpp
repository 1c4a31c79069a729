#include "app/HeapWarmer.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <thread>

namespace vexlo::testing {
namespace {

TEST(HeapWarmerTest, TheHelperWritesEveryPageOfTheBlockOnce)
{
    // 16 whole pages and one byte of a 17th.
    HeapWarmer warmer(16 * 4096 + 1);
    std::thread helper([&] { warmer.warm(); });
    helper.join();
    EXPECT_EQ(warmer.pagesWarmed(), 17u);
    // A second call finds the work done and writes nothing more.
    warmer.warm();
    EXPECT_EQ(warmer.pagesWarmed(), 17u);
    warmer.release();
    warmer.release();
}

TEST(HeapWarmerTest, ReleaseStopsAHelperStillWritingWithoutWaitingForIt)
{
    // Far more pages than the helper can write before it is stopped. The helper frees the
    // block itself once it sees the stop; under the address sanitizer a write after the
    // block is freed, or a second free, fails the test.
    constexpr std::size_t pages = std::size_t(1) << 18;
    HeapWarmer warmer(pages * 4096);
    std::thread helper([&] { warmer.warm(); });
    while (warmer.pagesWarmed() == 0)
        std::this_thread::yield();
    warmer.release();
    const std::size_t atRelease = warmer.pagesWarmed();
    helper.join();
    // At most the page being written when the stop came.
    EXPECT_LE(warmer.pagesWarmed(), atRelease + 1);
    EXPECT_LT(warmer.pagesWarmed(), pages);
    warmer.release();
}

TEST(HeapWarmerTest, AHelperThatComesAfterReleaseWritesNothing)
{
    HeapWarmer warmer(8 * 4096);
    warmer.release();
    std::thread helper([&] { warmer.warm(); });
    helper.join();
    EXPECT_EQ(warmer.pagesWarmed(), 0u);
}

} // namespace
} // namespace vexlo::testing
