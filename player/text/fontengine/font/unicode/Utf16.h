#pragma once

#include <cstdint>

namespace fontengine {

constexpr int32_t kUtf16End = -1;
constexpr int32_t kUtf16Malformed = -2;

// The code point at *position, advancing past it: kUtf16End at the end;
// kUtf16Malformed for a lone surrogate, which skips the low surrogates that
// follow it.
int32_t decodeUtf16(const uint16_t* units, int32_t* position, int32_t count);

} // namespace fontengine
