#include "vm/core/D2A.h"

#include "NumberTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace d2a_test {

using razuvez::D2A;

struct Digits {
    std::string digits;
    int32_t exponent;
};

Digits generate(double value, bool exactMode, int32_t precision)
{
    D2A generator(value, exactMode, precision);
    Digits result {"", generator.decimalExponent()};
    for (int32_t digit; (digit = generator.nextDigit()) >= 0;)
        result.digits += char('0' + digit);
    EXPECT_EQ(generator.nextDigit(), -1);
    return result;
}

TEST(D2A, FreeFormatStopsAtTheShortestDigitsThatReadBack)
{
    struct Case {
        double value;
        const char* digits;
        int32_t exponent;
    };
    const Case cases[] = {
        {0.1, "1", 0},
        {1.0 / 3, "3333333333333333", 0},
        {1e21, "1", 22},
        {1.7976931348623157e308, "17976931348623157", 309},
        {0x1p-1022, "22250738585072014", -307},
        {123.456, "123456", 3},
        {9.5, "95", 1},
        {1e23, "1", 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const Digits result = generate(c.value, false, 0);
        EXPECT_EQ(result.digits, c.digits);
        EXPECT_EQ(result.exponent, c.exponent);
    }
}

// Subnormals count as 53-bit values, so their interval is narrower than the
// gap to their neighbours and they print with more digits than needed.
TEST(D2A, SubnormalsAreNormalisedTo53Bits)
{
    const Digits smallest = generate(0x1p-1074, false, 0);
    EXPECT_EQ(smallest.digits, "49406564584124654");
    EXPECT_EQ(smallest.exponent, -323);
    const Digits three = generate(3 * 0x1p-1074, false, 0);
    EXPECT_EQ(three.digits, "14821969375237396");
    EXPECT_EQ(three.exponent, -322);
}

// A digit exactly halfway between two candidates rounds up, where
// nearest-even printing would keep 1026153590141362.2.
TEST(D2A, TieInTheLastDigitRoundsUp)
{
    const Digits result = generate(1026153590141362.25, false, 0);
    EXPECT_EQ(result.digits, "10261535901413623");
    EXPECT_EQ(result.exponent, 16);
}

TEST(D2A, ExactModeRunsIntoTheExpansionBelowTheShortestForm)
{
    const Digits result = generate(1.005, true, 2);
    EXPECT_EQ(result.digits, "1004999999999999893");
    EXPECT_EQ(result.exponent, 1);
    EXPECT_EQ(generate(1.25, true, 20).digits, "125");
}

// glibc prints the exact expansion. The generator's digits are digits of it,
// the last one rounded, and reach past the precision the formats round at.
TEST(D2A, ExactModeDigitsAreThoseOfTheExactExpansion)
{
    std::mt19937_64 random(7);
    for (int i = 0; i < 300; ++i) {
        const double value = std::fabs(number_test::fromBits(random() & 0x7FEFFFFFFFFFFFFFull));
        if (value == 0)
            continue;
        const int32_t precision = int32_t(random() % 22);
        const Digits result = generate(value, true, precision);
        char exact[128];
        std::snprintf(exact, sizeof exact, "%.70e", value);
        std::string expansion = std::string(1, exact[0]) + std::string(exact + 2, 70);
        SCOPED_TRACE(exact);
        const size_t count = result.digits.size();
        EXPECT_EQ(result.digits.substr(0, count - 1), expansion.substr(0, count - 1));
        const size_t expansionLength = expansion.find_last_not_of('0') + 1;
        EXPECT_GE(count, std::min(expansionLength, size_t(precision + 2)));
        EXPECT_EQ(result.exponent, std::atoi(std::strchr(exact, 'e') + 1) + 1);
    }
}

// Against the C++ library's shortest form, which agrees except for ties and
// the two lowest binades.
TEST(D2A, FreeFormatDigitsAgreeWithTheLibrarysShortestForm)
{
    std::mt19937_64 random(11);
    for (int i = 0; i < 3000; ++i) {
        const double value = std::fabs(number_test::fromBits(random() & 0x7FEFFFFFFFFFFFFFull));
        if (value < 0x1p-1021)
            continue;
        char buffer[32];
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific).ptr;
        const std::string text(buffer, end);
        const size_t e = text.find('e');
        std::string digits = text.substr(0, e);
        std::erase(digits, '.');
        const Digits result = generate(value, false, 0);
        SCOPED_TRACE(text);
        EXPECT_EQ(result.digits, digits);
        EXPECT_EQ(result.exponent, std::stoi(text.substr(e + 1)) + 1);
    }
}

} // namespace d2a_test
