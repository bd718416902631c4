#include "vm/core/MathUtils.h"

#include "vm/core/BigInteger.h"
#include "vm/core/D2A.h"
#include "vm/core/NumberText.h"
#include "vm/platform/VmClock.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>

namespace razuvez {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kTwoTo53 = 9007199254740992.0;
constexpr double kTwoTo64 = 18446744073709551616.0;
constexpr char kDigitChars[] = "0123456789abcdefghijklmnopqrstuvwxyz";

// ---------------------------------------------------------------------------
// Powers of ten

constexpr double raiseByRepeatedSquaring(double base, uint32_t exponent)
{
    double result = 1;
    while (exponent) {
        if (exponent & 1)
            result *= base;
        exponent >>= 1;
        if (exponent)
            base *= base;
    }
    return result;
}

// The same values MathUtils::power(10, n) computes; up to 10^22 they are exact.
constexpr int32_t kLargestFinitePowerOfTen = 308;
constexpr auto kPowersOfTen = [] {
    std::array<double, kLargestFinitePowerOfTen + 1> table {};
    for (uint32_t n = 0; n < table.size(); ++n)
        table[n] = raiseByRepeatedSquaring(10.0, n);
    return table;
}();

double powerOfTen(int64_t exponent)
{
    return exponent <= kLargestFinitePowerOfTen ? kPowersOfTen[size_t(exponent)] : kInfinity;
}

// Above 10^307 the divisor itself would overflow, so large divisions go in
// steps. The dividend stays below 10^309, so beyond 10^700 the quotient is 0.
double divideByPowerOfTen(double value, int64_t exponent)
{
    if (exponent <= 307)
        return value / powerOfTen(exponent);
    if (exponent > 700)
        return 0.0;
    int64_t first = exponent - 307;
    for (; first > kLargestFinitePowerOfTen; first -= kLargestFinitePowerOfTen)
        value /= powerOfTen(kLargestFinitePowerOfTen);
    return value / powerOfTen(first) / powerOfTen(307);
}

double scaleByPowerOfTen(double value, int64_t exponent)
{
    return exponent >= 0 ? value * powerOfTen(exponent) : divideByPowerOfTen(value, -exponent);
}

// ---------------------------------------------------------------------------
// Code units

bool isNumberSpace(char32_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || (c >= 0x2000 && c <= 0x200B) || c == 0x2028 || c == 0x2029
        || c == 0x205F || c == 0x3000;
}

bool isDecimalDigit(char32_t c)
{
    return c >= '0' && c <= '9';
}

// 0 to 35, or -1 for a code unit that is no digit in any radix.
int32_t digitValue(char32_t c)
{
    if (isDecimalDigit(c))
        return int32_t(c - '0');
    if (c >= 'a' && c <= 'z')
        return int32_t(c - 'a' + 10);
    if (c >= 'A' && c <= 'Z')
        return int32_t(c - 'A' + 10);
    return -1;
}

template <typename Char>
size_t skipSpaces(const Char* chars, size_t at, size_t end)
{
    while (at < end && isNumberSpace(chars[at]))
        ++at;
    return at;
}

// A code unit 0 ends a decimal literal's text, whatever follows it.
template <typename Char>
size_t endOfText(const Char* chars, size_t length)
{
    return size_t(std::find(chars, chars + length, Char(0)) - chars);
}

// "Infinity" that ends the text or is followed by white space.
template <typename Char>
bool isInfinityWord(const Char* chars, size_t at, size_t end)
{
    static constexpr char kWord[] = "Infinity";
    constexpr size_t kLength = sizeof kWord - 1;
    if (end - at < kLength || !std::equal(kWord, kWord + kLength, chars + at))
        return false;
    return at + kLength == end || isNumberSpace(chars[at + kLength]);
}

// ---------------------------------------------------------------------------
// Decimal literals

constexpr int64_t kMaxDigitsInDouble = 15;
// Up to these significant digits the big integer holds them all: it stays
// below 10^308 < 2^1024, far inside its capacity, and converts to a finite
// double. Longer runs, which would overflow the conversion or the capacity,
// keep 19 digits and a sticky digit that stands for the dropped ones: enough
// to round the double, with a power of ten that stays small.
constexpr int64_t kMaxExactDigits = 308;
constexpr int64_t kDigitsOfLongRuns = 19;
// Exponent digits stop accumulating here, far beyond the number of digits
// any text can hold: the value is 0 or Infinity anyway.
constexpr int64_t kExponentCeiling = 1000000000000000;

// Where a run of digits and points ends, how many digits it holds, and how
// many of them follow its first non-zero digit.
template <typename Char>
size_t endOfDigitRun(const Char* chars, size_t from, size_t to, int64_t& digits, int64_t& significant)
{
    digits = 0;
    significant = 0;
    for (; from < to; ++from) {
        if (isDecimalDigit(chars[from])) {
            ++digits;
            if (significant || chars[from] != '0')
                ++significant;
        } else if (chars[from] != '.') {
            break;
        }
    }
    return from;
}

// Hands each digit of the run to addDigit; the result is the count of digits
// after the run's last '.', since every '.' restarts that count.
template <typename Char, typename AddDigit>
int64_t forEachDigit(const Char* chars, size_t from, size_t to, AddDigit addDigit)
{
    int64_t fractionDigits = 0;
    bool inFraction = false;
    for (; from < to; ++from) {
        if (chars[from] == '.') {
            inFraction = true;
            fractionDigits = 0;
            continue;
        }
        addDigit(uint32_t(chars[from] - '0'));
        fractionDigits += inFraction;
    }
    return fractionDigits;
}

template <typename Char>
double valueInDouble(const Char* chars, size_t from, size_t to, int64_t exponent)
{
    double value = 0;
    const int64_t fractionDigits = forEachDigit(chars, from, to, [&value](uint32_t digit) { value = value * 10 + digit; });
    if (value == 0)
        return 0;
    return scaleByPowerOfTen(value, exponent - fractionDigits);
}

class MantissaAccumulator {
public:
    explicit MantissaAccumulator(int64_t maxKept)
        : m_maxKept(maxKept)
    {
    }

