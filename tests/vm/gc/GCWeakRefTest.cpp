/*
 * Checks the life of weak references: one per object, readable while the referent lives, null once
 * it was swept or freed. Tests keep things alive by storing them in the fixture's rooted slots and
 * leave out whatever should die, then collect from those roots alone. Two listeners and a
 * finalized object read or request weak references in the middle of a collection, where the answer
 * depends on whether the referent is already given up.
 */
#include <gtest/gtest.h>

#include <memory>

#include "GCFixture.h"
#include "GCTestObjects.h"
#include "RootedFixture.h"
#include "vm/gc/GCEventListener.h"
#include "vm/gc/GCFinalizedObject.h"
#include "vm/gc/GCRoot.h"
#include "vm/gc/GCWeakRef.h"
#include "vm/gc/LargeBlock.h"
#include "vm/gc/SmallBlock.h"

namespace TVgc {
namespace {

class GCWeakRefTest : public RootedFixture<GCFixture, 8> {
protected:
    GCWeakRef* keptWeakRef(const void* object, int slot)
    {
        GCWeakRef* ref = gc->weakRefFor(object);
        // Rooting the weak reference keeps it readable after its referent died; it does not keep
        // the referent itself alive.
        slots[slot] = ref;
        return ref;
    }
};

// Reads a weak reference in every presweep hook.
class PresweepReader : public GCEventListener {
public:
    PresweepReader(GC* gc, GCWeakRef* ref) : GCEventListener(gc), ref(ref) {}
    void presweep() override { seen = ref->get(); }
    GCWeakRef* ref;
    void* seen = nullptr;
};

TEST_F(GCWeakRefTest, OneWeakReferencePerObjectSmallOrLarge)
{
    // The two sizes cover a small and a large allocation, which must behave alike.
    for (size_t size : {size_t(40), size_t(5000)}) {
        SCOPED_TRACE(size);
        void* object = gc->allocate(size, 0);
        GCWeakRef* ref = gc->weakRefFor(object);
        EXPECT_EQ(gc->weakRefFor(object), ref);
        EXPECT_EQ(ref->get(), object);
        EXPECT_TRUE(bitsOf(object) & ObjectBits::HasWeakRef);
        EXPECT_NE(ref, gc->emptyWeakRef());
    }
    // Each of the two objects was asked for twice, so a count of 2 shows that the repeated request
    // added no entry.
    EXPECT_EQ(gc->weakRefTable().liveEntries(), 2u);
}

TEST_F(GCWeakRefTest, WeakReferenceReadsNullOnceItsObjectDied)
{
    void* survivor = gc->allocate(40, 0);
    void* victims[] = {gc->allocate(40, 0), gc->allocate(5000, GC::ContainsPointers)};
    // Of the three objects only this one is rooted. The victims are reachable through nothing but
    // their weak references in slots 2 and 3.
    slots[0] = survivor;
    GCWeakRef* survivorRef = keptWeakRef(survivor, 1);
    GCWeakRef* smallRef = keptWeakRef(victims[0], 2);
    GCWeakRef* largeRef = keptWeakRef(victims[1], 3);

    collectFromRootsOnly();

    EXPECT_EQ(survivorRef->get(), survivor);
    EXPECT_EQ(smallRef->get(), nullptr);
    EXPECT_EQ(largeRef->get(), nullptr);
    EXPECT_TRUE(isDead(victims[0]));
    EXPECT_EQ(gc->weakRefTable().liveEntries(), 1u);
    EXPECT_EQ(gc->weakRefFor(survivor), survivorRef) << "the table still knows the survivor";
}

TEST_F(GCWeakRefTest, UnreferencedWeakReferenceLivesAsLongAsItsReferent)
{
    void* object = gc->allocate(40, 0);
    slots[0] = object;
    // Deliberately not stored in a slot: the object is the one thing rooted here, and that must be
    // enough to keep its weak reference.
    GCWeakRef* ref = gc->weakRefFor(object);
    collectFromRootsOnly();
    EXPECT_FALSE(isDead(ref));
    EXPECT_EQ(gc->weakRefFor(object), ref);
}

TEST_F(GCWeakRefTest, ExplicitFreeClearsTheWeakReference)
{
    for (size_t size : {size_t(40), size_t(5000)}) {
        SCOPED_TRACE(size);
        void* object = gc->allocate(size, 0);
        // Slot 0 is reused in the second round, which drops the weak reference of the first.
        GCWeakRef* ref = keptWeakRef(object, 0);
        GC::freeObject(object);
        EXPECT_EQ(ref->get(), nullptr);
        EXPECT_EQ(gc->weakRefTable().liveEntries(), 0u);
    }
}

TEST_F(GCWeakRefTest, PresweepHookThatReadsAWeakReferenceKeepsTheReferentThroughThatSweep)
{
    ConservativeNode* object = ConservativeNode::create(gc);
    void* child = gc->allocate(16, 0);
    object->first = child;
    // Only the weak reference is rooted, so without the hook's read the object and its child would
    // die in this collection.
    auto reader = std::make_unique<PresweepReader>(gc, keptWeakRef(object, 0));

    collectFromRootsOnly();
    EXPECT_EQ(reader->seen, object);
    EXPECT_FALSE(isDead(object));
    EXPECT_FALSE(isDead(child)) << "what the referent reaches is marked too";
    EXPECT_EQ(reader->ref->get(), object);

    // With the listener gone nothing reads the reference during presweep, and the next collection
    // takes the object it had spared.
    reader.reset();
    collectFromRootsOnly();
    EXPECT_TRUE(isDead(object));
    EXPECT_EQ(static_cast<GCWeakRef*>(slots[0])->get(), nullptr);
}

class LateRequester : public GCEventListener {
public:
    LateRequester(GC* gc, void* dying) : GCEventListener(gc), dying(dying) {}
    void presweep() override
    {
        // The object is unmarked by now, so the request yields the shared empty reference and
        // leaves no entry in the table.
        ref = collector()->weakRefFor(dying);
        read = ref->get();
    }
    void* dying;
    GCWeakRef* ref = nullptr;
    // Starts non-null, so a null found afterwards proves that the hook ran and stored what it
    // read.
    void* read = reinterpret_cast<void*>(1);
};

TEST_F(GCWeakRefTest, WeakReferenceRequestedDuringTheSweepForADyingObjectReadsNullAtOnce)
{
    void* dying = gc->allocate(40, 0);
    LateRequester requester(gc, dying);
    collectFromRootsOnly();
    EXPECT_EQ(requester.ref, gc->emptyWeakRef());
    EXPECT_EQ(requester.read, nullptr);
    EXPECT_TRUE(isDead(dying));
    EXPECT_EQ(gc->weakRefTable().liveEntries(), 0u);
}

// Reads the weak reference of another object when destroyed.
class WeakReader : public GCFinalizedObject {
public:
    WeakReader(GCWeakRef* ref, void** seen) : m_ref(ref), m_seen(seen) {}
    ~WeakReader() override { *m_seen = m_ref->get(); }

private:
    GCWeakRef* m_ref;
    void** m_seen;
};

TEST_F(GCWeakRefTest, DestructorReadingAWeakReferenceToAnotherDeadObjectGetsNull)
{
    void* other = gc->allocate(40, 0);
    // Starts as the object's address for the same reason: null can only come from the destructor.
    void* seen = other;
    // Nothing holds the reader, so it dies in the same collection as the object whose weak
    // reference it reads.
    new (gc, GC::ContainsPointers) WeakReader(keptWeakRef(other, 0), &seen);
    collectFromRootsOnly();
    EXPECT_EQ(seen, nullptr);
}

} // namespace
} // namespace TVgc
