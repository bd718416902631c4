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

    // first applied, then second; results past the int32 range saturate.
    static SoundXform concat(const SoundXform& first, const SoundXform& second);
    bool isIdentity() const;
    // In place on 16-bit samples, saturated; gains far above 100 percent
    // cannot wrap the products.
    void apply(int16_t* samples, int32_t frames, bool stereo) const;
};

} // namespace coreplayer
