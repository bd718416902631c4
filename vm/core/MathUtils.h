#pragma once

// The VM's numeric helpers: text to number (ToNumber of strings, parseInt,
// parseFloat), number to text (ToString of numbers and the fixed, precision
// and exponential forms), integers in any radix, ToInteger, Math.pow and the
// generator behind Math.random. Texts are spans of 8-bit (Latin-1) or 16-bit
// code units; results are written into a NumberText.

#include <bit>
#include <cstdint>
#include <span>

namespace razuvez {

class NumberText;

// One pseudo-random generator; its owner updates it without locks.
struct TRandomFast {
    uint32_t value = 0; // 0: not yet seeded
    uint32_t mask = 0;
    int32_t length = 0; // kept for its owners, not used by the generator
};

enum class DoubleFormat : int32_t {
    Shortest = 0,    // precision unused
    Fixed = 1,       // precision 0 to 20: digits after the point
    Precision = 2,   // precision 1 to 21: significant digits
    Exponential = 3, // precision 0 to 20: digits after the point
};

// Which digits a lenient decimal parse accumulates; chosen by compatibility
// flag 0x10 of the running code.
enum class DigitScan : uint8_t {
    Literal,    // flag set: the digits of the literal that was recognised
    ToNonDigit, // flag clear (oldest content): digits and points up to the first other code unit
};

class MathUtils {
public:
    // The one NaN the VM produces.
    static constexpr double kNaN = std::bit_cast<double>(uint64_t{0x7FFFFFFFE0000000});

    static double stringToNumber(std::span<const uint8_t> text);
    static double stringToNumber(std::span<const char16_t> text);

    // Strict: the whole text is the literal with optional white space around it
    // (white space alone gives 0). Lenient (parseFloat): the longest prefix that
    // forms a literal. False when there is none.
    static bool parseDecimal(std::span<const uint8_t> text, double& out, bool strict,
                             DigitScan scan = DigitScan::Literal);
    static bool parseDecimal(std::span<const char16_t> text, double& out, bool strict,
                             DigitScan scan = DigitScan::Literal);

    // parseInt; radix 0 means 10, or 16 with a "0x" prefix. NaN when no digits.
    static double parseIntDigits(std::span<const uint8_t> text, int32_t radix, bool strict);
    static double parseIntDigits(std::span<const char16_t> text, int32_t radix, bool strict);

    static double toIntegerValue(double x);
    static double power(double x, double y);
    // +1 for +Infinity, -1 for -Infinity, else 0.
    static int32_t isInfinite(double x);
    static bool isNaN(double x);

    // Precisions outside the ranges of DoubleFormat are the callers' errors
    // and are clamped into them.
    static void convertDoubleToString(DoubleFormat mode, int32_t precision, double x, NumberText& out);
    // The integer part of x in radix 2 to 36; false for another radix.
    static bool doubleToStringRadix(int32_t radix, double x, NumberText& out);
    static bool integerToStringRadix(int64_t value, int32_t radix, bool isUnsigned, NumberText& out);
    static void int32ToString(int32_t value, bool isUnsigned, NumberText& out);
    // Writes the digits backwards, ending just before bufferEnd, into at most
    // length characters; answers the first character and sets length, or null
    // for a radix outside 2 to 36 or when the text does not fit.
    static char* integerToDigits(int64_t value, char* bufferEnd, int32_t& length, int32_t radix, bool isUnsigned);

    static void randomInit(TRandomFast& state);
    // 0 to 2^31 - 1.
    static int32_t randomNext(TRandomFast& state);
    static int32_t randomRange(int32_t n, TRandomFast& state);
    // [0, 1).
    static double randomDouble(TRandomFast& state);
};

} // namespace razuvez
