/*
 * Pins down when an array keeps its elements in a dense run and when it moves them to the table,
 * and that reads, deletes, enumeration and length behave alike in both. The run is described by
 * listBase, its first index, and listLength, its number of entries with holes included; the
 * array's length is separate and may reach past the run. Stores, deletes and length changes can
 * each trigger the move, which is decided by the density rule tested first.
 */
#include <functional>
#include <gtest/gtest.h>

#include "ArrayFixture.h"

namespace razuvez {
namespace {

class ArrayObjectStorageTest : public ArrayFixture {};

// Needs no fixture, as the rule is a static function of two numbers.
TEST(ArrayDensityRule, ShortRunsStayDenseLongOnesNeedAQuarterFilled)
{
    struct Case {
        uint64_t length;
        uint64_t filled;
        bool dense;
    };
    // Up to 32 entries are dense whatever is filled. Beyond that the cases fit length <= 4 *
    // (filled + 1): with 8 filled the limit is 36, so 37 fails. A run of 0x80000000 entries is
    // refused even when half of it is filled.
    const Case cases[] = {
        {32, 0, true},
        {33, 0, false},
        {36, 8, true},
        {37, 8, false},
        {0x7fffffff, 0x20000000, true},
        {0x80000000, 0x40000000, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ArrayObject::staysDense(c.length, c.filled), c.dense) << c.length << " " << c.filled;
}

// One way to build an array and the state it must end in. A sparse array is expected to report
// listBase -1 and listLength 0, while a dense one with an empty run reports 0 for both.
struct Transition {
    const char* what;
    std::function<void(ArrayObject*)> build;
    bool dense;
    int32_t listBase;
    uint32_t listLength;
    uint32_t length;
};

TEST_F(ArrayObjectStorageTest, EveryChangeOfStoreFollowsTheDensityRule)
{
    const Atom x = str("x");
    const Transition cases[] = {
        {"a store into an empty array starts the run there",
         [&](ArrayObject* a) { a->setByIndex(5, x); }, true, 5, 1, 6},
        {"a run of 101 entries with 2 filled goes to the table",
         [&](ArrayObject* a) {
             // The first store makes a one-entry run at 100. The second would stretch it over 0 to
             // 100, so the elements move to the table.
             a->setByIndex(100, x);
             a->setByIndex(0, x);
         },
         false, -1, 0, 101},
        {"a gap that keeps the run at 32 entries stays dense",
         [&](ArrayObject* a) {
             a->setByIndex(0, x);
             a->setByIndex(31, x);
         },
         true, 0, 32, 32},
        {"a gap past 32 entries with too few elements goes to the table",
         [&](ArrayObject* a) {
             // The first two stores make a run of exactly 32 entries, still dense. Index 40 would
             // make it 41 entries with 3 filled.
             a->setByIndex(0, x);
             a->setByIndex(31, x);
             a->setByIndex(40, x);
         },
         false, -1, 0, 41},
        {"growing the length to 40 over 2 elements goes to the table",
         [&](ArrayObject* a) {
             // The temporary array lives until the end of this statement, so the pointer holds for
             // the whole push.
             a->push(std::array<Atom, 2>{n(1), n(2)}.data(), 2);
             a->setLength(40);
         },
         false, -1, 0, 40},
        {"growing the length to 20 keeps trailing holes in the run",
         [&](ArrayObject* a) {
             // The run grows with the length, to 20 entries with 2 filled, which the limit of 32
             // allows.
             a->push(std::array<Atom, 2>{n(1), n(2)}.data(), 2);
             a->setLength(20);
         },
         true, 0, 20, 20},
        {"index 2^32 - 1 goes to the table without counting into the length",
         [&](ArrayObject* a) {
             // A length is at most 2^32 - 1, so the highest index that can count into it is 2^32 -
             // 2. The store at 2^32 - 1 therefore leaves the length at 1.
             a->setByIndex(0, x);
             a->setByIndex(0xffffffff, x);
         },
         false, -1, 0, 1},
        {"index 2^31 goes to the table and counts into the length",
         [&](ArrayObject* a) {
             // The length, 2^31 + 1, fits its 32-bit field, but a run that long is not allowed.
             a->setByIndex(0, x);
             a->setByIndex(0x80000000, x);
         },
         false, -1, 0, 0x80000001},
        {"deleting every element empties the run but keeps the length",
         [&](ArrayObject* a) {
             a->setByIndex(3, x);
             a->setByIndex(4, x);
             // Once no element is left, the run goes back to base 0 with no entries, while the
             // length remains 5.
             a->deleteByIndex(3);
             a->deleteByIndex(4);
         },
         true, 0, 0, 5},
        {"shrinking to the run's start empties it",
         [&](ArrayObject* a) {
             // The run starts at 10, past the new length of 5, so nothing of it remains.
             a->setByIndex(10, x);
             a->setLength(5);
         },
         true, 0, 0, 5},
        {"shrinking inside the run truncates it",
         [&](ArrayObject* a) {
             // The run covers 2 to 4. Length 4 cuts off index 4 and leaves 2 entries, with the
             // base unchanged.
             a->setByIndex(2, x);
             a->setByIndex(3, x);
             a->setByIndex(4, x);
             a->setLength(4);
         },
         true, 2, 2, 4},
        {"the string name 4294967295 is a plain property, no element",
         [&](ArrayObject* a) {
             // This string is not an array index, so neither the run nor the length changes.
             a->setByIndex(0, x);
             a->setByAtom(str("4294967295"), x);
         },
         true, 0, 1, 1},
    };
    for (const Transition& c : cases) {
        ArrayObject* a = newArray();
        c.build(a);
        EXPECT_EQ(a->isDense(), c.dense) << c.what;
        EXPECT_EQ(a->listBase(), c.listBase) << c.what;
        EXPECT_EQ(a->listLength(), c.listLength) << c.what;
        EXPECT_EQ(a->getLength(), c.length) << c.what;
    }
}

TEST_F(ArrayObjectStorageTest, AStoreBeforeTheRunExtendsItAsFarAsTheBlockAllows)
{
    ArrayObject* a = newArray();
    // The run starts at 5. The store at 4 takes in further free places below it as holes, so
    // listBase drops under 4 while the end of the run stays at 6. Index 3 is then inside the run
    // but still absent.
    a->setByIndex(5, n(1));
    a->setByIndex(4, n(2));
    ASSERT_TRUE(a->isDense());
    EXPECT_LT(a->listBase(), 4) << "room for 4 entries at least";
    EXPECT_EQ(uint32_t(a->listBase()) + a->listLength(), 6u);
    EXPECT_TRUE(a->hasByIndex(4));
    EXPECT_FALSE(a->hasByIndex(3));
    EXPECT_EQ(elements(a), (std::vector<Atom>{0, 0, 0, 0, n(2), n(1)}));
}

TEST_F(ArrayObjectStorageTest, ElementsSurviveTheChangeToTheTable)
{
    ArrayObject* a = newArray();
    a->setByIndex(100, str("far"));
    a->setByIndex(0, str("near"));
    ASSERT_FALSE(a->isDense());
    EXPECT_EQ(a->getByIndex(100), str("far"));
    EXPECT_EQ(a->getByAtom(str("0")), str("near"));
    EXPECT_TRUE(a->hasByIndex(100));
    EXPECT_FALSE(a->hasByIndex(50));
    EXPECT_EQ(a->getByIndex(50), undefinedAtom);

    ArrayObject* b = arrayOf({n(1), n(2)});
    // Forces the table through an index that no run can hold. Reading by number and by the decimal
    // string must find the same element, and the former run entries must have moved along.
    b->setByIndex(0xffffffff, str("top"));
    EXPECT_EQ(b->getByIndex(0xffffffff), str("top"));
    EXPECT_EQ(b->getByAtom(str("4294967295")), str("top"));
    EXPECT_EQ(b->getByIndex(1), n(2));
}

TEST_F(ArrayObjectStorageTest, HolesAreAbsentButUndefinedElementsArePresent)
{
    ArrayObject* a = newArray();
    a->setByIndex(5, n(1));
    a->setByIndex(4, n(2));
    // Storing undefined fills the entry: 1, 4 and 5 now count as filled, while 0, 2 and 3 are
    // holes. Only a delete makes index 1 absent again, and it leaves the length at 6.
    a->setByIndex(1, undefinedAtom);
    EXPECT_TRUE(a->hasByIndex(4));
    EXPECT_FALSE(a->hasByIndex(3));
    EXPECT_TRUE(a->hasByIndex(1));
    EXPECT_TRUE(a->hasByAtom(n(1)));
    EXPECT_FALSE(a->hasByAtom(str("3")));
    EXPECT_TRUE(a->isEnumerableByAtom(str("4")));
    EXPECT_FALSE(a->isEnumerableByAtom(n(3)));
    EXPECT_EQ(a->getByIndex(1), undefinedAtom);
    EXPECT_EQ(a->filledCount(), 3u);
    a->deleteByIndex(1);
    EXPECT_FALSE(a->hasByIndex(1));
    EXPECT_EQ(a->filledCount(), 2u);
    EXPECT_EQ(a->getLength(), 6u);
}

TEST_F(ArrayObjectStorageTest, DeletingTooManyElementsOfALongRunGoesToTheTable)
{
    // The run has 40 entries throughout, as deletes only leave holes. With 9 filled the density
    // limit is 4 * 10 = 40, and with 8 it is 36, so the delete of 31 tips it over.
    ArrayObject* a = newArray();
    for (uint32_t i = 0; i < 40; ++i)
        a->setByIndex(i, n(i));
    for (uint32_t i = 0; i < 31; ++i)
        a->deleteByIndex(i);
    EXPECT_TRUE(a->isDense()) << "40 entries with 9 filled";
    a->deleteByIndex(31);
    EXPECT_FALSE(a->isDense()) << "40 entries with 8 filled";
    EXPECT_EQ(a->getByIndex(39), n(39));
    EXPECT_EQ(a->getLength(), 40u);
}

TEST_F(ArrayObjectStorageTest, TruncatingASparseArrayDropsOnlyIndicesAtOrAboveTheLength)
{
    ArrayObject* a = newArray();
    a->setByIndex(1, n(1));
    a->setByIndex(100, n(100));
    // The table now mixes small indices, a large one, a plain name and a digit string that is no
    // index. Cutting the length to 60 must drop 100 and 300000000 but keep the last two, which are
    // ordinary properties.
    a->setByIndex(300000000, n(3));
    a->setByAtom(str("x"), n(4));
    a->setByAtom(str("4294967295"), n(5));
    ASSERT_FALSE(a->isDense());
    a->setLength(60);
    EXPECT_TRUE(a->hasByIndex(1));
    EXPECT_FALSE(a->hasByIndex(100));
    EXPECT_FALSE(a->hasByIndex(300000000));
    EXPECT_EQ(a->getByAtom(str("x")), n(4));
    EXPECT_EQ(a->getByAtom(str("4294967295")), n(5));
    EXPECT_EQ(a->getLength(), 60u);
}

TEST_F(ArrayObjectStorageTest, LargeIndicesUseDecimalKeys)
{
    ArrayObject* a = newArray();
    // The store at 0 is what forces the table. From there the large index must be found by number
    // and by its decimal string alike, and deleting it leaves the length at 300000001.
    a->setByIndex(300000000, n(1));
    EXPECT_TRUE(a->isDense()) << "a one-entry run far out is still dense";
    a->setByIndex(0, n(2));
    ASSERT_FALSE(a->isDense());
    EXPECT_EQ(a->getByIndex(300000000), n(1));
    EXPECT_EQ(a->getByAtom(str("300000000")), n(1));
    EXPECT_TRUE(a->hasByIndex(300000000));
    EXPECT_TRUE(a->deleteByAtom(str("300000000")));
    EXPECT_FALSE(a->hasByIndex(300000000));
    EXPECT_EQ(a->getLength(), 300000001u);
}

TEST_F(ArrayObjectStorageTest, LengthByNameReadsAndWritesTheLengthField)
{
    ArrayObject* a = arrayOf({n(1), n(2), n(3)});
    EXPECT_EQ(a->getByAtom(str("length")), n(3));
    // Setting "length" by name converts the string to 1 and truncates the elements.
    a->setByAtom(str("length"), str("1"));
    EXPECT_EQ(a->getLength(), 1u);
    EXPECT_EQ(a->getLengthProperty(), 1u);
    // Growing the length again gives a hole at index 1 and does not bring back the element that
    // was cut off.
    a->setLengthProperty(2);
    EXPECT_EQ(a->getLength(), 2u);
    EXPECT_FALSE(a->hasByIndex(1));
}

TEST_F(ArrayObjectStorageTest, HolesReadTheElementsOfAPrototypeArray)
{
    // A read of a hole goes on to the prototype, while hasByIndex looks at the array's own
    // elements only. The store at 3 then hides the inherited value. SetUp makes a new prototype
    // for each test, so this element does not reach others.
    arrayClass->prototype()->setByIndex(3, str("inherited"));
    ArrayObject* a = newArray();
    a->setByIndex(5, n(5));
    EXPECT_EQ(a->getByIndex(3), str("inherited"));
    EXPECT_FALSE(a->hasByIndex(3));
    a->setByIndex(3, n(3));
    EXPECT_EQ(a->getByIndex(3), n(3));
}

TEST_F(ArrayObjectStorageTest, DenseElementsEnumerateFirstInIndexOrder)
{
    ArrayObject* a = newArray();
    // Stored out of order to show that the run decides the order: 0, then 2, with the hole at 1
    // skipped, then the named property.
    a->setByIndex(2, str("c"));
    a->setByIndex(0, str("a"));
    a->setByAtom(str("x"), n(1));
    std::vector<Atom> names;
    std::vector<Atom> values;
    // nextIndex starts from 0 and answers 0 at the end, so 0 is never a valid position.
    for (int32_t i = a->nextIndex(0); i != 0; i = a->nextIndex(i)) {
        names.push_back(a->nameAtIndex(i));
        values.push_back(a->valueAtIndex(i));
    }
    EXPECT_EQ(names, (std::vector<Atom>{n(0), n(2), str("x")}));
    EXPECT_EQ(values, (std::vector<Atom>{str("a"), str("c"), n(1)}));
}

// Arrays that hold themselves are left to the sweep, which may have taken
// their lists' blocks first.
TEST_F(ArrayObjectStorageTest, ArraysInCyclesAreSweptWithTheirLists)
{
    // On the stack, which pins counted objects against the reap.
    ArrayObject* kept[20] = {};
    for (int i = 0; i < 40; ++i) {
        // Calls the class directly, as the fixture's newArray would hold every array and leave
        // nothing to sweep.
        ArrayObject* a = arrayClass->newArray(0);
        // The array refers to itself, so its reference count can't fall to zero. The 20 odd ones
        // are left for the collection, and the 20 even ones must come through it with their
        // element intact.
        a->setByIndex(0, a->toAtom());
        if (i % 2 == 0)
            kept[i / 2] = a;
    }
    gc->collect();
    for (ArrayObject* a : kept)
        EXPECT_EQ(a->getByIndex(0), a->toAtom());
}

TEST_F(ArrayObjectStorageTest, DebugOutputMarksAnArray)
{
    ArrayObject* a = newArray();
    EXPECT_EQ(a->asArrayObject(), a);
    // Compares only the first 3 characters, since the text after them is not fixed by this test.
    EXPECT_EQ(text(core->describeAtom(a->toAtom())).substr(0, 3), "[]@");
}

} // namespace
} // namespace razuvez
