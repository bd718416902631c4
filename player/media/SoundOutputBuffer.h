#pragma once

#include <cstdint>

namespace coreplayer {

// One of the mixer's output buffers as the platform output sees it.
struct SoundOutputBuffer {
    static constexpr int32_t kFree = 0;
    static constexpr int32_t kSubmitted = 1;

    int32_t state = kFree;
    uint8_t* data = nullptr;
    int32_t length = 0;
    int32_t index = 0;
    // Bytes a clock-driven output has played of it.
    int32_t consumed = 0;
    // The output's list of submitted buffers.
    SoundOutputBuffer* next = nullptr;
};

} // namespace coreplayer
