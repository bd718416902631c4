/*
 * Checks that AtomList keeps reference counts exact through every way of adding, moving and
 * dropping entries, and that tracing follows pointer atoms alone. CountedNode objects serve as
 * probes: refCount() shows how many entries hold one, and the shared log receives its id when it
 * is destroyed. The lists live on the stack and take part in a collection only where a GCRoot
 * covers them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "vm/core/Atom.h"
#include "vm/core/AtomList.h"
#include "vm/gc/GCRoot.h"
#include "vm/gc/ListFixture.h"
#include "vm/gc/RCTestObjects.h"
#include "vm/gc/ZeroCountTable.h"

namespace razuvez {
namespace {

using TVgc::CountedNode;

class AtomListTest : public TVgc::ListFixture {
protected:
    CountedNode* make(int id) { return CountedNode::create(gc, &log, id); }
    static Atom objectAtom(CountedNode* node) { return atomFromPointer(node, kObjectType); }

    std::vector<int> log;
};

TEST_F(AtomListTest, EveryStoredObjectAtomHoldsOneCount)
{
    CountedNode* node = make(1);
    const Atom atom = objectAtom(node);
    AtomList list(gc, 0);
    // The count of node grows by 1 here, then by 1, 2, 1 and 1, which makes 6. The integer in pair
    // adds nothing, and neither do the entries set(3) fills in between.
    list.add(atom);
    list.set(3, atom);
    list.insert(1, atom, 2);
    const Atom pair[] = {atom, intAtom(7)};
    list.insertArray(0, pair, 2);
    list.splice(0, 1, 0, pair);
    EXPECT_EQ(node->refCount(), 6u);

    AtomList copy(gc, 0);
    copy.addAll(list);
    // addAll brings 6 more counts, and this splice copies the first two entries of list, both of
    // them node: 6 + 6 + 2 = 14.
    copy.splice(0, 2, 0, list, 0);
    EXPECT_EQ(node->refCount(), 14u);
    EXPECT_EQ(copy.length(), list.length() + 2);
}

struct RemovalCase {
    const char* name;
    std::function<void(AtomList&)> remove;
    // The count of the node after the removal, out of the five it starts with.
    uint32_t countLeft;
};

TEST_F(AtomListTest, EveryRemovalLowersTheCountsItDrops)
{
    // Each list starts as [n, n, n, n, 7, n].
    const RemovalCase cases[] = {
        {"removeAt", [](AtomList& list) { list.removeAt(0); }, 4},
        {"removeLast", [](AtomList& list) { list.removeLast(); }, 4},
        {"set over an entry", [](AtomList& list) { list.set(1, undefinedAtom); }, 4},
        {"clear", [](AtomList& list) { list.clear(); }, 0},
        {"setLength", [](AtomList& list) { list.setLength(2); }, 2},
        {"setCapacity below the length", [](AtomList& list) { list.setCapacity(4); }, 4},
        {"splice deleting more than it inserts", [](AtomList& list) { list.splice(1, 1, 3, nullptr); }, 2},
        {"destroy", [](AtomList& list) { list.destroy(); }, 0},
    };
    for (const RemovalCase& c : cases) {
        SCOPED_TRACE(c.name);
        CountedNode* node = make(1);
        const Atom n = objectAtom(node);
        const Atom initial[] = {n, n, n, n, intAtom(7), n};
        AtomList list(gc, 6, initial);
        ASSERT_EQ(node->refCount(), 5u);
        c.remove(list);
        EXPECT_EQ(node->refCount(), c.countLeft);
        // A node enters the zero-count table exactly when its last count goes, not on each
        // decrement.
        EXPECT_EQ(node->isRecorded(), c.countLeft == 0) << "a count of zero enters the table";
    }
}

TEST_F(AtomListTest, TraceMarksOnlyThePointerKinds)
{
    CountedNode* object = make(1);
    // A bare allocation tagged as a double: it has no reference count, so marking through the list
    // is all that keeps it alive.
    void* box = gc->allocate(8, 0);
    AtomList list(gc, 0);
    TVgc::GCRoot listRoot(gc, &list, sizeof list);
    list.add(intAtom(12345));
    list.add(objectAtom(object));
    list.add(trueAtom);
    list.add(atomFromPointer(box, kDoubleType));
    list.add(undefinedAtom);

    collectFromRootsOnly();
    EXPECT_FALSE(isDead(object));
    EXPECT_FALSE(isDead(box));
    EXPECT_TRUE(log.empty());

    list.removeAt(1);
    // No count is left after removeAt, so the reap destroys the node and its id reaches the log.
    gc->zeroCountTable().reap(false);
    EXPECT_EQ(log, std::vector<int>{1}) << "the list held the only count";
}

TEST_F(AtomListTest, ReverseAndSpliceKeepCountsWhileMovingEntries)
{
    CountedNode* a = make(1);
    CountedNode* b = make(2);
    const Atom initial[] = {objectAtom(a), intAtom(2), objectAtom(b)};
    AtomList list(gc, 3, initial);
    // Reversing permutes the entries without touching a count; the counts checked at the end would
    // show an unbalanced change.
    list.reverse();
    EXPECT_EQ(list.get(0), objectAtom(b));
    EXPECT_EQ(list.get(1), intAtom(2));
    EXPECT_EQ(list.get(2), objectAtom(a));

    // Inserting and deleting nothing is accepted with a null source and changes nothing.
    list.splice(1, 0, 0, nullptr);
    // Two zero atoms go in at the front, so the three reversed entries move from 0..2 to 2..4.
    list.splice(0, 2, 0, nullptr);
    ASSERT_EQ(list.length(), 5u);
    EXPECT_EQ(list.get(0), Atom(0)) << "no values: zero atoms";
    EXPECT_EQ(list.get(2), objectAtom(b));
    EXPECT_EQ(list.get(4), objectAtom(a));
    EXPECT_EQ(a->refCount(), 1u);
    EXPECT_EQ(b->refCount(), 1u);
}

} // namespace
} // namespace razuvez
