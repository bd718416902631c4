// The peer-to-peer library's allocation hooks over the player's allocator:
// sizes, zeroing, reallocation keeping its prefix, refusals, and the
// memory observer told of each block.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "player/net/rtmfp/base/ClibHooks.h"
#include "tests/vm/gc/OwnedGCFixture.h"
#include "vm/gc/FixedBlock.h"
#include "vm/gc/FixedMalloc.h"
#include "vm/gc/GCThreadScope.h"
#include "vm/gc/MemoryObserver.h"

namespace coreplayer::rtmfp {
namespace {

using TVgc::FixedBlock;
using TVgc::FixedMalloc;

// Every block the allocator reports, with its size, in order.
class CountingObserver : public TVgc::MemoryObserver {
public:
    bool samplesCallStack() const override { return false; }
    void objectAllocated(const void* address, size_t size) override { allocated.push_back({address, size}); }
    void objectFreed(const void* address, size_t size) override { freed.push_back({address, size}); }
    void scriptObjectCreated(const void*, uintptr_t) override {}

    // The addresses are kept for comparison only. By the time a test reads them their blocks have
    // been freed, so they must not be followed.
    struct Report {
        const void* address;
        size_t size;
    };
    std::vector<Report> allocated;
    std::vector<Report> freed;
};

class ClibHooksTest : public TVgc::OwnedGCFixture {
protected:
    // This is the size the allocator gave the block, rounded up, not the size that was asked for.
    static size_t sizeOf(const void* block) { return FixedMalloc::instance()->size(block); }
};

TEST_F(ClibHooksTest, SizesComeFromAClassUpTo2016BytesAndWholePagesAbove)
{
    // The rows sit on the edges: a request for 0 still gets the smallest block, 2016 is the last
    // class size, 2017 takes one page of 4096 and 5000 takes two.
    const struct {
        size_t asked;
        size_t given;
        bool pages;
    } cases[] = {{0, 8, false}, {1, 8, false}, {2016, 2016, false}, {2017, 4096, true}, {5000, 8192, true}};
    for (const auto& c : cases) {
        void* block = clibAlloc(c.asked);
        ASSERT_NE(block, nullptr) << c.asked;
        EXPECT_EQ(sizeOf(block), c.given) << c.asked;
        EXPECT_EQ(FixedBlock::isPageAligned(block), c.pages) << c.asked;
        // Writing the size given, not the size asked for, shows that the rounded-up tail belongs
        // to the block too.
        std::memset(block, 0x5A, c.given);
        clibFree(block);
    }
    clibFree(nullptr);
}

TEST_F(ClibHooksTest, ZeroedAllocationsAreZeroAndAnOverflowingProductIsRefused)
{
    // 24 bytes come from a size class and 3000 from whole pages, so both ways of allocating have
    // to zero.
    for (size_t size : {size_t(24), size_t(3000)}) {
        // A block given back dirty is handed out again from its class.
        void* dirty = clibAlloc(size);
        std::memset(dirty, 0xEE, size);
        clibFree(dirty);
        auto* zeroed = static_cast<uint8_t*>(clibCalloc(size, 1));
        ASSERT_NE(zeroed, nullptr);
        EXPECT_EQ(std::vector<uint8_t>(zeroed, zeroed + size), std::vector<uint8_t>(size, 0)) << size;
        clibFree(zeroed);
    }
    // With a 64-bit size_t this product is 2^64 and wraps to 0, as does the 2^70 below. Unchecked,
    // it would count as 1 and yield a tiny block for a huge request.
    EXPECT_EQ(clibCalloc(SIZE_MAX / 2 + 1, 2), nullptr);
    EXPECT_EQ(clibCalloc(size_t(1) << 40, size_t(1) << 30), nullptr);
    void* none = clibCalloc(0, 16);
    EXPECT_EQ(sizeOf(none), 8u) << "a product of 0 counts as 1";
    clibFree(none);
}

TEST_F(ClibHooksTest, ReallocationKeepsThePrefixBothWaysAndAFailureKeepsTheOldBlock)
{
    // The rows go from a class to pages, from pages to a class, between two classes and between
    // two page sizes.
    const struct {
        size_t from;
        size_t to;
    } cases[] = {{100, 3000}, {3000, 100}, {8, 2016}, {4096, 9000}};
    for (const auto& c : cases) {
        auto* block = static_cast<uint8_t*>(clibAlloc(c.from));
        // Because 7 is odd, the pattern repeats only after 256 bytes, so a prefix copied from
        // slightly the wrong place would show.
        for (size_t i = 0; i < c.from; ++i)
            block[i] = uint8_t(i * 7 + 1);
        auto* moved = static_cast<uint8_t*>(clibRealloc(block, c.to));
        ASSERT_NE(moved, nullptr);
        const size_t kept = c.from < c.to ? c.from : c.to;
        for (size_t i = 0; i < kept; ++i)
            ASSERT_EQ(moved[i], uint8_t(i * 7 + 1)) << c.from << " to " << c.to << " at " << i;
        clibFree(moved);
    }

    auto* kept = static_cast<uint8_t*>(clibAlloc(3000));
    std::memset(kept, 0x42, 3000);
    // The result is not stored in kept: on failure the old block still belongs to the caller, who
    // has to free it below.
    EXPECT_EQ(clibRealloc(kept, size_t(FixedMalloc::kMaxLargeSize) + 1), nullptr);
    EXPECT_EQ(sizeOf(kept), 4096u) << "still allocated";
    EXPECT_EQ(std::vector<uint8_t>(kept, kept + 3000), std::vector<uint8_t>(3000, 0x42));
    clibFree(kept);

    void* fresh = clibRealloc(nullptr, 40);
    EXPECT_EQ(sizeOf(fresh), 40u) << "a null block is a plain allocation";
    clibFree(fresh);
}

TEST_F(ClibHooksTest, TheMemoryObserverHearsEveryBlockAndItsRelease)
{
    CountingObserver observer;
    // Reports go to the observer of the thread's collector.
    TVgc::GCThreadScope entered(gc);
    ASSERT_TRUE(gc->setMemoryObserver(&observer));
    void* small = clibAlloc(10);
    void* large = clibCalloc(3, 1000);
    // 200 bytes don't fit the 16-byte block, so the contents move. The observer hears one
    // allocation and one release for this call, which makes three of each in all.
    void* moved = clibRealloc(small, 200);
    clibFree(moved);
    clibFree(large);
    // The observer is a local of this test, so the collector must let go of it before it is
    // destroyed.
    gc->setMemoryObserver(nullptr);

    ASSERT_EQ(observer.allocated.size(), 3u);
    EXPECT_EQ(observer.allocated[0].address, small);
    EXPECT_EQ(observer.allocated[0].size, 16u);
    EXPECT_EQ(observer.allocated[1].address, large);
    EXPECT_EQ(observer.allocated[1].size, 4096u);
    EXPECT_EQ(observer.allocated[2].address, moved);
    ASSERT_EQ(observer.freed.size(), 3u);
    EXPECT_EQ(observer.freed[0].address, small) << "the old block of the reallocation";
    EXPECT_EQ(observer.freed[1].address, moved);
    EXPECT_EQ(observer.freed[2].address, large);
}

} // namespace
} // namespace coreplayer::rtmfp
