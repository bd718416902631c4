#include "vm/builtins/bytes/DataInput.h"

#include <algorithm>

#include "vm/builtins/bytes/Amf3Reader.h"
#include "vm/builtins/bytes/Amf3Session.h"
#include "vm/core/Toplevel.h"

namespace razuvez {

namespace {
constexpr int32_t kEndOfFileError = 2030;
constexpr int32_t kInvalidArgument = 1508;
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

double DataInput::readDouble()
{
    double value;
    readOrdered(&value, sizeof value);
    return value;
}

Atom DataInput::readObject()
{
    Toplevel* toplevel = streamToplevel();
    if (objectEncoding() < kAmf3)
        toplevel->throwArgumentErrorCString(kInvalidArgument, "objectEncoding");
    Amf3Session session(toplevel);
    return readAmf3Value(session);
}

Atom DataInput::readAmf3Value(Amf3Session& session)
{
    return Amf3Reader(session, *this).readValue();
}

} // namespace razuvez
