/*
 * Checks which references of an object the collector follows, how reference counts move with the
 * delegate, and when the dynamic table comes into being inline or out of line. The classes are
 * declared first, loaded together, and one of them is then flagged before any object of it is
 * made. A test that collects puts one object into the rooted member, clears its own locals and
 * afterwards reaches the rest again through that object.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "VmObjectFixture.h"
#include "vm/core/HeapHashtable.h"
#include "vm/gc/GCRoot.h"

namespace razuvez {
namespace {

// What an object keeps alive, what it releases, and the two forms of its
// dynamic table.
class VmObjectLifecycleTest : public VmObjectFixture {
protected:
    void SetUp() override
    {
        VmObjectFixture::SetUp();
        addClass("Holder", "", {slot("kept", "*")});
        addClass("Dict", "Object", {}, 0);
        loadClasses();
        // The flag is set on the loaded traits, so it has to follow loadClasses(), and it has to
        // precede the first make("Dict"), because outOfLineTable() reads those objects as holding
        // a pointer at the table offset.
        instance("Dict")->setFlag(Traits::kOutOfLineDynamicTable);
        keptRoot.emplace(gc, &kept, sizeof kept);
    }

    void TearDown() override
    {
        // The count taken by keep() is given back while the root still exists and before the base
        // fixture's own teardown.
        if (kept.object)
            kept.object->decrementRef();
        keptRoot.reset();
        VmObjectFixture::TearDown();
    }

    HeapHashtable* outOfLineTable(VmObject* o)
    {
        HeapHashtable* table;
        // In a flagged class the word at this offset is a pointer to the table, null until first
        // use. In an unflagged class the table itself lies there, so this helper is valid for Dict
        // objects only.
        std::memcpy(&table, reinterpret_cast<char*>(o) + o->traits()->dynamicTableOffset(), sizeof table);
        return table;
    }

    // Counted as a field holding it would count it, so that no reap takes it.
    void keep(VmObject* o)
    {
        o->incrementRef();
        kept.object = o;
    }

    // What the collection that does not scan the stack must keep.
    struct Kept {
        VmObject* object = nullptr;
    } kept;
    std::optional<TVgc::GCRoot> keptRoot;
};

TEST_F(VmObjectLifecycleTest, ACollectionKeepsTheDelegateSlotsAndDynamicValues)
{
    VmObject* proto = make("Object");
    proto->setByAtom(interned("inherited"), fresh("from the prototype"));
    VmObject* holder = make("Holder", proto);
    VmObject* inSlot = make("Object");
    inSlot->setByIndex(1, fresh("in a slot"));
    holder->writeSlot(0, inSlot->toAtom());
    VmObject* dynamicOwner = make("Object");
    VmObject* value = make("Object");
    value->setByAtom(interned("deep"), fresh("in a table"));
    dynamicOwner->setByAtom(interned("v"), value->toAtom());
    dynamicOwner->setByAtom(interned("h"), holder->toAtom());
    keep(dynamicOwner);
    // From here the objects hang on kept alone: the table of dynamicOwner leads to value and
    // holder, the slot of holder to inSlot, and its delegate to proto.
    proto = holder = inSlot = value = nullptr;

    gc->collect(false);

    VmObject* h = atomObject(kept.object->getByAtom(interned("h")));
    EXPECT_EQ(textOf(h->getByAtom(interned("inherited"))), "from the prototype");
    EXPECT_EQ(textOf(h->slotObject(0)->getByIndex(1)), "in a slot");
    EXPECT_EQ(textOf(atomObject(kept.object->getByAtom(interned("v")))->getByAtom(interned("deep"))), "in a table");
}

TEST_F(VmObjectLifecycleTest, DestructionReleasesTheDelegate)
{
    VmObject* proto = make("Object");
    const uint32_t before = proto->refCount();
    VmObject* child = make("Object", proto);
    EXPECT_EQ(proto->refCount(), before + 1);
    // Starting from a count of n, proto goes to n + 1 with the child, back to n when the delegate
    // is replaced, to n + 1 when it is set again, and to n when the child is deleted.
    child->setDelegate(make("Object"));
    EXPECT_EQ(proto->refCount(), before);
    child->setDelegate(proto);
    delete child;
    EXPECT_EQ(proto->refCount(), before);
}

TEST_F(VmObjectLifecycleTest, AnOutOfLineTableIsMadeOnFirstUseAndSurvivesACollection)
{
    VmObject* dict = make("Dict");
    ASSERT_NE(dict->traits()->dynamicTableOffset(), 0u);
    EXPECT_EQ(outOfLineTable(dict), nullptr);
    EXPECT_EQ(dict->approximateSize(), instance("Dict")->totalSize());

    dict->setByAtom(interned("k"), fresh("value"));
    dict->setByIndex(3, intAtom(4));
    HeapHashtable* table = outOfLineTable(dict);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(dict->dynamicTable(), &table->table());
    EXPECT_EQ(dict->approximateSize(), instance("Dict")->totalSize() + table->size());
    keep(dict);
    dict = nullptr;
    table = nullptr;

    gc->collect(false);

    EXPECT_EQ(textOf(kept.object->getByAtom(interned("k"))), "value");
    EXPECT_EQ(kept.object->getByIndex(3), intAtom(4));
    EXPECT_TRUE(kept.object->deleteByAtom(interned("k")));
    EXPECT_FALSE(kept.object->hasByAtom(interned("k")));
}

TEST_F(VmObjectLifecycleTest, ACapacityGivenAtConstructionMakesTheInlineTableAtOnce)
{
    DispatchTable* table = tableOf("Object");
    const Traits* t = table->traits();
    // The extra size given to new is the room the object needs behind its native C++ part, where
    // the inline table lies.
    VmObject* o = new (gc, t->totalSize() - t->nativeSize()) VmObject(table, nullptr, 20);
    // The table is read in place instead of through dynamicTable(), so only the constructor can
    // have made it.
    const AtomHashTable* inlineTable =
        reinterpret_cast<const AtomHashTable*>(reinterpret_cast<char*>(o) + t->dynamicTableOffset());
    EXPECT_EQ(inlineTable->capacity(), 64u);
    EXPECT_TRUE(inlineTable->hasDontEnumSupport());
}

} // namespace
} // namespace razuvez
