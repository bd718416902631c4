/*
 * Follows a counted object through its life: created with count zero and recorded in the zero
 * count table, taken out when a counted store raises it, recorded again when the last count goes,
 * and destroyed by a reap. Stores go through the write barrier into slots of a plain collector
 * object, so no counted holder disturbs the result. Destructors log their ids, which shows what a
 * reap destroyed.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "GCFixture.h"
#include "RCTestObjects.h"
#include "vm/gc/RCObject.h"
#include "vm/gc/ZeroCountTable.h"

namespace TVgc {
namespace {

class RCObjectTest : public GCFixture {
protected:
    CountedNode* make(int id) { return CountedNode::create(gc, &log, id); }
    ZeroCountTable& table() { return gc->zeroCountTable(); }

    std::vector<int> log;
};

TEST_F(RCObjectTest, NewObjectsStartWithCountZeroInTheTable)
{
    CountedNode* first = make(1);
    CountedNode* second = make(2);
    // The count word packs the recorded flag, the table index and the count together. The two
    // objects differ only in the index, 0 and then 1.
    EXPECT_EQ(first->countWord(), RCObject::kRecorded | (0u << RCObject::kIndexShift) | RCObject::kZeroCount);
    EXPECT_EQ(second->countWord(), RCObject::kRecorded | (1u << RCObject::kIndexShift) | RCObject::kZeroCount);
    EXPECT_EQ(first->refCount(), 0u);
}

TEST_F(RCObjectTest, RaisedObjectLeavesTheTableAndTheReapSkipsItsSlot)
{
    void** slots = allocateSlots(gc, 1);
    CountedNode* kept = make(1);
    make(2);
    GC::writeBarrierRC(gc, slots, &slots[0], kept);
    EXPECT_EQ(kept->refCount(), 1u);
    EXPECT_FALSE(kept->isRecorded());

    table().reap(false);
    EXPECT_EQ(log, std::vector<int>{2});
    EXPECT_TRUE(table().isEmpty());
}

TEST_F(RCObjectTest, LoweringTheLastCountRecordsTheObjectAgain)
{
    void** slots = allocateSlots(gc, 2);
    CountedNode* node = make(1);
    GC::writeBarrierRC(gc, slots, &slots[0], node);
    GC::writeBarrierRC(gc, slots, &slots[1], node);
    GC::clearRCSlot(&slots[0]);
    EXPECT_EQ(node->refCount(), 1u);
    EXPECT_FALSE(node->isRecorded());

    GC::clearRCSlot(&slots[1]);
    EXPECT_EQ(slots[1], nullptr);
    EXPECT_EQ(node->refCount(), 0u);
    EXPECT_TRUE(node->isRecorded());
    // Index 0 was given up when the first store raised the node, so lowering it to zero appends an
    // entry at index 1.
    EXPECT_EQ(node->tableIndex(), 1u) << "a new entry, not the old slot";

    table().reap(false);
    EXPECT_EQ(log, std::vector<int>{1});
}

TEST_F(RCObjectTest, CountingIgnoresAtomTagsAndWordsBelowEight)
{
    CountedNode* node = make(1);
    const uintptr_t address = reinterpret_cast<uintptr_t>(node);
    for (uintptr_t tag : {1, 2, 3, 7}) {
        SCOPED_TRACE(tag);
        // Objects are aligned to eight bytes, so the low three bits are free for a tag and
        // counting must still reach the same object.
        RCObject::incrementRef(address | tag);
        EXPECT_EQ(node->refCount(), 1u);
        RCObject::decrementRef(address | tag);
        EXPECT_EQ(node->refCount(), 0u);
    }
    // Taken after the loop above because each return to zero records the node anew and may change
    // its index. Comparing the whole word also catches a changed index or flag.
    const uint32_t before = node->countWord();
    for (uintptr_t word = 0; word < 8; ++word) {
        RCObject::incrementRef(word);
        RCObject::decrementRef(word);
    }
    EXPECT_EQ(node->countWord(), before);
}

TEST_F(RCObjectTest, The254thReferenceMakesTheCountStickForGood)
{
    constexpr size_t kExact = 253;
    void** slots = allocateSlots(gc, kExact + 1);
    CountedNode* node = make(1);
    for (size_t i = 0; i < kExact; ++i)
        GC::writeBarrierRC(gc, slots, &slots[i], node);
    EXPECT_EQ(node->refCount(), kExact);
    EXPECT_FALSE(node->isSticky());

    GC::writeBarrierRC(gc, slots, &slots[kExact], node);
    EXPECT_TRUE(node->isSticky());

    // Clears all 254 slots. A sticky count is no longer lowered, so the node never returns to zero
    // and never enters the table.
    for (size_t i = 0; i <= kExact; ++i)
        GC::clearRCSlot(&slots[i]);
    EXPECT_TRUE(node->isSticky());
    EXPECT_FALSE(node->isRecorded());
    table().reap(false);
    EXPECT_TRUE(log.empty()) << "only a sweep frees a sticky object";
}

TEST_F(RCObjectTest, ObjectDeletedWhileRecordedLeavesNoEntryBehind)
{
    CountedNode* doomed = make(1);
    make(2);
    // The destructor logs the id at once, without a reap, and the node's table entry must go with
    // it.
    delete doomed;
    EXPECT_EQ(log, std::vector<int>{1});

    // A stale entry would make the reap destroy freed memory.
    table().reap(false);
    EXPECT_EQ(log, (std::vector<int>{1, 2}));
    EXPECT_TRUE(table().isEmpty());
}

TEST_F(RCObjectTest, DestructorDropsTheCountsItHolds)
{
    CountedNode* parent = make(1);
    CountedNode* child = make(2);
    parent->setFirst(child);
    EXPECT_FALSE(child->isRecorded());

    // The parent held the child's only count, so the child drops to zero and is recorded, but it
    // is not destroyed along with the parent.
    delete parent;
    EXPECT_TRUE(child->isRecorded());
    EXPECT_EQ(child->refCount(), 0u);
}

} // namespace
} // namespace TVgc
