#pragma once

// The PCM a stream's audio decodes to, as a format chunk of the PCM ring
// stores it: eight bytes, the rate first.

#include <cstdint>

namespace coreplayer {

struct PcmFormat {
    uint32_t sampleRate = 0;
    uint8_t channels = 0;
    uint8_t bytesPerSample = 0;
    uint8_t reserved[2] = {0, 0};

    uint32_t bytesPerSecond() const { return sampleRate * channels * bytesPerSample; }
};

static_assert(sizeof(PcmFormat) == 8, "a format chunk holds the format in eight bytes");

} // namespace coreplayer
