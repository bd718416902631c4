#include "vm/builtins/bytes/DataOutput.h"

#include <algorithm>
#include <cstring>

#include "vm/builtins/bytes/Amf3Session.h"
#include "vm/builtins/bytes/Amf3Writer.h"
#include "vm/core/Toplevel.h"

namespace razuvez {

namespace {
constexpr int32_t kInvalidArgument = 1508;
}

void DataOutput::writeOrdered(const void* source, uint32_t count)
{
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

void DataOutput::writeDouble(double value)
{
    writeOrdered(&value, sizeof value);
}

void DataOutput::writeObject(Atom value)
{
    Toplevel* toplevel = streamToplevel();
    if (objectEncoding() < kAmf3)
        toplevel->throwArgumentErrorCString(kInvalidArgument, "objectEncoding");
    Amf3Session session(toplevel);
    writeAmf3Value(session, value);
}

void DataOutput::writeAmf3Value(Amf3Session& session, Atom value)
{
    Amf3Writer(session, *this).writeValue(value);
}

} // namespace razuvez
