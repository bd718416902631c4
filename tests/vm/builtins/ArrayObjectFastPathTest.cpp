/*
 * Tests the shortcuts that do a whole Array operation on the dense run, or decline with false or
 * nullptr so that a generic algorithm can take over. A refusal leaves the elements and the length
 * alone, though concat may still change the receiver's store. The sources often have a run that
 * starts past 0 or ends before the length, because those outer holes are easily lost when runs are
 * joined.
 */
#include <gtest/gtest.h>

#include "ArrayFixture.h"

namespace razuvez {
namespace {

// The dense shortcuts the generic Array algorithms try first.
class ArrayObjectFastPathTest : public ArrayFixture {};

TEST_F(ArrayObjectFastPathTest, ConcatKeepsHolesAndTheSourcesPlaceInItsLength)
{
    // The receiver becomes 1, hole, 3, hole. The source's run starts at 1, so its 9 lands at 4 + 1
    // = 5, and the new length is 4 + 3 = 7.
    ArrayObject* a = arrayOf({n(1), n(2), n(3)});
    a->deleteByIndex(1);
    a->setLength(4);
    ArrayObject* source = newArray();
    source->setByIndex(1, n(9));
    source->setLength(3);
    ASSERT_TRUE(a->tryConcatDense(source));
    EXPECT_EQ(elements(a), (std::vector<Atom>{n(1), 0, n(3), 0, 0, n(9), 0}));
    EXPECT_EQ(a->filledCount(), 3u);

    // The receiver is its own source here, so its length and entries change while they are being
    // copied. The 9 at index 5 appears again at 5 + 7 = 12.
    ASSERT_TRUE(a->tryConcatDense(a));
    EXPECT_EQ(a->getLength(), 14u);
    EXPECT_EQ(a->getByIndex(12), n(9));
}

TEST_F(ArrayObjectFastPathTest, ConcatThatWouldBeTooEmptyTurnsTheReceiverSparse)
{
    ArrayObject* a = arrayOf({n(1)});
    ArrayObject* source = newArray();
    // Joining would give 101 entries with 1 filled. The receiver goes to the table instead, with
    // nothing appended, and from then on even a one-element source is declined.
    source->setLength(100);
    EXPECT_FALSE(a->tryConcatDense(source));
    EXPECT_FALSE(a->isDense());
    EXPECT_EQ(a->getLength(), 1u);
    EXPECT_FALSE(a->tryConcatDense(arrayOf({n(2)})));
}

TEST_F(ArrayObjectFastPathTest, ReverseMovesTheRunToTheMirroredPlace)
{
    ArrayObject* a = newArray();
    a->setByIndex(10, n(1));
    // Cutting the length below the run's start empties the run, so the next store begins a new one
    // at 3. Reversed in a length of 5, that entry moves to 5 - 1 - 3 = 1.
    a->setLength(5);
    a->setByIndex(3, n(2));
    ASSERT_TRUE(a->tryReverseDense());
    EXPECT_EQ(elements(a), (std::vector<Atom>{0, n(2), 0, 0, 0}));

    ArrayObject* b = arrayOf({n(1), n(2), n(3)});
    ASSERT_TRUE(b->tryReverseDense());
    EXPECT_EQ(elements(b), (std::vector<Atom>{n(3), n(2), n(1)}));
}

TEST_F(ArrayObjectFastPathTest, ShiftTakesTheFirstEntryOrMovesTheRunDown)
{
    Atom value = 0;
    ArrayObject* a = arrayOf({n(1), n(2)});
    ASSERT_TRUE(a->tryShiftDense(value));
    EXPECT_EQ(value, n(1));
    EXPECT_EQ(elements(a), (std::vector<Atom>{n(2)}));

    ArrayObject* b = newArray();
    // Index 0 is a hole before the run, so no entry is taken: the run moves from 2 to 1, and value
    // must be overwritten with undefined, not left at the earlier 1.
    b->setByIndex(2, n(5));
    ASSERT_TRUE(b->tryShiftDense(value));
    EXPECT_EQ(value, undefinedAtom);
    EXPECT_EQ(elements(b), (std::vector<Atom>{0, n(5)}));

    EXPECT_FALSE(newArray()->tryShiftDense(value));
}

TEST_F(ArrayObjectFastPathTest, UnshiftArrayPutsTheSourceInFrontHolesIncluded)
{
    ArrayObject* a = arrayOf({n(3), n(4)});
    ArrayObject* source = newArray();
    source->setByIndex(1, n(2));
    source->setLength(3);
    ASSERT_TRUE(a->tryUnshiftArrayDense(source));
    EXPECT_EQ(elements(a), (std::vector<Atom>{0, n(2), 0, n(3), n(4)}));

    // The source is the receiver itself, so its entries must not be lost when they move up to make
    // room.
    ArrayObject* self = arrayOf({n(1), n(2)});
    ASSERT_TRUE(self->tryUnshiftArrayDense(self));
    EXPECT_EQ(elements(self), (std::vector<Atom>{n(1), n(2), n(1), n(2)}));
}

TEST_F(ArrayObjectFastPathTest, SpliceReplacesEntriesOfTheRun)
{
    ArrayObject* a = arrayOf({n(1), n(2), n(3), n(4)});
    // The last argument of trySpliceDense is where the inserted values start in args, so 2 skips
    // the first two entries. Deleting 1 and inserting 2 takes the length from 4 to 5.
    ArrayObject* args = arrayOf({n(1), n(1), str("x"), str("y")});
    ArrayObject* removed = a->trySpliceDense(1, 2, 1, args, 2);
    ASSERT_NE(removed, nullptr);
    EXPECT_EQ(elements(removed), (std::vector<Atom>{n(2)}));
    EXPECT_EQ(elements(a), (std::vector<Atom>{n(1), str("x"), str("y"), n(3), n(4)}));

    // Deletes all 5 elements and inserts none.
    ArrayObject* removedAll = a->trySpliceDense(0, 0, 5, args, 4);
    ASSERT_NE(removedAll, nullptr);
    EXPECT_EQ(removedAll->getLength(), 5u);
    EXPECT_EQ(a->getLength(), 0u);

    ArrayObject* far = newArray();
    far->setByIndex(5, n(1));
    EXPECT_EQ(far->trySpliceDense(0, 0, 1, args, 2), nullptr) << "the start lies before the run";
}

TEST_F(ArrayObjectFastPathTest, DenseValuesAreCopiedHolesIncluded)
{
    ArrayObject* a = arrayOf({n(1), n(2), n(3)});
    a->deleteByIndex(1);
    // Holes are copied as the raw 0, which differs from undefinedAtom. An array without a run
    // gives nullptr.
    const Atom* values = a->copyDenseValues();
    ASSERT_NE(values, nullptr);
    EXPECT_EQ(values[0], n(1));
    EXPECT_EQ(values[1], Atom(0));
    EXPECT_EQ(values[2], n(3));
    EXPECT_EQ(newArray()->copyDenseValues(), nullptr);
}

} // namespace
} // namespace razuvez
