/*
 * Converts text between UTF-8, UTF-16, Windows-1252 and Mac Roman, and measures, compares and
 * case-maps UTF-16. decodeUtf8 trusts the lead byte for a sequence's length, while
 * strictSequenceLength checks every byte for isStrictUtf8 and decodeUtf8Strict, which hands
 * decodeUtf8 only sequences that passed. encodeUtf8Char is the opposite direction and serves
 * encodeUtf16, on which the UTF-16 to UTF-8 conversions rest. Functions that return new text as a
 * raw pointer give the caller a system allocation to free; allocateCollectorUnits returns
 * collector memory instead.
 */
#include "player/core/util/TextEncodings.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "host/codepage/CodePage.h"
#include "vm/core/UnicodeCase.h"
#include "vm/gc/GC.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

namespace {

// Indexed by sequence length: what the marker bits of the lead and continuation bytes add up to in
// accumulate, which subtracts it once at the end.
constexpr uint32_t kSequenceOffsets[7] = {0, 0x00000000, 0x00003080, 0x000E2080, 0x03C82080, 0xFA082080, 0x82082080};
// Also indexed by sequence length: the bits that encodeUtf8Char sets in the first byte.
constexpr uint8_t kFirstByteMarks[5] = {0x00, 0x00, 0xC0, 0xE0, 0xF0};
constexpr char16_t kReplacement = 0xFFFD;
// utf8ToUtf16 gives back its buffer's unused part only beyond this many units.
constexpr int64_t kShrinkThreshold = 129;

bool isHighSurrogate(uint32_t u)
{
    return u >= 0xD800 && u <= 0xDBFF;
}

bool isLowSurrogate(uint32_t u)
{
    return u >= 0xDC00 && u <= 0xDFFF;
}

template <class T>
T* allocateUnits(int64_t count)
{
    // Dividing the limit, not multiplying the count, keeps the test itself from overflowing. For
    // two-byte units the largest count is 2147483647.
    if (count < 0 || count > int64_t(UINT32_MAX) / int64_t(sizeof(T)))
        TVgc::GCHeap::failTooLarge();
    return static_cast<T*>(TVgc::systemAlloc(size_t(count) * sizeof(T), 0));
}

char* newEmptyText()
{
    char* text = allocateUnits<char>(1);
    text[0] = 0;
    return text;
}

char* copyText(const char* text)
{
    const size_t length = std::strlen(text);
    char* copy = allocateUnits<char>(int64_t(length) + 1);
    std::memcpy(copy, text, length + 1);
    return copy;
}

// Sums the raw bytes in base 64 and removes all marker bits in one subtraction. C3 A9 gives 195 *
// 64 + 169 = 12649, less 0x3080 (12416) = 233, or U+00E9. Nothing checks the continuation bytes,
// so malformed input gives an arbitrary value, wrapped to 32 bits.
uint32_t accumulate(const uint8_t* bytes, int32_t n)
{
    uint32_t value = 0;
    for (int32_t i = 0; i < n; ++i)
        value = value * 64 + bytes[i];
    return value - kSequenceOffsets[n];
}

int32_t countUtf8Units(const uint8_t* bytes, int32_t byteCount)
{
    int32_t units = 0;
    int32_t i = 0;
    while (i < byteCount) {
        const int32_t n = utf8SequenceLength(bytes[i]);
        // A sequence cut off at the end makes the whole count 0, whereas decodeUtf8 with a buffer
        // keeps the units before it.
        if (byteCount - i < n)
            return 0;
        const uint32_t value = accumulate(bytes + i, n);
        units += value >= 0x10000 && value <= 0x10FFFF ? 2 : 1;
        i += n;
    }
    return units;
}

// The result of running out of room: an empty text, not a shortened one.
int32_t emptied(char16_t* out)
{
    out[0] = 0;
    return 0;
}

char16_t* swappedCopy(const char16_t* units, int32_t count)
{
    char16_t* copy = allocateUnits<char16_t>(int64_t(count) + 1);
    for (int32_t i = 0; i < count; ++i)
        copy[i] = char16_t(units[i] << 8 | units[i] >> 8);
    copy[count] = 0;
    return copy;
}

// Windows-1252's bytes 0x80 to 0x9F.
constexpr char16_t kWindowsLatin1High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Mac Roman's bytes 0x80 to 0xFF, with the euro sign at 0xDB and the
// vendor's logo at the private-use point U+F8FF.
constexpr char16_t kMacRomanHigh[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5,
    0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, 0x00F2, 0x00F4,
    0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6,
    0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8, 0x221E, 0x00B1, 0x2264, 0x2265,
    0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF,
    0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5,
    0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044,
    0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02, 0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9,
    0x0131, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};

// The UTF-8 forms of Windows-1252's bytes 0x80 to 0x9F, each with its length.
struct Utf8Form {
    uint8_t bytes[3];
    uint8_t length;
};

// Handles two-byte and three-byte forms only, so the unit must be at least 0x80, as all entries of
// the Windows table are. 0x20AC becomes E2 82 AC.
constexpr Utf8Form utf8FormOf(char16_t unit)
{
    if (unit < 0x800)
        return {{uint8_t(0xC0 | unit >> 6), uint8_t(0x80 | (unit & 0x3F)), 0}, 2};
    return {{uint8_t(0xE0 | unit >> 12), uint8_t(0x80 | ((unit >> 6) & 0x3F)), uint8_t(0x80 | (unit & 0x3F))}, 3};
}

// Worked out at compile time from the unit table, so the two cannot drift apart and the encoder
// only copies bytes.
constexpr auto kWindowsLatin1HighUtf8 = [] {
    std::array<Utf8Form, 32> forms{};
    for (size_t i = 0; i < forms.size(); ++i)
        forms[i] = utf8FormOf(kWindowsLatin1High[i]);
    return forms;
}();

// The byte of Windows-1252's 0x80 to 0x9F whose UTF-8 form starts the
// input, with the form's length; 0 when none does. Only a well-formed
// sequence of the shortest form can equal one of the forms, so the sequence
// is decoded and its value looked up.
uint8_t windowsLatin1HighOf(const uint8_t* bytes, size_t available, size_t& consumed)
{
    const uint8_t lead = bytes[0];
    const size_t length = lead < 0xE0 ? 2 : 3;
    // The table holds only 16-bit units, so a four-byte lead can never match. consumed is left
    // untouched whenever 0 is returned.
    if (lead >= 0xF0 || available < length)
        return 0;
    uint32_t value = lead & (lead < 0xE0 ? 0x1F : 0x0F);
    for (size_t i = 1; i < length; ++i) {
        if ((bytes[i] & 0xC0) != 0x80)
            return 0;
        value = value << 6 | (bytes[i] & 0x3F);
    }
    // Rejects a three-byte form of a value that fits in two bytes. Otherwise such an overlong form
    // could match the table's smaller units.
    if (length == 3 && value < 0x800)
        return 0;
    // E2 82 AC decodes to 0x20AC, which is entry 0, so the result is 0x80 with 3 bytes consumed.
    const char16_t* found = std::find(std::begin(kWindowsLatin1High), std::end(kWindowsLatin1High), char16_t(value));
    if (found == std::end(kWindowsLatin1High))
        return 0;
    consumed = length;
    return uint8_t(0x80 + (found - kWindowsLatin1High));
}

// The length of the run of bytes below 0x80 at the start, found eight bytes
// at a time.
size_t asciiRunLength(const uint8_t* bytes, size_t length)
{
    constexpr uint64_t kHighBits = 0x8080808080808080ull;
    size_t run = 0;
    while (run + sizeof(uint64_t) <= length) {
        uint64_t word;
        // memcpy permits any alignment. The byte order of the word does not matter, since one high
        // bit anywhere ends the loop and the byte loop below finds the exact place.
        std::memcpy(&word, bytes + run, sizeof word);
        if (word & kHighBits)
            break;
        run += sizeof word;
    }
    while (run < length && bytes[run] < 0x80)
        ++run;
    return run;
}

// The length of a strictly valid sequence at bytes, or 0.
int32_t strictSequenceLength(const uint8_t* bytes, size_t available)
{
    // At least one byte must be available. The leads 80 to C1 and F5 to FF fall through to 0, as
    // they are continuation bytes or can only begin overlong or too large values.
    const uint8_t lead = bytes[0];
    if (lead < 0x80)
        return 1;
    int32_t n;
    uint32_t minimum;
    if (lead >= 0xC2 && lead <= 0xDF) {
        n = 2;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        n = 3;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        n = 4;
        minimum = 0x10000;
    } else {
        return 0;
    }
    if (available < size_t(n))
        return 0;
    // Keeps the lead's payload bits: the mask is 0x1F for two bytes, 0x0F for three and 0x07 for
    // four.
    uint32_t value = lead & (0x7F >> n);
    for (int32_t i = 1; i < n; ++i) {
        if ((bytes[i] & 0xC0) != 0x80)
            return 0;
        value = value << 6 | (bytes[i] & 0x3F);
    }
    // Turns away overlong forms, values past the Unicode range and encoded surrogates. E0 80 80
    // passes the byte tests but has the value 0, below the minimum of 0x800.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    return n;
}

} // namespace

