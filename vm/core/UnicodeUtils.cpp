/*
 * Turns UTF-8 into UTF-16 and back on buffers the caller owns. Both decoders share one routine
 * that checks a sequence of a length taken from its lead byte; they differ in how they choose that
 * length and in which values they accept. The two buffer converters walk their input once and only
 * count when they get no output, so a caller can measure, allocate and call again with the same
 * input.
 */
#include "vm/core/UnicodeUtils.h"

namespace razuvez {

namespace {

constexpr uint32_t kMaxCodePoint = 0x10FFFF;

bool isContinuation(uint8_t byte) { return (byte & 0xC0) == 0x80; }

struct SequenceForm {
    uint8_t leadMask;  // value bits of the lead byte
    uint32_t minimum;  // smaller values are overlong
};

// Indexed by the sequence length.
constexpr SequenceForm kForms[] = {
    {0, 0}, {0x7F, 0}, {0x1F, 0x80}, {0x0F, 0x800}, {0x07, 0x10000}, {0x03, 0x200000}, {0x01, 0x4000000},
};

// Answers 0 for continuation bytes and for leads from 0xF8 up. 0xC0 and 0xC1 still count as
// two-byte leads here; the minimum in kForms refuses them later, as C0 80 gives 0, which is below
// 0x80.
int32_t sequenceLengthOfLead(uint8_t lead)
{
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC0 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF7)
        return 4;
    return 0;
}

int32_t longSequenceLengthOfLead(uint8_t lead)
{
    if (lead < 0xF0)
        return sequenceLengthOfLead(lead);
    return lead >= 0xFC ? 6 : lead >= 0xF8 ? 5 : 4;
}

// The lead fixes the length; every byte after it must continue the sequence
// and the value must need that length.
int32_t decodeOfLength(const uint8_t* bytes, int64_t available, int32_t length, uint32_t& value)
{
    // No byte after the lead is read until the whole length is known to be available.
    if (length == 0 || available < length)
        return 0;
    // For E2 82 AC the lead leaves 2, the next byte makes 0x82 and the last 0x20AC, which is at
    // least 0x800 and so needs its three bytes.
    value = bytes[0] & kForms[length].leadMask;
    for (int32_t i = 1; i < length; ++i) {
        if (!isContinuation(bytes[i]))
            return 0;
        value = (value << 6) | (bytes[i] & 0x3F);
    }
    return value < kForms[length].minimum ? 0 : length;
}

void putUtf8(uint8_t* out, uint32_t codePoint, int32_t length)
{
    static constexpr uint8_t kLeadMarks[] = {0, 0, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};
    if (length == 1) {
        out[0] = uint8_t(codePoint);
        return;
    }
    // Filled from the end, six bits at a time, so that what remains at the end is the lead's
    // share: 0x20AC gives AC, then 82, and the 2 left over makes E2.
    for (int32_t i = length - 1; i > 0; --i) {
        out[i] = uint8_t(0x80 | (codePoint & 0x3F));
        codePoint >>= 6;
    }
    out[0] = uint8_t(kLeadMarks[length] | codePoint);
}

int32_t utf8LengthOf(uint32_t codePoint) { return codePoint < 0x80 ? 1 : codePoint < 0x800 ? 2 : codePoint < 0x10000 ? 3 : 4; }

int32_t longUtf8LengthOf(uint32_t codePoint)
{
    return codePoint < 0x200000 ? utf8LengthOf(codePoint) : codePoint < 0x4000000 ? 5 : 6;
}

} // namespace

int32_t UnicodeUtils::decodeUtf8Sequence(const uint8_t* bytes, int64_t available, uint32_t& codePoint)
{
    uint32_t value = 0;
    // The lead is read before available is looked at, so callers must pass at least one byte.
    const int32_t length = decodeOfLength(bytes, available, sequenceLengthOfLead(bytes[0]), value);
    // The four-byte form reaches beyond Unicode (F4 90 80 80 is 0x110000), hence the second test.
    // On failure codePoint stays as the caller set it, which convertUtf8ToUtf16 relies on.
    if (length == 0 || value > kMaxCodePoint)
        return 0;
    codePoint = value;
    return length;
}

int32_t UnicodeUtils::decodeUtf8Sequence(const uint8_t* bytes, int64_t available, uint32_t& codePoint,
                                         bool allowLongForms)
{
    if (available <= 0 || (bytes[0] >= 0xF0 && !allowLongForms))
        return 0;
    uint32_t value = 0;
    const int32_t length = decodeOfLength(bytes, available, longSequenceLengthOfLead(bytes[0]), value);
    if (length != 0)
        codePoint = value;
    return length;
}

int32_t UnicodeUtils::encodeUtf8Sequence(uint32_t codePoint, uint8_t* out)
{
    // The six-byte form holds 31 bits; a higher bit would spill into the length mark of the lead.
    if (codePoint & 0x80000000u)
        return 0;
    const int32_t length = longUtf8LengthOf(codePoint);
    putUtf8(out, codePoint, length);
    return length;
}

int64_t UnicodeUtils::utf16ToUtf8(const char16_t* units, int32_t count, uint8_t* out, int64_t capacity)
{
    int64_t written = 0;
    for (int32_t i = 0; i < count; ++i) {
        uint32_t codePoint = units[i];
        if (isHighSurrogate(codePoint) && i + 1 < count && isLowSurrogate(units[i + 1])) {
            // D83D DE00 gives 0xF400 + 0x200 + 0x10000 = 0x1F600.
            codePoint = ((codePoint - 0xD800) << 10) + (units[i + 1] - 0xDC00) + 0x10000;
            ++i;
        } else if (isHighSurrogate(codePoint) || isLowSurrogate(codePoint)) {
            codePoint = kReplacementCharacter;
        }
        const int32_t length = utf8LengthOf(codePoint);
        if (out) {
            // Tested before each write, so nothing lands beyond capacity, though earlier sequences
            // are already in out when -1 is answered.
            if (written + length > capacity)
                return -1;
            putUtf8(out + written, codePoint, length);
        }
        written += length;
    }
    return written;
}

int64_t UnicodeUtils::convertUtf8ToUtf16(const uint8_t* bytes, int64_t count, char16_t* out, int64_t capacity,
                                         bool strict)
{
    int64_t units = 0;
    for (int64_t i = 0; i < count;) {
        // Starts as the byte itself: when decoding fails in lenient mode, this value is what gets
        // written.
        uint32_t codePoint = bytes[i];
        int32_t length = codePoint < 0x80 ? 1 : decodeUtf8Sequence(bytes + i, count - i, codePoint);
        if (length == 0) {
            if (strict)
                return -1;
            // Only the one byte is consumed, and the next is tried as a lead again: E2 41 becomes
            // U+00E2 and then "A".
            length = 1;
        }
        const int32_t needed = codePoint > 0xFFFF ? 2 : 1;
        if (out) {
            if (units + needed > capacity)
                return -1;
            if (needed == 2) {
                out[units] = char16_t(0xD800 + ((codePoint - 0x10000) >> 10));
                out[units + 1] = char16_t(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
            } else {
                out[units] = char16_t(codePoint);
            }
        }
        units += needed;
        i += length;
    }
    return units;
}

} // namespace razuvez
