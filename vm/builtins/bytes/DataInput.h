#pragma once

// The typed readers every input byte stream shares, over the stream's own
// byte source.

#include <cstdint>

#include "vm/builtins/bytes/DataIOBase.h"
#include "vm/core/Atom.h"

namespace razuvez {

class Amf3Session;
class ByteArray;
class String;

class DataInput : public virtual DataIOBase {
public:
    virtual uint32_t available() = 0;
    // Raises EOFError 2030 when fewer than count bytes are available.
    virtual void read(void* destination, uint32_t count) = 0;

    void checkAvailable(uint32_t count);
    [[noreturn]] void throwEOFError();

    bool readBoolean();
    uint8_t readU8();
    uint16_t readU16();
    uint32_t readU32();
    float readFloat();
    double readDouble();
    // A 16-bit length in the stream's order, then readUTFBytes of it.
    String* readUTF();
    // count bytes of UTF-8 after an optional byte-order mark, up to the
    // first NUL; the stream moves by count bytes in every case.
    String* readUTFBytes(uint32_t count);
    // count bytes (EOFError 2030 when fewer are left) as text of the
    // character set's code page, read by the toplevel.
    String* readMultiByte(uint32_t count, String* charSet);
    // count bytes into the target at offset, which grows to reach them:
    // EOFError 2030 before RangeError 2006 for an end past 32 bits.
    void readBytes(ByteArray& target, uint32_t offset, uint32_t count);

    // One value in a session of its own: the encoding must be AMF3
    // (ArgumentError 1508 otherwise).
    Atom readObject();
    // One value with its marker, through the session's reference tables.
    Atom readAmf3Value(Amf3Session& session);

private:
    void readOrdered(void* destination, uint32_t count);
};

} // namespace razuvez
