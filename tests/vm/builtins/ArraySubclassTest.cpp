#include <gtest/gtest.h>

#include "ArrayFixture.h"
#include "vm/builtins/SealedArrayObject.h"
#include "vm/core/ErrorIds.h"

namespace razuvez {
namespace {

// Instances of sealed and dynamic subclasses of Array.
class ArraySubclassTest : public ArrayFixture {};

TEST_F(ArraySubclassTest, ModernSealedSubclassesHoldNoElements)
{
    ArrayObject* a = instanceOf(subclass("SealedArray"));
    EXPECT_EQ(a->listBase(), ArrayObject::kNoElements);
    EXPECT_EQ(errorOf([&] { a->setByIndex(0, n(1)); }), kErrCannotCreateProperty);
    const Atom value = n(1);
    EXPECT_EQ(errorOf([&] { a->push(&value, 1); }), kErrCannotCreateProperty);
    EXPECT_EQ(errorOf([&] { a->setByAtom(str("x"), n(1)); }), kErrCannotCreateProperty);
    a->setLength(5);
    EXPECT_EQ(a->getLength(), 0u);
    EXPECT_EQ(a->getByIndex(0), undefinedAtom);
    a->writeSlot(0, str("tag"));
    EXPECT_EQ(a->readSlot(0), str("tag"));
}

TEST_F(ArraySubclassTest, LegacySealedSubclassesKeepTheRunButHideIt)
{
    ClassClosure* sealed = subclass("SealedArray");
    auto* a = hold(static_cast<ArrayObject*>(ArrayClass::sealedArrayInstanceFactory(sealed)));
    EXPECT_TRUE(a->isDense());
    const Atom values[] = {n(1), n(2)};
    EXPECT_EQ(a->push(values, 2), 2u);
    EXPECT_EQ(a->pop(), n(2));
    a->insertAt(0, n(0));
    EXPECT_EQ(a->listLength(), 2u);

    EXPECT_EQ(errorOf([&] { a->getByIndex(0); }), kErrPropertyNotFound);
    EXPECT_EQ(errorOf([&] { a->setByIndex(0, n(1)); }), kErrCannotCreateProperty);
    EXPECT_EQ(errorOf([&] { a->setByAtom(str("x"), n(1)); }), kErrCannotCreateProperty);
    EXPECT_FALSE(a->hasByIndex(0));
    EXPECT_FALSE(a->deleteByIndex(0));
    a->setLength(0);
    EXPECT_EQ(a->getLength(), 2u);

    ArrayObject* args = arrayOf({n(0), n(0)});
    EXPECT_EQ(errorOf([&] { a->trySpliceDense(0, 0, 1, args, 2); }), kErrPropertyNotFound);
    EXPECT_NE(a->trySpliceDense(0, 0, 0, args, 2), nullptr);
}

TEST_F(ArraySubclassTest, LegacySealedSubclassesReadNamesFromTheirPrototypes)
{
    ClassClosure* sealed = subclass("SealedArray");
    auto* a = hold(static_cast<ArrayObject*>(ArrayClass::sealedArrayInstanceFactory(sealed)));
    sealed->prototype()->setByAtom(str("shared"), n(5));
    EXPECT_EQ(a->getByAtom(str("shared")), n(5));
    EXPECT_EQ(errorOf([&] { a->getByAtom(str("missing")); }), kErrPropertyNotFound);
}

TEST_F(ArraySubclassTest, DynamicSubclassesStoreElementsBesideTheirSlots)
{
    ClassClosure* dynamic = subclass("DynamicArray");
    ArrayObject* a = instanceOf(dynamic);
    a->writeSlot(0, str("tag"));
    const Atom values[] = {n(1), n(2)};
    a->push(values, 2);
    a->setByIndex(100, n(3));
    a->setByAtom(str("x"), n(4));
    EXPECT_FALSE(a->isDense());
    EXPECT_EQ(a->readSlot(0), str("tag"));
    EXPECT_EQ(a->getByIndex(1), n(2));
    EXPECT_EQ(a->getByIndex(100), n(3));
    EXPECT_EQ(a->getLengthProperty(), 101u) << "read through the public length property";
    a->setLengthProperty(1);
    EXPECT_EQ(a->getLength(), 1u);
}

TEST_F(ArraySubclassTest, ClassObjectsKeepTheFactoryTheirClassNeeds)
{
    EXPECT_EQ(arrayClass->savedInstanceFactory(), &ArrayClass::arrayClassInstanceFactory);
    EXPECT_EQ(subclass("DynamicArray")->savedInstanceFactory(), &ArrayClass::arrayInstanceFactory);
    EXPECT_EQ(subclass("SealedArray")->savedInstanceFactory(), &ArrayClass::arrayInstanceFactory)
        << "modern content keeps sealed subclasses on the general factory";
}

} // namespace
} // namespace razuvez