    void addDigit(uint32_t digit)
    {
        if (m_kept == 0 && digit == 0)
            return;
        if (m_kept == m_maxKept) {
            ++m_dropped;
            m_sticky = m_sticky || digit != 0;
            return;
        }
        ++m_kept;
        m_chunk = m_chunk * 10 + digit;
        if (++m_chunkDigits == 9)
            flush();
    }

    // The mantissa; scale is the power of ten it stands for beyond its digits.
    const BigInteger& finish(int64_t& scale)
    {
        flush();
        if (m_sticky) {
            m_value.multAndIncrementBy(10, 1);
            --m_dropped;
        }
        scale = m_dropped;
        return m_value;
    }

private:
    void flush()
    {
        static constexpr uint32_t kChunkScales[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000,
                                                    1000000000};
        if (m_chunkDigits)
            m_value.multAndIncrementBy(kChunkScales[m_chunkDigits], m_chunk);
        m_chunk = 0;
        m_chunkDigits = 0;
    }

    BigInteger m_value;
    const int64_t m_maxKept;
    int64_t m_kept = 0;
    int64_t m_dropped = 0;
    bool m_sticky = false;
    uint32_t m_chunk = 0;
    int32_t m_chunkDigits = 0;
};

template <typename Char>
bool valueInBigInteger(const Char* chars, size_t from, size_t to, int64_t exponent, int64_t significant, double& out)
{
    MantissaAccumulator accumulator(significant <= kMaxExactDigits ? kMaxExactDigits : kDigitsOfLongRuns);
    const int64_t fractionDigits =
        forEachDigit(chars, from, to, [&accumulator](uint32_t digit) { accumulator.addDigit(digit); });
    int64_t droppedScale = 0;
    const BigInteger& mantissa = accumulator.finish(droppedScale);
    const int64_t scale = exponent + droppedScale - fractionDigits;
    if (mantissa.isZero()) {
        out = 0;
        return true;
    }
    if (scale <= 0) {
        out = divideByPowerOfTen(mantissa.toDouble(), -scale);
        return true;
    }
    const double power = powerOfTen(scale);
    if (std::isinf(power)) {
        out = kInfinity;
        return true;
    }
    BigInteger exactPower;
    exactPower.setFromDouble(power);
    BigInteger product;
    if (!product.multiply(mantissa, exactPower))
        return false;
    out = product.toDouble();
    return true;
}

// Digits with at most one point; answers where they end.
template <typename Char>
size_t scanMantissa(const Char* chars, size_t at, size_t end, int64_t& digits)
{
    digits = 0;
    bool sawPoint = false;
    for (; at < end; ++at) {
        if (isDecimalDigit(chars[at]))
            ++digits;
        else if (chars[at] == '.' && !sawPoint)
            sawPoint = true;
        else
            break;
    }
    return at;
}

// An optional exponent: 'e' without digits counts as 0, a '-' that ends the
// text fails the whole literal. The value saturates instead of overflowing.
template <typename Char>
bool scanExponent(const Char* chars, size_t& at, size_t end, int64_t& exponent)
{
    exponent = 0;
    if (at == end || (chars[at] != 'e' && chars[at] != 'E'))
        return true;
    ++at;
    bool negative = false;
    if (at < end && (chars[at] == '+' || chars[at] == '-')) {
        negative = chars[at++] == '-';
        if (negative && at == end)
            return false;
    }
    for (; at < end && isDecimalDigit(chars[at]); ++at) {
        if (exponent < kExponentCeiling)
            exponent = exponent * 10 + (chars[at] - '0');
    }
    if (negative)
        exponent = -exponent;
    return true;
}

template <typename Char>
bool parseDecimalChars(const Char* chars, size_t length, double& out, bool strict, DigitScan scan)
{
    const size_t end = endOfText(chars, length);
    size_t at = skipSpaces(chars, 0, end);
    if (at == end) {
        if (strict)
            out = 0;
        return strict;
    }
    bool negative = false;
    if (chars[at] == '-' || chars[at] == '+')
        negative = chars[at++] == '-';

    const size_t mantissaStart = at;
    int64_t mantissaDigits = 0;
    const size_t mantissaEnd = scanMantissa(chars, at, end, mantissaDigits);
    at = mantissaEnd;
    int64_t exponent = 0;
    if (!scanExponent(chars, at, end, exponent))
        return false;

    at = skipSpaces(chars, at, end);
    if (mantissaDigits == 0) {
        if (!isInfinityWord(chars, at, end))
            return false;
        out = negative ? -kInfinity : kInfinity;
        return true;
    }
    if (strict && at != end)
        return false;

    int64_t runDigits = 0;
    int64_t significant = 0;
    const size_t runEnd = endOfDigitRun(chars, mantissaStart, scan == DigitScan::Literal ? mantissaEnd : end, runDigits,
                                        significant);
    double magnitude = 0;
    if (runDigits <= kMaxDigitsInDouble)
        magnitude = valueInDouble(chars, mantissaStart, runEnd, exponent);
    else if (!valueInBigInteger(chars, mantissaStart, runEnd, exponent, significant, magnitude))
        return false;
    out = negative ? -magnitude : magnitude;
    return true;
}

// ---------------------------------------------------------------------------
// Radix integers

// Digits of a radix 2^n, taken exactly and rounded once to the nearest double,
// ties to even.
template <typename Char>
double powerOfTwoRadixValue(const Char* digits, size_t count, int32_t radix)
{
    const int32_t bitsPerDigit = std::countr_zero(uint32_t(radix));
    uint64_t mantissa = 0;
    int64_t exponent = 0;
    bool sticky = false;
    for (size_t i = 0; i < count; ++i) {
        const uint32_t digit = uint32_t(digitValue(digits[i]));
        if ((mantissa >> (64 - bitsPerDigit)) == 0) {
            mantissa = (mantissa << bitsPerDigit) | digit;
        } else {
            exponent += bitsPerDigit;
            sticky = sticky || digit != 0;
        }
    }
    const int32_t shift = 64 - std::countl_zero(mantissa) - 53;
    if (shift > 0) {
        const uint64_t dropped = mantissa & ((uint64_t(1) << shift) - 1);
        const bool roundBit = (dropped >> (shift - 1)) & 1;
        sticky = sticky || (dropped & ((uint64_t(1) << (shift - 1)) - 1)) != 0;
        mantissa >>= shift;
        exponent += shift;
        if (roundBit && (sticky || (mantissa & 1)))
            ++mantissa;
    }
    return std::ldexp(double(mantissa), int(std::min<int64_t>(exponent, 4096)));
}

template <typename Char>
double parseIntChars(const Char* chars, size_t length, int32_t radix, bool strict)
{
    size_t at = skipSpaces(chars, 0, length);
    bool negative = false;
    if (at < length && (chars[at] == '-' || chars[at] == '+'))
        negative = chars[at++] == '-';
    if (length - at >= 2 && chars[at] == '0' && (chars[at + 1] == 'x' || chars[at + 1] == 'X')
        && (radix == 0 || radix == 16)) {
        radix = 16;
        at += 2;
    } else if (radix == 0) {
        radix = 10;
    }
    if (radix < 2 || radix > 36 || at == length)
        return MathUtils::kNaN;

    const size_t digitsStart = at;
    double value = 0;
    for (; at < length; ++at) {
        const int32_t digit = digitValue(chars[at]);
        if (digit < 0 || digit >= radix)
            break;
        value = value * radix + digit;
    }
    if (at == digitsStart)
        return MathUtils::kNaN;
    if (strict && skipSpaces(chars, at, length) != length)
        return MathUtils::kNaN;
    if (value >= kTwoTo53 && std::has_single_bit(uint32_t(radix)))
        value = powerOfTwoRadixValue(chars + digitsStart, at - digitsStart, radix);
    return negative ? -value : value;
}

template <typename Char>
double stringToNumberChars(const Char* chars, size_t length)
{
    if (length == 0)
        return 0;
    double value = 0;
    if (parseDecimalChars(chars, length, value, true, DigitScan::Literal))
        return value;
    return parseIntChars(chars, length, 0, true);
}

// ---------------------------------------------------------------------------
// Power

bool isInt32Value(double y)
{
    return y >= -2147483648.0 && y <= 2147483647.0 && y == double(int32_t(y));
}

bool isOddInteger(double y)
{
    return std::fabs(std::fmod(y, 2.0)) == 1.0;
}

double powerOfInfinity(double x, int32_t y)
{
    if (x > 0)
        return y < 0 ? 0.0 : kInfinity;
    const bool odd = (y & 1) != 0;
    if (y > 0)
        return odd ? -kInfinity : kInfinity;
    return odd ? -0.0 : 0.0;
}

// Repeated squaring; for negative exponents a quotient that underflows to 0
// while the base has not goes to the C library, which keeps the subnormals.
double powerByInt32(double x, int32_t y)
{
    if (std::isinf(x))
        return powerOfInfinity(x, y);
    uint32_t n = y < 0 ? 0u - uint32_t(y) : uint32_t(y);
    double result = 1;
    double base = x;
    for (; n; n >>= 1) {
        if (n & 1) {
            if (y > 0) {
                result *= base;
            } else {
                result /= base;
                if (result == 0 && base != 0)
                    return std::pow(x, double(y));
            }
        }
        base *= base;
    }
    return result;
}

double powerByInfinity(double x, double y)
{
    const double magnitude = std::fabs(x);
    if (std::isnan(x) || magnitude == 1)
        return MathUtils::kNaN;
    return (magnitude > 1) == (y > 0) ? kInfinity : 0.0;
}

// -Infinity to an odd integer power keeps its sign; to any other positive
// power it is +Infinity, as with every even integer.
double powerOfInfinityByNonInt32(double x, double y)
{
    if (x > 0)
        return y > 0 ? kInfinity : 0.0;
    if (y < 0)
        return 0.0;
    return (y >= 1 && isOddInteger(y)) ? -kInfinity : kInfinity;
}

double powerUncanonical(double x, double y)
{
    if (std::isnan(y))
        return MathUtils::kNaN;
    if (y == 0)
        return 1;
    if (isInt32Value(y))
        return powerByInt32(x, int32_t(y));
    if (std::isinf(y))
        return powerByInfinity(x, y);
    if (std::isinf(x))
        return powerOfInfinityByNonInt32(x, y);
    if (x >= 0 || std::isnan(x)) {
        if (x == 0)
            return y < 0 ? kInfinity : 0.0;
        return std::pow(x, y);
    }
    if (y != std::trunc(y))
        return MathUtils::kNaN;
    const double result = std::pow(-x, y);
    return isOddInteger(y) ? -result : result;
}

// ---------------------------------------------------------------------------
// Random numbers

void seedRandom(TRandomFast& state)
{
    state.value = uint32_t(monotonicTicks());
    state.mask = 0x48000000;
    state.length = 0x7FFFFFFF;
}

// Signed 32-bit arithmetic with wrap-around, done on unsigned words.
uint32_t scramble(uint32_t s)
{
    return ((s << 13) ^ s) - uint32_t(int32_t(s) >> 21);
}

// ---------------------------------------------------------------------------
// Printing

void appendUnsigned(uint64_t value, NumberText& out)
{
    char buffer[20];
    char* first = buffer + sizeof buffer;
    do {
        *--first = char('0' + value % 10);
        value /= 10;
    } while (value);
    out.appendChars(first, int32_t(buffer + sizeof buffer - first));
}

void appendExponent(int32_t exponent, NumberText& out)
{
    out.append('e');
    out.append(exponent < 0 ? '-' : '+');
    appendUnsigned(uint64_t(std::abs(exponent)), out);
}

// value = 0.d1d2...dn x 10^exponent; the digits lie in storage.
struct ShortestDigits {
    static constexpr int32_t kCapacity = 32;
    char storage[kCapacity];
    const char* digits = storage;
    int32_t count = 0;
    int32_t exponent = 0;
};

// Whether x lies exactly halfway between two decimals of the library's
// digit count: 2 x 10^t must be an odd integer, t being the number of places
// of the last digit. With x = f 2^E that is f 5^t 2^(E + t + 1), odd exactly
// when f has -(E + t + 1) trailing zero bits. Two candidates that far apart
// fit in the rounding interval only from 16 digits on.
bool mayBeHalfway(double magnitude, int32_t digitCount, int32_t decimalExponent)
{
    const int32_t places = digitCount - decimalExponent;
    if (digitCount < 16 || places < 0)
        return false;
    const uint64_t bits = std::bit_cast<uint64_t>(magnitude);
    const uint64_t mantissa = (bits & ((uint64_t(1) << 52) - 1)) | (uint64_t(1) << 52);
    const int32_t binaryExponent = int32_t(bits >> 52) - 1075;
    const int32_t twos = binaryExponent + places + 1;
    return twos <= 0 && std::countr_zero(mantissa) == -twos;
}

// Near 10^100 and 10^-99 the exponent changes width, and the library may
// trade a digit for an exponent character.
bool nearExponentWidthChange(double magnitude)
{
    constexpr double kSlack = 0x1p-50;
    return (magnitude > 1e100 * (1 - kSlack) && magnitude < 1e100 * (1 + kSlack))
        || (magnitude > 1e-99 * (1 - kSlack) && magnitude < 1e-99 * (1 + kSlack));
}

// The C++ library's shortest form is the digit generator's digit string for
// most doubles: both give the shortest digits that read back, the nearest of
// them, with the bounds of the interval included exactly when the mantissa is
// even. The generator alone decides
// - ties, which it rounds up where the library rounds to even;
// - subnormals, which it normalises to 53 bits, and 2^-1022, which it gives
//   the narrower gap below of a power of two;
// - the neighbours of 10^100 and 10^-99.
bool shortestDigitsFromLibrary(double magnitude, ShortestDigits& out)
{
    if (magnitude <= 0x1p-1022 || nearExponentWidthChange(magnitude))
        return false;
    // "d.ddde+XX": the exponent has two or three digits.
    char* text = out.storage;
    const char* end = std::to_chars(text, text + ShortestDigits::kCapacity, magnitude,
                                    std::chars_format::scientific).ptr;
    const char* exponentSign = end[-4] == 'e' ? end - 3 : end - 4;
    int32_t exponent = 0;
    for (const char* at = exponentSign + 1; at < end; ++at)
        exponent = exponent * 10 + (*at - '0');
    out.exponent = (*exponentSign == '-' ? -exponent : exponent) + 1;
    const int32_t length = int32_t(exponentSign - 1 - text);
    if (length == 1) {
        out.digits = text;
        out.count = 1;
    } else {
        text[1] = text[0];
        out.digits = text + 1;
        out.count = length - 1;
    }
    return !mayBeHalfway(magnitude, out.count, out.exponent);
}

void shortestDigits(double magnitude, ShortestDigits& out)
{
    if (shortestDigitsFromLibrary(magnitude, out))
        return;
    D2A generator(magnitude, false, 0);
    out.digits = out.storage;
    out.count = 0;
    for (int32_t digit; out.count < ShortestDigits::kCapacity && (digit = generator.nextDigit()) >= 0;)
        out.storage[out.count++] = char('0' + digit);
    out.exponent = generator.decimalExponent();
}

void appendNonFinite(double x, NumberText& out)
{
    if (std::isnan(x))
        out.appendChars("NaN", 3);
    else if (x > 0)
        out.appendChars("Infinity", 8);
    else
        out.appendChars("-Infinity", 9);
}

void appendShortest(double x, NumberText& out)
{
    if (!std::isfinite(x)) {
        appendNonFinite(x, out);
        return;
    }
    if (x > -2147483648.0 && isInt32Value(x)) {
        if (x < 0)
            out.append('-');
        appendUnsigned(uint64_t(std::fabs(x)), out);
        return;
    }
    ShortestDigits shortest;
    shortestDigits(std::fabs(x), shortest);
    if (x < 0)
        out.append('-');
    const int32_t count = shortest.count;
    const int32_t k = shortest.exponent;
    if (k > -6 && k <= 0) {
        out.appendChars("0.", 2);
        out.appendRepeated('0', -k);
        out.appendChars(shortest.digits, count);
    } else if (k >= 1 && k <= 21) {
        out.appendChars(shortest.digits, std::min(count, k));
        if (count <= k) {
            out.appendRepeated('0', k - count);
        } else {
            out.append('.');
            out.appendChars(shortest.digits + k, count - k);
        }
    } else {
        out.append(shortest.digits[0]);
        if (count > 1) {
            out.append('.');
            out.appendChars(shortest.digits + 1, count - 1);
        }
        appendExponent(k - 1, out);
    }
}

// The exact expansion, with zeros once the generator has finished.
class ExactDigits {
public:
    ExactDigits(double magnitude, int32_t precision)
        : m_generator(magnitude, true, precision)
    {
    }

