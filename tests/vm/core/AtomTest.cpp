/*
 * Fixes the bit layout of an atom: a tag in the low three bits with a payload or an address above
 * it. The tests need no heap, since they build atoms from constants and from the address of a
 * static word, then check the predicates and decoders against them. They also pin the number
 * ranges within which a producer may choose the integer form.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "vm/core/Atom.h"

namespace razuvez {
namespace {

TEST(AtomTest, WordsOfTheSpecialValues)
{
    EXPECT_EQ(undefinedAtom, 4u);
    EXPECT_EQ(falseAtom, 5u);
    // The boolean tag is 5 and the value sits above the tag, so true is 1 * 8 + 5 = 13.
    EXPECT_EQ(trueAtom, 13u);
    EXPECT_EQ(zeroIntAtom, 6u);
    EXPECT_EQ(atomKind(trueAtom), kBooleanType);
    EXPECT_TRUE(atomBoolean(trueAtom));
    EXPECT_FALSE(atomBoolean(falseAtom));
}

TEST(AtomTest, EveryWordBelowFourIsNullAndFourIsUndefined)
{
    for (Atom a : {Atom(0), nullObjectAtom, nullStringAtom, nullNsAtom}) {
        EXPECT_TRUE(isNull(a)) << a;
        EXPECT_TRUE(isNullOrUndefined(a)) << a;
        // A null of some kind is not an atom of that kind, so code that passes isObjectAtom can
        // follow the pointer without a further null test.
        EXPECT_FALSE(isObjectAtom(a) || isStringAtom(a) || isNamespaceAtom(a)) << a;
    }
    EXPECT_FALSE(isNull(undefinedAtom));
    EXPECT_TRUE(isNullOrUndefined(undefinedAtom));
    EXPECT_FALSE(isNullOrUndefined(falseAtom));
}

TEST(AtomTest, PointerKindsKeepTheAddressAboveTheTag)
{
    // Eight-byte alignment keeps the low three bits of the address clear for the tag; with less,
    // atomPtr could not give back the same address.
    alignas(8) static uint64_t object;
    const Atom a = atomFromPointer(&object, kStringType);
    EXPECT_TRUE(isStringAtom(a));
    EXPECT_EQ(atomPtr(a), &object);
    EXPECT_TRUE(isCountedAtom(a));
    EXPECT_TRUE(isCountedAtom(atomFromPointer(&object, kObjectType)));
    EXPECT_TRUE(isCountedAtom(atomFromPointer(&object, kNamespaceType)));
    EXPECT_FALSE(isCountedAtom(atomFromPointer(&object, kDoubleType))) << "double boxes are not counted";
    // Counting and marking are separate questions: a double box has no count to raise, yet the
    // collector must learn of the pointer.
    EXPECT_TRUE(atomNeedsMarkingBarrier(atomFromPointer(&object, kDoubleType)));
    EXPECT_FALSE(isCountedAtom(intAtom(100))) << "an integer whose word is above 8";
    EXPECT_FALSE(atomNeedsMarkingBarrier(intAtom(100)));
    EXPECT_FALSE(isCountedAtom(trueAtom));
}

TEST(AtomTest, IntegerPayloadHoldsSixtyOneSignedBits)
{
    // Three of the 64 bits go to the tag, which leaves 61 signed ones: -2^60 to 2^60 - 1.
    constexpr int64_t kMax = (int64_t(1) << 60) - 1;
    constexpr int64_t kMin = -(int64_t(1) << 60);
    for (int64_t value : {int64_t(0), int64_t(-1), int64_t(5), int64_t(-5), kMax, kMin, int64_t(4294967295)}) {
        EXPECT_TRUE(fitsIntAtom(value)) << value;
        EXPECT_EQ(atomInt(intAtom(value)), value);
        EXPECT_TRUE(isIntAtom(intAtom(value)));
    }
    EXPECT_FALSE(fitsIntAtom(kMax + 1));
    EXPECT_FALSE(fitsIntAtom(kMin - 1));
}

TEST(AtomTest, RangeRulesOfTheProducers)
{
    struct Case {
        int64_t value;
        bool arithmetic;
        bool int32;
        bool uint32;
    };
    constexpr int64_t k2to53 = int64_t(1) << 53;
    // The arithmetic range is lopsided: -2^53 belongs to it and 2^53 does not. 2147483648 fits
    // uint32 but not int32, and -1 the reverse.
    const Case cases[] = {
        {k2to53 - 1, true, false, false},
        {k2to53, false, false, false},
        {-k2to53, true, false, false},
        {-k2to53 - 1, false, false, false},
        {2147483647, true, true, true},
        {2147483648, true, false, true},
        {-2147483648, true, true, false},
        {4294967295, true, false, true},
        {4294967296, true, false, false},
        {-1, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(fitsArithmeticIntAtom(c.value), c.arithmetic);
        EXPECT_EQ(isInt32Value(c.value), c.int32);
        EXPECT_EQ(isUint32Value(c.value), c.uint32);
        // Asks the same question of the encoded atom, so the tests on words and on plain integers
        // cannot drift apart.
        EXPECT_EQ(atomIsInt32(intAtom(c.value)), c.int32);
        EXPECT_EQ(atomIsUint32(intAtom(c.value)), c.uint32);
    }
    EXPECT_TRUE(unsignedFitsIntAtom((uint64_t(1) << 60) - 1));
    // 2^60 would land in the sign bit of the payload and read back as negative.
    EXPECT_FALSE(unsignedFitsIntAtom(uint64_t(1) << 60));
}

} // namespace
} // namespace razuvez
