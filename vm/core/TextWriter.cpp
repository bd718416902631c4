/*
 * Turns numbers, characters and strings into bytes and hands them to one output: the sink when one
 * is set, else the stream, else nowhere. That choice is made in writeString and writeChars alone,
 * and the other methods end in one of these two. Numbers are first formatted in a local buffer.
 * The write methods return the writer so that calls can be chained.
 */
#include "vm/core/TextWriter.h"

#include <cstring>

#include "vm/core/MathUtils.h"
#include "vm/core/NumberText.h"
#include "vm/core/String.h"
#include "vm/core/StringOutputBuffer.h"
#include "vm/core/TextSink.h"
#include "vm/core/UnicodeUtils.h"
#include "vm/gc/WriteBarrier.h"

namespace razuvez {

namespace {

constexpr char kLowerDigits[] = "0123456789abcdef";
constexpr char kUpperDigits[] = "0123456789ABCDEF";

} // namespace

void TextWriter::setRedirect(TextSink* sink)
{
    // A writer inside a collector object keeps the marking invariant.
    TVgc::GC::writeBarrierAtSlot(&m_redirect, sink);
    // With the stream gone, a later call with a null sink leaves the writer dropping its output,
    // not returning to the stream.
    m_stream = nullptr;
}

TextWriter& TextWriter::writeString(const char* text)
{
    if (m_redirect)
        m_redirect->write(text);
    else if (m_stream)
        m_stream->writeCString(text);
    return *this;
}

TextWriter& TextWriter::writeChars(const char* text, size_t length)
{
    if (m_redirect)
        m_redirect->write(text, length);
    else if (m_stream)
        m_stream->write(text, length);
    return *this;
}

TextWriter& TextWriter::writeChar(char c)
{
    if (c == '\0')
        return *this;
    return writeChars(&c, 1);
}

TextWriter& TextWriter::writeCodePoint(uint32_t codePoint)
{
    // NUL is dropped as by writeChar; values with the top bit set have no encoding.
    if (codePoint == 0)
        return *this;
    uint8_t bytes[6];
    const int32_t length = UnicodeUtils::encodeUtf8Sequence(codePoint, bytes);
    return writeChars(reinterpret_cast<const char*>(bytes), size_t(length));
}

TextWriter& TextWriter::writeUtf16(const char16_t* units, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        writeCodePoint(units[i]);
    return *this;
}

TextWriter& TextWriter::writeInt(int32_t value)
{
    return writeDecimal(value, false);
}

TextWriter& TextWriter::writeUint(uint32_t value)
{
    return writeDecimal(value, true);
}

TextWriter& TextWriter::writeInt64(int64_t value)
{
    return writeDecimal(value, false);
}

TextWriter& TextWriter::writeUint64(uint64_t value)
{
    // The cast keeps the bits and the flag has them read as unsigned: the largest value arrives as
    // -1 and is still written as 18446744073709551615.
    return writeDecimal(static_cast<int64_t>(value), true);
}

TextWriter& TextWriter::writeDecimal(int64_t value, bool isUnsigned)
{
    if (value == 0)
        return writeString("0");
    if (value == 1)
        return writeString("1");
    char digits[24];
    // Goes in as the room in the array and comes back as the number of characters. The longest
    // results, such as -9223372036854775808, take 20.
    int32_t length = sizeof digits;
    const char* first = MathUtils::integerToDigits(value, digits + sizeof digits, length, 10, isUnsigned);
    return writeChars(first, size_t(length));
}

TextWriter& TextWriter::writeHex(uint64_t value)
{
    char digits[16];
    char* first = digits + sizeof digits;
    // The digits are filled in from the end, lowest first: 0x1F stores 'f', then '1'. Testing
    // after the step gives zero its single "0".
    do {
        *--first = kLowerDigits[value & 0xF];
        value >>= 4;
    } while (value);
    return writeChars(first, size_t(digits + sizeof digits - first));
}

TextWriter& TextWriter::writeHexWord64(uint64_t value)
{
    return writeFixedHex(value, 16);
}

TextWriter& TextWriter::writeHexByte(uint8_t value)
{
    return writeFixedHex(value, 2);
}

TextWriter& TextWriter::writeHexShort(uint16_t value)
{
    return writeFixedHex(value, 4);
}

// The digit count must not exceed 16, the size of the array. Short values get leading zeros, so
// 0xA in two digits is "0A".
TextWriter& TextWriter::writeFixedHex(uint64_t value, int digits)
{
    char text[16];
    for (int i = digits - 1; i >= 0; --i) {
        text[i] = kUpperDigits[value & 0xF];
        value >>= 4;
    }
    return writeChars(text, size_t(digits));
}

TextWriter& TextWriter::writeDouble(double value)
{
    NumberText text;
    MathUtils::convertDoubleToString(DoubleFormat::Shortest, 15, value, text);
    return writeChars(text.chars(), size_t(text.length()));
}

TextWriter& TextWriter::writeLatin1(const uint8_t* chars, size_t count)
{
    size_t start = 0;
    for (size_t i = 0; i < count; ++i) {
        // ASCII reads the same in UTF-8, so such bytes gather into a run written with one call. A
        // NUL or a high unit ends the run and goes through writeCodePoint, which drops the NUL.
        // For the units of "caf", 0xE9, "s", the run "caf" goes out, then the encoded 0xE9, and
        // start becomes 4 for the final "s".
        if (chars[i] < 0x80 && chars[i] != 0)
            continue;
        writeChars(reinterpret_cast<const char*>(chars) + start, i - start);
        writeCodePoint(chars[i]);
        start = i + 1;
    }
    return writeChars(reinterpret_cast<const char*>(chars) + start, count - start);
}

TextWriter& TextWriter::writeStringOrNull(const String* s)
{
    if (!s)
        return writeString("(null)");
    const size_t count = size_t(s->length());
    if (s->is8Bit())
        writeLatin1(s->chars8(), count);
    else
        writeUtf16(s->chars16(), count);
    // Must stay after the writes, which read the characters through raw pointers.
    String::keepAlive(s);
    return *this;
}

TextWriter& TextWriter::formatMessage(const char* format, const String* first, const String* second,
                                      const String* third)
{
    const String* const arguments[] = {first, second, third};
    const char* run = format;
    const char* p = format;
    for (; *p; ++p) {
        if (*p != '%')
            continue;
        writeChars(run, size_t(p - run));
        const char selector = p[1];
        // A '%' at the very end has no selector; the text before it is already written.
        if (selector == '\0')
            return *this;
        if (selector >= '1' && selector <= '3' && arguments[selector - '1'])
            writeStringOrNull(arguments[selector - '1']);
        // Moves onto the selector, and the loop's own step then passes it. The second '%' of "%%"
        // is therefore never taken as the start of another placeholder.
        ++p;
        run = p + 1;
    }
    return writeChars(run, size_t(p - run));
}

} // namespace razuvez
