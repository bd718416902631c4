/*
 * Exercises dictionaries made from the started builtin library: how keys are matched, enumerated
 * and deleted, and which keys survive a collection. Objects the tests rely on are held against the
 * collector, and a key meant to die is watched through a weak reference instead. Entry counts come
 * from walking the enumeration indexes, so they also show that enumeration skips removed keys.
 */
#include <gtest/gtest.h>

#include <string>

#include "vm/builtins/BuiltinCoreFixture.h"
#include "vm/builtins/DictionaryObject.h"
#include "vm/core/HeapHashtable.h"
#include "vm/gc/GCWeakRef.h"

namespace razuvez {
namespace {

// Dictionaries of the started builtin library.
class DictionaryClassTest : public BuiltinCoreFixture {
protected:
    // Constructs through the class object, so the script constructor runs and receives weakKeys as
    // its one argument. The class itself fills argv[0], which argc does not count.
    DictionaryObject* dictionary(bool weakKeys = false)
    {
        ClassClosure* dictionaryClass = builtinClass(builtin::classes::zephyl_utils_Dictionary);
        Atom argv[2] = {dictionaryClass->toAtom(), weakKeys ? trueAtom : falseAtom};
        return hold(static_cast<DictionaryObject*>(atomObject(dictionaryClass->construct(1, argv))));
    }

    VmObject* newObject() { return hold(builtinClass(Toplevel::kObjectClassId)->constructObject()); }

    // A key object that nothing but the dictionary refers to.
    TVgc::GCWeakRef* addUnreferencedKey(DictionaryObject* d)
    {
        VmObject* key = builtinClass(Toplevel::kObjectClassId)->constructObject();
        d->setByAtom(key->toAtom(), intAtom(1));
        // Holds the weak reference and not the key, so the test can see the key vanish without
        // keeping it alive.
        return hold(gc->weakRefFor(key));
    }

    // Enumeration starts from index 0 and each result is fed back in until nextIndex returns 0 or
    // less, so real entries have positive indexes.
    int entries(DictionaryObject* d)
    {
        int count = 0;
        for (int32_t i = d->nextIndex(0); i > 0; i = d->nextIndex(i))
            ++count;
        return count;
    }

    Atom str(const char* s) { return core->internLatin1(s)->toAtom(); }
};

TEST_F(DictionaryClassTest, ObjectKeysAreIdentitiesAndOtherKeysAreNames)
{
    DictionaryObject* d = dictionary();
    VmObject* first = newObject();
    VmObject* second = newObject();
    d->setByAtom(first->toAtom(), str("first"));
    d->setByAtom(second->toAtom(), str("second"));
    // Both objects print alike, yet they are two keys.
    EXPECT_EQ(text(core->convertToString(d->getByAtom(first->toAtom()))), "first");
    EXPECT_EQ(text(core->convertToString(d->getByAtom(second->toAtom()))), "second");
    // A fresh object is a new identity and finds nothing, even though it prints like the two
    // stored keys.
    EXPECT_EQ(d->getByAtom(newObject()->toAtom()), undefinedAtom);

    // The string "1" and the number 1 name the same key, so the second write replaces the first.
    // Two objects and this one shared name make three entries.
    d->setByAtom(str("1"), str("string"));
    d->setByAtom(intAtom(1), str("number"));
    EXPECT_EQ(text(core->convertToString(d->getByAtom(str("1")))), "number");
    EXPECT_EQ(entries(d), 3);

    EXPECT_TRUE(d->hasByAtom(first->toAtom()));
    EXPECT_TRUE(d->deleteByAtom(first->toAtom()));
    EXPECT_FALSE(d->hasByAtom(first->toAtom()));
    EXPECT_TRUE(d->deleteByAtom(first->toAtom())) << "an absent key deletes too";
    EXPECT_EQ(entries(d), 2);
}

TEST_F(DictionaryClassTest, EnumerationNamesTheKeyObjectsThemselves)
{
    for (bool weakKeys : {false, true}) {
        DictionaryObject* d = dictionary(weakKeys);
        VmObject* key = newObject();
        d->setByAtom(key->toAtom(), intAtom(5));
        const int32_t index = d->nextIndex(0);
        ASSERT_GT(index, 0);
        // The name at an index is the key object itself and not its text, for weak tables as well
        // as strong ones.
        EXPECT_EQ(d->nameAtIndex(index), key->toAtom()) << weakKeys;
        EXPECT_EQ(d->valueAtIndex(index), intAtom(5)) << weakKeys;
        EXPECT_EQ(d->table()->weakKeys(), weakKeys);
    }
}

// The stack is left out of the collection: a stale word of the key in a
// test frame would keep it alive in some builds and not in others. The
// dictionaries and the kept key are held.
TEST_F(DictionaryClassTest, WeakKeysGoWithTheirObjectsAndStrongKeysStay)
{
    SKIP_UNDER_COLLECTOR_STRESS("the unreferenced weak key must last until the test collects");
    DictionaryObject* weak = dictionary(true);
    DictionaryObject* strong = dictionary(false);
    VmObject* kept = newObject();
    weak->setByAtom(kept->toAtom(), intAtom(0));
    TVgc::GCWeakRef* gone = addUnreferencedKey(weak);
    addUnreferencedKey(strong);
    // Both keys must still be present here, or the later count of one would prove nothing about
    // the collection.
    ASSERT_EQ(entries(weak), 2);
    gc->collect(false);
    ASSERT_EQ(gone->get(), nullptr) << "the key object outlived the collection";
    // The held key stays in the weak table, so the loss of the other key did not disturb its
    // entry. The strong table still keeps its own key, which nothing else refers to.
    EXPECT_EQ(entries(weak), 1);
    EXPECT_EQ(weak->nameAtIndex(weak->nextIndex(0)), kept->toAtom());
    EXPECT_EQ(entries(strong), 1);
}

TEST_F(DictionaryClassTest, AnInstanceWithoutInitMakesAnOrdinaryTable)
{
    ClassClosure* dictionaryClass = builtinClass(builtin::classes::zephyl_utils_Dictionary);
    // Creating the instance directly skips the constructor, so no weakKeys argument ever arrives.
    // The first write must still find a usable table, and that table has strong keys.
    auto* d = hold(static_cast<DictionaryObject*>(dictionaryClass->createInstance()));
    VmObject* key = newObject();
    d->setByAtom(key->toAtom(), intAtom(3));
    EXPECT_EQ(d->getByAtom(key->toAtom()), intAtom(3));
    EXPECT_FALSE(d->table()->weakKeys());

    const Atom toJSON = property(d->toAtom(), "toJSON");
    // toJSON takes the key as its argument, so argc is 1 and the dictionary is the receiver in
    // argv[0].
    Atom argv[2] = {d->toAtom(), str("")};
    EXPECT_EQ(text(core->convertToString(atomObject(toJSON)->call(1, argv))), "Dictionary");
}

} // namespace
} // namespace razuvez
