#pragma once

// The typed writers every output byte stream shares, over the stream's own
// byte sink.

#include <cstdint>

#include "vm/builtins/bytes/DataIOBase.h"
#include "vm/core/Atom.h"

namespace razuvez {

class Amf3Session;
class ByteArray;
class String;

class DataOutput : public virtual DataIOBase {
public:
    virtual void write(const void* source, uint32_t count) = 0;

    void writeBoolean(bool value);
    void writeU8(uint8_t value);
    void writeU16(uint16_t value);
    void writeU32(uint32_t value);
    void writeFloat(float value);
    void writeDouble(double value);
    // TypeError 2007 naming "value" for null; RangeError 2006 beyond 65535
    // bytes of UTF-8.
    void writeUTF(String* value);
    void writeUTFBytes(String* value);
    // The text in the character set's code page, written by the toplevel.
    void writeMultiByte(String* value, String* charSet);
    // count bytes of the source from offset (clamped to its length); 0 means
    // the rest, and more than the rest raises RangeError 2006.
    void writeBytes(ByteArray& source, uint32_t offset, uint32_t count);

    // One value in a session of its own: the encoding must be AMF3
    // (ArgumentError 1508 otherwise).
    void writeObject(Atom value);
    // One value with its marker, through the session's reference tables.
    void writeAmf3Value(Amf3Session& session, Atom value);

private:
    void writeOrdered(const void* source, uint32_t count);
};

} // namespace razuvez