// Goes by the lead byte alone. A stray continuation byte counts as a sequence of one, and the old
// five-byte and six-byte leads keep their lengths so that decodeUtf8 skips such a sequence as a
// whole.
int32_t utf8SequenceLength(uint8_t lead)
{
    if (lead < 0xC0)
        return 1;
    if (lead < 0xE0)
        return 2;
    if (lead < 0xF0)
        return 3;
    if (lead < 0xF8)
        return 4;
    return lead < 0xFC ? 5 : 6;
}

// The lenient decoder. Without an output buffer it only counts units; with one it returns the
// number written and adds no terminator. Too little room returns 0 and empties the buffer.
int32_t decodeUtf8(const uint8_t* bytes, int32_t byteCount, char16_t* out, int32_t outCapacity)
{
    if (!bytes || byteCount <= 0)
        return 0;
    if (!out)
        return countUtf8Units(bytes, byteCount);
    char16_t* position = out;
    char16_t* const end = out + (outCapacity > 0 ? outCapacity : 0);
    int32_t i = 0;
    while (i < byteCount) {
        const int32_t n = utf8SequenceLength(bytes[i]);
        // A sequence cut off by the end of input writes one zero unit, counted in the result, and
        // ends decoding: 'a' followed by C3 returns 2. Two free units are demanded although one is
        // written.
        if (byteCount - i < n) {
            if (end - position < 2)
                return outCapacity > 0 ? emptied(out) : 0;
            *position++ = 0;
            return int32_t(position - out);
        }
        const uint32_t value = accumulate(bytes + i, n);
        i += n;
        // Values above 16 bits become a surrogate pair: 0x1F600 less 0x10000 is 0xF600, giving
        // D83D and DE00. The low half can use the value directly, as 0x10000 has no bits in the
        // lower ten.
        if (value >= 0x10000 && value <= 0x10FFFF) {
            if (end - position < 2)
                return outCapacity > 0 ? emptied(out) : 0;
            *position++ = char16_t(0xD800 + ((value - 0x10000) >> 10));
            *position++ = char16_t(0xDC00 + (value & 0x3FF));
            continue;
        }
        if (end - position < 1)
            return outCapacity > 0 ? emptied(out) : 0;
        // Encoded surrogates and values beyond U+10FFFF are replaced by U+FFFD, so the output has
        // surrogates only in pairs made above.
        const bool plain = value <= 0xFFFF && !(value >= 0xD800 && value <= 0xDFFF);
        *position++ = plain ? char16_t(value) : kReplacement;
    }
    return int32_t(position - out);
}

