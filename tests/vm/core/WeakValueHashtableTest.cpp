/*
 * Checks that a table with weak values returns live values as the atoms that were added, answers
 * undefined for collected ones and reuses their room before growing. The table, and a value that
 * is to survive, sit in a structure registered as a root. What that structure does not reach may
 * die in a collection from the roots only.
 */
#include <gtest/gtest.h>

#include "VmCoreFixture.h"
#include "vm/core/ScriptValueObject.h"
#include "vm/core/String.h"
#include "vm/core/WeakValueHashtable.h"

namespace razuvez {
namespace {

// Stands for a script object.
class TestValue : public ScriptValueObject {
public:
    static TestValue* create(TVgc::GC* gc) { return new (gc) TestValue(); }
    bool gcTrace(TVgc::GC*, size_t) override { return false; }
    Atom toAtom() const override { return atomFromPointer(this, kObjectType); }
};

class WeakValueHashtableTest : public VmCoreFixture {
protected:
    void SetUp() override
    {
        VmCoreFixture::SetUp();
        // Registered before the table is created, so that the table is reachable as soon as it is
        // stored in held.
        root.emplace(gc, &held, sizeof held);
        held.table = WeakValueHashtable::create(gc, 2);
    }
    void TearDown() override
    {
        if (held.value)
            held.value->decrementRef();
        root.reset();
        VmCoreFixture::TearDown();
    }

    struct Held {
        WeakValueHashtable* table = nullptr;
        TestValue* value = nullptr;
    } held;
    std::optional<TVgc::GCRoot> root;
};

TEST_F(WeakValueHashtableTest, LiveValueComesBackAsItsAtom)
{
    held.value = TestValue::create(gc);
    held.value->incrementRef();
    held.table->add(intAtom(1), held.value->toAtom());
    // Asking the underlying table shows the stored form: the weak reference carries the double
    // tag, and only the outer get() turns it back into the object's atom.
    EXPECT_TRUE(isDoubleAtom(held.table->table().get(intAtom(1)))) << "stored as a weak reference";
    collectFromRootsOnly();
    EXPECT_EQ(held.table->get(intAtom(1)), held.value->toAtom());
}

TEST_F(WeakValueHashtableTest, LiveStringComesBackAsAStringAtom)
{
    String* text = String::createLatin1(gc, "kept", 4);
    text->incrementRef();
    held.table->add(intAtom(1), text->toAtom());
    EXPECT_EQ(held.table->get(intAtom(1)), text->toAtom());
    text->decrementRef();
}

TEST_F(WeakValueHashtableTest, CollectedValueAnswersUndefinedAndItsEntryGoes)
{
    // Nothing in held refers to this value, and the table's reference is weak, so the collection
    // may take it.
    held.table->add(intAtom(1), TestValue::create(gc)->toAtom());
    held.table->add(intAtom(2), intAtom(42));
    collectFromRootsOnly();
    EXPECT_EQ(held.table->get(intAtom(1)), undefinedAtom);
    EXPECT_FALSE(held.table->contains(intAtom(1)));
    EXPECT_EQ(held.table->get(intAtom(2)), intAtom(42)) << "values without an object are held as they are";
}

TEST_F(WeakValueHashtableTest, GrowthDropsTheDeadEntriesFirst)
{
    SKIP_UNDER_COLLECTOR_STRESS("the dead values must still fill the table when it grows");
    for (int64_t key = 1; key <= 5; ++key)
        held.table->add(intAtom(key), TestValue::create(gc)->toAtom());
    collectFromRootsOnly();
    const uint32_t capacity = held.table->table().capacity();
    // These values are integers and cannot die. Eight entries are added in all and five are dead
    // by now, so a count of 3 at an unchanged capacity shows that the dead ones were dropped.
    for (int64_t key = 6; key <= 8; ++key)
        held.table->add(intAtom(key), intAtom(key));
    EXPECT_EQ(held.table->table().capacity(), capacity) << "room was made by dropping the dead";
    EXPECT_EQ(held.table->table().count(), 3);
    EXPECT_TRUE(held.table->weakValues());
    EXPECT_FALSE(held.table->weakKeys());
}

} // namespace
} // namespace razuvez