    int32_t exponent() const { return m_generator.decimalExponent(); }

    char next()
    {
        const int32_t digit = m_generator.nextDigit();
        return digit < 0 ? '0' : char('0' + digit);
    }

private:
    D2A m_generator;
};

// The most positions a fixed or precision text rounds: 309 integer digits
// and 20 decimals, or "0", 323 leading zeros and 21 significant digits.
constexpr int32_t kMaxPositions = 400;

// Adds one unit in the last place; true when the carry runs out of the first
// digit (the digits are then all 0).
bool roundUp(char* digits, int32_t count)
{
    for (int32_t i = count - 1; i >= 0; --i) {
        if (digits[i] != '9') {
            ++digits[i];
            return false;
        }
        digits[i] = '0';
    }
    return true;
}

// A carry out of the first digit becomes a leading '1' in front of the zeros.
void roundByNextDigit(ExactDigits& source, char* digits, int32_t count, NumberText& out)
{
    if (source.next() > '4' && roundUp(digits, count))
        out.append('1');
}

void appendPositional(const char* digits, int32_t count, int32_t integerCount, NumberText& out)
{
    out.appendChars(digits, integerCount);
    if (count > integerCount) {
        out.append('.');
        out.appendChars(digits + integerCount, count - integerCount);
    }
}

void appendDigitsFrom(ExactDigits& source, int32_t count, char* digits, int32_t& at)
{
    for (int32_t i = 0; i < count; ++i)
        digits[at++] = source.next();
}

void appendExponentialDigits(ExactDigits& source, int32_t precision, NumberText& out)
{
    char digits[kMaxPositions];
    int32_t count = 0;
    appendDigitsFrom(source, precision + 1, digits, count);
    int32_t exponent = source.exponent() - 1;
    if (source.next() > '4' && roundUp(digits, count)) {
        digits[0] = '1';
        ++exponent;
    }
    appendPositional(digits, count, 1, out);
    appendExponent(exponent, out);
}

// Below 1 the leading zeros take positions first; when they take them all
// there is nothing to round.
void appendFixed(double magnitude, int32_t precision, NumberText& out)
{
    ExactDigits source(magnitude, precision);
    const int32_t k = source.exponent();
    char digits[kMaxPositions];
    int32_t count = 0;
    if (k >= 1) {
        appendDigitsFrom(source, k + precision, digits, count);
        roundByNextDigit(source, digits, count, out);
        appendPositional(digits, count, k, out);
        return;
    }
    const int32_t zeros = std::min(precision, -k);
    digits[count++] = '0';
    std::fill(digits + count, digits + count + zeros, '0');
    count += zeros;
    appendDigitsFrom(source, precision - zeros, digits, count);
    if (precision > zeros)
        roundByNextDigit(source, digits, count, out);
    appendPositional(digits, count, 1, out);
}

void appendPrecision(double magnitude, int32_t precision, NumberText& out)
{
    ExactDigits source(magnitude, precision);
    const int32_t k = source.exponent();
    if (k > precision) {
        appendExponentialDigits(source, precision - 1, out);
        return;
    }
    char digits[kMaxPositions];
    int32_t count = 0;
    int32_t integerCount = k;
    if (k < 1) {
        digits[count++] = '0';
        std::fill(digits + count, digits + count - k, '0');
        count -= k;
        integerCount = 1;
    }
    appendDigitsFrom(source, precision, digits, count);
    roundByNextDigit(source, digits, count, out);
    appendPositional(digits, count, integerCount, out);
}

void appendZero(DoubleFormat mode, int32_t precision, NumberText& out)
{
    out.append('0');
    const int32_t decimals = mode == DoubleFormat::Precision ? precision - 1 : precision;
    if (decimals > 0) {
        out.append('.');
        out.appendRepeated('0', decimals);
    }
    if (mode == DoubleFormat::Exponential)
        out.appendChars("e+0", 3);
}

int32_t clampPrecision(DoubleFormat mode, int32_t precision)
{
    return mode == DoubleFormat::Precision ? std::clamp(precision, 1, 21) : std::clamp(precision, 0, 20);
}

// Exact digits of an integral double beyond 64 bits, lowest first.
void appendLargeIntegerDigits(double magnitude, int32_t radix, NumberText& out)
{
    BigInteger value;
    value.setFromDouble(magnitude);
    char buffer[1024];
    char* first = buffer + sizeof buffer;
    while (!value.isZero())
        *--first = kDigitChars[value.divideByWord(uint32_t(radix))];
    out.appendChars(first, int32_t(buffer + sizeof buffer - first));
}

} // namespace