char16_t* utf8ToUtf16(const char* text)
{
    if (!text)
        return nullptr;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text);
    const size_t length = std::strlen(text);
    if (length >= size_t(INT32_MAX))
        TVgc::GCHeap::failTooLarge();
    // No sequence decodes to more units than it has bytes, so one unit per byte and a terminator
    // are always enough.
    char16_t* units = allocateUnits<char16_t>(int64_t(length) + 1);
    int32_t count = 0;
    // Takes the leading bytes below 0xC0 one to one, which is what decodeUtf8 would do with them.
    while (size_t(count) < length && bytes[count] < 0xC0) {
        units[count] = bytes[count];
        ++count;
    }
    const int32_t rest = int32_t(length) - count;
    int32_t decoded = decodeUtf8(bytes + count, rest, units + count, rest);
    // Drops the zero unit left by a cut-off last sequence, so that it does not count as text.
    if (decoded > 0 && units[count + decoded - 1] == 0)
        --decoded;
    count += decoded;
    // Text that was not empty but decoded to nothing, such as a lone C3, gives null. An empty text
    // gives an empty result instead.
    if (length > 0 && count == 0) {
        TVgc::systemFree(units);
        return nullptr;
    }
    // Trades one copy for the unused tail: 1000 bytes that decode to 871 units leave 129 spare and
    // are copied, while 872 units stay in the first buffer.
    if (int64_t(length) - count >= kShrinkThreshold) {
        char16_t* exact = allocateUnits<char16_t>(int64_t(count) + 1);
        std::memcpy(exact, units, size_t(count) * sizeof(char16_t));
        TVgc::systemFree(units);
        units = exact;
    }
    units[count] = 0;
    return units;
}

