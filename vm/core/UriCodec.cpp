/*
 * Each transform takes a UTF-16 view of its input and walks it from left to right. encode and
 * escape write ASCII into an output buffer and make the result from that; encode goes through
 * whole code points and their UTF-8 bytes, while escape works unit by unit. decode fills an
 * allocation sized in advance, and unescape appends one unit at a time. Malformed input makes
 * encode and decode answer null, while unescape keeps it as plain text.
 */
#include "vm/core/UriCodec.h"

#include <cstdint>

#include "vm/core/String.h"
#include "vm/core/StringOutputBuffer.h"
#include "vm/core/StringUtf16View.h"
#include "vm/core/TextWriter.h"
#include "vm/core/UnicodeUtils.h"
#include "vm/core/VmCore.h"
#include "vm/gc/GC.h"

namespace razuvez {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

bool isAlphanumeric(char16_t u)
{
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9');
}

// A 0 unit matches no set, because the loop ends at the set's own terminator.
bool isOneOf(char16_t u, const char* set)
{
    for (; *set; ++set) {
        if (u == char16_t(*set))
            return true;
    }
    return false;
}

bool isUriUnreserved(char16_t u) { return u < 128 && (isAlphanumeric(u) || isOneOf(u, "-_.!~*'()")); }

// Outside component mode encodeStep leaves these characters bare and decodeUnits leaves their
// escapes alone, so a change to the set affects both directions.
bool isUriReserved(char16_t u) { return u < 128 && isOneOf(u, "#$&+,/:;=?@"); }

// Not the URI set: "@", "+" and "/" stay plain here, while "~" becomes %7E and "!" becomes %21.
bool isEscapePlain(char16_t u) { return u < 128 && (isAlphanumeric(u) || isOneOf(u, "@*_+-./")); }

int32_t hexValue(char16_t u)
{
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

// The value of count hexadecimal digits at units, or -1 when one is missing
// or not a digit; the copy's 0 unit ends the digits.
int32_t hexNumber(const char16_t* units, int32_t count)
{
    // Callers ask for 2 or 4 digits, so the value stays within 0xFFFF and -1 cannot be mistaken
    // for a result.
    int32_t value = 0;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t digit = hexValue(units[i]);
        if (digit < 0)
            return -1;
        value = value * 16 + digit;
    }
    return value;
}

void writePercentByte(TextWriter& writer, uint32_t byte)
{
    writer.writeChar('%');
    writer.writeChar(kHexDigits[(byte >> 4) & 0xF]);
    writer.writeChar(kHexDigits[byte & 0xF]);
}

bool writeEscapedCodePoint(TextWriter& writer, uint32_t codePoint)
{
    // Six bytes, because the legacy pair arithmetic can give values of 0x4000000 and above.
    uint8_t bytes[6];
    const int32_t count = UnicodeUtils::encodeUtf8Sequence(codePoint, bytes);
    for (int32_t i = 0; i < count; ++i)
        writePercentByte(writer, bytes[i]);
    return count > 0;
}

// The pair of the oldest content: its own arithmetic, in 32 bits.
uint32_t legacyPairValue(uint32_t high, uint32_t low) { return high * 1024u + (low << 16) + 0x20A00000u; }

uint32_t pairValue(uint32_t high, uint32_t low) { return (high - 0xD800) * 1024 + (low - 0xDC00) + 0x10000; }

struct EncodeCursor {
    const char16_t* units;
    int32_t length;
    int32_t position = 0;
};

// The unit at the cursor and, for a pair, its second unit; false when the
// text is malformed there.
bool encodeStep(TextWriter& writer, EncodeCursor& cursor, bool component, bool legacyPairs)
{
    const char16_t u = cursor.units[cursor.position++];
    if (isUriUnreserved(u) || (!component && isUriReserved(u))) {
        writer.writeChar(char(u));
        return true;
    }
    if (UnicodeUtils::isLowSurrogate(u))
        return false;
    uint32_t codePoint = u;
    if (UnicodeUtils::isHighSurrogate(u)) {
        // The copy ends in a 0 unit, so the unit after the last is readable.
        const char16_t low = cursor.units[cursor.position];
        // This also refuses a high surrogate at the end of the text, since the 0 unit is no low
        // surrogate.
        if (!UnicodeUtils::isLowSurrogate(low))
            return false;
        ++cursor.position;
        codePoint = legacyPairs ? legacyPairValue(u, low) : pairValue(u, low);
    }
    // For D83D DE00 the standard arithmetic gives 0x1F600, written %F0%9F%98%80; the legacy one
    // gives 0x200F400, which takes the five-byte form and is written %FA%80%8F%90%80.
    return writeEscapedCodePoint(writer, codePoint);
}

// The oldest content counts a pair as one step, so its loop runs one step
// per pair beyond the text; the first such step reads the copy's 0 unit and
// writes %00, which that content sees. Steps past the 0 unit would read
// beyond the copy: they are not taken.
int32_t stepLimit(const EncodeCursor& cursor, bool legacyPairs)
{
    return legacyPairs ? cursor.length + 1 : cursor.length;
}

// On entry i is just past the lead's escape; each continuation escape moves it on by three units.
// A failure may leave i in the middle of a sequence, which is harmless because decodeUnits then
// gives up.
bool decodeMultiByte(const char16_t* units, int32_t length, int32_t& i, uint8_t lead, bool fourByteSequences,
                     char16_t*& out)
{
    int32_t n = 0;
    // Counts the leading one bits, which give the sequence length: 0xE2 is 11100010, so 3. A stray
    // continuation byte counts 1 and is refused below.
    while (n < 8 && (lead & (0x80 >> n)))
        ++n;
    if (n < 2 || n > 4 || (n == 4 && !fourByteSequences))
        return false;
    uint8_t bytes[4] = {lead};
    for (int32_t k = 1; k < n; ++k) {
        if (i + 3 > length || units[i] != '%')
            return false;
        const int32_t b = hexNumber(units + i + 1, 2);
        if (b < 0 || (b & 0xC0) != 0x80)
            return false;
        bytes[k] = uint8_t(b);
        i += 3;
    }
    // The decoder's long form accepts values up to 2^31, so the upper limit is tested here:
    // %F4%90%80%80 would be 0x110000. Overlong escapes such as %C0%80 fail in the decoder itself.
    uint32_t codePoint = 0;
    // A surrogate code point would come out as an unpaired unit.
    if (UnicodeUtils::decodeUtf8Sequence(bytes, n, codePoint, fourByteSequences) != n || codePoint > 0x10FFFF
        || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return false;
    // Two units come from four escapes of three units each, so the output still fits.
    if (codePoint > 0xFFFF) {
        codePoint -= 0x10000;
        *out++ = char16_t(0xD800 + (codePoint >> 10));
        *out++ = char16_t(0xDC00 + (codePoint & 0x3FF));
    } else {
        *out++ = char16_t(codePoint);
    }
    return true;
}

// Decodes into out, which has room for one unit per unit of the text; the
// number of units written, or -1 for malformed input.
int32_t decodeUnits(const char16_t* units, int32_t length, bool component, bool fourByteSequences, char16_t* out)
{
    // Output never outgrows the text: a plain unit gives one unit, a decoded escape of three units
    // gives one, and a kept escape gives its own three.
    char16_t* const start = out;
    int32_t i = 0;
    while (i < length) {
        if (units[i] != '%') {
            *out++ = units[i++];
            continue;
        }
        // The length test comes first, so a text that ends in "%4" is refused without looking for
        // the second digit.
        const int32_t b = i + 3 <= length ? hexNumber(units + i + 1, 2) : -1;
        if (b < 0)
            return -1;
        const int32_t escapeStart = i;
        i += 3;
        if (b >= 0x80) {
            if (!decodeMultiByte(units, length, i, uint8_t(b), fourByteSequences, out))
                return -1;
        } else if (!component && isUriReserved(char16_t(b))) {
            // Copied from the text, not written anew, so "%2f" keeps its lower-case digit.
            // Decoding it would turn an escaped separator into a real one.
            for (int32_t k = escapeStart; k < i; ++k)
                *out++ = units[k];
        } else {
            *out++ = char16_t(b);
        }
    }
    return int32_t(out - start);
}

// The buffer holds only ASCII, so reading it as UTF-8 gives one character per byte.
String* bufferText(VmCore* core, const StringOutputBuffer& buffer)
{
    return core->newStringFromUtf8(buffer.text(), buffer.length());
}

} // namespace

String* UriCodec::encode(VmCore* core, String* s, bool component, bool legacyPairs)
{
    StringUtf16View view(s);
    StringOutputBuffer buffer(core->gc());
    TextWriter writer(&buffer);
    EncodeCursor cursor{view.c_str(), view.length()};
    const int32_t limit = stepLimit(cursor, legacyPairs);
    // Steps and position are limited separately because a pair is one step but two units. In
    // legacy mode a text of one pair has length 2 and limit 3: step 0 takes the pair, step 1 reads
    // the 0 unit and writes %00, and position 3 ends the loop.
    for (int32_t step = 0; step < cursor.length && cursor.position < limit; ++step) {
        if (!encodeStep(writer, cursor, component, legacyPairs))
            return nullptr;
    }
    return bufferText(core, buffer);
}

String* UriCodec::decode(VmCore* core, String* s, bool component, bool fourByteSequences)
{
    StringUtf16View view(s);
    const int32_t length = view.length();
    // Returning early keeps the allocation below from being asked for zero bytes.
    if (length == 0)
        return core->emptyString();
    auto* out = static_cast<char16_t*>(core->gc()->allocate(2 * size_t(length), 0));
    const int32_t count = decodeUnits(view.c_str(), length, component, fourByteSequences, out);
    String* result = count < 0 ? nullptr : core->newStringFromUtf16(out, count);
    // Freed for malformed input too, and only after the string has been made from it.
    TVgc::GC::freeObject(out);
    return result;
}

String* UriCodec::escape(VmCore* core, String* s)
{
    StringUtf16View view(s);
    StringOutputBuffer buffer(core->gc());
    TextWriter writer(&buffer);
    // Units are written by value, not as UTF-8: 0xE9 becomes %E9, 0x20AC becomes %u20AC, and a
    // surrogate pair becomes two %u escapes.
    for (int32_t i = 0; i < view.length(); ++i) {
        const char16_t u = view.c_str()[i];
        if (isEscapePlain(u)) {
            writer.writeChar(char(u));
        } else if (u >= 256) {
            writer.writeString("%u");
            writer.writeChar(kHexDigits[u >> 12]);
            writer.writeChar(kHexDigits[(u >> 8) & 0xF]);
            writer.writeChar(kHexDigits[(u >> 4) & 0xF]);
            writer.writeChar(kHexDigits[u & 0xF]);
        } else {
            writePercentByte(writer, u);
        }
    }
    return bufferText(core, buffer);
}

String* UriCodec::unescape(VmCore* core, String* s)
{
    StringUtf16View view(s);
    const char16_t* units = view.c_str();
    const int32_t length = view.length();
    String* result = core->emptyString();
    int32_t i = 0;
    while (i < length) {
        char16_t unit = units[i++];
        if (unit == '%') {
            // The long form needs six units, "%u" and four digits. In "%u12" the short form is
            // tried instead, "u" is no digit, and the text stays as it is.
            const bool wide = length - (i - 1) >= 6 && units[i] == 'u';
            const int32_t digitsAt = wide ? i + 1 : i;
            const int32_t digits = wide ? 4 : 2;
            const int32_t value = digitsAt + digits <= length ? hexNumber(units + digitsAt, digits) : -1;
            // When the digits are bad, i stays just past the "%", so the "%" is kept and the units
            // after it are read as ordinary text.
            if (value >= 0) {
                unit = char16_t(value);
                i = digitsAt + digits;
            }
        }
        // appendChars answers the extended string, which must replace result.
        result = result->appendChars(nullptr, &unit, 1, String::k16);
    }
    return result;
}

} // namespace razuvez
