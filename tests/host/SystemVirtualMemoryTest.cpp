/*
 * Exercises the virtual memory service against the real system: mapping, replacing, walking
 * regions and reading the release string. The tests share one service object, and each test that
 * maps pages unmaps them again at its end.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "host/mach/SystemVirtualMemory.h"

namespace host {
namespace {

// Mapping sizes and offsets below are multiples of this.
constexpr size_t kPage = 4096;

class SystemVirtualMemoryTest : public ::testing::Test {
protected:
    SystemVirtualMemory& vm = SystemVirtualMemory::instance();
};

TEST_F(SystemVirtualMemoryTest, TheSystemServesWhenNothingReplacesIt)
{
    EXPECT_EQ(&VirtualMemory::current(), &vm);
}

TEST_F(SystemVirtualMemoryTest, FixedMappingReplacesTheContentWithZeroPages)
{
    const uintptr_t base = vm.map(0, 2 * kPage, kProtRead | kProtWrite, false, -1);
    ASSERT_NE(base, VirtualMemory::kMapFailed);
    // Fills both pages with a non-zero byte, so that a zero read later can only come from fresh
    // pages.
    std::memset(reinterpret_cast<void*>(base), 0x11, 2 * kPage);
    ASSERT_EQ(vm.deallocate(base, 2 * kPage), kKernSuccess);
    ASSERT_EQ(vm.mapFixed(base, 2 * kPage, kProtRead | kProtWrite, kProtAll, kInheritNone, -1), kKernSuccess);
    // Looks at the first byte of the second page, offset 4096, to show that the replacement
    // reaches past the first page.
    EXPECT_EQ(reinterpret_cast<char*>(base)[kPage], 0);
    EXPECT_TRUE(vm.unmap(base, 2 * kPage));
}

TEST_F(SystemVirtualMemoryTest, RegionWalkSeesTouchedPagesAsPrivateAndResident)
{
    const uintptr_t base = vm.map(0, 16 * kPage, kProtRead | kProtWrite, false, -1);
    ASSERT_NE(base, VirtualMemory::kMapFailed);
    // Writing to every page makes it resident; an untouched anonymous page would not count.
    std::memset(reinterpret_cast<void*>(base), 1, 16 * kPage);
    // The walk takes a callback without captures, so the address sought and the results travel
    // through the context pointer.
    struct Search {
        uintptr_t base;
        uint32_t privatePages = 0;
        bool found = false;
    } search{base};
    ASSERT_TRUE(vm.walkRegions(
        [](const RegionTopInfo& region, void* context) {
            Search& s = *static_cast<Search*>(context);
            // The end is exclusive: an address equal to address + size belongs to the next region.
            if (s.base >= region.address && s.base < region.address + region.size) {
                s.found = true;
                s.privatePages = region.privatePagesResident;
            }
        },
        &search));
    EXPECT_TRUE(search.found);
    // The region holding the base may be larger than this mapping, so 16 is a lower bound.
    EXPECT_GE(search.privatePages, 16u);
    EXPECT_TRUE(vm.unmap(base, 16 * kPage));
}

TEST_F(SystemVirtualMemoryTest, ReleaseStringStartsWithItsMajorNumber)
{
    char release[64];
    ASSERT_TRUE(vm.osRelease(release, sizeof release));
    EXPECT_TRUE(release[0] >= '0' && release[0] <= '9') << release;
}

} // namespace
} // namespace host
