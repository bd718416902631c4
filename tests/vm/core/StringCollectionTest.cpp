/*
 * Checks which strings and intern table entries survive a garbage collection. Each test makes
 * strings straight on the fixture's collector, keeps one alive through holdCounted, runs
 * collectFromRootsOnly and looks at what is left. The table tests then intern again, to see how
 * the slots of dead strings are used.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "vm/core/String.h"
#include "vm/core/StringInternTable.h"
#include "vm/gc/GCFixture.h"
#include "vm/gc/GCRoot.h"

namespace razuvez {
namespace {

// Strings on a collector without a core, collected from the roots alone so
// that stale stack words keep nothing alive.
class StringCollectionTest : public TVgc::GCFixture {
protected:
    String* text(const std::string& chars) { return String::createLatin1(gc, chars.c_str()); }

    // A counted reference from a rooted collector object, as a script value has.
    void holdCounted(String* s)
    {
        // The holder is made on first use. ContainsPointers has the collector scan it, Zero gives
        // the slot a defined value before the first store, and the root covers the holder field
        // itself.
        if (!holder) {
            holder = static_cast<Atom*>(gc->allocate(sizeof(Atom), TVgc::GC::ContainsPointers | TVgc::GC::Zero));
            root = std::make_unique<TVgc::GCRoot>(gc, &holder, sizeof holder);
        }
        // There is one slot, so a second call replaces the string held before.
        storeAtomWithBarrier(gc, holder, holder, s->toAtom());
    }

    void TearDown() override
    {
        // The slot is cleared while the root still covers the holder, and the root goes before the
        // base fixture is torn down, because it was made on that fixture's collector.
        if (holder)
            clearAtomSlot(holder);
        root.reset();
        GCFixture::TearDown();
    }

    Atom* holder = nullptr;
    std::unique_ptr<TVgc::GCRoot> root;
};

TEST_F(StringCollectionTest, ADependentStringKeepsItsMastersCharacters)
{
    String* master = text("the master's characters");
    // Units 4 to 9 are "master". Only the part is held, so the master must stay alive through it.
    String* part = master->substring(4, 10);
    holdCounted(part);
    collectFromRootsOnly();
    EXPECT_TRUE(part->equalsLatin1("master"));
    EXPECT_EQ(part->master(), master);
}

TEST_F(StringCollectionTest, InPlaceAppendsSurviveWithTheirSharedBuffer)
{
    String* s = String::createDynamic(gc, "a", 1, String::k8, true, 64);
    // Ten appends of two units make 1 + 20 = 21 units, well within the room of 64 asked for.
    for (int i = 0; i < 10; ++i)
        s = s->appendChars(nullptr, "bc", 2, String::k8);
    holdCounted(s);
    collectFromRootsOnly();
    EXPECT_TRUE(s->equalsLatin1("abcbcbcbcbcbcbcbcbcbc"));
}

TEST_F(StringCollectionTest, TheTableKeepsNothingAliveAcrossACollection)
{
    StringInternTable table(gc);
    String* kept = table.internLatin1("kept", -1);
    holdCounted(kept);
    table.internLatin1("dropped", -1);
    ASSERT_EQ(table.liveCount(), 2u);

    collectFromRootsOnly();
    EXPECT_EQ(table.liveCount(), 1u);
    EXPECT_EQ(table.tombstoneCount(), 1u);
    EXPECT_EQ(table.findUnits("dropped", String::k8, 7), nullptr);
    EXPECT_EQ(table.internLatin1("kept", -1), kept);
    // The new entry takes the slot the dead one left, so the tombstone count falls from 1 to 0.
    String* again = table.internLatin1("dropped", -1);
    EXPECT_TRUE(again->equalsLatin1("dropped"));
    EXPECT_EQ(table.tombstoneCount(), 0u) << "the tombstone is reused";
}

TEST_F(StringCollectionTest, ATableOfTombstonesIsRebuiltAtTheSameCapacity)
{
    SKIP_UNDER_COLLECTOR_STRESS("the strings must all die in one collection, after the last is made");
    StringInternTable table(gc);
    // Four fifths of 1024 is 819.2, so 819 entries are the most that fit without growth. The next
    // intern then meets a table full of tombstones with no live entry, and has to clear them
    // without doubling the capacity.
    for (int i = 0; i < 819; ++i)
        table.internLatin1(("gone" + std::to_string(i)).c_str(), -1);
    collectFromRootsOnly();
    ASSERT_EQ(table.liveCount(), 0u);
    ASSERT_EQ(table.tombstoneCount(), 819u);

    String* survivor = table.internLatin1("survivor", -1);
    EXPECT_EQ(table.capacity(), 1024u);
    EXPECT_EQ(table.tombstoneCount(), 0u);
    EXPECT_EQ(table.liveCount(), 1u);
    EXPECT_EQ(table.internLatin1("survivor", -1), survivor);
}

} // namespace
} // namespace razuvez
