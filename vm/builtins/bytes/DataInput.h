#pragma once

// The typed readers every input byte stream shares, over the stream's own
// byte source.

#include <cstdint>

#include "vm/builtins/bytes/DataIOBase.h"
#include "vm/core/Atom.h"

namespace razuvez {

class Amf3Session;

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
    double readDouble();

    // One value in a session of its own: the encoding must be AMF3
    // (ArgumentError 1508 otherwise).
    Atom readObject();
    // One value with its marker, through the session's reference tables.
    Atom readAmf3Value(Amf3Session& session);

private:
    void readOrdered(void* destination, uint32_t count);
};

} // namespace razuvez
