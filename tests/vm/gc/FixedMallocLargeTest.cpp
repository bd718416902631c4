/*
 * Checks FixedMalloc requests too big for a size class, which are served in whole pages. The tests
 * compare the allocator's own page count with the heap's, look up sizes by address, and cover the
 * two ways a request can fail: null when kCanFail is given, or a stop of the process when the size
 * is too large.
 */
#include <cstdio>
#include <cstring>

#include <string>

#include "FixedMallocFixture.h"
#include "vm/gc/FixedBlock.h"
#include "vm/platform/PlatformOutput.h"

namespace TVgc {
namespace {

struct LargeCase {
    size_t request;
    size_t pages;
};

class FixedMallocLargeTest : public FixedMallocFixture, public ::testing::WithParamInterface<LargeCase> {};

TEST_P(FixedMallocLargeTest, WholePagesAreCountedAndGivenBack)
{
    const LargeCase c = GetParam();
    // The heap counts pages in two places depending on how a request was served, so the sum is
    // valid for every row.
    const size_t before = heap->allocatedPages() + heap->largePages();
    void* p = fm->largeAlloc(c.request, FixedMalloc::kZero);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(FixedBlock::isPageAligned(p));
    EXPECT_EQ(fm->largeSize(p), c.pages * 4096);
    EXPECT_EQ(fm->wholePages(), c.pages);
    EXPECT_EQ(inUse(), c.pages * 4096);
    const unsigned char* bytes = static_cast<unsigned char*>(p);
    EXPECT_EQ(bytes[0], 0);
    // The last byte of the last page must be zero too: kZero clears the whole pages, not just the
    // requested bytes.
    EXPECT_EQ(bytes[c.pages * 4096 - 1], 0);
    std::memset(p, 0x5a, c.request);

    fm->free(p);
    EXPECT_EQ(fm->wholePages(), 0u);
    EXPECT_EQ(heap->allocatedPages() + heap->largePages(), before);
}

// 2017 is the first size above the small classes, 4097 needs a second page, and 100000 / 4096 is
// about 24.4, so it takes 25 pages.
INSTANTIATE_TEST_SUITE_P(Sizes, FixedMallocLargeTest,
                         ::testing::Values(LargeCase{2017, 1}, LargeCase{4096, 1}, LargeCase{4097, 2},
                                           LargeCase{100000, 25}, LargeCase{256 * 4096, 256},
                                           LargeCase{600 * 4096, 600}),
                         [](const auto& info) { return "Bytes" + std::to_string(info.param.request); });

TEST_F(FixedMallocFixture, LargeSizeOfAnAddressThatIsNoRunIsZero)
{
    char* p = static_cast<char*>(fm->largeAlloc(3 * 4096));
    EXPECT_EQ(fm->largeSize(p + 4096), 0u);  // a page inside the run
    int local = 0;
    EXPECT_EQ(fm->largeSize(&local), 0u);
    fm->largeFree(p);
}

TEST_F(FixedMallocFixture, CanFailLargeAllocationAnswersNullOverTheHardLimit)
{
    // The limit leaves far less room than the 1000 pages requested next.
    heap->mutableSettings().heapLimit = heap->heapSize() + 10;
    EXPECT_EQ(fm->alloc(1000 * 4096, FixedMalloc::kCanFail), nullptr);
    EXPECT_EQ(fm->wholePages(), 0u);
}

using FixedMallocDeathTest = FixedMallocFixture;

// EXPECT_DEATH matches its text against stderr, so the printed message has to be sent there.
void printToStderr(const char* text)
{
    std::fputs(text, stderr);
}

TEST_F(FixedMallocDeathTest, OversizedRequestStopsAsTooLarge)
{
    // The statement runs in a child process, so the print hook is not left set for later tests.
    // The request is 0xfffff000 bytes.
    EXPECT_DEATH(
        {
            razuvez::setPrintHook(printToStderr);
            fm->alloc(size_t(0xffffefff) + 1);
        },
        "Implementation limit exceeded: attempting to allocate too-large object");
}

} // namespace
} // namespace TVgc
