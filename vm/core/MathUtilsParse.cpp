/*
 * Turns 8-bit or 16-bit text into doubles, with one set of templates serving both widths and the
 * public overloads only unpacking their spans. A decimal literal is first scanned for its bounds
 * and exponent, and only then are its digits walked again and converted. Radix integers are summed
 * in a double while they are scanned, and re-read exactly when the radix is a power of two and the
 * sum may have been rounded. Text to number tries the strict decimal form first and falls back to
 * the radix parser, which adds the "0x" form. Nothing is kept between calls.
 */
#include "vm/core/MathUtils.h"

#include "vm/core/DecimalApproximation.h"
#include "vm/core/DecimalToDouble.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <limits>

namespace razuvez {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
// Integers below this are exact in a double, so a digit sum that stays under it has not been
// rounded.
constexpr double kTwoTo53 = 9007199254740992.0;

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

// Both unit types are unsigned, so widening to char32_t cannot produce a sign-extended value. The
// result is at most end, which lets callers subtract it from end without wrapping.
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
    // The length test comes first so that the comparison cannot read past end. The match is
    // case-sensitive.
    if (end - at < kLength || !std::equal(kWord, kWord + kLength, chars + at))
        return false;
    return at + kLength == end || isNumberSpace(chars[at + kLength]);
}

// ---------------------------------------------------------------------------
// Decimal literals

// Exponent digits stop accumulating here, far beyond the number of digits
// any text can hold: the value is 0 or Infinity anyway.
constexpr int64_t kExponentCeiling = 1000000000000000;

// Where a run of digits and points ends.
template <typename Char>
size_t endOfDigitRun(const Char* chars, size_t from, size_t to)
{
    while (from < to && (isDecimalDigit(chars[from]) || chars[from] == '.'))
        ++from;
    return from;
}

// Hands each digit of the run to addDigit; the result is the count of digits
// after the run's last '.', since every '.' restarts that count.
template <typename Char, typename AddDigit>
int64_t forEachDigit(const Char* chars, size_t from, size_t to, AddDigit addDigit)
{
    // A run may hold several points: "1.2.3" hands over 1, 2, 3 and answers 1, which the caller
    // reads as 123 x 10^-1 = 12.3. The run must hold nothing but digits and points, since the
    // subtraction below would wrap for other units.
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

// The digits are read a second time, into big integers, only for the rare
// value too close to a halfway point for the approximation to round.
template <typename Char>
bool valueOfDigits(const Char* chars, size_t from, size_t to, int64_t exponent, double& out)
{
    // The digits are taken as one integer and the fraction length moves into the exponent:
    // "12.5e3" is 125 with exponent 3 - 1 = 2, so 12500.
    DecimalApproximation approximation;
    const int64_t fractionDigits =
        forEachDigit(chars, from, to, [&approximation](uint32_t digit) { approximation.addDigit(digit); });
    if (approximation.convert(exponent - fractionDigits, out))
        return true;
    DecimalToDouble conversion;
    forEachDigit(chars, from, to, [&conversion](uint32_t digit) { conversion.addDigit(digit); });
    return conversion.convert(exponent - fractionDigits, out);
}

// Digits with at most one point; answers where they end.
template <typename Char>
size_t scanMantissa(const Char* chars, size_t at, size_t end, int64_t& digits)
{
    // Points are not counted, so a lone "." answers a position past it with digits 0, which is how
    // the caller tells that there is no number.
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
    // Past the 'e', the position stays advanced even without digits, so "5e" passes a strict parse
    // as 5, while "5e-" fails a lenient one too.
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
        // Below the ceiling one more step stays under 10^16, well inside int64_t. Later digits are
        // still consumed, so a strict parse does not stop in the middle of the exponent.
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

    // For "1.2.3" the literal ends after "1.2", while the longer run gives 12.3. The exponent was
    // read at mantissaEnd in both cases.
    const size_t runEnd = scan == DigitScan::Literal ? mantissaEnd : endOfDigitRun(chars, mantissaStart, end);
    double magnitude = 0;
    if (!valueOfDigits(chars, mantissaStart, runEnd, exponent, magnitude))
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
        // The shift loses nothing while the top digit's worth of bits is clear. Once it is not,
        // the mantissa stays as it is, so all later digits only raise the exponent and leave a
        // trace in sticky.
        if ((mantissa >> (64 - bitsPerDigit)) == 0) {
            mantissa = (mantissa << bitsPerDigit) | digit;
        } else {
            exponent += bitsPerDigit;
            sticky = sticky || digit != 0;
        }
    }
    // The caller passes values of at least 2^53, so the mantissa is non-zero and has 54 bits or
    // more, making shift at least 1.
    const int32_t shift = 64 - std::countl_zero(mantissa) - 53;
    if (shift > 0) {
        const uint64_t dropped = mantissa & ((uint64_t(1) << shift) - 1);
        const bool roundBit = (dropped >> (shift - 1)) & 1;
        sticky = sticky || (dropped & ((uint64_t(1) << (shift - 1)) - 1)) != 0;
        mantissa >>= shift;
        exponent += shift;
        // 2^53 + 1 is a tie with an even kept part and rounds down to 2^53; 2^53 + 3 is a tie with
        // an odd one and rounds up to 2^53 + 4. A carry to 2^53 itself still converts exactly.
        if (roundBit && (sticky || (mantissa & 1)))
            ++mantissa;
    }
    // ldexp takes an int, so the exponent is capped; with a mantissa of at least 2^52, 4096
    // already gives Infinity.
    return std::ldexp(double(mantissa), int(std::min<int64_t>(exponent, 4096)));
}

