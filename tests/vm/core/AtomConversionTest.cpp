/*
 * Pins what VmCore makes of atoms and doubles when it turns them into integer atoms, text,
 * numbers, booleans, 32-bit words, interned names and escaped markup. Several tests send a table
 * of inputs through one conversion and add single checks for results a table cannot express, such
 * as NaN or pointer identity. Atoms are compared as plain words, so two equal double atoms are the
 * same box and not merely the same value. The boxes are allocated from the fixture's collector,
 * while the conversions declared static are called on VmCore directly.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "StringFixture.h"
#include "vm/core/MathUtils.h"

namespace razuvez {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

class AtomConversionTest : public StringFixture {
protected:
    Atom box(double value) { return boxDouble(gc, value); }
    // Narrows each UTF-16 unit to one char, so it suits only results whose units fit in a char, as
    // the ASCII texts expected here do.
    std::string textOf(Atom a)
    {
        const std::u16string units = unitsOf(core->convertToString(a));
        return std::string(units.begin(), units.end());
    }
};

TEST_F(AtomConversionTest, AtomFromDoubleMakesIntegersOnlyOfInt32Values)
{
    struct Case {
        double value;
        bool integer;
    };
    // An integer atom needs a whole value from -2147483648 to 2147483647. 2147483648.0 is one past
    // the top and gets a box, and so does -0.0, because an integer payload of zero has no sign to
    // keep.
    const Case cases[] = {
        {0.0, true},           {-0.0, false},        {5.0, true},       {-2147483648.0, true}, {2147483647.0, true},
        {2147483648.0, false}, {-2147483649.0, false}, {1.5, false},     {MathUtils::kNaN, false}, {kInf, false},
        {4294967295.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const Atom a = core->atomFromDouble(c.value);
        EXPECT_EQ(isIntAtom(a), c.integer);
        EXPECT_EQ(isDoubleAtom(a), !c.integer);
        const double back = c.integer ? double(atomInt(a)) : atomDouble(a);
        // NaN is unequal to itself, so it needs the second half of the test.
        EXPECT_TRUE(back == c.value || (std::isnan(back) && std::isnan(c.value)));
        // The comparison above takes -0.0 and 0.0 as equal; only the sign bit shows that the sign
        // survived the round trip.
        EXPECT_EQ(std::signbit(back), std::signbit(c.value));
    }
    EXPECT_EQ(core->atomFromDouble(0.0), zeroIntAtom);
    EXPECT_NE(core->atomFromDouble(1.5), core->atomFromDouble(1.5)) << "a new box every time";
}

TEST_F(AtomConversionTest, AtomFromUint32StaysPositive)
{
    // The payload is wider than 32 bits, so 4294967295 stays positive here, while the same 32 bits
    // passed as an int32 give -1.
    EXPECT_EQ(atomInt(VmCore::atomFromUint32(4294967295u)), 4294967295);
    EXPECT_EQ(atomInt(VmCore::atomFromInt32(-1)), -1);
}

TEST_F(AtomConversionTest, ToStringOfPrimitives)
{
    struct Case {
        Atom atom;
        const char* text;
    };
    // The integer rows reach the largest payload, 2^60 - 1, which a detour through double would
    // round. The boxed -0.0 loses its sign in text, and 1e21 is printed with an exponent.
    const Case cases[] = {
        {0, "null"},
        {nullObjectAtom, "null"},
        {nullStringAtom, "null"},
        {nullNsAtom, "null"},
        {undefinedAtom, "undefined"},
        {trueAtom, "true"},
        {falseAtom, "false"},
        {intAtom(-5), "-5"},
        {intAtom((int64_t(1) << 60) - 1), "1152921504606846975"},
        {intAtom(4294967295), "4294967295"},
        {box(1.5), "1.5"},
        {box(-0.0), "0"},
        {box(MathUtils::kNaN), "NaN"},
        {box(-kInf), "-Infinity"},
        {box(1e21), "1e+21"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(textOf(c.atom), c.text) << c.atom;
    String* s = narrow("itself");
    // Both sides are pointers: a string atom must come back as the very same String, without a
    // copy.
    EXPECT_EQ(core->convertToString(s->toAtom()), s);
    EXPECT_EQ(core->convertToString(trueAtom), core->convertToString(trueAtom)) << "the core's constant";
}

TEST_F(AtomConversionTest, StringOrNullIsNullOnlyForNullAndUndefined)
{
    EXPECT_EQ(core->stringOrNull(nullObjectAtom), nullptr);
    EXPECT_EQ(core->stringOrNull(undefinedAtom), nullptr);
    // False is a real value and is converted to text, so a null result cannot be read as "the
    // value was false".
    EXPECT_TRUE(core->stringOrNull(falseAtom)->equalsLatin1("false"));
}

TEST_F(AtomConversionTest, ToNumber)
{
    struct Case {
        Atom atom;
        double number;
    };
    // Booleans and nulls have fixed numbers, integer atoms wider than 32 bits keep their full
    // value, and strings are parsed with surrounding blanks ignored and a 0x prefix read as
    // hexadecimal, so "0x10" gives 16.
    const Case cases[] = {
        {trueAtom, 1.0},
        {falseAtom, 0.0},
        {nullObjectAtom, 0.0},
        {0, 0.0},
        {intAtom(-7), -7.0},
        {intAtom(int64_t(1) << 40), 1099511627776.0},
        {box(2.25), 2.25},
        {narrow(" 12 ")->toAtom(), 12.0},
        {narrow("")->toAtom(), 0.0},
        {narrow("0x10")->toAtom(), 16.0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(core->convertToNumber(c.atom), c.number) << c.atom;
    // NaN cannot stand in the table above, since EXPECT_EQ would fail even for the right answer.
    EXPECT_TRUE(std::isnan(core->convertToNumber(undefinedAtom)));
    EXPECT_TRUE(std::isnan(core->convertToNumber(narrow("abc")->toAtom())));
}

TEST_F(AtomConversionTest, NumberAtom)
{
    EXPECT_EQ(core->numberAtom(undefinedAtom), core->numberAtom(undefinedAtom)) << "one shared NaN box";
    EXPECT_EQ(core->numberAtom(undefinedAtom), core->nanAtom());
    EXPECT_TRUE(std::isnan(atomDouble(core->nanAtom())));
    // isnan accepts every NaN, so the bits are compared to pin the exact pattern of the shared
    // box.
    EXPECT_EQ(std::bit_cast<uint64_t>(atomDouble(core->nanAtom())), 0x7FFFFFFFE0000000u);
    EXPECT_EQ(core->numberAtom(nullObjectAtom), zeroIntAtom);
    // The words are written out: the integer tag is 6 and the payload sits above three tag bits,
    // so 0 gives 6 and 1 gives 1 * 8 + 6 = 14.
    EXPECT_EQ(core->numberAtom(falseAtom), Atom(6));
    EXPECT_EQ(core->numberAtom(trueAtom), Atom(14));
    const Atom boxed = box(0.5);
    // A value that is already a number comes back as the same word; no second box is made for 0.5.
    EXPECT_EQ(core->numberAtom(boxed), boxed);
    EXPECT_EQ(core->numberAtom(intAtom(9)), intAtom(9));
    // A parsed string takes the integer form when its value allows it, so "3" becomes an integer
    // atom and "3.5" a box.
    EXPECT_EQ(core->numberAtom(narrow("3")->toAtom()), intAtom(3));
    EXPECT_TRUE(isDoubleAtom(core->numberAtom(narrow("3.5")->toAtom())));
}

TEST_F(AtomConversionTest, ToBoolean)
{
    struct Case {
        Atom atom;
        bool value;
    };
    // The string "0" is true although its number is zero, because a string is not converted to a
    // number first. Boxed -0.0 and NaN are false, just as the integer zero is.
    const Case cases[] = {
        {0, false},
        {nullObjectAtom, false},
        {undefinedAtom, false},
        {narrow("")->toAtom(), false},
        {narrow("0")->toAtom(), true},
        {box(-0.0), false},
        {box(MathUtils::kNaN), false},
        {box(0.25), true},
        {intAtom(0), false},
        {intAtom(-1), true},
        {falseAtom, false},
        {trueAtom, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VmCore::convertToBoolean(c.atom), c.value) << c.atom;
        EXPECT_EQ(VmCore::convertToBooleanAtom(c.atom), c.value ? trueAtom : falseAtom);
    }
}

TEST_F(AtomConversionTest, ToInt32AndToUint32)
{
    struct Case {
        double value;
        uint32_t bits;
    };
    // The fraction is cut towards zero and the rest is taken modulo 2^32: -3.99 becomes -3, or
    // 0xFFFFFFFD, and -2147483649 + 4294967296 gives 0x7FFFFFFF. NaN and both infinities give 0.
    const Case cases[] = {
        {4294967296.5, 0},
        {-1.0, 0xFFFFFFFF},
        {MathUtils::kNaN, 0},
        {2147483648.0, 0x80000000},
        {-2147483649.0, 0x7FFFFFFF},
        {4294967297.0, 1},
        {-4294967297.0, 0xFFFFFFFF},
        {1e20, 1661992960},
        {kInf, 0},
        {-kInf, 0},
        {-0.0, 0},
        {3.99, 3},
        {-3.99, 0xFFFFFFFD},
        {2147483647.0, 0x7FFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(core->convertToUint32(box(c.value)), c.bits);
        EXPECT_EQ(uint32_t(VmCore::doubleToInt32(c.value)), c.bits);
        // The fast variant must agree on every row, including NaN, the infinities and values far
        // outside the int32 range.
        EXPECT_EQ(uint32_t(VmCore::doubleToInt32Fast(c.value)), c.bits);
    }
    EXPECT_EQ(core->convertToUint32(intAtom(4294967295)), 0xFFFFFFFFu);
    EXPECT_EQ(core->convertToUint32(intAtom(int64_t(1) << 32 | 5)), 5u) << "the low 32 bits";
    EXPECT_EQ(core->convertToUint32(trueAtom), 1u);
    EXPECT_EQ(core->convertToUint32(narrow("-2")->toAtom()), 0xFFFFFFFEu);
}

TEST_F(AtomConversionTest, OffsetNumberAtomStaysIntegerWithinFiftyFourBits)
{
    constexpr int64_t kMax54 = (int64_t(1) << 53) - 1;
    // The largest integer result is 2^53 - 1, so one more moves to a box holding 9007199254740992.
    // The lower end is -2^53, one step further from zero, and is left for a box only at -2^53 - 1.
    const Atom past = core->offsetNumberAtom(intAtom(kMax54), 1);
    ASSERT_TRUE(isDoubleAtom(past));
    EXPECT_EQ(atomDouble(past), 9007199254740992.0);
    EXPECT_EQ(core->offsetNumberAtom(intAtom(2147483647), 1), intAtom(2147483648));
    EXPECT_EQ(core->offsetNumberAtom(intAtom(-kMax54 - 1), 1), intAtom(-kMax54));
    EXPECT_TRUE(isDoubleAtom(core->offsetNumberAtom(intAtom(-kMax54 - 1), -1)));
    EXPECT_EQ(atomDouble(core->offsetNumberAtom(box(1.5), -1)), 0.5);
    // The sum decides the form, not the operand: a box of 1.0 plus 1 is the integer atom 2, while
    // 1.5 - 1 has to stay a box.
    EXPECT_EQ(core->offsetNumberAtom(box(1.0), 1), intAtom(2));
}

TEST_F(AtomConversionTest, OffsetIntAtomWrapsInThirtyTwoBits)
{
    // The sum is cut to int32, so 2147483647 + 1 turns into -2147483648, where offsetNumberAtom
    // would go on to 2147483648.
    EXPECT_EQ(core->offsetIntAtom(intAtom(2147483647), 1), intAtom(-2147483648));
    EXPECT_EQ(core->offsetIntAtom(box(3.7), 1), intAtom(4));
    EXPECT_EQ(core->offsetIntAtom(box(MathUtils::kNaN), 1), intAtom(1));
    EXPECT_EQ(core->offsetIntAtom(box(1e10), 0), intAtom(2147483647)) << "saturated, not wrapped";
    EXPECT_EQ(core->offsetIntAtom(trueAtom, 1), intAtom(2));
    EXPECT_EQ(core->offsetIntAtom(undefinedAtom, -1), intAtom(-1));
    // Integer atoms wrap to their low 32 bits, so 4294967295 is read as -1; the boxed 1e10 above
    // is clamped instead.
    EXPECT_EQ(core->offsetIntAtom(intAtom(4294967295), 0), intAtom(-1));
}

TEST_F(AtomConversionTest, PropertyNamesAreInterned)
{
    EXPECT_EQ(core->internAtom(nullObjectAtom), core->internLatin1("null"));
    EXPECT_EQ(core->internAtom(undefinedAtom), core->internLatin1("undefined"));
    EXPECT_EQ(core->internAtom(trueAtom), core->internLatin1("true"));
    // internInt and internAtom must hand out one String for the same digits, or names compared by
    // pointer would differ.
    EXPECT_EQ(core->internAtom(intAtom(5)), core->internInt(5));
    EXPECT_EQ(core->internAtom(intAtom(-5)), core->internLatin1("-5"));
    EXPECT_EQ(core->internAtom(intAtom(int64_t(1) << 40)), core->internLatin1("1099511627776"));
    EXPECT_EQ(core->internAtom(box(1.5)), core->internLatin1("1.5"));
    String* fresh = narrow("fresh name");
    String* interned = core->internAtom(fresh->toAtom());
    EXPECT_TRUE(interned->isInterned());
    // Interning an interned string is the identity.
    EXPECT_EQ(core->internAtom(interned->toAtom()), interned);
}

TEST_F(AtomConversionTest, ElementEscapesTrimAndEscapeTheGreaterThanSign)
{
    struct Case {
        std::u16string input;
        bool trim;
        std::u16string output;
    };
    // Trimming happens only on request and can leave nothing. Quotes and a lone surrogate pass
    // unchanged, while the NUL unit becomes a character reference.
    const Case cases[] = {
        {u" \t<a & b>\r\n", true, u"&lt;a &amp; b&gt;"},
        {u" <a> ", false, u" &lt;a&gt; "},
        {u" \t\r\n ", true, u""},
        {std::u16string(u"x\0y", 3), false, u"x&#x0;y"},
        {u"\u00e9\u20ac\"", true, u"\u00e9\u20ac\""},
        {u"\xd800", false, u"\xd800"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(unitsOf(core->escapeElementValue(wide(c.input), c.trim)), c.output);
}

TEST_F(AtomConversionTest, AttributeEscapesLeaveTheGreaterThanSign)
{
    // Ten units, the closing NUL included. Tab, line feed and carriage return are written as
    // references here, unlike in element text, and quotes are escaped too.
    const std::u16string input(u"<\"a\"\t\n\r&>\0", 10);
    EXPECT_EQ(unitsOf(core->escapeAttributeValue(wide(input)->toAtom())), u"&lt;&quot;a&quot;&#x9;&#xA;&#xD;&amp;>&#x0;");
    EXPECT_EQ(unitsOf(core->escapeAttributeValue(intAtom(12))), u"12");
}

} // namespace
} // namespace razuvez
