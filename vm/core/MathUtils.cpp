#include "vm/core/MathUtils.h"

#include "vm/core/BigInteger.h"
#include "vm/core/D2A.h"
#include "vm/core/NumberText.h"
#include "vm/platform/VmClock.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>

namespace razuvez {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kTwoTo64 = 18446744073709551616.0;
constexpr char kDigitChars[] = "0123456789abcdefghijklmnopqrstuvwxyz";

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

// The most positions a text rounds: the fixed form's 309 integer digits and
// 20 decimals.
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

// The form follows the rounded digits: a carry out of the first one makes the
// value a power of ten with one more integer digit, which may pass the
// precision (9.5 to one digit is 1e+1) or take the place of a leading zero
// (0.0995 to two digits is 0.10).
void appendPrecision(double magnitude, int32_t precision, NumberText& out)
{
    ExactDigits source(magnitude, precision);
    char digits[kMaxPositions];
    int32_t count = 0;
    appendDigitsFrom(source, precision, digits, count);
    int32_t k = source.exponent();
    if (source.next() > '4' && roundUp(digits, count)) {
        digits[0] = '1';
        ++k;
    }
    if (k > precision) {
        appendPositional(digits, count, 1, out);
        appendExponent(k - 1, out);
    } else if (k >= 1) {
        appendPositional(digits, count, k, out);
    } else {
        out.appendChars("0.", 2);
        out.appendRepeated('0', -k);
        out.appendChars(digits, count);
    }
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
