#pragma once

// The bytes of one ABC block as a collector object that a pool references, so
// that whoever keeps the pool keeps the description of where its strings and
// method records lie. The bytes themselves are not copied: they belong to a
// compiled-code record (static data) or to the caller of the load, which must
// keep them for as long as the pool lives.

#include <cstdint>

#include "vm/gc/GCObject.h"

namespace razuvez {

class AbcByteSource : public TVgc::GCObject {
public:
    static AbcByteSource* create(TVgc::GC* gc, const uint8_t* bytes, uint32_t length);

    const uint8_t* bytes() const { return m_bytes; }
    uint32_t length() const { return m_length; }
    const uint8_t* end() const { return m_bytes + m_length; }

private:
    AbcByteSource(const uint8_t* bytes, uint32_t length) : m_bytes(bytes), m_length(length) {}

    const uint8_t* m_bytes;
    uint32_t m_length;
};

} // namespace razuvez
