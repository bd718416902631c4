#pragma once

// What several sources of the library's cryptography share and no caller
// of it sees.

#include <cstdint>

#include "player/net/rtmfp/base/ByteBuffer.h"
#include "player/net/rtmfp/base/RefObject.h"

namespace coreplayer::rtmfp {

// The random bytes of an extra-random option, in certificates and key
// components alike.
inline constexpr uint32_t kExtraRandomLength = 64;
// The only group of static Diffie-Hellman keys.
inline constexpr int32_t kStaticKeyGroup = 2;

// Releases a field's object and clears the field.
template <typename T>
void drop(T*& object)
{
    releaseIfSet(object);
    object = nullptr;
}

// A new buffer with the bytes, and a zero byte after them when asked; null
// when the copy cannot be had.
inline ByteBuffer* copyOf(const uint8_t* bytes, uint32_t length, bool terminate = false)
{
    auto* copy = new ByteBuffer;
    if (copy->appendBytes(bytes, length) && (!terminate || copy->appendBytes(nullptr, 1)))
        return copy;
    copy->release();
    return nullptr;
}

} // namespace coreplayer::rtmfp