// ---------------------------------------------------------------------------

double MathUtils::stringToNumber(std::span<const uint8_t> text)
{
    return stringToNumberChars(text.data(), text.size());
}

double MathUtils::stringToNumber(std::span<const char16_t> text)
{
    return stringToNumberChars(text.data(), text.size());
}

bool MathUtils::parseDecimal(std::span<const uint8_t> text, double& out, bool strict, DigitScan scan)
{
    return parseDecimalChars(text.data(), text.size(), out, strict, scan);
}

bool MathUtils::parseDecimal(std::span<const char16_t> text, double& out, bool strict, DigitScan scan)
{
    return parseDecimalChars(text.data(), text.size(), out, strict, scan);
}

double MathUtils::parseIntDigits(std::span<const uint8_t> text, int32_t radix, bool strict)
{
    return parseIntChars(text.data(), text.size(), radix, strict);
}

double MathUtils::parseIntDigits(std::span<const char16_t> text, int32_t radix, bool strict)
{
    return parseIntChars(text.data(), text.size(), radix, strict);
}

double MathUtils::toIntegerValue(double x)
{
    return std::isnan(x) ? 0.0 : std::trunc(x);
}

double MathUtils::power(double x, double y)
{
    const double result = powerUncanonical(x, y);
    return std::isnan(result) ? kNaN : result;
}

