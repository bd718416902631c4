/*
 * Drives the page-level memory calls through reserve, commit, decommit and release, and checks
 * address hints, memory tags, aligned blocks and resident page counts. Where a refusal or a fixed
 * answer is needed, a test creates a host::FaultyVirtualMemory, or a class derived from it, and
 * sets its fields. That object is not passed to the calls under test; it affects them while it is
 * in scope. Tests that reserve real memory release it with the size they reserved.
 */
#include <gtest/gtest.h>

#include <sys/mman.h>

#include <cstring>

#include "host/FaultyVirtualMemory.h"
#include "vm/platform/PlatformMemory.h"

namespace TVgc {
namespace {

constexpr size_t kPage = 4096;

TEST(PlatformMemoryTest, RequiredAddressTheSystemCannotHonourAnswersNullAndKeepsNothing)
{
    host::FaultyVirtualMemory vm;
    vm.reservationsLandElsewhere = true;
    void* wanted = reinterpret_cast<void*>(0x1000000000 + 64 * kPage);
    EXPECT_EQ(reserveMemory(wanted, 16 * kPage), nullptr);
    // A non-zero value proves that a mapping was made at another address, so the one unmap
    // expected below is that mapping being given back.
    ASSERT_NE(vm.lastRelocated, 0u);
    EXPECT_EQ(vm.unmaps, 1);
    // The range the system chose is free again: a fixed-free probe may take it.
    void* probe = ::mmap(reinterpret_cast<void*>(vm.lastRelocated), vm.lastRelocatedSize, PROT_NONE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
    // With MAP_FIXED_NOREPLACE an occupied range gives MAP_FAILED, and a kernel that does not know
    // the flag may pick another address. Comparing addresses catches both.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(probe), vm.lastRelocated);
    if (probe != MAP_FAILED) {
        EXPECT_EQ(::munmap(probe, vm.lastRelocatedSize), 0);
    }
}

TEST(PlatformMemoryTest, RequiredAddressAlreadyInUseAnswersNull)
{
    char* taken = static_cast<char*>(reserveMemory(nullptr, 8 * kPage));
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(reserveMemory(taken, 8 * kPage), nullptr);
    EXPECT_TRUE(releaseMemory(taken, 8 * kPage));
}

TEST(PlatformMemoryTest, ReservationAnywhereIsPageAlignedAndCommitsToZeroedMemory)
{
    char* base = static_cast<char*>(reserveMemory(nullptr, 4 * kPage));
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(base) % kPage, 0u);
    ASSERT_TRUE(commitMemory(base, 4 * kPage));
    for (size_t i = 0; i < 4 * kPage; ++i)
        ASSERT_EQ(base[i], 0);
    EXPECT_TRUE(releaseMemory(base, 4 * kPage));
}

TEST(PlatformMemoryTest, DecommitThenCommitGivesPagesThatReadAsZero)
{
    char* base = static_cast<char*>(reserveMemory(nullptr, 4 * kPage));
    ASSERT_NE(base, nullptr);
    ASSERT_TRUE(commitMemory(base, 4 * kPage));
    // A non-zero pattern, so zeros found later must come from the decommit and commit and not from
    // the first commit.
    std::memset(base, 0x7e, 4 * kPage);
    ASSERT_TRUE(decommitMemory(base + kPage, 2 * kPage));
    ASSERT_TRUE(commitMemory(base + kPage, 2 * kPage));
    // Bytes 4096 to 12287 are pages 1 and 2, the decommitted ones. Pages 0 and 3 must keep the
    // pattern, which shows that the neighbours were not touched.
    for (size_t i = kPage; i < 3 * kPage; ++i)
        ASSERT_EQ(base[i], 0) << "byte " << i;
    EXPECT_EQ(base[0], 0x7e);
    EXPECT_EQ(base[3 * kPage], 0x7e);
    EXPECT_TRUE(releaseMemory(base, 4 * kPage));
}

TEST(PlatformMemoryTest, RefusedCallsAnswerFailure)
{
    char* base = static_cast<char*>(reserveMemory(nullptr, 2 * kPage));
    ASSERT_NE(base, nullptr);
    {
        // The inner scope ends the faults before releaseMemory, so the real reservation made above
        // can be given back.
        host::FaultyVirtualMemory vm;
        // Zero commits are let through, so the very first one is refused although the range is
        // validly reserved.
        vm.commitsBeforeFailure = 0;
        EXPECT_FALSE(commitMemory(base, 2 * kPage));
        vm.decommitsFail = true;
        EXPECT_FALSE(decommitMemory(base, 2 * kPage));
        vm.addressSpaceExhausted = true;
        EXPECT_EQ(reserveMemory(nullptr, 2 * kPage), nullptr);
    }
    EXPECT_TRUE(releaseMemory(base, 2 * kPage));
}

TEST(PlatformMemoryTest, AddressHintsArePageAlignedInTheHeapWindow)
{
    for (int i = 0; i < 1000; ++i) {
        const uintptr_t hint = randomAddressHint();
        ASSERT_GE(hint, 0x1000000000u);
        // This is the last page start below 0x1100000000, so the window spans 4 GiB, or 1048576
        // page positions.
        ASSERT_LE(hint, 0x10fffff000u);
        ASSERT_EQ(hint % kPage, 0u);
    }
    EXPECT_NE(randomAddressHint(), randomAddressHint());
}

struct TagCase {
    const char* release;
    int tag;
};

TEST(PlatformMemoryTest, MemoryIsTaggedFromRelease9On)
{
    // Releases compare by number and not as text: "20.6.0" counts as later than 9 although '2'
    // sorts before '9'. A release that does not parse gets -1, like the old ones. As an int,
    // 0xf0000000 is -268435456.
    const TagCase cases[] = {{"8.4.1", -1}, {"9.0", static_cast<int>(0xf0000000u)},
                             {"20.6.0", static_cast<int>(0xf0000000u)}, {"unknown", -1}};
    host::FaultyVirtualMemory vm;
    for (const TagCase& c : cases) {
        // The same object serves all cases, so vmTag has to look at the release again on each
        // call.
        vm.release = c.release;
        EXPECT_EQ(vmTag(), c.tag) << c.release;
    }
}

TEST(PlatformMemoryTest, AlignedAllocationIsPageAligned)
{
    void* block = allocAligned(3 * kPage);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % kPage, 0u);
    freeAligned(block);
}

// Reports two made-up regions, so the expected total is exact: the third values add up to 3 + 4 =
// 7, while the sizes (1 and 2 pages) and the fourth values (9 and 0) must not count.
class CountedRegions : public host::FaultyVirtualMemory {
public:
    bool walkRegions(RegionVisitor visit, void* context) override
    {
        visit({0x1000, kPage, 3, 9}, context);
        visit({0x9000, 2 * kPage, 4, 0}, context);
        return true;
    }
};

TEST(PlatformMemoryTest, ResidentPagesAddUpThePrivatePagesOfEveryRegion)
{
    {
        CountedRegions vm;
        EXPECT_EQ(privateResidentPages(), 7u);
    }
    EXPECT_GT(privateResidentPages(), 0u);
}

} // namespace
} // namespace TVgc
