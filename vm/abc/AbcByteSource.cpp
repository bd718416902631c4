#include "vm/abc/AbcByteSource.h"

namespace razuvez {

AbcByteSource* AbcByteSource::create(TVgc::GC* gc, const uint8_t* bytes, uint32_t length)
{
    // Pointer-free: the bytes are never collector memory.
    return new (gc, 0) AbcByteSource(bytes, length);
}

} // namespace razuvez
