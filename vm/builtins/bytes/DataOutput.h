#pragma once

// The typed writers every output byte stream shares, over the stream's own
// byte sink.

#include <cstdint>

#include "vm/builtins/bytes/DataIOBase.h"
#include "vm/core/Atom.h"

namespace razuvez {

class Amf3Session;

class DataOutput : public virtual DataIOBase {
public:
    virtual void write(const void* source, uint32_t count) = 0;

    void writeBoolean(bool value);
    void writeU8(uint8_t value);
    void writeU16(uint16_t value);
    void writeU32(uint32_t value);
    void writeDouble(double value);

    // One value in a session of its own: the encoding must be AMF3
    // (ArgumentError 1508 otherwise).
    void writeObject(Atom value);
    // One value with its marker, through the session's reference tables.
    void writeAmf3Value(Amf3Session& session, Atom value);

private:
    void writeOrdered(const void* source, uint32_t count);
};

} // namespace razuvez
