// Number to text: the shortest form, the fixed, precision and exponential
// forms, and integers in other radices.

#include "vm/core/D2A.h"
#include "vm/core/MathUtils.h"
#include "vm/core/NumberText.h"

#include "NumberReferenceData.h"
#include "PrecisionReferenceData.h"
#include "NumberTestSupport.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

namespace number_printing_test {

using number_test::fromBits;
using razuvez::D2A;
using razuvez::DoubleFormat;
using razuvez::MathUtils;
using razuvez::NumberText;

constexpr double kPrintInf = std::numeric_limits<double>::infinity();
constexpr double kMax = std::numeric_limits<double>::max();

// Converts into a local NumberText and copies the characters into a std::string, so that the
// result outlives the buffer.
std::string format(DoubleFormat mode, int32_t precision, double x)
{
    NumberText text;
    MathUtils::convertDoubleToString(mode, precision, x, text);
    return std::string(text.view());
}

std::string shortest(double x)
{
    // The 15 does not limit the shortest form: the smallest subnormal below comes out with all 17
    // of its digits.
    return format(DoubleFormat::Shortest, 15, x);
}

// For accepted radixes only. EXPECT_TRUE does not stop the test, so a refused radix records a
// failure and still returns whatever the text holds; the refusals are tested by direct calls
// instead.
std::string radixText(int32_t radix, double x)
{
    NumberText text;
    EXPECT_TRUE(MathUtils::doubleToStringRadix(radix, x, text));
    return std::string(text.view());
}

TEST(NumberPrinting, ShortestForm)
{
    struct Case {
        double value;
        const char* text;
    };
    // The pairs 1e20 and 1e21, and 0.000001 and 1e-7, fix the two points where the form turns
    // exponential. Negative zero loses its sign. 1026153590141362.25 lies exactly between the
    // candidates ending in .2 and .3, both of which read back as the same double, and the upper
    // one is expected.
    const Case cases[] = {
        {1e21, "1e+21"},
        {1e20, "100000000000000000000"},
        {0.000001, "0.000001"},
        {1e-7, "1e-7"},
        {0.1, "0.1"},
        {-0.0, "0"},
        {123.456, "123.456"},
        {-2147483648.0, "-2147483648"},
        {2147483647.0, "2147483647"},
        {4294967296.5, "4294967296.5"},
        {1.5e300, "1.5e+300"},
        {0x1p-1074, "4.9406564584124654e-324"},
        {1026153590141362.25, "1026153590141362.3"},
        {1e100, "1e+100"},
        {9.999999999999998e99, "9.999999999999998e+99"},
        {MathUtils::kNaN, "NaN"},
        {kPrintInf, "Infinity"},
        {-kPrintInf, "-Infinity"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shortest(c.value), c.text);
}

// Values with few fractional bits and 16 or more digits can lie halfway
// between two shortest candidates; the generator, which rounds those up, has
// the last word over the C++ library, which rounds them to even.
TEST(NumberPrinting, ShortestFormOfValuesWithFewFractionalBitsIsTheGenerators)
{
    // The fixed seed gives the same 2000 values on every run, so the count checked at the end
    // cannot vary between runs.
    std::mt19937_64 random(3);
    int halfway = 0;
    for (int i = 0; i < 2000; ++i) {
        // The shift leaves 53 random bits, and setting bit 52 makes the number use its full width,
        // so the conversion to double is exact.
        const uint64_t mantissa = (random() >> 11) | (uint64_t(1) << 52);
        // The scale runs from 2^-1 to 2^-25, which puts the values between 2^27 and 2^52. They
        // have an integer part of at least nine digits and stay far below 1e21, so the expected
        // text needs neither leading zeros nor an exponent.
        const double value = std::ldexp(double(mantissa), -int(random() % 25) - 1);
        D2A generator(value, false, 0);
        std::string digits;
        // The generator hands out one decimal digit per call and a negative number once there are
        // no more.
        for (int32_t digit; (digit = generator.nextDigit()) >= 0;)
            digits += char('0' + digit);
        // The decimal exponent is the number of digits before the point. Digits 1234565 with
        // exponent 7 stay a whole number, with exponent 3 they become 123.4565, and digits 12 with
        // exponent 4 are filled up to 1200.
        const size_t k = size_t(generator.decimalExponent());
        const std::string expected = digits.size() <= k ? digits + std::string(k - digits.size(), '0')
                                                        : digits.substr(0, k) + "." + digits.substr(k);
        EXPECT_EQ(shortest(value), expected);
        char library[32];
        // Without a precision, to_chars writes the shortest text that reads back as the same
        // double. It adds no terminating zero, so the string is built from the start of the buffer
        // and the returned end pointer.
        halfway += std::string(library, std::to_chars(library, library + 32, value, std::chars_format::fixed).ptr)
            != expected;
    }
    // Guards the test itself: if the library agreed with the generator on nearly all values, the
    // sample would not reach the halfway cases this test is about.
    EXPECT_GT(halfway, 10);
}

TEST(NumberPrinting, ShortestFormMatchesTheReferenceTable)
{
    // The inputs are bit patterns, so reading a decimal literal has no part in the comparison.
    for (const auto& c : number_reference::kShortest)
        EXPECT_EQ(shortest(fromBits(c.bits)), c.text);
}

// The digit after the last one shown rounds up from 5, on the exact value:
// 1.005 lies below 1.005 and keeps 1.00.
TEST(NumberPrinting, FixedPrecisionAndExponentialForms)
{
    struct Case {
        DoubleFormat mode;
        int32_t precision;
        double value;
        const char* text;
    };
    const DoubleFormat fixed = DoubleFormat::Fixed;
    const DoubleFormat precision = DoubleFormat::Precision;
    const DoubleFormat exponential = DoubleFormat::Exponential;
    // The fixed form stays positional even at 1e21, where the shortest form turns exponential. In
    // the precision form, 99.5 with two digits rounds to 100, which has three digits before the
    // point, so it becomes 1.0e+2; 0.0995 rounds to 0.10, the carry taking the place of a leading
    // zero. The exponential form raises its exponent on a carry, as 9.96 shows.
    const Case cases[] = {
        {fixed, 2, 1.005, "1.00"},
        {fixed, 0, 2.5, "3"},
        {fixed, 1, 0.56, "0.6"},
        {fixed, 1, -9.96, "-10.0"},
        {fixed, 1, 0.96, "1.0"},
        {fixed, 2, 1e21, "1000000000000000000000.00"},
        {precision, 2, 123456, "1.2e+5"},
        {precision, 2, 0.00001234, "0.000012"},
        {precision, 2, 99.5, "1.0e+2"},
        {precision, 1, 9.5, "1e+1"},
        {precision, 2, 0.0995, "0.10"},
        {precision, 3, 0.9999, "1.00"},
        {precision, 1, 7, "7"},
        {exponential, 1, 1.25, "1.3e+0"},
        {exponential, 1, 12.5, "1.3e+1"},
        {exponential, 1, 0.00125, "1.3e-3"},
        {exponential, 1, 9.96, "1.0e+1"},
        {exponential, 0, 5, "5e+0"},
        {exponential, 2, -1e-300, "-1.00e-300"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(format(c.mode, c.precision, c.value), c.text);
    }
}

// Below 1 the leading zeros take the positions first; when they take all of
// them the next digit is not looked at, and precision 0 shows no point.
TEST(NumberPrinting, FixedFormBelowOne)
{
    // 0.05 has one zero after the point, which uses up the single position. 0.0096 has two: with
    // three positions one digit is left, and 9 followed by 6 carries to give 0.010.
    EXPECT_EQ(format(DoubleFormat::Fixed, 1, 0.05), "0.0");
    EXPECT_EQ(format(DoubleFormat::Fixed, 2, 0.0096), "0.00");
    EXPECT_EQ(format(DoubleFormat::Fixed, 3, 0.0096), "0.010");
    EXPECT_EQ(format(DoubleFormat::Fixed, 0, 0.6), "0");
    EXPECT_EQ(format(DoubleFormat::Fixed, 0, 0.5), "0");
    // A negative value keeps its sign even when every digit shown is zero, whereas negative zero
    // itself prints without one.
    EXPECT_EQ(format(DoubleFormat::Fixed, 2, -0.001), "-0.00");
}

TEST(NumberPrinting, FormsMatchTheReferenceTable)
{
    for (const auto& c : number_reference::kFormatted) {
        SCOPED_TRACE(c.text);
        // The table stores the mode as a value that is cast to DoubleFormat, so the table and the
        // enumerators must be changed together.
        EXPECT_EQ(format(DoubleFormat(c.mode), c.precision, fromBits(c.bits)), c.text);
    }
}

// The precision form is chosen after rounding, so a carry out of the first
// digit can make it exponential or take a leading zero's place; Node gives
// the same texts from 1e-6 up (below, it writes exponents where the VM
// stays positional).
TEST(NumberPrinting, PrecisionFormMatchesNode)
{
    for (const auto& c : precision_reference::kToPrecision) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(format(DoubleFormat::Precision, c.precision, fromBits(c.bits)), c.text);
    }
}

TEST(NumberPrinting, ZeroAndNonFiniteValuesInEveryForm)
{
    // In the precision form the zero before the point counts as a digit, so precision 3 gives two
    // decimals; the other two forms give as many decimals as the precision says.
    EXPECT_EQ(format(DoubleFormat::Fixed, 2, 0), "0.00");
    EXPECT_EQ(format(DoubleFormat::Fixed, 1, -0.0), "0.0");
    EXPECT_EQ(format(DoubleFormat::Precision, 3, 0), "0.00");
    EXPECT_EQ(format(DoubleFormat::Precision, 1, 0), "0");
    EXPECT_EQ(format(DoubleFormat::Exponential, 2, 0), "0.00e+0");
    EXPECT_EQ(format(DoubleFormat::Exponential, 0, -0.0), "0e+0");
    for (DoubleFormat mode : {DoubleFormat::Fixed, DoubleFormat::Precision, DoubleFormat::Exponential}) {
        EXPECT_EQ(format(mode, 5, MathUtils::kNaN), "NaN");
        EXPECT_EQ(format(mode, 5, kPrintInf), "Infinity");
        EXPECT_EQ(format(mode, 5, -kPrintInf), "-Infinity");
    }
}

TEST(NumberPrinting, PrecisionsOutsideTheirRangeAreClamped)
{
    // The rows show a limit of 20 for the fixed form, 1 to 21 for the precision form, and 0 as the
    // least for the exponential form, where 25 is a tie that rounds up to 3e+1.
    EXPECT_EQ(format(DoubleFormat::Fixed, 1000, 0.1), format(DoubleFormat::Fixed, 20, 0.1));
    EXPECT_EQ(format(DoubleFormat::Precision, 0, 0.123), "0.1");
    EXPECT_EQ(format(DoubleFormat::Precision, 99, kMax), format(DoubleFormat::Precision, 21, kMax));
    EXPECT_EQ(format(DoubleFormat::Exponential, -3, 25), "3e+1");
}

// The longest texts there are must fit the text buffer.
TEST(NumberPrinting, LongestTexts)
{
    const std::string fixed = format(DoubleFormat::Fixed, 20, -kMax);
    // One sign, 309 integer digits, the point and 20 decimals make 331 characters; the point is
    // therefore at index 310.
    EXPECT_EQ(fixed.size(), 331u);
    EXPECT_EQ(fixed.substr(0, 18), "-17976931348623157");
    EXPECT_EQ(fixed.substr(310), "." + std::string(20, '0'));

    const std::string small = format(DoubleFormat::Precision, 21, -0x1p-1074);
    // The smallest subnormal is about 4.94e-324. The precision form stays positional for it, so
    // 323 zeros come before the 21 digits.
    EXPECT_EQ(small, "-0." + std::string(323, '0') + "494065645841246544177");

    const std::string binary = radixText(2, -kMax);
    // The largest double is (2^53 - 1) * 2^971: 53 ones, then 971 zeros. With the sign this is
    // 1025 characters, the longest text in this test.
    EXPECT_EQ(binary, "-" + std::string(53, '1') + std::string(971, '0'));
}

TEST(NumberPrinting, DoubleInAnotherRadix)
{
    // The fraction is cut off, not rounded, and a value that becomes zero loses its sign.
    // 18446744073709551616 is 2^64, one more than an unsigned 64-bit integer can hold, and
    // 18446744073709549568 is the largest double below it.
    EXPECT_EQ(radixText(16, 255), "ff");
    EXPECT_EQ(radixText(16, -255.9), "-ff");
    EXPECT_EQ(radixText(36, 35), "z");
    EXPECT_EQ(radixText(2, 0.5), "0");
    EXPECT_EQ(radixText(2, -0.5), "0");
    EXPECT_EQ(radixText(16, 18446744073709551616.0), "10000000000000000");
    EXPECT_EQ(radixText(10, 18446744073709549568.0), "18446744073709549568");
    EXPECT_EQ(radixText(2, MathUtils::kNaN), "NaN");
    EXPECT_EQ(radixText(7, -kPrintInf), "-Infinity");
    NumberText text;
    EXPECT_FALSE(MathUtils::doubleToStringRadix(1, 10, text));
    EXPECT_FALSE(MathUtils::doubleToStringRadix(37, 10, text));
}

// Large values keep exact digits in every radix, not only the powers of two.
TEST(NumberPrinting, LargeDoublesInAnotherRadixMatchTheReferenceTable)
{
    for (const auto& c : number_reference::kRadixTexts) {
        SCOPED_TRACE(fromBits(c.bits));
        EXPECT_EQ(radixText(c.radix, fromBits(c.bits)), c.text);
    }
}

TEST(NumberPrinting, IntegersInAnyRadix)
{
    struct Case {
        int64_t value;
        int32_t radix;
        bool isUnsigned;
        std::string text;
    };
    // The unsigned flag reads the same 64 bits as a number without a sign, so -1 becomes 2^64 - 1.
    // INT64_MIN is listed because its magnitude does not fit a positive int64_t.
    const Case cases[] = {
        {INT64_MIN, 10, false, "-9223372036854775808"},
        {-1, 16, true, "ffffffffffffffff"},
        {-1, 2, true, std::string(64, '1')},
        {-1, 2, false, "-1"},
        {0, 36, false, "0"},
        {35, 36, false, "z"},
        {INT64_MAX, 36, false, "1y2p0ij32e8e7"},
    };
    for (const Case& c : cases) {
        NumberText text;
        ASSERT_TRUE(MathUtils::integerToStringRadix(c.value, c.radix, c.isUnsigned, text));
        EXPECT_EQ(text.view(), c.text);
    }
    NumberText text;
    EXPECT_FALSE(MathUtils::integerToStringRadix(10, 37, false, text));
    // Only the low 32 bits count here: -1 gives 2^32 - 1, not the 2^64 - 1 of the 64-bit
    // conversion above.
    MathUtils::int32ToString(-1, true, text);
    EXPECT_EQ(text.view(), "4294967295");
    MathUtils::int32ToString(INT32_MIN, false, text);
    EXPECT_EQ(text.view(), "-2147483648");
}

TEST(NumberPrinting, IntegerToDigitsFailsWhenTheTextDoesNotFit)
{
    char buffer[4];
    int32_t length = 4;
    // The digits are written backwards from the end pointer. The length goes in as the room
    // available and comes back as the characters written, so -123 fills all four and starts at the
    // buffer's first byte.
    const char* first = MathUtils::integerToDigits(-123, buffer + 4, length, 10, false);
    ASSERT_EQ(first, buffer);
    EXPECT_EQ(std::string(first, size_t(length)), "-123");
    // The length is set again before each call because a call may change it. With room for three,
    // the digits of -123 fit but the sign does not.
    length = 3;
    EXPECT_EQ(MathUtils::integerToDigits(-123, buffer + 4, length, 10, false), nullptr);
    length = 3;
    EXPECT_EQ(MathUtils::integerToDigits(12345, buffer + 4, length, 10, false), nullptr);
    length = 4;
    EXPECT_EQ(MathUtils::integerToDigits(1, buffer + 4, length, 1, false), nullptr);
}

} // namespace number_printing_test
