/*
 * Checks the functions that write atoms into collected memory: they must move reference counts
 * from the old value to the new and tell a running incremental mark about pointers stored in an
 * already scanned container. Most tests use a plain container and read the counts of strings after
 * each store. The last one first drains a mark so that the container is black, then looks at its
 * colour after one store and finishes the mark to see that the value was traced.
 */
#include <gtest/gtest.h>

#include <memory>

#include "vm/core/Atom.h"
#include "vm/core/String.h"
#include "vm/gc/GCFixture.h"
#include "vm/gc/GCRoot.h"

namespace razuvez {
namespace {

class AtomStoreBarrierTest : public TVgc::GCFixture {
protected:
    String* text(const char* chars) { return String::createLatin1(gc, chars); }
    Atom* slots(size_t count)
    {
        // ContainsPointers has the collector scan the slots, and Zero makes each start as a null
        // atom, so a first store finds no stale word to lower a count for.
        return static_cast<Atom*>(gc->allocate(count * sizeof(Atom), TVgc::GC::ContainsPointers | TVgc::GC::Zero));
    }

    // A rooted container that a drained incremental mark has turned black.
    Atom* blackSlots()
    {
        Atom* container = slots(4);
        // The rooted word must hold the container before the mark starts, otherwise draining would
        // not reach it.
        rootWord = container;
        root = std::make_unique<TVgc::GCRoot>(gc, &rootWord, sizeof rootWord);
        gc->startIncrementalMark();
        // An empty mark stack means the container has been scanned, so the mark would not return
        // to it by itself.
        while (!gc->markStack().isEmpty())
            gc->incrementalMarkStep();
        return container;
    }

    // The FreeItem mask covers both colour bits, so the result can be compared directly with Mark
    // or Queued.
    uint8_t colour(const void* object) { return bitsOf(object) & TVgc::ObjectBits::FreeItem; }

    void TearDown() override
    {
        // A failed assertion can leave a test in the middle of a mark; it is completed while the
        // root and the heap still exist.
        if (gc->isMarking())
            gc->finishIncrementalMark(false, true);
        root.reset();
        GCFixture::TearDown();
    }

    void* rootWord = nullptr;
    std::unique_ptr<TVgc::GCRoot> root;
};

TEST_F(AtomStoreBarrierTest, StoreMovesTheCountFromTheOldStringToTheNew)
{
    Atom* container = slots(2);
    String* first = text("first");
    String* second = text("second");

    storeAtomWithBarrier(gc, container, &container[0], first->toAtom());
    EXPECT_EQ(first->refCount(), 1u);
    // Overwriting lowers the old string from 1 to 0 and raises the new one to 1, so no count is
    // lost or doubled.
    storeAtomWithBarrier(gc, container, &container[0], second->toAtom());
    EXPECT_EQ(first->refCount(), 0u);
    EXPECT_TRUE(first->isRecorded()) << "back in the zero-count table";
    EXPECT_EQ(second->refCount(), 1u);
    EXPECT_EQ(container[0], second->toAtom());

    clearAtomSlot(&container[0]);
    EXPECT_EQ(container[0], 0u);
    EXPECT_EQ(second->refCount(), 0u);
}

TEST_F(AtomStoreBarrierTest, InitialStoreLowersNothing)
{
    Atom* container = slots(1);
    String* held = text("held");
    String* garbage = text("garbage");
    // A plain assignment raises no count, so the slot now holds a word it does not own.
    container[0] = garbage->toAtom();
    // initAtomSlot treats the old contents as uninitialized: garbage stays at 0, where
    // storeAtomWithBarrier would have tried to lower it.
    initAtomSlot(gc, container, &container[0], held->toAtom());
    EXPECT_EQ(held->refCount(), 1u);
    EXPECT_EQ(garbage->refCount(), 0u);
    EXPECT_FALSE(garbage->isSticky());
}

TEST_F(AtomStoreBarrierTest, UncountedKindsAreStoredAsTheyAre)
{
    Atom* container = slots(1);
    const Atom box = boxDouble(gc, 2.5);
    const Atom values[] = {intAtom(1000), intAtom(-1), trueAtom, undefinedAtom, nullStringAtom, box, 0};
    for (Atom value : values) {
        storeAtomWithBarrier(gc, container, &container[0], value);
        EXPECT_EQ(container[0], value);
    }
    storeAtomWithBarrier(gc, container, &container[0], box);
    clearAtomSlot(&container[0]);
    // The box is still readable after the slot is cleared, as clearing drops a reference only for
    // counted kinds.
    EXPECT_EQ(atomDouble(box), 2.5) << "a double box is never counted";
}

TEST_F(AtomStoreBarrierTest, ClearAndNullFillLowerEveryCount)
{
    Atom* container = slots(3);
    String* a = text("a");
    String* b = text("b");
    initAtomSlot(gc, container, &container[0], a->toAtom());
    initAtomSlot(gc, container, &container[1], intAtom(7));
    initAtomSlot(gc, container, &container[2], b->toAtom());
    // nullAtoms leaves the object null in each slot, clearAtoms further down leaves the word 0.
    // Both must lower the strings' counts and skip the integer between them.
    nullAtoms(container, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(container[i], nullObjectAtom);
    EXPECT_EQ(a->refCount(), 0u);
    EXPECT_EQ(b->refCount(), 0u);

    initAtomSlot(gc, container, &container[0], a->toAtom());
    clearAtoms(container, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(container[i], 0u);
    EXPECT_EQ(a->refCount(), 0u);
}

TEST_F(AtomStoreBarrierTest, PointerValuesTurnABlackContainerGray)
{
    SKIP_UNDER_COLLECTOR_STRESS("the container must still be black when the value is stored");
    struct Case {
        const char* name;
        bool string;
        // Zero here means the value is a pointer and is made inside the loop.
        Atom plain;
        bool regrays;
    };
    const Case cases[] = {
        {"string", true, 0, true},
        {"double box", false, 0, true},
        {"integer", false, intAtom(123456), false},
        {"boolean", false, trueAtom, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Atom* container = blackSlots();
        ASSERT_EQ(colour(container), TVgc::ObjectBits::Mark);
        // The value is created after the container turned black, so nothing but the store can lead
        // the mark to it.
        Atom value = c.plain;
        if (c.string)
            value = text("value")->toAtom();
        else if (!value)
            value = boxDouble(gc, 0.5);
        storeAtomWithBarrier(gc, container, &container[1], value);
        // Queued means the container will be scanned again. Integers and booleans hold no pointer,
        // so they leave it black and cost no second scan.
        EXPECT_EQ(colour(container), c.regrays ? TVgc::ObjectBits::Queued : TVgc::ObjectBits::Mark);
        // Finishing the mark rescans the queued container, and reading the value afterwards shows
        // that it was reached.
        gc->finishIncrementalMark(false, true);
        if (c.string) {
            EXPECT_TRUE(atomString(value)->equalsLatin1("value")) << "traced before the mark ended";
        } else if (c.regrays) {
            EXPECT_EQ(atomDouble(value), 0.5) << "traced before the mark ended";
        }
        // Drops the string's count before the next round replaces the container.
        clearAtomSlot(&container[1]);
    }
}

} // namespace
} // namespace razuvez
