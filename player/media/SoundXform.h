#pragma once

// A sound's volume and channel mix as the mixer applies them: whole
// percentages, 100 being the sound as recorded.

#include <cstdint>

namespace coreplayer {

struct SoundXform {
    int32_t volume = 100;
    int32_t leftToLeft = 100;
    int32_t rightToLeft = 0;
    int32_t leftToRight = 0;
    int32_t rightToRight = 100;
};

} // namespace coreplayer
