/*
 * Checks that a counted list keeps each object's reference count equal to the number of entries
 * that hold it. The tests change lists through add, insert, set, removeAt, clear and destroy, then
 * read the counts on the nodes. An object whose count falls to zero is only recorded in the zero
 * count table; a reap destroys it later, and its destructor writes its id to the log.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ListFixture.h"
#include "RCTestObjects.h"
#include "vm/gc/RCList.h"
#include "vm/gc/ZeroCountTable.h"

namespace TVgc {
namespace {

class RCListTest : public ListFixture {
protected:
    CountedNode* make(int id) { return CountedNode::create(gc, &log, id); }
    ZeroCountTable& table() { return gc->zeroCountTable(); }

    std::vector<int> log;
};

TEST_F(RCListTest, EveryEntryHoldsOneCount)
{
    CountedNode* a = make(1);
    CountedNode* b = make(2);
    RCList<CountedNode> list(gc, 0);
    list.add(a);
    list.add(b);
    // Inserts two entries for the same node, which with the one added earlier makes three counts.
    list.insert(0, a, 2);
    EXPECT_EQ(a->refCount(), 3u);
    EXPECT_EQ(b->refCount(), 1u);
    EXPECT_FALSE(a->isRecorded());

    for (int i = 0; i < 20; ++i)
        list.add(b);
    EXPECT_EQ(a->refCount(), 3u) << "growth copies entries without counting them again";
    EXPECT_EQ(b->refCount(), 21u);
}

TEST_F(RCListTest, SetMovesTheCountFromTheOldEntryToTheNew)
{
    CountedNode* a = make(1);
    CountedNode* b = make(2);
    RCList<CountedNode> list(gc, 0);
    // Index 0 does not exist yet, so this set also extends the empty list.
    list.set(0, a);
    list.set(0, b);
    EXPECT_EQ(a->refCount(), 0u);
    EXPECT_TRUE(a->isRecorded());
    EXPECT_EQ(b->refCount(), 1u);
}

TEST_F(RCListTest, RemoveAtLowersTheCountAndAZeroCountEntersTheTable)
{
    CountedNode* twice = make(1);
    CountedNode* once = make(2);
    CountedNode* const values[] = {twice, once, twice};
    RCList<CountedNode> list(gc, 3, values);
    table().reap(false);
    ASSERT_TRUE(log.empty()) << "entries of the list survive a reap";

    EXPECT_EQ(list.removeAt(1), once);
    EXPECT_EQ(once->refCount(), 0u);
    EXPECT_TRUE(once->isRecorded());
    EXPECT_EQ(list.removeAt(0), twice);
    EXPECT_EQ(twice->refCount(), 1u);
    EXPECT_FALSE(twice->isRecorded());

    // Only the node with id 2 has lost its last entry; the other still has one and outlives this
    // reap.
    table().reap(false);
    EXPECT_EQ(log, std::vector<int>{2});
}

TEST_F(RCListTest, ClearingAndDestructionReleaseEveryEntry)
{
    for (bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroy" : "clear");
        std::vector<CountedNode*> nodes;
        RCList<CountedNode> list(gc, 0);
        for (int i = 0; i < 6; ++i) {
            nodes.push_back(make(i));
            list.add(nodes.back());
        }
        if (destroy)
            list.destroy();
        else
            list.clear();
        // The nodes can still be read here because losing the last count records them and leaves
        // their destruction to a reap.
        for (CountedNode* node : nodes) {
            EXPECT_EQ(node->refCount(), 0u);
            EXPECT_TRUE(node->isRecorded());
        }
    }
}

} // namespace
} // namespace TVgc
