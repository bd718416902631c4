/*
 * Turns typed values into bytes for the stream's virtual write(). Numbers wider than a byte go
 * through writeOrdered, text is converted to UTF-8 or a code page first, and object values go to
 * the toplevel or to a writer over the caller's session. Null and range checks come before the
 * first byte is written, so a refused value leaves no partial output.
 */
#include "vm/builtins/bytes/DataOutput.h"

#include <algorithm>
#include <cstring>

#include "vm/builtins/bytes/Amf3Session.h"
#include "vm/builtins/bytes/Amf3Writer.h"
#include "vm/builtins/bytes/ByteArray.h"
#include "vm/core/ErrorIds.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/Toplevel.h"

namespace razuvez {

namespace {
constexpr int32_t kIndexOutOfBounds = 2006;
constexpr uint32_t kLongestUTF = 0xFFFF;
} // namespace

void DataOutput::writeOrdered(const void* source, uint32_t count)
{
    // A copy, so that the swap leaves the caller's value alone. Eight bytes fit a double, the
    // widest value passed here; a wider one needs a larger buffer.
    uint8_t bytes[8];
    std::memcpy(bytes, source, count);
    if (needsByteSwap())
        std::reverse(bytes, bytes + count);
    write(bytes, count);
}

void DataOutput::writeBoolean(bool value)
{
    writeU8(value ? 1 : 0);
}

void DataOutput::writeU8(uint8_t value)
{
    write(&value, 1);
}

void DataOutput::writeU16(uint16_t value)
{
    writeOrdered(&value, sizeof value);
}

void DataOutput::writeU32(uint32_t value)
{
    writeOrdered(&value, sizeof value);
}

void DataOutput::writeFloat(float value)
{
    writeOrdered(&value, sizeof value);
}

void DataOutput::writeUTF(String* value)
{
    if (!value)
        streamToplevel()->throwTypeErrorName(kErrNullArgument, "value");
    StringUtf8View utf8(value);
    const uint32_t length = uint32_t(utf8.length());
    // The limit is on encoded bytes, not characters, because the prefix has 16 bits: 40000 letters
    // of two bytes each make 80000 and are refused.
    if (length > kLongestUTF)
        streamToplevel()->throwRangeError(kIndexOutOfBounds);
    writeU16(uint16_t(length));
    write(utf8.c_str(), length);
}

void DataOutput::writeUTFBytes(String* value)
{
    if (!value)
        streamToplevel()->throwTypeErrorName(kErrNullArgument, "value");
    StringUtf8View utf8(value);
    write(utf8.c_str(), uint32_t(utf8.length()));
}

void DataOutput::writeBytes(ByteArray& source, uint32_t offset, uint32_t count)
{
    const uint32_t length = source.length();
    // With 10 source bytes, offset 4 and count 0 write 6 bytes, offset 4 and count 7 raise, and
    // offset 20 is clamped to 10, where count 0 writes nothing.
    offset = std::min(offset, length);
    const uint32_t rest = length - offset;
    if (count == 0)
        count = rest;
    if (count > rest)
        streamToplevel()->throwRangeError(kIndexOutOfBounds);
    if (count)
        write(source.buffer()->data() + offset, count);
}

void DataOutput::writeDouble(double value)
{
    writeOrdered(&value, sizeof value);
}

void DataOutput::writeMultiByte(String* value, String* charSet)
{
    Toplevel* toplevel = streamToplevel();
    toplevel->writeMultiByte(toplevel->charsetToCodePage(charSet), value, *this);
}

void DataOutput::writeObject(Atom value) { streamToplevel()->writeAmfObject(objectEncoding(), *this, value); }

void DataOutput::writeAmf3Value(Amf3Session& session, Atom value)
{
    Amf3Writer(session, *this).writeValue(value);
}

} // namespace razuvez
