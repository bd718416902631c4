/*
 * Checks the arrays that the Array class object hands out: how its prototype is linked to
 * Object's, and how newArray and newArrayFromValues set up the dense run. The class objects come
 * from the fixture's SetUp.
 */
#include <gtest/gtest.h>

#include "ArrayFixture.h"

namespace razuvez {
namespace {

class ArrayClassTest : public ArrayFixture {};

TEST_F(ArrayClassTest, ThePrototypeIsAnEmptyArrayOverObjectsPrototype)
{
    VmObject* prototype = arrayClass->prototype();
    ASSERT_NE(prototype->asArrayObject(), nullptr);
    EXPECT_EQ(prototype->asArrayObject()->getLength(), 0u);
    EXPECT_EQ(prototype->delegate(), objectClass->prototype());
    EXPECT_EQ(prototype->dispatchTable(), arrayClass->instanceTable());
}

TEST_F(ArrayClassTest, NewArraysAreDenseInstancesOfArray)
{
    // undefinedAtom is a value and not a hole, so all 3 entries count as filled.
    const Atom values[] = {n(1), str("two"), undefinedAtom};
    ArrayObject* a = hold(arrayClass->newArrayFromValues(values, 3));
    EXPECT_TRUE(a->isDense());
    EXPECT_EQ(a->filledCount(), 3u);
    EXPECT_EQ(elements(a), (std::vector<Atom>{n(1), str("two"), undefinedAtom}));
    EXPECT_EQ(a->delegate(), arrayClass->prototype());

    ArrayObject* empty = hold(arrayClass->newArray(16));
    EXPECT_EQ(empty->getLength(), 0u);
    EXPECT_EQ(empty->listBase(), 0);
}

TEST_F(ArrayClassTest, AHintBeyondAnyDenseRunReservesLess)
{
    // The argument only hints at capacity: the length stays 0, so the push answers 1.
    ArrayObject* a = hold(arrayClass->newArray(0xffffffff));
    const Atom value = n(1);
    EXPECT_EQ(a->push(&value, 1), 1u);
}

} // namespace
} // namespace razuvez
