/*
 * Checks what the collector's allocate returns and what freeObject gives back. Small requests come
 * from size classes with quick lists of freed items, and large ones take whole pages behind a
 * header. The tests compare sizes, flag bits, page counts and byte counts before and after each
 * step. The remaining cases cover looking up an object from an address, a heap that has run out,
 * and a size that cannot be represented.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "GCFixture.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/LargeBlock.h"
#include "vm/gc/SizeClassAllocator.h"

namespace TVgc {
namespace {

class GCAllocationTest : public GCFixture {};

TEST_F(GCAllocationTest, FlagByteKeepsOnlyFinalizeAndExactTrace)
{
    struct Case {
        uint32_t flags;
        uint8_t bits;
    };
    const Case cases[] = {
        {0, 0},
        {GC::Zero | GC::ContainsPointers, 0},
        {GC::Finalize, ObjectBits::Finalizable},
        {GC::ContainsPointers | GC::ExactTrace, ObjectBits::ExactTrace},
        {0x1f, ObjectBits::Finalizable | ObjectBits::ExactTrace},
    };
    // One small and one large size, because both kinds of object must record the same bits.
    for (size_t size : {size_t(64), size_t(5000)}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "size " << size << " flags " << c.flags);
            EXPECT_EQ(bitsOf(gc->allocate(size, c.flags)), c.bits);
        }
    }
}

TEST_F(GCAllocationTest, ReusedSmallItemsAreZero)
{
    // None of these flags asks for zeroing, yet the reused item must be zero each time.
    for (uint32_t flags : {0u, uint32_t(GC::ContainsPointers), uint32_t(GC::Finalize)}) {
        char* first = static_cast<char*>(gc->allocate(200, flags));
        memset(first, 0xab, 200);
        GC::freeObject(first);
        char* second = static_cast<char*>(gc->allocate(200, flags));
        EXPECT_EQ(second, first) << "the quick list hands out the last freed item first";
        // Runs to sizeOf and not just to 200, so any room beyond the request is checked as well.
        for (size_t i = 0; i < GC::sizeOf(second); ++i)
            ASSERT_EQ(second[i], 0) << "byte " << i << " flags " << flags;
    }
}

TEST_F(GCAllocationTest, LargeObjectsTakeWholePagesBehindA48ByteHeader)
{
    struct Case {
        size_t request;
        uint64_t pages;
        size_t usable;
    };
    // Usable bytes are the pages less the 48-byte header: 4096 - 48 = 4048 and 2 * 4096 - 48 =
    // 8144. So 4048 still fits one page, while 4049 needs two.
    const Case cases[] = {{1969, 1, 4048}, {4048, 1, 4048}, {4049, 2, 8144}, {5000, 2, 8144}, {20000, 5, 20432}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        const uint64_t before = gc->ownedPages();
        void* object = gc->allocate(c.request, GC::Zero);
        EXPECT_EQ(gc->ownedPages() - before, c.pages);
        EXPECT_EQ(GC::sizeOf(object), c.usable);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(object) & 4095, LargeBlock::kHeaderSize);
        GC::freeObject(object);
        EXPECT_EQ(gc->ownedPages(), before) << "an explicit free outside marking gives the pages back";
    }
}

TEST_F(GCAllocationTest, AllocateExtraAddsBothParts)
{
    // 40 + 100 = 140 is rounded up to 144. Below, 1000 + 1000 = 2000 is already a large object and
    // gets a page with 4048 usable bytes.
    EXPECT_EQ(GC::sizeOf(gc->allocateExtra(40, 100, 0)), 144u);
    EXPECT_EQ(GC::sizeOf(gc->allocateExtra(1000, 1000, 0)), 4048u);
}

TEST_F(GCAllocationTest, FindObjectStartAnswersOnlyForObjectMemory)
{
    char* small = static_cast<char*>(gc->allocate(24, 0));
    char* large = static_cast<char*>(gc->allocate(3 * 4096, 0));
    // A large object starts right after its header, so stepping back by the header size gives the
    // start of its first page.
    char* page = large - LargeBlock::kHeaderSize;
    int outside = 0;
    struct Case {
        const char* name;
        const void* address;
        const void* start;
    };
    // Addresses in a header belong to no object and give null, for small and large blocks alike.
    // Addresses on later pages of a large object must lead back to its start on the first page.
    const Case cases[] = {
        {"small start", small, small},
        {"small interior", small + 23, small},
        {"small block header", SizeClassAllocator::blockOf(small), nullptr},
        {"large start", large, large},
        {"large header", page + 8, nullptr},
        {"large second page", page + 4096 + 5, large},
        {"large third page", page + 2 * 4096 + 100, large},
        {"stack", &outside, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gc->findObjectStart(c.address), c.start) << c.name;
}

TEST_F(GCAllocationTest, FreedItemIsHandedOutAgainBeforeNewMemory)
{
    std::vector<void*> objects;
    for (int i = 0; i < 1000; ++i)
        objects.push_back(gc->allocate(48, GC::ContainsPointers));
    // Taken while all 1000 objects are live. Allocating the same number again after the frees must
    // not need more pages than this.
    const uint64_t pages = gc->ownedPages();
    for (void* object : objects)
        GC::freeObject(object);
    for (int i = 0; i < 1000; ++i)
        gc->allocate(48, GC::ContainsPointers);
    EXPECT_LE(gc->ownedPages(), pages);
}

TEST_F(GCAllocationTest, QuickListsStayBoundedWhenMuchIsFreed)
{
    std::vector<void*> objects;
    // 65536 items of 64 bytes are 4 MiB of objects, and block headers push the peak above that.
    for (int i = 0; i < 65536; ++i)
        objects.push_back(gc->allocate(64, 0));
    const uint64_t peak = gc->ownedPages();
    for (void* object : objects)
        GC::freeObject(object);
    // The pool holds 1.9 MiB of quick-listed items at most; the rest goes back with its blocks.
    EXPECT_LT(gc->ownedPages() * 4096, uint64_t(3) << 20);
    EXPECT_GT(peak * 4096, uint64_t(4) << 20);
    // Empties the quick lists into their blocks, so that blocks left without live items can give
    // back their pages. Fewer than 40 pages may remain.
    gc->coalesceQuickLists();
    EXPECT_LT(gc->ownedPages(), 40u);
}

TEST_F(GCAllocationTest, BytesInUseFollowAllocationAndFree)
{
    const uint64_t base = gc->bytesInUse();
    void* small = gc->allocate(100, 0);
    void* large = gc->allocate(5000, 0);
    // Usage is charged by usable size, not by request: 100 counts as 104, and 5000 as two pages
    // less the header, 8144.
    EXPECT_EQ(gc->bytesInUse() - base, 104u + 8144u);
    GC::freeObject(small);
    GC::freeObject(large);
    EXPECT_EQ(gc->bytesInUse(), base);
}

class GCCanFailTest : public GCFixture {
protected:
    HeapSettings settings() const override
    {
        HeapSettings heapSettings = GCFixture::settings();
        // A limit close to the initial size lets the test exhaust the heap after a modest number
        // of allocations.
        heapSettings.heapSoftLimit = heapSettings.initialSize + 64;
        return heapSettings;
    }
};

TEST_F(GCCanFailTest, ExhaustedHeapGivesNullAndLeavesTheCollectorUsable)
{
    std::vector<void*> objects;
    void* object = nullptr;
    // The assignment in the condition leaves the null result in object. The assertion below then
    // tells a full heap from a loop that merely reached its 1000 turns.
    for (int i = 0; i < 1000 && (object = gc->allocate(64 * 1024, GC::CanFail)); ++i)
        objects.push_back(object);
    ASSERT_EQ(object, nullptr);
    // Small items can still fit where 64 KiB no longer does, so this uses up the remaining room
    // before the next check expects null.
    for (int i = 0; i < 2000 && gc->allocate(32, GC::CanFail | GC::ContainsPointers); ++i) {
    }
    EXPECT_EQ(gc->allocate(32, GC::CanFail | GC::ContainsPointers), nullptr);
    for (void* large : objects)
        GC::freeObject(large);
    // Without CanFail these calls must succeed now that the large objects have been freed, which
    // shows that the failures left the collector working.
    EXPECT_NE(gc->allocate(32, GC::ContainsPointers), nullptr);
    EXPECT_NE(gc->allocate(8000, 0), nullptr);
}

TEST_F(GCAllocationTest, UnrepresentableSizeStopsTheProcess)
{
    // The two parts add up to 0x100001000, which does not fit in 32 bits.
    EXPECT_DEATH(gc->allocateExtra(0xfffff000, 0x2000, 0), "");
}

} // namespace
} // namespace TVgc
