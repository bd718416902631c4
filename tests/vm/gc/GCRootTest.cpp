/*
 * Checks that each way of building a GCRoot keeps what it refers to alive for as long as the root
 * exists, and no longer. Objects are allocated, stored where a root can see them, and tested with
 * isDead after a collection that starts from the roots alone. Later tests change the root itself:
 * its answered size, its range, and its lifetime in the middle of a mark.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "GCFixture.h"
#include "GCTestObjects.h"
#include "vm/gc/GCRoot.h"

namespace TVgc {
namespace {

class GCRootTest : public GCFixture {};

// A root scanned only up to the size it answers at each mark.
class DynamicRoot : public GCRoot {
public:
    // The capacity counts slots while GCRoot takes bytes. With used at 0 the root covers nothing
    // until a test raises it.
    DynamicRoot(GC* gc, void** slots, size_t capacity)
        : GCRoot(gc, slots, capacity * sizeof(void*), DynamicSize{}), used(0)
    {
    }
    size_t size() const override { return used * sizeof(void*); }
    size_t used;
};

// Hands the collector no range to scan; its one reference is reported by gcTrace, so a pointer
// added to this class must be marked there too.
class ExactRoot : public GCRoot {
public:
    explicit ExactRoot(GC* gc) : GCRoot(gc, Tracing::Exact) {}
    bool gcTrace(GC* gc, size_t) override
    {
        gc->markReference(target);
        return false;
    }
    void* target = nullptr;
};

// Covers its whole FixedMalloc allocation, the field included.
class EmbeddingRoot : public GCRoot {
public:
    explicit EmbeddingRoot(GC* gc) : GCRoot(gc) {}
    char padding[100] = {};
    void* target = nullptr;
};

struct RootCase {
    const char* name;
    // Makes a root that keeps the object alive.
    std::function<std::shared_ptr<void>(GC*, void*)> make;
};

TEST_F(GCRootTest, EveryKindOfRootKeepsItsObjectsAliveUntilItIsDestroyed)
{
    // Static, so that the lambdas below can reach the arrays without capturing them.
    static void* staticSlots[4];
    static void* dynamicSlots[4];
    const RootCase cases[] = {
        {"static", [](GC* gc, void* object) {
             staticSlots[2] = object;
             // A shared_ptr<void> built from a typed pointer remembers how to delete that type, so
             // reset() runs the right destructor for each kind of root.
             return std::shared_ptr<void>(new GCRoot(gc, staticSlots, sizeof staticSlots));
         }},
        {"dynamic", [](GC* gc, void* object) {
             auto* root = new DynamicRoot(gc, dynamicSlots, 4);
             dynamicSlots[1] = object;
             // Two slots are in use, which just takes in the object at index 1.
             root->used = 2;
             return std::shared_ptr<void>(root);
         }},
        {"exact", [](GC* gc, void* object) {
             auto* root = new ExactRoot(gc);
             root->target = object;
             return std::shared_ptr<void>(root);
         }},
        {"embedding", [](GC* gc, void* object) {
             auto* root = new EmbeddingRoot(gc);
             root->target = object;
             return std::shared_ptr<void>(root);
         }},
    };
    for (const RootCase& c : cases) {
        SCOPED_TRACE(c.name);
        ConservativeNode* object = ConservativeNode::create(gc);
        // Reachable solely through object->first, so its survival shows that the object's contents
        // were traced and not just its own mark set.
        void* child = gc->allocate(24, 0);
        object->first = child;
        std::shared_ptr<void> root = c.make(gc, object);
        collectFromRootsOnly();
        EXPECT_FALSE(isDead(object));
        EXPECT_FALSE(isDead(child));
        root.reset();
        // The local variable still holds the object's address, so this check depends on a
        // collection that does not scan the stack.
        collectFromRootsOnly();
        EXPECT_TRUE(isDead(object));
    }
}

TEST_F(GCRootTest, DynamicRootScansOnlyTheSizeItAnswers)
{
    void* slots[4] = {};
    DynamicRoot root(gc, slots, 4);
    void* inside = gc->allocate(16, 0);
    void* beyond = gc->allocate(16, 0);
    slots[0] = inside;
    slots[3] = beyond;
    // One slot in use: index 0 is scanned, index 3 lies within the capacity but past the answered
    // size.
    root.used = 1;
    collectFromRootsOnly();
    EXPECT_FALSE(isDead(inside));
    EXPECT_TRUE(isDead(beyond));
}

TEST_F(GCRootTest, SetRangeMovesTheRootAndDestroyUnregistersIt)
{
    void* first[2] = {};
    void* second[2] = {};
    GCRoot root(gc, first, sizeof first);
    first[0] = gc->allocate(16, 0);
    second[0] = gc->allocate(16, 0);
    // The first array keeps its pointer, so the object there dies because the range moved and not
    // because the reference was erased.
    root.setRange(second, sizeof second);
    collectFromRootsOnly();
    EXPECT_TRUE(isDead(first[0]));
    EXPECT_FALSE(isDead(second[0]));

    // The destructor still runs at the end of the test, on a root that is already unregistered.
    root.destroy();
    EXPECT_EQ(root.gc(), nullptr);
    EXPECT_EQ(root.start(), nullptr);
    collectFromRootsOnly();
    EXPECT_TRUE(isDead(second[0]));
}

// The root lives in ordinary heap memory, so a marker item left behind for it
// would write into freed memory.
struct RootHolder {
    RootHolder(GC* gc, void** range, size_t bytes) : root(gc, range, bytes) {}
    GCRoot root;
};

TEST_F(GCRootTest, RootDestroyedWhileItsRangeIsScannedInPiecesLeavesNothingBehind)
{
    // Three scan pieces long, so the last word lies in the third piece and cannot be reached by
    // the first scan.
    constexpr size_t kWords = 3 * GC::kScanPieceSize / sizeof(void*);
    auto range = std::make_unique<void*[]>(kWords);
    void* firstPiece = gc->allocate(16, 0);
    void* lastPiece = gc->allocate(16, 0);
    range[0] = firstPiece;
    range[kWords - 1] = lastPiece;
    auto* holder = new RootHolder(gc, range.get(), kWords * sizeof(void*));

    gc->markRoots(false, false);
    EXPECT_TRUE(isMarked(firstPiece)) << "the first piece is scanned at once";
    EXPECT_FALSE(gc->markStack().isEmpty()) << "the rest waits on the mark stack";
    // The delete has to fall between markRoots and drainMarkStack, while an item for the range is
    // still waiting. The range itself outlives the root, so lastPiece stays unmarked because the
    // item was dropped, not because its slot was gone.
    delete holder;
    gc->drainMarkStack();

    EXPECT_TRUE(gc->markStack().isEmpty());
    EXPECT_FALSE(isMarked(lastPiece)) << "the rest of the range was not scanned after the root died";
    EXPECT_FALSE(gc->markStackOverflowed());
}

} // namespace
} // namespace TVgc
