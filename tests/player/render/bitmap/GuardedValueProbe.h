#pragma once

// Finds where an object stores a guarded 32-bit value beside its cookie
// copy, as a stray write would find it, so that a test can overwrite the
// value alone.

#include <cstdint>
#include <cstring>

#include "player/render/bitmap/HardenedField.h"

namespace coreplayer {

template <typename Object>
int32_t* guardedValueIn(Object& object, int32_t value)
{
    auto* bytes = reinterpret_cast<uint8_t*>(&object);
    const uint64_t check = uint64_t(int64_t(value)) ^ hardeningCookie64();
    for (size_t at = 0; at + 16 <= sizeof(Object); at += 8) {
        int32_t stored;
        uint64_t guard;
        std::memcpy(&stored, bytes + at, sizeof stored);
        std::memcpy(&guard, bytes + at + 8, sizeof guard);
        if (stored == value && guard == check)
            return reinterpret_cast<int32_t*>(bytes + at);
    }
    return nullptr;
}

} // namespace coreplayer