bool isStrictUtf8(const uint8_t* bytes, size_t byteCount)
{
    size_t i = 0;
    while (i < byteCount) {
        const int32_t n = strictSequenceLength(bytes + i, byteCount - i);
        if (n == 0)
            return false;
        i += size_t(n);
    }
    return true;
}

// The output needs room for byteCount units. Each rejected byte gives one U+FFFD and decoding
// resumes at the very next byte, so E2 82 41 becomes FFFD FFFD 0041.
int32_t decodeUtf8Strict(const uint8_t* bytes, int32_t byteCount, char16_t* out)
{
    int32_t written = 0;
    int32_t i = 0;
    while (i < byteCount) {
        const int32_t n = strictSequenceLength(bytes + i, size_t(byteCount - i));
        if (n == 0) {
            out[written++] = kReplacement;
            ++i;
            continue;
        }
        // A capacity of n units is enough, because a valid sequence of n bytes never gives more
        // than n units.
        written += decodeUtf8(bytes + i, n, out + written, n);
        i += n;
    }
    return written;
}

// A return of 4 means that nextUnit was used too and the caller must skip it. A high surrogate
// without its partner is written as U+FFFD, while a lone low surrogate is encoded as an ordinary
// three-byte value. 0 means no room, with nothing written.
int32_t encodeUtf8Char(char16_t unit, char16_t nextUnit, uint8_t* dst, const uint8_t* end)
{
    uint32_t value = unit;
    if (isHighSurrogate(unit))
        value = isLowSurrogate(nextUnit) ? 0x10000 + ((uint32_t(unit) - 0xD800) << 10) + (nextUnit - 0xDC00) : kReplacement;
    const int32_t n = value < 0x80 ? 1 : value < 0x800 ? 2 : value < 0x10000 ? 3 : 4;
    if (end - dst < n)
        return 0;
    // Filled from the last byte back, six bits at a time. For 0xE9 the second byte is A9, and the
    // 3 left over joins the mark C0 to make C3.
    for (int32_t i = n - 1; i > 0; --i) {
        dst[i] = uint8_t(0x80 | (value & 0x3F));
        value >>= 6;
    }
    dst[0] = uint8_t(value | kFirstByteMarks[n]);
    return n;
}

int32_t encodeUtf16(const char16_t* units, int32_t count, uint8_t* out, int32_t outLength)
{
    if (!units || count <= 0)
        return 0;
    // Without a buffer the answer is an upper bound: a surrogate pair counts as 6 bytes here but
    // is written as 4.
    if (!out) {
        int32_t needed = 0;
        for (int32_t i = 0; i < count; ++i)
            needed += units[i] < 0x80 ? 1 : units[i] < 0x800 ? 2 : 3;
        return needed;
    }
    uint8_t* position = out;
    const uint8_t* const end = out + (outLength > 0 ? outLength : 0);
    for (int32_t i = 0; i < count; ++i) {
        const char16_t next = i + 1 < count ? units[i + 1] : 0;
        const int32_t n = encodeUtf8Char(units[i], next, position, end);
        if (n == 0) {
            if (outLength > 0)
                out[0] = 0;
            return 0;
        }
        position += n;
        // Four bytes came from a pair, so its low half is stepped over.
        i += n == 4 ? 1 : 0;
    }
    return int32_t(position - out);
}

