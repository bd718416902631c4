#pragma once

// The largest picture a decoder makes: more would cost gigabytes of planes.

#include <cstdint>

namespace coreplayer {

constexpr int32_t kMaxVideoSide = 4096;

inline bool acceptableVideoSize(int32_t width, int32_t height) {
    return width > 0 && height > 0 && width <= kMaxVideoSide && height <= kMaxVideoSide;
}

} // namespace coreplayer
