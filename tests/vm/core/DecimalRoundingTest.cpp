// Decimal text to Number rounds exactly as the C library's strtod does: on
// random literals of every length and exponent, on the boundaries of the
// double range, and on and beside the exact halfway points between doubles.
// strtod is the judge; the literals come from fixed seeds.

#include "vm/core/MathUtils.h"

#include "NumberTestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace decimal_rounding_test {

using number_test::bitsOf;
using number_test::latin1;
using razuvez::MathUtils;

// Counts the disagreements with strtod and reports the first few.
class StrtodJudge {
public:
    void check(const std::string& text)
    {
        ++m_checked;
        const double expected = std::strtod(text.c_str(), nullptr);
        const double actual = MathUtils::stringToNumber(latin1(text));
        if (bitsOf(actual) != bitsOf(expected) && ++m_failures <= 5)
            ADD_FAILURE() << text << "\n gives " << std::hexfloat << actual << ", strtod " << expected;
    }

    ~StrtodJudge() { EXPECT_EQ(m_failures, 0) << "of " << m_checked << " literals"; }

private:
    int64_t m_checked = 0;
    int64_t m_failures = 0;
};

std::string randomDigits(std::mt19937_64& random, int count)
{
    std::string digits;
    for (int i = 0; i < count; ++i)
        digits += char('0' + random() % 10);
    return digits;
}

// Digits with a point anywhere or nowhere, a sign now and then, an exponent
// in [exponentLow, exponentHigh] or none.
std::string randomLiteral(std::mt19937_64& random, int digitCount, int exponentLow, int exponentHigh)
{
    std::string text = randomDigits(random, digitCount);
    if (random() % 3 != 0)
        text.insert(random() % (text.size() + 1), ".");
    if (text == ".")
        text = "0";
    if (random() % 8 == 0)
        text.insert(0, random() % 2 ? "-" : "+");
    if (random() % 10 != 0) {
        const int span = exponentHigh - exponentLow + 1;
        text += (random() % 2 ? "e" : "E") + std::to_string(exponentLow + int(random() % uint64_t(span)));
    }
    return text;
}

// The exact decimal text of odd x 2^exponent, in base 10^9 words: an integer
// times 5^n for negative exponents, with the point n places from the right.
std::string exactDecimal(uint64_t odd, int exponent)
{
    constexpr uint32_t kBase = 1000000000;
    std::vector<uint32_t> words = {uint32_t(odd % kBase), uint32_t(odd / kBase % kBase), uint32_t(odd / kBase / kBase)};
    auto multiply = [&words](uint32_t factor) {
        uint64_t carry = 0;
        for (uint32_t& word : words) {
            const uint64_t product = uint64_t(word) * factor + carry;
            word = uint32_t(product % kBase);
            carry = product / kBase;
        }
        for (; carry; carry /= kBase)
            words.push_back(uint32_t(carry % kBase));
    };
    for (int n = std::abs(exponent); n > 0;) {
        const int step = std::min(n, exponent > 0 ? 29 : 13);
        multiply(exponent > 0 ? uint32_t(1) << step : uint32_t(std::pow(5, step)));
        n -= step;
    }
    std::string digits;
    for (uint32_t word : words) {
        for (int i = 0; i < 9; ++i, word /= 10)
            digits.insert(digits.begin(), char('0' + word % 10));
    }
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
    if (exponent >= 0)
        return digits;
    const size_t places = size_t(-exponent);
    if (digits.size() <= places)
        digits.insert(0, places - digits.size() + 1, '0');
    digits.insert(digits.size() - places, ".");
    return digits;
}

// The halfway point between a non-negative double and the next one up.
std::string halfwayAbove(double x)
{
    const uint64_t bits = bitsOf(x);
    const int biased = int(bits >> 52);
    const uint64_t fraction = bits & ((uint64_t(1) << 52) - 1);
    const uint64_t mantissa = biased ? fraction | (uint64_t(1) << 52) : fraction;
    const int exponent = (biased ? biased : 1) - 1075;
    return exactDecimal(2 * mantissa + 1, exponent - 1);
}

// The text plus one unit a few places beyond its last digit.
std::string nudgedUp(std::string text)
{
    if (text.find('.') == std::string::npos)
        text += ".";
    return text + "0001";
}

// The text minus one unit a few places beyond its last digit.
std::string nudgedDown(std::string text)
{
    if (text.find('.') == std::string::npos)
        text += ".";
    text += "0000";
    for (size_t at = text.size(); at-- > 0;) {
        if (text[at] == '.')
            continue;
        if (text[at] != '0') {
            --text[at];
            break;
        }
        text[at] = '9';
    }
    return text;
}

// The first count significant digits of the text, the rest cut off.
std::string truncated(const std::string& text, size_t count)
{
    size_t at = text.find_first_not_of("0.");
    for (size_t kept = 0; at < text.size() && kept < count; ++at)
        kept += text[at] != '.';
    std::string head = text.substr(0, at);
    const size_t point = text.find('.');
    if (point != std::string::npos && point >= at)
        head += std::string(point - at, '0');
    return head;
}

