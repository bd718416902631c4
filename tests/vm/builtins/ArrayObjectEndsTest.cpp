/*
 * Exercises the operations that add or take elements at the ends or at a position, and checks the
 * answer, the remaining elements and often the kind of store. Many cases run once on a dense run
 * and once on an array forced into the table, since both must give the same contents. Holes show
 * as 0 in the expected vectors, apart from elements that hold undefined.
 */
#include <gtest/gtest.h>

#include "ArrayFixture.h"

namespace razuvez {
namespace {

// push, pop, unshift, insertAt and removeAt on dense and sparse arrays.
class ArrayObjectEndsTest : public ArrayFixture {
protected:
    // The conversion is explicit because an array this short would stay dense by itself.
    ArrayObject* sparseOf(std::initializer_list<Atom> values)
    {
        ArrayObject* a = arrayOf(values);
        a->convertToSparse();
        return a;
    }
};

TEST_F(ArrayObjectEndsTest, PushAppendsAfterTheLengthIncludingTrailingHoles)
{
    const Atom values[] = {n(7), n(8)};
    ArrayObject* dense = arrayOf({n(1)});
    // Leaves holes at 1 and 2, so the pushed values land at 3 and 4 and the length becomes 5.
    dense->setLength(3);
    EXPECT_EQ(dense->push(values, 2), 5u);
    EXPECT_EQ(elements(dense), (std::vector<Atom>{n(1), 0, 0, n(7), n(8)}));
    EXPECT_TRUE(dense->isDense());

    ArrayObject* sparse = sparseOf({n(1)});
    EXPECT_EQ(sparse->push(values, 2), 3u);
    EXPECT_EQ(elements(sparse), (std::vector<Atom>{n(1), n(7), n(8)}));

    EXPECT_EQ(arrayOf({n(1)})->push(values, 0), 1u);
}

TEST_F(ArrayObjectEndsTest, PushAfterALongEmptyStretchGoesToTheTable)
{
    const Atom value = n(1);
    ArrayObject* a = newArray();
    // The pushed element lands at index 50 behind 50 holes, too empty a stretch for a dense run.
    a->setLength(50);
    EXPECT_EQ(a->push(&value, 1), 51u);
    EXPECT_FALSE(a->isDense());
    EXPECT_EQ(a->getByIndex(50), value);
}

TEST_F(ArrayObjectEndsTest, PopTakesTheLastElementOrAHole)
{
    ArrayObject* a = arrayOf({n(1), n(2)});
    EXPECT_EQ(a->pop(), n(2));
    EXPECT_EQ(a->getLength(), 1u);
    EXPECT_EQ(a->filledCount(), 1u);

    // Deleting both elements keeps the length at 2. After the store at 0, index 1 is still a hole,
    // so pop answers undefined yet shortens the length to 1.
    ArrayObject* holes = arrayOf({n(1), n(2)});
    holes->deleteByIndex(0);
    holes->deleteByIndex(1);
    holes->setByIndex(0, str("x"));
    EXPECT_EQ(holes->pop(), undefinedAtom);
    EXPECT_EQ(elements(holes), (std::vector<Atom>{str("x")}));

    ArrayObject* sparse = sparseOf({n(1), n(2)});
    EXPECT_EQ(sparse->pop(), n(2));
    EXPECT_FALSE(sparse->hasByIndex(1));
    EXPECT_EQ(sparse->getLength(), 1u);

    EXPECT_EQ(newArray()->pop(), undefinedAtom);
}

TEST_F(ArrayObjectEndsTest, UnshiftPutsValuesInFront)
{
    const Atom values[] = {n(7), n(8)};
    ArrayObject* shifted = newArray();
    // The run starts at index 2. Unshifting two values moves it to 4 and has to write the two
    // leading holes out, so that the run can start at 0.
    shifted->setByIndex(2, n(1));
    EXPECT_EQ(shifted->unshift(values, 2), 5u);
    EXPECT_EQ(elements(shifted), (std::vector<Atom>{n(7), n(8), 0, 0, n(1)}));
    EXPECT_EQ(shifted->listBase(), 0);

    // Holes of a sparse array become present undefined elements.
    ArrayObject* sparse = newArray();
    sparse->setByIndex(0, n(1));
    // Indices 0 to 40 with only 2 filled are too sparse for a run. The unshift moves 0 to 1 and 40
    // to 41, and the hole at 19 becomes a present element at 20.
    sparse->setByIndex(40, n(2));
    ASSERT_FALSE(sparse->isDense());
    EXPECT_EQ(sparse->unshift(values, 1), 42u);
    EXPECT_EQ(sparse->getByIndex(1), n(1));
    EXPECT_EQ(sparse->getByIndex(41), n(2));
    EXPECT_TRUE(sparse->hasByIndex(20));
}

TEST_F(ArrayObjectEndsTest, UnshiftBeforeAFarRunGoesToTheTable)
{
    const Atom value = n(7);
    ArrayObject* a = newArray();
    // A lone entry at 100 is still a dense run. A value in front of it would stretch the run to
    // 102 entries with 2 filled, so the array changes store.
    a->setByIndex(100, n(1));
    EXPECT_EQ(a->unshift(&value, 1), 102u);
    EXPECT_FALSE(a->isDense());
    EXPECT_EQ(a->getByIndex(0), value);
    EXPECT_EQ(a->getByIndex(101), n(1));
}

TEST_F(ArrayObjectEndsTest, InsertAtAndRemoveAtCountNegativePositionsFromTheEnd)
{
    struct Case {
        int32_t index;
        std::vector<Atom> afterInsert;
    };
    const Atom x = str("x");
    // With length 3, -1 means position 2, in front of the last element. Positions out of range are
    // clamped: -10 to 0 and 10 to 3, which appends.
    const Case inserts[] = {
        {-1, {n(1), n(2), x, n(3)}},
        {-10, {x, n(1), n(2), n(3)}},
        {1, {n(1), x, n(2), n(3)}},
        {10, {n(1), n(2), n(3), x}},
    };
    for (const Case& c : inserts) {
        for (bool sparse : {false, true}) {
            ArrayObject* a = sparse ? sparseOf({n(1), n(2), n(3)}) : arrayOf({n(1), n(2), n(3)});
            a->insertAt(c.index, x);
            EXPECT_EQ(elements(a), c.afterInsert) << c.index << (sparse ? " sparse" : " dense");
        }
    }

    struct Removal {
        int32_t index;
        Atom removed;
        std::vector<Atom> after;
    };
    // Negative positions are clamped as for insertAt, so -10 removes the first element. A position
    // at the length is not: 3 removes nothing and answers undefined.
    const Removal removals[] = {
        {-1, n(3), {n(1), n(2)}},
        {0, n(1), {n(2), n(3)}},
        {-10, n(1), {n(2), n(3)}},
        {3, undefinedAtom, {n(1), n(2), n(3)}},
    };
    for (const Removal& r : removals) {
        for (bool sparse : {false, true}) {
            ArrayObject* a = sparse ? sparseOf({n(1), n(2), n(3)}) : arrayOf({n(1), n(2), n(3)});
            EXPECT_EQ(a->removeAt(r.index), r.removed) << r.index;
            EXPECT_EQ(elements(a), r.after) << r.index << (sparse ? " sparse" : " dense");
        }
    }
}

TEST_F(ArrayObjectEndsTest, RemovingAHoleAnswersUndefinedAndClosesTheGap)
{
    ArrayObject* a = arrayOf({n(1), n(2), n(3)});
    // The hole is not counted as filled, so the count is 2 before the removal and stays 2 while
    // the length drops from 3 to 2.
    a->deleteByIndex(1);
    EXPECT_EQ(a->removeAt(1), undefinedAtom);
    EXPECT_EQ(elements(a), (std::vector<Atom>{n(1), n(3)}));
    EXPECT_EQ(a->filledCount(), 2u);
}

} // namespace
} // namespace razuvez
