/*
 * Checks that a traced list keeps exactly its current entries alive, whether the list is rooted
 * directly or traced by an owner object. The list's entries sit in a separate collector block, so
 * a mark goes from root or owner to the block and from there to the leaves. Several tests stop
 * between the start and the end of a mark and change the list there, because a block that is
 * already black, or one that has just been replaced, is not reached again through the owner alone.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "GCTestObjects.h"
#include "ListFixture.h"
#include "RootedFixture.h"
#include "vm/gc/GCList.h"
#include "vm/gc/GCRoot.h"
#include "vm/gc/TracedListData.h"

namespace TVgc {
namespace {

// A pointer-free collector object: marking it touches nothing else.
struct Leaf {
    static Leaf* create(GC* gc) { return static_cast<Leaf*>(gc->allocate(16, 0)); }
};

// An exactly traced owner whose trace marks its list's block.
class ListOwner : public GCTraceableObject {
public:
    static ListOwner* create(GC* gc) { return new (gc) ListOwner(gc); }

    // Ignores the cursor and returns false, as the owner has nothing left for a second step; a
    // long block is cut into steps by its own gcTrace.
    bool gcTrace(GC* gc, size_t) override
    {
        list.gcTrace(gc);
        return false;
    }

    GCList<Leaf> list;

private:
    explicit ListOwner(GC* gc) : list(gc, 0) {}
};

class GCListTest : public RootedFixture<ListFixture, 4> {
protected:
    // The root's words are scanned at every mark; drained, the mark has
    // blackened everything they reach.
    void startMarkAndDrain()
    {
        gc->startIncrementalMark();
        while (!gc->markStack().isEmpty())
            gc->incrementalMarkStep();
    }

    void finishMarkAndSweep()
    {
        // Sweeping must be complete before isDead can tell survivors from garbage, since the
        // finished mark leaves the sweep to be done lazily.
        gc->finishIncrementalMark(false, true);
        gc->finishLazySweep();
    }
};

TEST_F(GCListTest, RootedListKeepsItsEntriesAliveAndNotTheOnesItRemoved)
{
    GCList<Leaf> list(gc, 0);
    // The list itself is a local and the stack is not scanned, so its words need a root to lead
    // the mark to the block.
    GCRoot listRoot(gc, &list, sizeof list);
    // The vector's storage is no root: it remembers the leaves for the checks without keeping them
    // alive.
    std::vector<Leaf*> leaves;
    for (int i = 0; i < 3; ++i) {
        leaves.push_back(Leaf::create(gc));
        list.add(leaves.back());
    }
    list.removeAt(1);

    collectFromRootsOnly();
    EXPECT_FALSE(isDead(leaves[0]));
    EXPECT_TRUE(isDead(leaves[1]));
    EXPECT_FALSE(isDead(leaves[2]));
}

TEST_F(GCListTest, OwnerTracesItsListsBlock)
{
    ListOwner* owner = ListOwner::create(gc);
    slots[0] = owner;
    Leaf* leaf = Leaf::create(gc);
    owner->list.add(leaf);

    collectFromRootsOnly();
    EXPECT_FALSE(isDead(leaf));
    EXPECT_EQ(owner->list.get(0), leaf);
}

TEST_F(GCListTest, BlockGrownWhileItsOwnerIsBlackIsStillTraced)
{
    ListOwner* owner = ListOwner::create(gc);
    slots[0] = owner;
    startMarkAndDrain();
    ASSERT_TRUE(isMarked(owner));

    std::vector<Leaf*> leaves;
    // Enough entries to outgrow the first block. The replacement is allocated after the owner was
    // traced, so the leaves survive only if the list gets the new block traced too.
    for (int i = 0; i < 40; ++i) {
        leaves.push_back(Leaf::create(gc));
        owner->list.add(leaves.back());
    }
    finishMarkAndSweep();

    for (Leaf* leaf : leaves)
        ASSERT_FALSE(isDead(leaf));
}

TEST_F(GCListTest, StoreIntoABlackBlockIsTracedBeforeTheMarkEnds)
{
    ListOwner* owner = ListOwner::create(gc);
    slots[0] = owner;
    startMarkAndDrain();
    // A list created with capacity 0 already has a block, and the drained mark has blackened it.
    ASSERT_TRUE(isMarked(tracedHeaderOf(owner->list).data));

    Leaf* leaf = Leaf::create(gc);
    owner->list.add(leaf);
    ASSERT_EQ(owner->list.capacity(), tracedCapacityFor(4)) << "no growth: the store went into the black block";
    finishMarkAndSweep();
    EXPECT_FALSE(isDead(leaf));
}

TEST_F(GCListTest, BlockGivenUpByGrowthKeepsNothingAlive)
{
    GCList<Leaf> list(gc, 0);
    GCRoot listRoot(gc, &list, sizeof list);
    Leaf* removed = Leaf::create(gc);
    list.add(removed);
    TracedListData* oldBlock = tracedHeaderOf(list).data;
    // Rooting the old block keeps it through the collection, so the test can tell a live block
    // that is empty from one that is merely gone.
    slots[0] = oldBlock;
    for (int i = 0; i < 10; ++i)
        list.add(Leaf::create(gc));
    ASSERT_NE(tracedHeaderOf(list).data, oldBlock);
    EXPECT_TRUE(oldBlock->holdsLength(0));
    // Takes the leaf out of the current block, which leaves the stale copy in the old one as the
    // last reference to it.
    list.removeAt(0);

    collectFromRootsOnly();
    EXPECT_FALSE(isDead(oldBlock));
    EXPECT_TRUE(isDead(removed)) << "the old block still holds it, but with length 0";
}

TEST_F(GCListTest, BlocksAreTracedIn250EntrySteps)
{
    struct Case {
        uint32_t length;
        uint32_t cursor;
        uint32_t firstMarked;
        uint32_t endMarked;
        bool more;
    };
    // Step n covers entries from 250 * n up to 250 * (n + 1) or the length, and reports whether
    // entries remain. With 600 entries step 1 marks 250 to 499 and asks for more, step 2 marks 500
    // to 599 and ends. Exactly 250 entries need no empty second step, and step 3 of 600 would
    // start at 750, past the end, so it marks nothing.
    const Case cases[] = {
        {0, 0, 0, 0, false},       {250, 0, 0, 250, false},   {251, 0, 0, 250, true},
        {251, 1, 250, 251, false}, {600, 1, 250, 500, true},  {600, 2, 500, 600, false},
        {600, 3, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << " entries, step " << c.cursor);
        GCList<Leaf> list(gc, 0);
        for (uint32_t i = 0; i < c.length; ++i)
            list.add(Leaf::create(gc));

        // The step is called directly, with no mark started; new leaves for each case make sure
        // that the marks seen come from this call.
        EXPECT_EQ(tracedHeaderOf(list).data->gcTrace(gc, c.cursor), c.more);
        for (uint32_t i = 0; i < c.length; ++i)
            ASSERT_EQ(isMarked(list.get(i)), i >= c.firstMarked && i < c.endMarked) << i;
    }
}

TEST_F(GCListTest, SearchesFromEitherEnd)
{
    Leaf* a = Leaf::create(gc);
    Leaf* b = Leaf::create(gc);
    // The null at index 3 is an ordinary entry: searching for it gives 3, not the -1 of a missing
    // value.
    Leaf* const values[] = {a, b, a, nullptr};
    GCList<Leaf> list(gc, 4, values);

    EXPECT_EQ(list.indexOf(a), 0);
    EXPECT_EQ(list.lastIndexOf(a), 2);
    EXPECT_EQ(list.lastIndexOf(b), 1);
    EXPECT_EQ(list.lastIndexOf(nullptr), 3);
    EXPECT_EQ(list.lastIndexOf(Leaf::create(gc)), -1);
    EXPECT_EQ(list.last(), nullptr);
}

} // namespace
} // namespace TVgc