// Null or empty input gives a new empty text, not null. The length can be taken before any swap,
// since a zero unit is zero in either byte order.
char* utf16ToUtf8(const char16_t* units, bool bigEndian)
{
    if (!units || !units[0])
        return newEmptyText();
    const int32_t count = utf16Length(units);
    char16_t* swapped = bigEndian ? swappedCopy(units, count) : nullptr;
    const char16_t* source = swapped ? swapped : units;
    // Three bytes per unit is the worst case, as a pair needs only four bytes for its two units.
    const int64_t size = int64_t(count) * 3 + 1;
    if (size > INT32_MAX)
        TVgc::GCHeap::failTooLarge();
    uint8_t* text = allocateUnits<uint8_t>(size);
    const int32_t written = encodeUtf16(source, count, text, int32_t(size));
    TVgc::systemFreeNonNull(swapped);
    if (written == 0) {
        TVgc::systemFree(text);
        return nullptr;
    }
    text[written] = 0;
    return reinterpret_cast<char*>(text);
}

// Builds each unit from single bytes, so neither alignment nor the host's byte order matters. 00
// 41 is 0x0041 as big-endian and 0x4100 otherwise. An odd last byte is dropped.
std::u16string utf16UnitsOfBytes(std::string_view bytes, bool bigEndian)
{
    std::u16string units(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i) {
        const uint8_t first = uint8_t(bytes[2 * i]);
        const uint8_t second = uint8_t(bytes[2 * i + 1]);
        units[i] = bigEndian ? char16_t(first << 8 | second) : char16_t(second << 8 | first);
    }
    return units;
}

std::string utf16BytesToUtf8(std::string_view bytes, bool bigEndian)
{
    const std::u16string units = utf16UnitsOfBytes(bytes, bigEndian);
    // Sized for the worst case and cut back to the written length below. Embedded zero units are
    // kept, since the length comes from the view; a leading byte order mark is converted like
    // other text.
    const int64_t size = int64_t(units.size()) * 3;
    if (size > INT32_MAX)
        TVgc::GCHeap::failTooLarge();
    std::string utf8(size_t(size), '\0');
    const int32_t written = encodeUtf16(units.data(), int32_t(units.size()), reinterpret_cast<uint8_t*>(utf8.data()),
                                        int32_t(size));
    utf8.resize(size_t(written));
    return utf8;
}

// No mark is reported as the system encoding. The tests run left to right, so the third byte is
// read only after two non-zero ones matched, and a two-byte text is not read past its terminator.
int32_t detectByteOrderMark(const char* text)
{
    if (!text || !text[0] || !text[1])
        return kEncodingSystem;
    const uint8_t* b = reinterpret_cast<const uint8_t*>(text);
    if (b[0] == 0xFE && b[1] == 0xFF)
        return kEncodingUtf16BigEndian;
    if (b[0] == 0xFF && b[1] == 0xFE)
        return kEncodingUtf16;
    if (b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF)
        return kEncodingUtf8;
    return kEncodingSystem;
}

// The encoding decides whether the pointer is read as bytes or as 16-bit units, so a wrong one
// misreads the memory. UTF-8 is copied without a check, and an unknown encoding gives an empty
// text. The UTF-16 cases can return null when the conversion does.
char* convertToNarrow(const void* text, int32_t encoding, bool flag)
{
    if (!text)
        return newEmptyText();
    const char* narrow = static_cast<const char*>(text);
    const char16_t* wide = static_cast<const char16_t*>(text);
    switch (encoding) {
    case kEncodingUtf8:
        return copyText(narrow);
    case kEncodingUtf16BigEndian:
    case kEncodingUtf16:
        if (!wide[0])
            return newEmptyText();
        return utf16ToUtf8(wide, encoding == kEncodingUtf16BigEndian);
    case kEncodingLatin1:
    case kEncodingMacRoman:
    case kEncodingWindowsLatin1:
    case kEncodingSystem:
        return copyText(host::codePageToUtf8(narrow, encoding, flag).c_str());
    default:
        return newEmptyText();
    }
}

