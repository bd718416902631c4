/*
 * Tests what a mark reaches and how it gets there: from roots through exactly traced and
 * conservatively scanned objects, in whole collections and in single steps. Most tests build a
 * small graph, hang it on a root slot, collect without the stack scan and ask which objects are
 * dead. The manual fixture instead starts a mark that does nothing by itself, and the test then
 * calls markRoots, markReference, markItems or drainMarkStack to look at the state in between. A
 * mark started by hand has to be finished before the test ends, and objects changed during it show
 * which work the final phase repeats.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "GCFixture.h"
#include "GCTestObjects.h"
#include "RootedFixture.h"
#include "vm/gc/GCRoot.h"
#include "vm/gc/LargeBlock.h"

namespace TVgc {
namespace {

class GCMarkingTest : public RootedFixture<GCFixture, 64> {};

// Marking is driven by hand: no roots are marked and no increment runs on start.
class GCManualMarkingTest : public GCMarkingTest {
protected:
    CollectorSettings collectorSettings() const override
    {
        CollectorSettings settings = GCMarkingTest::collectorSettings();
        // With this mode startIncrementalMark only opens the mark, so the mark stack holds just
        // what a test puts there.
        settings.mode = CollectorMode::NonIncremental;
        return settings;
    }
};

TEST_F(GCMarkingTest, ObjectsReachableFromRootsSurviveAndOthersAreFreed)
{
    TracedNode* exact = TracedNode::create(gc);
    ConservativeNode* conservative = ConservativeNode::create(gc);
    TracedNode* exactChild = TracedNode::create(gc);
    void* leaf = gc->allocate(40, 0);
    TracedNode* unreachable = TracedNode::create(gc);
    ConservativeNode* unreachableConservative = ConservativeNode::create(gc);
    slots[0] = exact;
    // The casts only store addresses of other kinds of object. The path runs from an exact node to
    // a conservative one, back to an exact one and on to a leaf without pointers.
    exact->left = reinterpret_cast<TracedNode*>(conservative);
    conservative->second = exactChild;
    exactChild->right = static_cast<TracedNode*>(leaf);
    // Pointers from garbage to a live object must not save the garbage.
    unreachable->left = exact;
    unreachableConservative->first = exact;

    collectFromRootsOnly();

    for (const void* live : {static_cast<const void*>(exact), static_cast<const void*>(conservative),
                              static_cast<const void*>(exactChild), static_cast<const void*>(leaf)})
        EXPECT_FALSE(isDead(live));
    EXPECT_TRUE(isDead(unreachable));
    EXPECT_TRUE(isDead(unreachableConservative));
    EXPECT_FALSE(isMarked(exact)) << "marks are cleared once the sweep is finished";
}

TEST_F(GCMarkingTest, ConservativeWordsKeepOnlyTheStartOrStartPlus8)
{
    struct Case {
        size_t offset;
        bool survives;
    };
    // The low three bits of a word are dropped before the test: 7 becomes offset 0 and 15 becomes
    // 8, both accepted, while 16 and 40 point into the interior and keep nothing alive.
    const Case cases[] = {{0, true}, {7, true}, {8, true}, {15, true}, {16, false}, {40, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        char* object = static_cast<char*>(gc->allocate(48, 0));
        slots[0] = object + c.offset;
        collectFromRootsOnly();
        EXPECT_EQ(!isDead(object), c.survives);
        slots[0] = nullptr;
    }
}

TEST_F(GCManualMarkingTest, InteriorPointersCountOnlyWhereAllowed)
{
    char* small = static_cast<char*>(gc->allocate(200, 0));
    char* large = static_cast<char*>(gc->allocate(3 * 4096, 0));
    char* largePage = large - LargeBlock::kHeaderSize;
    struct Case {
        const char* name;
        const void* word;
        bool interiorAllowed;
        const void* marked;
    };
    // Without interior pointers a large object is known only by its start: start + 7 rounds down
    // to it, but start + 8 does not count as it would for a small object. With them, an address on
    // a later page also leads back to the object, yet one in a block header belongs to no object
    // and is ignored.
    const Case cases[] = {
        {"small interior, heap scan", small + 100, false, nullptr},
        {"small interior, stack scan", small + 100, true, small},
        {"large start + 8, heap scan", large + 8, false, nullptr},
        {"large start + 7, heap scan", large + 7, false, large},
        {"large header, stack scan", largePage + 16, true, nullptr},
        {"large third page, heap scan", largePage + 2 * 4096 + 64, false, nullptr},
        {"large third page, stack scan", largePage + 2 * 4096 + 64, true, large},
        {"block header, stack scan", reinterpret_cast<char*>(reinterpret_cast<uintptr_t>(small) & ~uintptr_t(4095)) + 8, true, nullptr},
    };
    gc->startIncrementalMark();
    for (const Case& c : cases) {
        // The bits are cleared before each case, because a mark left by the case before would look
        // like a hit.
        SCOPED_TRACE(c.name);
        *GC::bitsOf(small) = 0;
        *GC::bitsOf(large) = 0;
        gc->markIfManaged(c.word, c.interiorAllowed);
        EXPECT_EQ(isMarked(small), c.marked == small);
        EXPECT_EQ(isMarked(large), c.marked == large);
    }
    gc->finishIncrementalMark(false, true);
}

TEST_F(GCMarkingTest, StackScanKeepsWhatOnlyALocalHolds)
{
    for (bool scanStack : {true, false}) {
        SCOPED_TRACE(scanStack);
        // The volatile locals keep the pointers in stack memory, where the scan can find them.
        // Without the scan the same locals do not save the object.
        void* volatile local = gc->allocate(64, GC::ContainsPointers);
        char* interior = static_cast<char*>(local) + 40;
        void* volatile localInterior = interior;
        gc->collect(scanStack, true);
        EXPECT_EQ(!isDead(local), scanStack);
        EXPECT_EQ(localInterior, interior);
    }
}

TEST_F(GCMarkingTest, ExactArraysAreTracedInChunksOf250)
{
    struct Case {
        uint32_t slots;
        uint32_t traceCalls;
    };
    // Each trace call handles up to 250 slots and at least one call is made, so 0 slots need 1
    // call, 251 need 2 and 600 need 3. Cursors count from 0, which makes the last one traceCalls -
    // 1.
    const Case cases[] = {{0, 1}, {250, 1}, {251, 2}, {600, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slots);
        TracedNode* array = TracedNode::create(gc, c.slots);
        std::vector<void*> children;
        for (uint32_t i = 0; i < c.slots; ++i)
            children.push_back(array->slots()[i] = TracedNode::create(gc));
        slots[0] = array;
        collectFromRootsOnly();
        EXPECT_EQ(array->traceCalls, c.traceCalls);
        EXPECT_EQ(array->lastCursor, c.traceCalls - 1);
        for (void* child : children)
            ASSERT_FALSE(isDead(child));
        // Only large objects have a LargeBlock header whose flags can be read.
        if (GC::isLargeObject(array)) {
            EXPECT_EQ(LargeBlock::ofObject(array)->scanFlags, 0) << "the end marker cleared the piece flag";
        }
        // Frees this array and its children before the next case builds its own.
        slots[0] = nullptr;
        collectFromRootsOnly();
    }
}

TEST_F(GCManualMarkingTest, LargeConservativeObjectIsScannedIn1968BytePieces)
{
    char* large = static_cast<char*>(gc->allocate(5000, GC::ContainsPointers));
    void* first = gc->allocate(32, 0);
    void* last = gc->allocate(32, 0);
    static_cast<void**>(static_cast<void*>(large))[0] = first;
    // The scan covers the size the object really got, not the 5000 bytes asked for: 4 * 1968 + 272
    // = 8144. Offset 8136 is therefore the last word, found only by the fifth piece.
    static_cast<void**>(static_cast<void*>(large))[8136 / 8] = last;
    slots[0] = large;

    gc->startIncrementalMark();
    gc->markReference(large);
    const uint32_t expectedPieces[] = {1968, 1968, 1968, 1968, 272};
    for (uint32_t piece : expectedPieces) {
        const uint32_t before = gc->markingCounters().conservativeBytes;
        // One item is one piece. The rest goes back on the stack, and the flag stays set as long
        // as any of the object is waiting.
        gc->markItems(1);
        EXPECT_EQ(gc->markingCounters().conservativeBytes - before, piece);
        EXPECT_EQ(LargeBlock::ofObject(large)->scanFlags, LargeBlock::kBeingScanned);
    }
    EXPECT_TRUE(isMarked(first));
    EXPECT_TRUE(isMarked(last));
    // The sixth item is the end marker below the pieces; popping it clears the flag.
    gc->markItems(1);
    EXPECT_EQ(LargeBlock::ofObject(large)->scanFlags, 0);
    EXPECT_TRUE(gc->markStack().isEmpty());
    gc->finishIncrementalMark(false, true);
    EXPECT_FALSE(isDead(last));
}

TEST_F(GCMarkingTest, OverflowRescanLeavesEverythingReachableAlive)
{
    // Every root word reaches a node whose four links all go gray at once:
    // one segment of mark stack cannot hold a root piece's worth of them.
    constexpr int kNodes = 300;
    std::vector<void*> reachable;
    void** table = static_cast<void**>(gc->allocate(kNodes * sizeof(void*), GC::ContainsPointers));
    reachable.push_back(table);
    for (int i = 0; i < kNodes; ++i) {
        TracedNode* node = TracedNode::create(gc, 2);
        node->left = TracedNode::create(gc);
        node->right = TracedNode::create(gc);
        node->slots()[0] = TracedNode::create(gc);
        node->slots()[1] = TracedNode::create(gc);
        table[i] = node;
        for (void* object : {static_cast<void*>(node), static_cast<void*>(node->left), static_cast<void*>(node->right),
                             static_cast<void*>(node->slots()[0]), static_cast<void*>(node->slots()[1])})
            reachable.push_back(object);
    }
    void* garbage = TracedNode::create(gc);
    slots[0] = table;

    // The limit stays in force once set, so the unlimited run has to come first.
    for (uint32_t limit : {0u, 1u}) {
        SCOPED_TRACE(limit);
        if (limit)
            gc->markStack().setSegmentLimit(limit);
        collectFromRootsOnly();
        for (void* object : reachable)
            ASSERT_FALSE(isDead(object));
        // The table is scanned conservatively and does not count here. Each of the 300 nodes and
        // its four children is one exact object, 1500 in all. With one segment some pushes fail,
        // and the heap is searched again for marked objects whose children may have been missed.
        const uint32_t exactTraces = gc->markingCounters().exactObjects;
        if (limit)
            EXPECT_GT(exactTraces, uint32_t(5 * kNodes)) << "the rescan traced black objects again";
        else
            EXPECT_EQ(exactTraces, uint32_t(5 * kNodes));
    }
    EXPECT_TRUE(isDead(garbage));
}

TEST_F(GCManualMarkingTest, RegrayedObjectIsTracedAgainBeforeTheMarkEnds)
{
    for (bool regray : {true, false}) {
        SCOPED_TRACE(regray);
        TracedNode* container = TracedNode::create(gc);
        slots[0] = container;
        gc->startIncrementalMark();
        gc->markRoots(false, false);
        gc->drainMarkStack();
        // The container is black: traced already and not queued.
        ASSERT_EQ(bitsOf(container) & ObjectBits::FreeItem, ObjectBits::Mark);
        TracedNode* stored = TracedNode::create(gc);
        container->left = stored;
        // The store into a black object goes unseen, and finding the container again from its root
        // does not trace it twice. The branch turns it from marked to queued by hand and puts it
        // on the barrier stack, which the end of the mark empties. Without that, the stored node
        // is still white at the sweep and dies.
        if (regray) {
            *GC::bitsOf(container) = (bitsOf(container) & ~ObjectBits::Mark) | ObjectBits::Queued;
            gc->regrayObject(container);
            EXPECT_EQ(gc->barrierStack().count(), 1u);
        }
        gc->finishIncrementalMark(false, true);
        gc->finishLazySweep();
        EXPECT_EQ(!isDead(stored), regray);
        slots[0] = nullptr;
    }
}

TEST_F(GCMarkingTest, IncrementalStepsThenFinishMarkTheWholeGraph)
{
    std::vector<TracedNode*> chain;
    TracedNode* head = TracedNode::create(gc);
    chain.push_back(head);
    for (int i = 0; i < 5000; ++i) {
        TracedNode* next = TracedNode::create(gc);
        chain.back()->left = next;
        chain.push_back(next);
    }
    // In this fixture startIncrementalMark marks the roots itself, so the slot has to be set
    // first.
    slots[0] = head;
    gc->startIncrementalMark();
    EXPECT_TRUE(gc->isMarking());
    // An increment's length follows the policy's budget; the chain keeps one item on the stack.
    int increments = 0;
    // Tracing a node grays only the next one, so an empty stack means the end of the chain. The
    // upper bound turns a mark without progress into a failure instead of a hang.
    for (; increments < 100000 && !gc->markStack().isEmpty(); ++increments)
        gc->incrementalMarkStep();
    EXPECT_GT(increments, 0);
    EXPECT_TRUE(isMarked(chain.back()));
    const uint64_t traced = gc->markingCounters().objects();
    gc->incrementalMarkStep();
    EXPECT_EQ(gc->markingCounters().objects(), traced) << "an increment with both stacks empty traces nothing";
    gc->finishIncrementalMark(false, true);
    EXPECT_FALSE(gc->isMarking());
    for (TracedNode* node : chain)
        ASSERT_FALSE(isDead(node));
}

TEST_F(GCManualMarkingTest, AtomsMarkOnlyThroughPointerKinds)
{
    void* target = gc->allocate(16, 0);
    gc->startIncrementalMark();
    for (uintptr_t kind = 0; kind < 8; ++kind) {
        SCOPED_TRACE(kind);
        *GC::bitsOf(target) = 0;
        // An atom carries its kind in the low three bits, which are free because the target is
        // aligned to 8.
        gc->markAtom(reinterpret_cast<uintptr_t>(target) | kind);
        // Kinds 1 to 4 and 7 hold pointers; 0, 5 and 6 must be ignored even though the other bits
        // are a valid address.
        const bool pointerKind = kind >= 1 && (kind <= 4 || kind == 7);
        EXPECT_EQ(isMarked(target), pointerKind);
    }
    gc->finishIncrementalMark(false, true);
}

class ObjectMarkingRoot : public GCRoot {
public:
    // With a null range of size 0 there is nothing to scan, so whatever this root keeps alive
    // comes from gcTrace.
    ObjectMarkingRoot(GC* gc, void* object) : GCRoot(gc, nullptr, 0, kExactlyTraced), m_object(object) {}
    bool gcTrace(GC* gc, size_t) override
    {
        gc->markReference(m_object);
        return false;
    }

private:
    void* m_object;
};

TEST_F(GCMarkingTest, ExactRootMarksThroughItsTraceHook)
{
    void* object = gc->allocate(100, GC::ContainsPointers);
    void* unrelated = gc->allocate(100, GC::ContainsPointers);
    ObjectMarkingRoot exact(gc, object);
    collectFromRootsOnly();
    EXPECT_FALSE(isDead(object));
    EXPECT_TRUE(isDead(unrelated));
}

TEST_F(GCManualMarkingTest, DestroyedRootLeavesNothingOfItsRangeOnTheStack)
{
    constexpr size_t kWords = 1000;
    std::vector<void*> words(kWords, nullptr);
    void* early = gc->allocate(32, 0);
    void* late = gc->allocate(32, 0);
    words[0] = early;
    words[kWords - 1] = late;
    // The range is too long for one step: markRoots scans its beginning, which holds early, and
    // leaves a rest item on the stack for the part with late in word 999.
    auto bigRoot = std::make_unique<GCRoot>(gc, words.data(), kWords * sizeof(void*));
    gc->startIncrementalMark();
    gc->markRoots(false, false);
    EXPECT_TRUE(isMarked(early));
    EXPECT_FALSE(gc->markStack().isEmpty()) << "the rest of the range waits on the stack";
    // Once a root is destroyed its range may be freed at any time, so its waiting rest must be
    // cancelled or draining would read memory that is no longer there.
    bigRoot.reset();
    gc->drainMarkStack();
    EXPECT_FALSE(isMarked(late));
    gc->finishIncrementalMark(false, true);
}

// Built around a child that its constructor's argument makes; Padding > 1968
// puts it among the large objects.
template <size_t Padding>
class ChildHolder : public GCTraceableObject {
public:
    explicit ChildHolder(TracedNode* child) : child(child) {}
    bool gcTrace(GC* gc, size_t) override
    {
        gc->markReference(child);
        return false;
    }

    TracedNode* child;
    char padding[Padding] = {};
};

// The argument is evaluated after `new` took the holder's memory.
template <size_t Padding>
ChildHolder<Padding>* makeHolderWhoseArgumentCollects(GC* gc)
{
    // While the lambda runs, the holder's memory is allocated but its constructor has not begun.
    // The stack scan can find that memory, and calling the virtual gcTrace on it would go through
    // a vtable pointer not yet written.
    return new (gc) ChildHolder<Padding>([gc] {
        gc->collect(true, true);
        return TracedNode::create(gc);
    }());
}

TEST_F(GCMarkingTest, ObjectWhoseConstructorArgumentCollectsIsKeptAndNotTraced)
{
    // A generic lambda, because the two holders are different types. The collection in it runs
    // after construction and shows that the holder is traced normally from then on.
    auto survivesWithItsChild = [this](auto* holder) {
        slots[0] = holder;
        collectFromRootsOnly();
        EXPECT_FALSE(isDead(holder));
        EXPECT_FALSE(isDead(holder->child));
    };
    // A padding of 8 gives a small object and 3000 a large one, so both kinds of block are
    // covered.
    survivesWithItsChild(makeHolderWhoseArgumentCollects<8>(gc));
    survivesWithItsChild(makeHolderWhoseArgumentCollects<3000>(gc));
}

TEST_F(GCManualMarkingTest, UnbuiltExactObjectStaysWhiteInAnIncrementAndSurvivesTheFinalMark)
{
    // Raw memory flagged for exact tracing, with no object built in it, so there is no trace
    // method to call.
    void* unbuilt = gc->allocate(64, GC::ContainsPointers | GC::ExactTrace);
    slots[0] = unbuilt;
    gc->startIncrementalMark();
    gc->markRoots(false, false);
    gc->drainMarkStack();
    // Neither marked nor queued, although a root points at it: blackened now, it would not be
    // traced again for the fields its constructor has yet to fill.
    EXPECT_EQ(bitsOf(unbuilt) & (ObjectBits::Mark | ObjectBits::Queued), 0);
    // The final mark cannot put the decision off any longer, so it keeps the memory without
    // tracing it.
    gc->finishIncrementalMark(false, true);
    gc->finishLazySweep();
    EXPECT_FALSE(isDead(unbuilt));
}

} // namespace
} // namespace TVgc
