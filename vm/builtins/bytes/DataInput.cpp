/*
 * Builds typed reads out of the stream's virtual read() and available(). Multi-byte numbers go
 * through readOrdered, which puts them in machine order. Text and bulk reads check their whole
 * count first, so a short stream raises before a buffer is allocated or a target grows. Object
 * reads go to the toplevel, or to a reader over the caller's session.
 */
#include "vm/builtins/bytes/DataInput.h"

#include <algorithm>
#include <cstring>

#include "vm/builtins/bytes/Amf3ReadSession.h"
#include "vm/builtins/bytes/Amf3Session.h"
#include "vm/builtins/bytes/ByteArray.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/gc/GC.h"

namespace razuvez {

namespace {
constexpr int32_t kEndOfFileError = 2030;
constexpr int32_t kIndexOutOfBounds = 2006;
} // namespace

void DataInput::checkAvailable(uint32_t count)
{
    if (available() < count)
        throwEOFError();
}

void DataInput::throwEOFError()
{
    streamToplevel()->throwEOFError(kEndOfFileError);
}

void DataInput::readOrdered(void* destination, uint32_t count)
{
    read(destination, count);
    if (needsByteSwap()) {
        auto* bytes = static_cast<uint8_t*>(destination);
        // Big-endian bytes 12 34 load as 0x3412 on the little-endian machine; reversed in place
        // they give 0x1234.
        std::reverse(bytes, bytes + count);
    }
}

bool DataInput::readBoolean()
{
    return readU8() != 0;
}

uint8_t DataInput::readU8()
{
    uint8_t value;
    read(&value, 1);
    return value;
}

uint16_t DataInput::readU16()
{
    uint16_t value;
    readOrdered(&value, sizeof value);
    return value;
}

uint32_t DataInput::readU32()
{
    uint32_t value;
    readOrdered(&value, sizeof value);
    return value;
}

float DataInput::readFloat()
{
    float value;
    readOrdered(&value, sizeof value);
    return value;
}

String* DataInput::readUTF()
{
    return readUTFBytes(readU16());
}

String* DataInput::readUTFBytes(uint32_t count)
{
    checkAvailable(count);
    VmCore* core = streamToplevel()->core();
    if (count == 0)
        return core->emptyString();
    // A collector block: a raised error leaves it to the collector.
    TVgc::GC* gc = core->gc();
    auto* bytes = static_cast<uint8_t*>(gc->allocate(count, 0));
    read(bytes, count);
    const uint8_t* text = bytes;
    uint32_t length = count;
    // The count test keeps the three byte reads inside the buffer. For EF BB BF 41 00 42 the mark
    // is skipped, the length falls from 6 to 3, and the NUL cuts it to 1, giving "A" with all 6
    // bytes consumed.
    if (count >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        text += 3;
        length -= 3;
    }
    const auto* end = static_cast<const uint8_t*>(std::memchr(text, 0, length));
    if (end)
        length = uint32_t(end - text);
    String* result = core->newStringFromUtf8(reinterpret_cast<const char*>(text), int32_t(length));
    TVgc::GC::freeObject(bytes);
    return result;
}

void DataInput::readBytes(ByteArray& target, uint32_t offset, uint32_t count)
{
    checkAvailable(count);
    // Summed in 64 bits: offset 0xFFFFFFFF plus 2 would wrap to 1 in 32 and pass the test.
    const uint64_t end = uint64_t(offset) + count;
    if (end > UINT32_MAX)
        streamToplevel()->throwRangeError(kIndexOutOfBounds);
    // The target must reach end before read() fills its storage, and dataPointer() is taken only
    // afterwards because growing may move that storage. A count of 0 still extends a shorter
    // target to offset.
    if (end >= target.length())
        target.setLength(uint32_t(end));
    if (count)
        read(target.dataPointer() + offset, count);
}

double DataInput::readDouble()
{
    double value;
    readOrdered(&value, sizeof value);
    return value;
}

String* DataInput::readMultiByte(uint32_t count, String* charSet)
{
    checkAvailable(count);
    Toplevel* toplevel = streamToplevel();
    return toplevel->readMultiByte(toplevel->charsetToCodePage(charSet), count, *this);
}

Atom DataInput::readObject() { return streamToplevel()->readAmfObject(objectEncoding(), *this); }

Atom DataInput::readAmf3Value(Amf3Session& session)
{
    return Amf3ReadSession(session, *this).readValue();
}

} // namespace razuvez
