#pragma once

// A run of wide pixels on the stack for code that writes what it reads:
// an array of WidePixel would clear all of itself on every call (the type
// zeroes its channels), whatever part of it the call uses.

#include <cstddef>
#include <cstdint>

#include "player/render/bitmap/WidePixel.h"

namespace coreplayer {

template <int32_t Size>
class ScratchRun {
public:
    WidePixel* data() { return reinterpret_cast<WidePixel*>(m_bytes); }

private:
    alignas(WidePixel) std::byte m_bytes[sizeof(WidePixel) * Size];
};

} // namespace coreplayer
