#pragma once

// The library's source when its host gives none: the kernel's generator
// through getrandom(2), which needs no open device. Keys, cookie secrets and
// tags come from here, so there is no predictable fallback: a generator
// that fails stops the process.

#include "player/net/rtmfp/base/RandomSource.h"

namespace coreplayer::rtmfp {

class DefaultRandomSource : public RandomSource {
public:
    // Every byte or the process stops; a null buffer with a length fails.
    bool fill(uint8_t* buffer, uint32_t length) override;
};

} // namespace coreplayer::rtmfp
