/*
 * Exercises reads, writes, appends and length changes on int, uint, double and object vectors,
 * comparing results, exact error texts and capacities. Vectors come from the VectorFixture
 * helpers. The tests then use either typed calls such as IntVector::setAt or the script-side
 * setByIndex and getByIndex, which pass values as atoms. Calls that may fail run inside raised,
 * whose result is compared with the expected message, an empty string meaning that nothing was
 * raised.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "VectorFixture.h"

namespace razuvez {
namespace {

using VectorElementAccessTest = VectorFixture;

TEST_F(VectorElementAccessTest, TypedReadsCheckTheIndexAsUnsignedAndReportItAsGiven)
{
    IntVectorObject* v = intVector(3);
    for (uint32_t i = 0; i < 3; ++i)
        IntVector::setAt(v, i, int32_t(10 * (i + 1)));

    EXPECT_EQ(IntVector::getAtInt(v, 2), 30);
    EXPECT_EQ(IntVector::getAtUint(v, 0), 10);

    // The index is held in 64 bits so that one table can carry both -1 and 4294967295; the
    // signedIndex flag picks the accessor and the narrowing cast. As 32-bit patterns the two are
    // equal, yet the messages must differ.
    struct Case {
        bool signedIndex;
        int64_t index;
        const char* error;
    };
    const Case cases[] = {
        {false, 5, "RangeError: Error #1125: The index 5 is out of range 3."},
        {false, 3, "RangeError: Error #1125: The index 3 is out of range 3."},
        {false, 0xFFFFFFFF, "RangeError: Error #1125: The index 4294967295 is out of range 3."},
        {true, -1, "RangeError: Error #1125: The index -1 is out of range 3."},
        {true, 3, "RangeError: Error #1125: The index 3 is out of range 3."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(raised([&] {
                      if (c.signedIndex)
                          IntVector::getAtInt(v, int32_t(c.index));
                      else
                          IntVector::getAtUint(v, uint32_t(c.index));
                  }),
                  c.error)
            << c.index;
    }
}

TEST_F(VectorElementAccessTest, WritesAtTheLengthAppendOnlyWhenNotFixed)
{
    struct Case {
        bool fixed;
        uint32_t index;
        const char* error;
        uint32_t lengthAfter;
    };
    // Every row starts from a vector of length 2. Index 2 equals the length, so it appends and
    // gives length 3 when not fixed, but raises when fixed. Index 3 would leave a gap and is
    // refused, with the length unchanged.
    const Case cases[] = {
        {false, 0, "", 2},
        {false, 2, "", 3},
        {false, 3, "RangeError: Error #1125: The index 3 is out of range 2.", 2},
        {true, 1, "", 2},
        {true, 2, "RangeError: Error #1125: The index 2 is out of range 2.", 2},
    };
    for (const Case& c : cases) {
        UIntVectorObject* v = uintVector(2, c.fixed);
        EXPECT_EQ(raised([&] { UintVector::setAt(v, c.index, 7u); }), c.error) << c.index;
        EXPECT_EQ(v->getLength(), c.lengthAfter);
        if (!*c.error) {
            EXPECT_EQ(UintVector::getAtUint(v, c.index), 7u);
        }
    }
}

TEST_F(VectorElementAccessTest, ScriptValuesAreConvertedToTheElementType)
{
    IntVectorObject* ints = intVector();
    ints->setByIndex(0, core->atomFromDouble(3000000000.0));
    ints->setByIndex(1, core->atomFromDouble(1.9));
    // 3000000000 does not fit in int32, so it wraps: 3000000000 - 4294967296 = -1294967296. The
    // 1.9 below is truncated to 1, not rounded.
    EXPECT_EQ(IntVector::getAtUint(ints, 0), -1294967296);
    EXPECT_EQ(IntVector::getAtUint(ints, 1), 1);

    UIntVectorObject* uints = uintVector();
    uints->setByIndex(0, VmCore::atomFromInt32(-1));
    EXPECT_EQ(UintVector::getAtUint(uints, 0), 4294967295u);
    // The atom must be the unsigned one, since 4294967295 read back as a signed value would be -1.
    EXPECT_EQ(uints->getByIndex(0), VmCore::atomFromUint32(4294967295u));

    DoubleVectorObject* doubles = doubleVector();
    doubles->setByIndex(0, interned("abc"));
    doubles->setByIndex(1, core->atomFromDouble(2.0));
    EXPECT_TRUE(std::isnan(DoubleVector::getAtUint(doubles, 0)));
    // Integral values read back as integer atoms.
    EXPECT_EQ(doubles->getByIndex(1), VmCore::atomFromInt32(2));
    // The two writes above appended, so the length is 2 and index 3 lies past the append position.
    // The script path keeps the same bound as the typed one.
    EXPECT_EQ(raised([&] { doubles->setByIndex(3, VmCore::atomFromInt32(1)); }),
              "RangeError: Error #1125: The index 3 is out of range 2.");
    EXPECT_TRUE(doubles->hasByIndex(1));
    EXPECT_FALSE(doubles->hasByIndex(2));
}

TEST_F(VectorElementAccessTest, FixedVectorKeepsItsLength)
{
    DoubleVectorObject* v = doubleVector(1, true);
    EXPECT_EQ(raised([&] { v->setLength(5); }), "RangeError: Error #1126: Cannot change the length of a fixed Vector.");
    EXPECT_EQ(v->getLength(), 1u);
    // Fixed applies to the length alone; elements inside it stay writable.
    DoubleVector::setAt(v, 0, 2.5);
    EXPECT_EQ(DoubleVector::getAtInt(v, 0), 2.5);
}

TEST_F(VectorElementAccessTest, LengthChangesAllocateExactlyAndClearTheElementsTheyOpen)
{
    IntVectorObject* v = intVector(3);
    IntVector::setAt(v, 2, 9);
    // Shrinking drops the 9 at index 2, and growing again must not bring it back: index 2 has to
    // read 0 even if the old storage is reused. An explicit length also gets little spare room,
    // hence a capacity from 40 to 49.
    v->setLength(1);
    v->setLength(40);
    EXPECT_GE(v->capacity(), 40u);
    EXPECT_LT(v->capacity(), 50u);
    EXPECT_EQ(IntVector::getAtUint(v, 2), 0);
    EXPECT_EQ(IntVector::getAtUint(v, 39), 0);
}

TEST_F(VectorElementAccessTest, AppendsGrowTheRoomByAQuarterBeyondTheNeed)
{
    IntVectorObject* v = intVector();
    std::set<uint32_t> capacities{v->capacity()};
    for (uint32_t i = 0; i < 1000; ++i) {
        const uint32_t before = v->capacity();
        IntVector::setAt(v, i, int32_t(i));
        if (v->capacity() != before) {
            // The division is integral: when the append at i = 7 reallocates, 8 elements are
            // needed and the capacity must be at least 8 + 2 = 10.
            EXPECT_GE(v->capacity(), (i + 1) + (i + 1) / 4) << i;
            capacities.insert(v->capacity());
        }
    }
    // The set also holds the starting capacity. Growing by a fixed small step would give far more
    // distinct values over 1000 appends, so this bound catches a loss of geometric growth.
    EXPECT_LE(capacities.size(), 25u);
    EXPECT_EQ(IntVector::getAtInt(v, 999), 999);
}

TEST_F(VectorElementAccessTest, ObjectVectorOpensNullElementsAndChecksItsIndexes)
{
    ObjectVectorObject* v = objectVector(2);
    EXPECT_EQ(v->getAt(1), nullObjectAtom);
    const Atom text = interned("x");
    v->setAt(2, text);
    EXPECT_EQ(v->getAt(2), text);
    EXPECT_EQ(raised([&] { v->getAt(3); }), "RangeError: Error #1125: The index 3 is out of range 3.");
    // Index 2 held the string before the shrink, so reading null after regrowth shows that the
    // reopened slot was cleared.
    v->setLength(1);
    v->setLength(3);
    EXPECT_EQ(v->getAt(2), nullObjectAtom);
}

} // namespace
} // namespace razuvez
