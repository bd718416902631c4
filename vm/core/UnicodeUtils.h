#pragma once

// Conversions between UTF-8 bytes and UTF-16 units for the VM's strings.

#include <cstdint>

namespace razuvez {

class UnicodeUtils {
public:
    static constexpr char16_t kReplacementCharacter = 0xFFFD;

    static bool isHighSurrogate(uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
    static bool isLowSurrogate(uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

    // The length (1 to 4) of the well-formed sequence at bytes, with its code
    // point; 0 when the bytes there do not form one: a continuation byte as
    // lead, a missing or wrong continuation byte, an overlong form, a
    // truncated sequence, or a value above U+10FFFF. Surrogate values are
    // accepted.
    static int32_t decodeUtf8Sequence(const uint8_t* bytes, int64_t available, uint32_t& codePoint);

    // The URI decoders' form: leads of 0xF0 and above are refused unless
    // long forms are allowed, and then the 4-, 5- and 6-byte forms decode to
    // any value below 2^31 (overlong ones still refused).
    static int32_t decodeUtf8Sequence(const uint8_t* bytes, int64_t available, uint32_t& codePoint,
                                      bool allowLongForms);

    // Writes 1 to 6 bytes into out (room for 6) and answers how many; 0 for
    // values of 2^31 and above, which no form holds.
    static int32_t encodeUtf8Sequence(uint32_t codePoint, uint8_t* out);

    // Without output, the UTF-8 byte count of the units (a high and low
    // surrogate pair takes 4 bytes, a lone surrogate the 3 of U+FFFD). With
    // output, the encoding and its byte count, or -1 when capacity is too small.
    static int64_t utf16ToUtf8(const char16_t* units, int32_t count, uint8_t* out, int64_t capacity);

    // Without output, the number of units the bytes decode to; with output,
    // the decoding and its unit count, or -1 when capacity is too small.
    // Sequences above U+FFFF become surrogate pairs. Strict: -1 at the first
    // byte that begins no well-formed sequence; lenient: such a byte becomes
    // the unit of the same value.
    static int64_t convertUtf8ToUtf16(const uint8_t* bytes, int64_t count, char16_t* out, int64_t capacity, bool strict);
};

} // namespace razuvez