// Converts from the system encoding only when the version is 6 or more, the flag is set and the
// text has a byte from 0x80 up. Otherwise the result is a plain copy. It is never null, as a
// failed conversion becomes an empty text.
char* narrowForVersion(const char* text, int32_t swfVersion, bool flag)
{
    if (!text)
        return newEmptyText();
    if (isAsciiText(text) || !(swfVersion < 6 || flag))
        return copyText(text);
    if (swfVersion < 6)
        return copyText(text);
    char* converted = convertToNarrow(text, kEncodingSystem, true);
    return converted ? converted : newEmptyText();
}

bool isAsciiText(const char* text)
{
    if (!text)
        return true;
    for (const uint8_t* p = reinterpret_cast<const uint8_t*>(text); *p; ++p) {
        if (*p & 0x80)
            return false;
    }
    return true;
}

int32_t utf16Length(const char16_t* units)
{
    int32_t count = 0;
    while (units[count]) {
        if (++count == INT32_MAX)
            TVgc::GCHeap::failTooLarge();
    }
    return count;
}

// Copies up to and including the terminator with no limit, so dst must have room for
// utf16Length(src) + 1 units.
void utf16Copy(char16_t* dst, const char16_t* src)
{
    while ((*dst++ = *src++) != 0) {
    }
}

// Orders by 16-bit unit, not by code point, so a surrogate pair sorts before U+E000 and above. The
// first difference decides, and a shorter text sorts first because its terminator is the smaller
// unit.
int32_t compareUtf16(const char16_t* a, const char16_t* b)
{
    for (;; ++a, ++b) {
        if (*a != *b || !*a)
            return int32_t(*a) - int32_t(*b);
    }
}

// Stops at a shared terminator even when n is larger. An n of zero or less compares as equal.
int32_t compareUtf16N(const char16_t* a, const char16_t* b, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) {
        if (a[i] != b[i] || !a[i])
            return int32_t(a[i]) - int32_t(b[i]);
    }
    return 0;
}

// The sign comes from the lower-case forms, so '_' (0x5F) sorts before 'A', which is compared as
// 0x61.
int32_t compareUtf16NoCaseN(const char16_t* a, const char16_t* b, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) {
        const char16_t x = razuvez::UnicodeCase::toLower(a[i]);
        const char16_t y = razuvez::UnicodeCase::toLower(b[i]);
        if (x != y || !x)
            return int32_t(x) - int32_t(y);
    }
    return 0;
}

// Maps one unit to one unit, so the length stays the same and the text can be changed in place.
void toUpperUtf16(char16_t* units)
{
    for (; *units; ++units)
        *units = razuvez::UnicodeCase::toUpper(*units);
}

void toLowerUtf16(char16_t* units)
{
    for (; *units; ++units)
        *units = razuvez::UnicodeCase::toLower(*units);
}

char16_t windowsLatin1ToUnit(uint8_t byte)
{
    return byte >= 0x80 && byte <= 0x9F ? kWindowsLatin1High[byte - 0x80] : char16_t(byte);
}

char16_t macRomanToUnit(uint8_t byte)
{
    return byte < 0x80 ? char16_t(byte) : kMacRomanHigh[byte - 0x80];
}

bool unitToWindowsLatin1(char16_t unit, uint8_t& byte)
{
    // Units equal to their byte are settled without a search. 0x80 to 0x9F must go through the
    // table: U+0081 is an entry and maps to 0x81, but U+0080 is not, and gives false with byte
    // unchanged.
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) {
        byte = uint8_t(unit);
        return true;
    }
    const char16_t* found = std::find(std::begin(kWindowsLatin1High), std::end(kWindowsLatin1High), unit);
    if (found == std::end(kWindowsLatin1High))
        return false;
    byte = uint8_t(0x80 + (found - kWindowsLatin1High));
    return true;
}

bool unitToMacRoman(char16_t unit, uint8_t& byte)
{
    if (unit < 0x80) {
        byte = uint8_t(unit);
        return true;
    }
    // Every unit from 0x80 up is searched for, as the upper half does not follow Latin-1: U+00C4
    // is entry 0 and so byte 0x80.
    const char16_t* found = std::find(std::begin(kMacRomanHigh), std::end(kMacRomanHigh), unit);
    if (found == std::end(kMacRomanHigh))
        return false;
    byte = uint8_t(0x80 + (found - kMacRomanHigh));
    return true;
}