int32_t MathUtils::isInfinite(double x)
{
    return std::isinf(x) ? (x > 0 ? 1 : -1) : 0;
}

bool MathUtils::isNaN(double x)
{
    return std::isnan(x);
}

void MathUtils::convertDoubleToString(DoubleFormat mode, int32_t precision, double x, NumberText& out)
{
    out.clear();
    if (mode == DoubleFormat::Shortest || !std::isfinite(x)) {
        appendShortest(x, out);
        return;
    }
    precision = clampPrecision(mode, precision);
    if (x < 0)
        out.append('-');
    const double magnitude = std::fabs(x);
    if (magnitude == 0) {
        appendZero(mode, precision, out);
        return;
    }
    if (mode == DoubleFormat::Fixed) {
        appendFixed(magnitude, precision, out);
    } else if (mode == DoubleFormat::Precision) {
        appendPrecision(magnitude, precision, out);
    } else {
        ExactDigits source(magnitude, precision);
        appendExponentialDigits(source, precision, out);
    }
}

bool MathUtils::doubleToStringRadix(int32_t radix, double x, NumberText& out)
{
    if (radix < 2 || radix > 36)
        return false;
    out.clear();
    if (!std::isfinite(x)) {
        appendNonFinite(x, out);
        return true;
    }
    const double magnitude = std::floor(std::fabs(x));
    if (magnitude < 1) {
        out.append('0');
        return true;
    }
    if (x < 0)
        out.append('-');
    if (magnitude >= kTwoTo64) {
        appendLargeIntegerDigits(magnitude, radix, out);
        return true;
    }
    char buffer[64];
    int32_t length = sizeof buffer;
    const char* first = integerToDigits(int64_t(uint64_t(magnitude)), buffer + sizeof buffer, length, radix, true);
    out.appendChars(first, length);
    return true;
}

