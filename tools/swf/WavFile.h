#pragma once

// The samples of a WAV file of 16-bit PCM, the only form the movie builder's
// sound generators write.

#include <cstdint>
#include <string>
#include <vector>

namespace swfbuild {

struct WavSound {
    uint32_t rate = 0;
    int channels = 0;
    std::vector<int16_t> samples;  // interleaved
    uint32_t frames() const { return static_cast<uint32_t>(samples.size() / static_cast<size_t>(channels)); }
};

class WavFile {
public:
    // Throws std::runtime_error naming the file: unreadable, not RIFF/WAVE,
    // another encoding than 16-bit PCM, 1 or 2 channels, or a cut chunk.
    static WavSound read(const std::string& path);
};

}
