// Text to number: ToNumber of strings, parseFloat and parseInt, in both
// code-unit widths.

#include "vm/core/MathUtils.h"

#include "NumberReferenceData.h"
#include "NumberTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace number_parsing_test {

using namespace std::string_view_literals;
using number_test::bitsOf;
using number_test::fromBits;
using number_test::latin1;
using number_test::widen;
using razuvez::DigitScan;
using razuvez::MathUtils;

constexpr double kInf = std::numeric_limits<double>::infinity();
// The one NaN bit pattern accepted as a result; a NaN with other bits fails the tests.
constexpr uint64_t kNaNBits = 0x7FFFFFFFE0000000;

// The span only points into the string, so the string must outlive it; the helpers below keep it
// in a local.
std::span<const char16_t> units(const std::u16string& text)
{
    return {text.data(), text.size()};
}

// Parses the text in both code-unit widths, requires equal bits and answers the 8-bit result, so a
// single expected value covers both parsers.
double toNumber(std::string_view text)
{
    const double narrow = MathUtils::stringToNumber(latin1(text));
    const std::u16string wide = widen(text);
    EXPECT_EQ(bitsOf(MathUtils::stringToNumber(units(wide))), bitsOf(narrow)) << "16-bit text differs";
    return narrow;
}

// NaN when the parse fails, as parseFloat answers.
double parseFloat(std::string_view text, DigitScan scan = DigitScan::Literal)
{
    double narrow = 0;
    const bool narrowOk = MathUtils::parseDecimal(latin1(text), narrow, false, scan);
    const std::u16string wide = widen(text);
    double wideValue = 0;
    const bool wideOk = MathUtils::parseDecimal(units(wide), wideValue, false, scan);
    // Both widths must agree on failure too. The values are compared only after a success, as a
    // failed parse has no number to check.
    EXPECT_EQ(narrowOk, wideOk);
    if (!narrowOk)
        return MathUtils::kNaN;
    EXPECT_EQ(bitsOf(wideValue), bitsOf(narrow)) << "16-bit text differs";
    return narrow;
}

// Radix 0 lets the text choose: a 0x prefix means 16, otherwise 10. With strict set, anything but
// white space after the digits makes the result NaN.
double parseInt(std::string_view text, int32_t radix, bool strict = false)
{
    const double narrow = MathUtils::parseIntDigits(latin1(text), radix, strict);
    const std::u16string wide = widen(text);
    EXPECT_EQ(bitsOf(MathUtils::parseIntDigits(units(wide), radix, strict)), bitsOf(narrow)) << "16-bit text differs";
    return narrow;
}

// The text is a view with a length, so a case can hold a zero code unit in its middle.
struct TextCase {
    std::string_view text;
    double value;
};

// Compares bits, because == would take -0 for 0 and would never match a NaN. For an expected NaN
// the result must have exactly the bits of kNaNBits.
void expectSame(double actual, double expected)
{
    if (std::isnan(expected))
        EXPECT_EQ(bitsOf(actual), kNaNBits);
    else
        EXPECT_EQ(bitsOf(actual), bitsOf(expected)) << actual << " != " << expected;
}

TEST(NumberParsing, ToNumberOfStrings)
{
    const double nan = MathUtils::kNaN;
    // Some results are easy to break by tidying up. An exponent without digits is ignored in "1e"
    // and "1e+", but "1e-" is NaN. A sign may stand before 0x but not after it. Text may follow
    // Infinity after a space, though not after a number, and a zero code unit ends the text, so
    // "12\0abc" is 12.
    const TextCase cases[] = {
        {"", 0},
        {"   ", 0},
        {" 12 ", 12},
        {"\t\n\v\f\r 7", 7},
        {"0x1F", 31},
        {"0X1f", 31},
        {" -0x1F ", -31},
        {"+0x1F", 31},
        {"0x", nan},
        {"0x1F x", nan},
        {"0x-1", nan},
        {"1e", 1},
        {"1e+", 1},
        {"1e-", nan},
        {"1e-x", nan},
        {"1.5", 1.5},
        {".5", 0.5},
        {"5.", 5},
        {".", nan},
        {"-0", -0.0},
        {"-.0e5", -0.0},
        {" Infinity ", kInf},
        {"-Infinity", -kInf},
        {"+Infinity", kInf},
        {"Infinity abc", kInf},
        {"Infinityx", nan},
        {"infinity", nan},
        {"12\0abc"sv, 12},
        {"abc", nan},
        {"12abc", nan},
        {"1 2", nan},
        {"--1", nan},
        {"1e1000", kInf},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        expectSame(toNumber(c.text), c.value);
    }
}