template <typename Char>
double parseIntChars(const Char* chars, size_t length, int32_t radix, bool strict)
{
    // A code unit 0 does not end the text here as it does for decimals: it is an ordinary
    // non-digit.
    size_t at = skipSpaces(chars, 0, length);
    bool negative = false;
    if (at < length && (chars[at] == '-' || chars[at] == '+'))
        negative = chars[at++] == '-';
    // In other radices the prefix is not special: in radix 36 'x' is the digit 33, and in radix 10
    // it ends the number after the 0.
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
    // Without this check, text that starts with a non-digit would come out as 0.
    if (at == digitsStart)
        return MathUtils::kNaN;
    if (strict && skipSpaces(chars, at, length) != length)
        return MathUtils::kNaN;
    // Only radices 2, 4, 8, 16 and 32 are re-read; the others keep the running sum.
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
    // "0x1F" fails here because the strict scan stops at 'x', and the call below then reads it as
    // radix 16, giving 31. Text such as "12abc" fails both and becomes NaN.
    if (parseDecimalChars(chars, length, value, true, DigitScan::Literal))
        return value;
    return parseIntChars(chars, length, 0, true);
}

} // namespace

double MathUtils::stringToNumber(std::span<const uint8_t> text)
{
    return stringToNumberChars(text.data(), text.size());
}

double MathUtils::stringToNumber(std::span<const char16_t> text)
{
    return stringToNumberChars(text.data(), text.size());
}

// When the answer is false, out keeps the value it had.
bool MathUtils::parseDecimal(std::span<const uint8_t> text, double& out, bool strict, DigitScan scan)
{
    return parseDecimalChars(text.data(), text.size(), out, strict, scan);
}

bool MathUtils::parseDecimal(std::span<const char16_t> text, double& out, bool strict, DigitScan scan)
{
    return parseDecimalChars(text.data(), text.size(), out, strict, scan);
}

// A radix other than 0 and 2 to 36 gives NaN, whatever the text.
double MathUtils::parseIntDigits(std::span<const uint8_t> text, int32_t radix, bool strict)
{
    return parseIntChars(text.data(), text.size(), radix, strict);
}

double MathUtils::parseIntDigits(std::span<const char16_t> text, int32_t radix, bool strict)
{
    return parseIntChars(text.data(), text.size(), radix, strict);
}

} // namespace razuvez
