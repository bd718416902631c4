/*
 * Computes table hashes in which each byte is sign-extended before it is mixed in, so 0x80 enters
 * as 0xFFFFFF80.
 */
#include "player/core/telemetry/Amf3Hashing.h"

#include <cstring>

namespace coreplayer {

uint32_t amf3StringHash(const char* bytes, size_t length)
{
    uint32_t hash = 0;
    // For "ab", the hash is 0x61 after the first byte, then 0x610 ^ 0x62 = 0x672.
    for (size_t i = 0; i < length; ++i)
        hash = ((hash << 4) | (hash >> 28)) ^ uint32_t(int32_t(static_cast<signed char>(bytes[i])));
    return hash;
}

uint32_t amf3StringHash(const char* text)
{
    return amf3StringHash(text, std::strlen(text));
}

uint32_t amf3IdentityHash(const void* address)
{
    uint64_t word = reinterpret_cast<uintptr_t>(address);
    uint32_t hash = 0x811C9DC5u;
    for (int i = 0; i < 8; ++i, word >>= 8)
        hash = (hash ^ uint32_t(int32_t(static_cast<signed char>(word & 0xFF)))) * 16777619u;
    return hash;
}

} // namespace coreplayer