// Of the code units above 0xFF, the space separators, U+2028, U+2029, U+205F
// and U+3000 count as white space; no-break spaces do not.
TEST(NumberParsing, WhiteSpaceOfSixteenBitTexts)
{
    // U+2000 and U+200B are the two ends of a range; U+200C, tried below, is the first code unit
    // past it.
    for (char16_t space : {u'\u2000', u'\u200B', u'\u2028', u'\u2029', u'\u205F', u'\u3000'}) {
        const std::u16string text = std::u16string(1, space) + u"42" + space;
        EXPECT_EQ(MathUtils::stringToNumber(units(text)), 42) << int(space);
        // Strict parsing makes the trailing space count as well: if it were not white space the
        // result would be NaN.
        EXPECT_EQ(MathUtils::parseIntDigits(units(text), 0, true), 42) << int(space);
    }
    for (char16_t other : {u'\u00A0', u'\uFEFF', u'\u200C'}) {
        const std::u16string text = std::u16string(1, other) + u"42";
        EXPECT_EQ(bitsOf(MathUtils::stringToNumber(units(text))), kNaNBits) << int(other);
    }
}

TEST(NumberParsing, ParseFloatTakesTheLongestLiteralPrefix)
{
    const double nan = MathUtils::kNaN;
    // Unlike ToNumber, trailing text is allowed: "1e-x" is 1 here and NaN there. "1e-" with
    // nothing after it is NaN in both. A second point ends the literal, so "1.2.3" is 1.2.
    const TextCase cases[] = {
        {"3.5abc", 3.5},
        {".5", 0.5},
        {"abc", nan},
        {"", nan},
        {"   ", nan},
        {"  -1.5e3xyz", -1500},
        {"1ex", 1},
        {"1e-x", 1},
        {"1e-", nan},
        {"12 34", 12},
        {"1.2.3", 1.2},
        {"Infinity x", kInf},
        {"Infinityx", nan},
        {"-", nan},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        expectSame(parseFloat(c.text), c.value);
    }
}

// The oldest content reads every digit up to the first code unit that is
// neither a digit nor a point, each point restarting the fraction.
TEST(NumberParsing, LegacyDigitScanRunsOnPastTheLiteral)
{
    // At the second point the digits read so far become the whole part, so 1.2.3 is 12 and three
    // tenths. An exponent after that second point is not applied, while in "1.5e2.5" the e2 is
    // applied and the rest ignored.
    expectSame(parseFloat("1.2.3", DigitScan::ToNonDigit), 12.3);
    expectSame(parseFloat("1.2.3e2", DigitScan::ToNonDigit), 12.3);
    expectSame(parseFloat("1.5e2.5", DigitScan::ToNonDigit), 150);
    expectSame(parseFloat("12 34", DigitScan::ToNonDigit), 12);
    expectSame(parseFloat("1.2345678901234567.8", DigitScan::ToNonDigit), 12345678901234567.8);
}

TEST(NumberParsing, DecimalLiteralsMatchTheReferenceTable)
{
    // The expected values are stored as bits, so no other decimal conversion takes part in this
    // check.
    for (const auto& c : number_reference::kLiterals) {
        SCOPED_TRACE(c.text);
        expectSame(toNumber(c.text), fromBits(c.bits));
    }
}

// Integers written out near the top of the range, powers of ten beyond 10^22
// in both directions, and literals known to be hard to round, in both
// code-unit widths.
TEST(NumberParsing, LiteralsRoundAsStrtodDoes)
{
    // Several pairs straddle a rounding boundary. 2.4703282292062327e-324 lies just below half the
    // smallest subnormal and gives 0, while the one ending in 8 gives that subnormal.
    // 9007199254740993 is 2^53 + 1, a tie that goes to the even ...992; the tiny fraction in the
    // last case breaks the tie and gives ...994.
    const std::string cases[] = {
        "1" + std::string(308, '0'),
        "9" + std::string(307, '0'),
        "17976931348623157" + std::string(292, '0'),
        "1.7976931348623157e308",
        "1.7976931348623158e308",
        "1.23e-300",
        "1e23",
        "8.533e+68",
        "4.1006e-184",
        "9.998e+307",
        "9.9538452227e-280",
        "6.47660115e-260",
        "7.4e+47",
        "5.92e+48",
        "7.35e+66",
        "8.32116e+55",
        "2.2250738585072011e-308",
        "2.2250738585072012e-308",
        "2.4703282292062327e-324",
        "2.4703282292062328e-324",
        "0.1000000000000000055511151231257827021181583404541015625",
        "9007199254740993",
        "9007199254740993.0000000000000000000001",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        expectSame(toNumber(text), std::strtod(text.c_str(), nullptr));
        // The added letter ends the literal, so parseFloat must round the same digits to the same
        // value.
        expectSame(parseFloat(text + "x"), std::strtod(text.c_str(), nullptr));
    }
}

