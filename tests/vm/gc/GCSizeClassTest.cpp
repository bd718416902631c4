/*
 * Pins down the arithmetic of small-object blocks: which class a request falls into, how many
 * items a 4096-byte block holds and where they start, and how an address is turned back into an
 * item index. The last two tests cover how the allocation flags choose an allocator and where it
 * keeps its mark bits.
 */
#include <gtest/gtest.h>

#include <set>

#include "GCFixture.h"
#include "vm/gc/SizeClassAllocator.h"

namespace TVgc {
namespace {

class GCSizeClassTest : public GCFixture {};

struct SizeCase {
    size_t request;
    uint32_t classSize;
};

TEST_F(GCSizeClassTest, RequestsLandInTheSmallestClassThatHoldsThem)
{
    // Requests on both sides of a class limit: 8 fits the 8-byte class and 9 moves up to 16.
    // sizeOf answers the class size, so a request for 985 bytes reports 1312. 1968 is the largest
    // class, and one byte more makes a large object.
    const SizeCase cases[] = {
        {1, 8}, {8, 8}, {9, 16}, {17, 24}, {129, 144}, {257, 280}, {985, 1312}, {1313, 1968}, {1968, 1968},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.request);
        EXPECT_EQ(GC::sizeClassSize(GC::sizeClassIndex(c.request)), c.classSize);
        void* object = gc->allocate(c.request, 0);
        EXPECT_FALSE(GC::isLargeObject(object));
        EXPECT_EQ(GC::sizeOf(object), c.classSize);
    }
    EXPECT_TRUE(GC::isLargeObject(gc->allocate(1969, 0)));
}

TEST_F(GCSizeClassTest, TwentyFourByteBlockHolds167ItemsFromOffset88)
{
    void* object = gc->allocate(24, 0);
    const SmallBlock* block = SizeClassAllocator::blockOf(object);
    EXPECT_EQ(SizeClassAllocator::ownerOf(block)->itemsPerBlock(), 167u);
    // 167 items of 24 bytes take 4008 bytes, and 88 + 4008 = 4096, so the items end exactly with
    // the block.
    EXPECT_EQ(block->firstItem - reinterpret_cast<const char*>(block), 88);
    EXPECT_EQ(static_cast<char*>(object), block->firstItem);
}

TEST_F(GCSizeClassTest, LargestClassBlockHoldsTwoItemsAt160And2128)
{
    // A set, because the order in which the two items are handed out does not matter. Two items
    // take 3936 bytes, which leaves 160 in front; the second starts at 160 + 1968 = 2128.
    std::set<uintptr_t> offsets;
    for (int i = 0; i < 2; ++i)
        offsets.insert(reinterpret_cast<uintptr_t>(gc->allocate(1968, 0)) & 4095);
    EXPECT_EQ(offsets, (std::set<uintptr_t>{160, 2128}));
}

TEST_F(GCSizeClassTest, ItemIndexIsExactForEveryOffsetOfEveryClass)
{
    for (uint32_t index = 0; index < GC::kNumSizeClasses; ++index) {
        const uint32_t size = GC::sizeClassSize(index);
        char* object = static_cast<char*>(gc->allocate(size, 0));
        const SmallBlock* block = SizeClassAllocator::blockOf(object);
        const SizeClassAllocator* allocator = SizeClassAllocator::ownerOf(block);
        const uintptr_t first = reinterpret_cast<uintptr_t>(block->firstItem);
        const uintptr_t end = reinterpret_cast<uintptr_t>(block) + 4096;
        // Walks each byte up to the end of the block, since itemIndex must also be right for
        // pointers into the middle of an item. Plain division is the reference.
        for (uintptr_t address = first; address < end; ++address) {
            const uint32_t expected = static_cast<uint32_t>((address - first) / size);
            if (allocator->itemIndex(block, address) != expected) {
                ADD_FAILURE() << "class " << size << " offset " << (address - first);
                // One failure per class is enough; without the break a wrong class could report
                // thousands.
                break;
            }
        }
    }
}

TEST_F(GCSizeClassTest, BitsAreInlineOnlyForPointerBlocksWithRoomLeft)
{
    struct Case {
        uint32_t size;
        uint32_t flags;
        bool inlineBits;
    };
    // The 1968 and 1312 classes both leave 160 bytes before their items, for two or three items.
    // The 24-byte class leaves 88 for 167 items, too little for their bits. RefCounted alone is
    // treated like a pointer block, Finalize alone is not.
    const Case cases[] = {
        {1968, GC::ContainsPointers, true},
        {1968, 0, false},
        {1968, GC::Finalize, false},
        {1968, GC::RefCounted, true},
        {24, GC::ContainsPointers, false},
        {1312, GC::ContainsPointers | GC::Finalize, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " flags " << c.flags);
        EXPECT_EQ(gc->allocatorFor(GC::sizeClassIndex(c.size), c.flags)->hasInlineBits(), c.inlineBits);
    }
}

TEST_F(GCSizeClassTest, FlagsPickOneOfFiveAllocatorsPerClass)
{
    const uint32_t index = GC::sizeClassIndex(64);
    std::set<const SizeClassAllocator*> distinct;
    // Steps of two run through the eight combinations of bits 1 to 3. RefCounted overrides the
    // other two flags, so its four combinations share one allocator and the remaining four have
    // their own: 4 + 1 = 5.
    for (uint32_t flags = 0; flags < 16; flags += 2)
        distinct.insert(gc->allocatorFor(index, flags));
    EXPECT_EQ(distinct.size(), 5u);
    EXPECT_EQ(gc->allocatorFor(index, GC::RefCounted), gc->allocatorFor(index, GC::RefCounted | GC::ContainsPointers | GC::Finalize));
}

} // namespace
} // namespace TVgc
