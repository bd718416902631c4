#pragma once

#include <cstdint>

namespace fontengine {

// The character whose canonical decomposition (of two or more characters,
// composition exclusions included) or Hangul composition the sequence is,
// or -1.
int32_t composeSequence(const uint32_t* codePoints, int32_t count);

} // namespace fontengine