// Outside text with thousands of digits must not overrun the 130-word big
// integer: runs of more than 800 significant digits keep 800 of them and a
// sticky digit.
TEST(NumberParsing, LongDigitStringsParseWithoutOverflow)
{
    std::string pattern;
    for (int i = 0; i < 500; ++i)
        pattern += "1234567890";
    // 305 digits stay below the largest double, about 1.8e308, so this long integer is still
    // finite.
    expectSame(toNumber(pattern.substr(0, 305)), std::strtod(pattern.substr(0, 305).c_str(), nullptr));
    EXPECT_DOUBLE_EQ(toNumber("0." + pattern.substr(0, 400)), 0.12345678901234568);
    EXPECT_DOUBLE_EQ(toNumber("0." + pattern), 0.12345678901234568);
    EXPECT_EQ(toNumber("1" + std::string(5000, '0')), kInf);
    EXPECT_EQ(toNumber("0." + std::string(4999, '0') + "1"), 0);
    // The digits alone are about 10^3000, far out of range; the exponent brings the value back to
    // 10^10. Overflow must not be decided before the exponent is applied.
    EXPECT_DOUBLE_EQ(toNumber(std::string(3000, '9') + "e-2990"), 1e10);
    EXPECT_EQ(toNumber("1" + std::string(3000, '0') + "e-3000"), 1);
    // The 4000 leading zeros are not significant digits. Of the 5000 that follow, the exponent
    // leaves ten before the point.
    EXPECT_DOUBLE_EQ(toNumber("-" + std::string(4000, '0') + pattern + "e-4990"), -1234567890.1234567);
    EXPECT_EQ(toNumber(pattern.substr(0, 1200) + "e10"), kInf);
    // The exponent moves the point past all 400 digits, giving a number near 1.2e399, which is out
    // of range.
    EXPECT_EQ(toNumber("0." + pattern.substr(0, 400) + "e400"), kInf);
    EXPECT_EQ(toNumber(std::string(2000, '0')), 0);
    // The second point turns the 5001 digits before it into the whole part, hence infinity and not
    // a value near 1.12.
    EXPECT_EQ(parseFloat("1." + pattern + ".5", DigitScan::ToNonDigit), kInf);
}

TEST(NumberParsing, DecimalExponentSaturates)
{
    // The first exponents lie just past the 32-bit limits. If 4294967296 wrapped it would become 0
    // and the result 1 instead of infinity. A zero mantissa stays zero under a huge exponent and
    // keeps its sign.
    const TextCase cases[] = {
        {"1e2147483648", kInf},
        {"1e4294967296", kInf},
        {"1e-2147483649", 0},
        {"-1e99999999999999999999", -kInf},
        {"1e-99999999999999999999", 0},
        {"0e99999999999", 0},
        {"-0e500", -0.0},
        {"1234567890123456789e99999999999", kInf},
        {"1234567890123456789e-99999999999", 0},
        {"0.0000000000000000001e5000", kInf},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        expectSame(toNumber(c.text), c.value);
    }
}

TEST(NumberParsing, ParseIntOfRadixIntegers)
{
    const double nan = MathUtils::kNaN;
    struct Case {
        std::string_view text;
        int32_t radix;
        double value;
    };
    // Parsing stops at the first character that is not a digit of the radix: "0x1F" in radix 10
    // reads the 0 and stops at x, and "12" in radix 2 gives 1. With no digit at all the result is
    // NaN, as for "0x" in radix 16. Radices 1 and 37 lie outside 2 to 36 and give NaN too.
    const Case cases[] = {
        {"0x1F", 16, 31},
        {"0x1F", 10, 0},
        {"0x1F", 0, 31},
        {"0x1F", 8, 0},
        {"z", 36, 35},
        {"Z", 36, 35},
        {"1", 1, nan},
        {"1", 37, nan},
        {"", 0, nan},
        {"  ", 0, nan},
        {"-", 0, nan},
        {"-0", 0, -0.0},
        {"  -12abc", 0, -12},
        {"12", 2, 1},
        {"2", 2, nan},
        {"0x", 16, nan},
        {"-ff", 16, -255},
        {"9007199254740993", 10, 9007199254740992},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " radix " + std::to_string(c.radix));
        expectSame(parseInt(c.text, c.radix), c.value);
    }
    // In strict mode trailing white space is still accepted but a letter is not; without it "12a"
    // would give 12.
    expectSame(parseInt("12 \t", 10, true), 12);
    expectSame(parseInt("12a", 10, true), nan);
}

// Radices 2, 4, 8, 16 and 32 are exact: the digits are rounded once to the
// nearest double, ties to even.
TEST(NumberParsing, PowerOfTwoRadicesRoundCorrectly)
{
    // Expected values come as bits, so rounding errors in the last place are caught.
    for (const auto& c : number_reference::kPowerOfTwoRadixLiterals) {
        SCOPED_TRACE(std::string(c.text) + " radix " + std::to_string(c.radix));
        expectSame(parseInt(c.text, c.radix), fromBits(c.bits));
    }
    // 2^60 + 0xC0: three quarters of the way to the next double, so it rounds up.
    expectSame(parseInt("0x10000000000000C0", 0), 1152921504606847232.0);
    // Doubles near 2^60 are 256 apart and 0xC0 is 192, so the magnitude rounds up to 2^60 + 256.
    // The negative form must round by magnitude as well, and radix 16 needs no 0x prefix.
    expectSame(parseInt("-10000000000000C0", 16), -1152921504606847232.0);
}

} // namespace number_parsing_test