// No bounds are checked and no terminator is written: out must have room for three bytes per input
// byte, the longest form in the table.
size_t windowsLatin1ToUtf8(const uint8_t* bytes, size_t length, uint8_t* out)
{
    uint8_t* position = out;
    size_t i = 0;
    while (i < length) {
        const size_t run = asciiRunLength(bytes + i, length - i);
        std::memcpy(position, bytes + i, run);
        position += run;
        i += run;
        // A run can reach the end of the input, and the read below would then go past it.
        if (i == length)
            break;
        const uint8_t byte = bytes[i++];
        // The run stopped here, so the byte is at least 0x80 and the table index cannot be
        // negative. From 0xA0 up the byte is its own code point and takes two bytes: E9 becomes C3
        // A9.
        if (byte < 0xA0) {
            const Utf8Form& form = kWindowsLatin1HighUtf8[byte - 0x80];
            std::memcpy(position, form.bytes, form.length);
            position += form.length;
        } else {
            *position++ = uint8_t(0xC0 | byte >> 6);
            *position++ = uint8_t(0x80 | (byte & 0x3F));
        }
    }
    return size_t(position - out);
}

// Writes one byte for each sequence or stray byte it consumes, so out needs at most length bytes.
// No terminator is added.
size_t utf8ToWindowsLatin1(const uint8_t* bytes, size_t length, uint8_t* out)
{
    uint8_t* position = out;
    size_t i = 0;
    while (i < length) {
        const size_t run = asciiRunLength(bytes + i, length - i);
        std::memcpy(position, bytes + i, run);
        position += run;
        i += run;
        if (i == length)
            break;
        const uint8_t lead = bytes[i];
        const size_t available = length - i;
        // Stray continuation bytes and C0 are copied through unchanged as single bytes.
        if (lead < 0xC1) {
            *position++ = lead;
            ++i;
        } else if (lead <= 0xC3) {
            // Leads C1 to C3 cover results that fit in one byte: for C3 A9 the shift leaves C0,
            // and the low six bits 29 make E9. The second byte is not checked to be a
            // continuation. With no second byte a '?' ends the output.
            if (available < 2) {
                *position++ = '?';
                break;
            }
            *position++ = uint8_t(lead << 6 | (bytes[i + 1] & 0x3F));
            i += 2;
        } else {
            size_t consumed = 0;
            const uint8_t high = windowsLatin1HighOf(bytes + i, available, consumed);
            // A character without a Windows-1252 byte becomes one '?' for its whole sequence. The
            // claimed length is cut to what remains, so the index never passes the end.
            if (!high)
                consumed = std::min(size_t(utf8SequenceLength(lead)), available);
            *position++ = high ? high : uint8_t('?');
            i += consumed;
        }
    }
    return size_t(position - out);
}

// The Windows numbers for UTF-16: 1200 is little-endian and 1201 big-endian.
bool isUtf16CodePage(int32_t codePage)
{
    return codePage == 1200 || codePage == 1201;
}

// Swaps the bytes of each unit for 1201 alone; any other number gets an unchanged copy, terminator
// included.
char16_t* copyUtf16ForCodePage(const char16_t* units, int32_t codePage)
{
    const int32_t count = utf16Length(units);
    if (codePage == 1201)
        return swappedCopy(units, count);
    char16_t* copy = allocateUnits<char16_t>(int64_t(count) + 1);
    std::memcpy(copy, units, (size_t(count) + 1) * sizeof(char16_t));
    return copy;
}

void* allocateCollectorUnits(size_t header, TVgc::GC* gc, int64_t count)
{
    // The header size already includes the first unit, hence count - 1: a header of 2 with a count
    // of 4 asks for 8 bytes. The 64-bit sum lets the test below catch sizes past 32 bits.
    const int64_t size = int64_t(header) + 2 * (count - 1);
    if (count < 0 || size < 0 || size > int64_t(UINT32_MAX))
        TVgc::GCHeap::failTooLarge();
    // Zeroed memory matters to callers such as newUnits, which rely on it for the terminator.
    return gc->allocate(size_t(size), TVgc::GC::Zero);
}

} // namespace coreplayer