void checkAroundHalfway(StrtodJudge& judge, double x)
{
    const std::string halfway = halfwayAbove(x);
    judge.check(halfway);
    judge.check(nudgedUp(halfway));
    judge.check(nudgedDown(halfway));
    for (size_t count : {16, 17, 18, 19, 20, 25, 40})
        judge.check(truncated(halfway, count));
}

double randomDouble(std::mt19937_64& random)
{
    for (;;) {
        const double x = std::bit_cast<double>(random() >> 1);
        if (std::isfinite(x))
            return x;
    }
}

TEST(DecimalRounding, ShortLiteralsAgreeWithStrtod)
{
    std::mt19937_64 random(20261214);
    StrtodJudge judge;
    for (int i = 0; i < 1500000; ++i)
        judge.check(randomLiteral(random, 1 + int(random() % 19), -345, 330));
}

// What scripts mostly read: the shortest text of a double, and the same
// double to 25 significant digits, past what any double needs. The doubles
// have every exponent, with the subnormals and the top binade, whose
// roundings meet the ends of the range, drawn as often as the rest.
TEST(DecimalRounding, ShortestAndTwentyFiveDigitTextsAgreeWithStrtod)
{
    std::mt19937_64 random(20261218);
    StrtodJudge judge;
    constexpr uint64_t kBinade = uint64_t(1) << 52;
    const uint64_t kTopBinade = number_test::bitsOf(std::numeric_limits<double>::max()) & ~(kBinade - 1);
    for (int i = 0; i < 300000; ++i) {
        double x = randomDouble(random);
        if (i % 3 == 1)
            x = std::bit_cast<double>(random() % kBinade);
        else if (i % 3 == 2)
            x = std::bit_cast<double>(kTopBinade | random() % kBinade);
        char text[40];
        judge.check(std::string(text, std::to_chars(text, text + sizeof text, x).ptr));
        std::snprintf(text, sizeof text, "%.24e", x);
        judge.check(text);
    }
}

TEST(DecimalRounding, LongLiteralsAgreeWithStrtod)
{
    std::mt19937_64 random(20261215);
    StrtodJudge judge;
    for (int i = 0; i < 300000; ++i)
        judge.check(randomLiteral(random, 20 + int(random() % 60), -400, 330));
    for (int i = 0; i < 3000; ++i)
        judge.check(randomLiteral(random, 80 + int(random() % 1500), -1800, 330));
}

// Every power of ten as a literal, and the edges of the range written out:
// the largest double, the smallest normal and subnormal, their neighbours.
TEST(DecimalRounding, BoundaryLiteralsAgreeWithStrtod)
{
    StrtodJudge judge;
    for (int n = -360; n <= 330; ++n) {
        judge.check("1e" + std::to_string(n));
        judge.check("9.999999999999999999e" + std::to_string(n));
        judge.check("5e" + std::to_string(n));
    }
    const double kEdges[] = {
        std::numeric_limits<double>::max(),        std::numeric_limits<double>::min(),
        std::numeric_limits<double>::denorm_min(), std::nextafter(std::numeric_limits<double>::min(), 0.0),
        0x1p53,                                    0x1p-1022 * 3,
    };
    for (double edge : kEdges) {
        for (double x : {std::nextafter(edge, 0.0), edge, std::nextafter(edge, 2 * edge)}) {
            if (!std::isfinite(x))
                continue;
            char text[40];
            for (int digits : {15, 16, 17, 18, 25}) {
                std::snprintf(text, sizeof text, "%.*e", digits - 1, x);
                judge.check(text);
            }
            judge.check(halfwayAbove(x));
        }
    }
    judge.check("1" + std::string(308, '0'));
    judge.check("9" + std::string(307, '0'));
    judge.check("17976931348623157" + std::string(292, '0'));
    judge.check("17976931348623158" + std::string(292, '0'));
    judge.check("0." + std::string(323, '0') + "2470328229206232720882");
}

TEST(DecimalRounding, HalfwayPointsAndTheirNeighboursAgreeWithStrtod)
{
    std::mt19937_64 random(20261216);
    StrtodJudge judge;
    for (int i = 0; i < 6000; ++i)
        checkAroundHalfway(judge, randomDouble(random));
    // Subnormals and the normals just above them have the longest halfway points.
    for (int i = 0; i < 1000; ++i)
        checkAroundHalfway(judge, std::bit_cast<double>(random() % (uint64_t(3) << 52)));
    for (double x : {0.0, std::numeric_limits<double>::max(), 0x1p-1022, 1.0, 0x1p53})
        checkAroundHalfway(judge, x);
}

// Beyond 800 significant digits only whether a dropped digit was non-zero
// counts: a halfway point padded far out with zeros still ties to even, and
// a 1 at the far end still rounds up.
TEST(DecimalRounding, DigitsFarBeyondAHalfwayPointStillCount)
{
    std::mt19937_64 random(20261217);
    StrtodJudge judge;
    for (int i = 0; i < 300; ++i) {
        const double x = std::bit_cast<double>(random() % (uint64_t(1) << 53));
        const std::string halfway = halfwayAbove(x);
        const std::string padding(700 + random() % 900, '0');
        judge.check(halfway + padding);
        judge.check(halfway + padding + "1");
        judge.check(nudgedDown(halfway) + padding + "1");
    }
}

} // namespace decimal_rounding_test