bool MathUtils::integerToStringRadix(int64_t value, int32_t radix, bool isUnsigned, NumberText& out)
{
    char buffer[65];
    int32_t length = sizeof buffer;
    const char* first = integerToDigits(value, buffer + sizeof buffer, length, radix, isUnsigned);
    if (!first)
        return false;
    out.clear();
    out.appendChars(first, length);
    return true;
}

void MathUtils::int32ToString(int32_t value, bool isUnsigned, NumberText& out)
{
    const int64_t wide = isUnsigned ? int64_t(uint32_t(value)) : int64_t(value);
    integerToStringRadix(wide, 10, false, out);
}

char* MathUtils::integerToDigits(int64_t value, char* bufferEnd, int32_t& length, int32_t radix, bool isUnsigned)
{
    if (radix < 2 || radix > 36)
        return nullptr;
    const bool negative = !isUnsigned && value < 0;
    uint64_t magnitude = negative ? 0 - uint64_t(value) : uint64_t(value);
    char* const limit = bufferEnd - length;
    char* first = bufferEnd;
    do {
        if (first == limit)
            return nullptr;
        *--first = kDigitChars[magnitude % uint32_t(radix)];
        magnitude /= uint32_t(radix);
    } while (magnitude);
    if (negative) {
        if (first == limit)
            return nullptr;
        *--first = '-';
    }
    length = int32_t(bufferEnd - first);
    return first;
}

void MathUtils::randomInit(TRandomFast& state)
{
    seedRandom(state);
}

int32_t MathUtils::randomNext(TRandomFast& state)
{
    if (state.value == 0)
        seedRandom(state);
    uint32_t value = state.value >> 1;
    if (state.value & 1)
        value ^= state.mask;
    state.value = value;

    const uint32_t s = scramble(value * 71u);
    uint32_t r = (s * (s * s * 15731u + 789221u) + 1376312589u) & 0x7FFFFFFF;
    r = scramble(r + s);
    return int32_t(r & 0x7FFFFFFF);
}

int32_t MathUtils::randomRange(int32_t n, TRandomFast& state)
{
    return n <= 0 ? 0 : randomNext(state) % n;
}

double MathUtils::randomDouble(TRandomFast& state)
{
    return randomNext(state) * (1.0 / 2147483648.0);
}

} // namespace razuvez
