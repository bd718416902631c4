/*
 * Decodes a DICT real, packed two nibbles to a byte, and pushes it on the operand stack. The
 * nibbles are gathered into a decimal mantissa and exponent, scaled to a 32.32 magnitude, and
 * pushed as an integer, 2.30 or 16.16 value depending on size and precision. A malformed or
 * overflowing number pushes nothing and latches kMalformedReal.
 */
#include "player/text/fontengine/scaler/cff/CffRealNumber.h"

#include "player/text/fontengine/font/FontEngineError.h"

namespace fontengine {
namespace {

enum Nibble : uint32_t { kPoint = 0xA, kExponent = 0xB, kNegativeExponent = 0xC, kReserved = 0xD, kMinus = 0xE, kEnd = 0xF };

// Below this limit one more digit still fits an int32: 214748363 * 10 + 9 = 2147483639.
constexpr uint32_t kMantissaLimit = 214748364;
constexpr uint32_t kExponentLimit = 214748363;

struct RealParts {
    uint32_t mantissa = 0;
    bool negative = false;
    bool mantissaFull = false;
    bool seenPoint = false;
    int32_t inExponent = 0; // 0: mantissa, 1: positive exponent, -1: negative exponent
    uint32_t exponentValue = 0;
    int64_t mantissaExponent = 0;
};

// False for a malformed nibble; true while the number goes on.
bool takeNibble(RealParts& r, uint32_t nibble, bool first)
{
    if (nibble <= 9) {
        if (r.inExponent) {
            if (r.exponentValue > kExponentLimit)
                return false;
            r.exponentValue = r.exponentValue * 10 + nibble;
        } else if (!r.mantissaFull && r.mantissa < kMantissaLimit) {
            r.mantissa = r.mantissa * 10 + nibble;
            if (r.seenPoint)
                --r.mantissaExponent;
        } else {
            // The first digit that no longer fits rounds the mantissa, and each dropped digit
            // before the point raises the exponent. 2147483648 becomes 214748365 with exponent 1,
            // that is 2147483650.
            if (!r.mantissaFull && nibble >= 5)
                ++r.mantissa;
            r.mantissaFull = true;
            if (!r.seenPoint)
                ++r.mantissaExponent;
        }
        return true;
    }
    switch (nibble) {
    case kPoint:
        if (r.seenPoint || r.inExponent)
            return false;
        r.seenPoint = true;
        return true;
    case kExponent:
    case kNegativeExponent:
        if (r.inExponent)
            return false;
        r.inExponent = nibble == kExponent ? 1 : -1;
        return true;
    case kMinus:
        if (!first)
            return false;
        r.negative = true;
        return true;
    default:
        return false;
    }
}

// The magnitude as 32.32, or false when it overflows.
bool magnitude(const RealParts& r, uint64_t* value)
{
    const int64_t total = r.mantissaExponent + int64_t(r.inExponent) * int64_t(r.exponentValue);
    if (total > INT32_MAX || total < INT32_MIN)
        return false;
    uint64_t mantissa = r.mantissa;
    if (total >= 0) {
        for (int64_t e = 0; e < total; ++e) {
            if (mantissa > kExponentLimit)
                return false;
            mantissa *= 10;
        }
        *value = mantissa << 32;
        return true;
    }
    // A mantissa shifted up by 32 stays below 2^63, about 9.2e18, so dividing it by 10^19 or more
    // leaves 0.
    if (total < -18) {
        *value = 0;
        return true;
    }
    uint64_t fixed = mantissa << 32;
    int64_t e = total;
    for (; e < -5; e += 5)
        fixed /= 100000;
    for (; e < 0; ++e)
        fixed /= 10;
    *value = fixed;
    return true;
}

void pushMagnitude(OperandStack& stack, uint64_t value, bool negative)
{
    const int32_t sign = negative ? -1 : 1;
    const uint64_t asFixed = (value + 0x8000) >> 16;
    // 16.16 ends below 32768, so a larger value such as 40000.25 goes in as a rounded integer.
    if (asFixed >= uint64_t(32768) << 16) {
        stack.pushInteger(sign * int32_t((value + 0x80000000u) >> 32));
        return;
    }
    // Small values with bits below 16.16 keep them as 2.30. 0.001 is 4294967 in 32.32 and goes in
    // as 1073742, where 16.16 would leave only 66. 0.5 has no such bits and goes in as 16.16.
    const uint64_t asFract = (value + 2) >> 2;
    // A value that rounds up to 2.0 is no longer a 2.30 value.
    if ((value & 0xFFFF) != 0 && asFract < (uint64_t(1) << 31)) {
        stack.pushFract(sign * int32_t(asFract));
        return;
    }
    stack.pushFixed(sign * int32_t(asFixed));
}

} // namespace

void readCffRealNumber(CffStream& stream, uint64_t end, OperandStack& stack)
{
    RealParts parts;
    bool first = true;
    bool malformed = false;
    while (stream.position() < end) {
        const uint32_t byte = stream.readU8();
        for (uint32_t nibble : {byte >> 4, byte & 0xF}) {
            if (nibble == kEnd) {
                uint64_t value = 0;
                if (malformed || !magnitude(parts, &value))
                    latchError(stream.error(), kMalformedReal);
                else
                    pushMagnitude(stack, value, parts.negative);
                // When the end nibble is the high half, the low half is ignored; the stream
                // already stands at the next byte.
                return;
            }
            // A bad nibble spoils the number, not the DICT: the parse resumes after its end nibble.
            malformed = malformed || !takeNibble(parts, nibble, first);
            first = false;
        }
    }
    // The DICT ran out before an end nibble came.
    latchError(stream.error(), kMalformedReal);
}

} // namespace fontengine
