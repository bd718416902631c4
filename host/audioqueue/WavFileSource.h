#pragma once

// A RIFF WAVE file of 16-bit PCM played as a capture device would deliver
// it: a frame is due once the host clock (MachClock, a virtual one in
// tests) has passed its end since the source started, and the file's end
// ends the input.

#include <string>
#include <vector>

#include "host/audioqueue/AudioInputSource.h"

namespace host {

class WavFileSource : public AudioInputSource {
public:
    explicit WavFileSource(std::string path) : m_path(std::move(path)) {}

    // Reads the file; false with the reason when it is no 16-bit PCM WAVE.
    bool load(std::string& error);
    int32_t sampleRate() const { return m_sampleRate; }
    int32_t channels() const { return m_channels; }
    const std::vector<int16_t>& samples() const { return m_samples; }

    // Only the file's own rate and channel count: it is not resampled.
    bool start(int32_t sampleRate, int32_t channels) override;
    void stop() override { m_started = false; }
    bool read(uint8_t* destination, size_t capacity, size_t& got) override;

private:
    std::string m_path;
    int32_t m_sampleRate = 0;
    int32_t m_channels = 0;
    std::vector<int16_t> m_samples;
    bool m_started = false;
    uint64_t m_startMs = 0;
    size_t m_position = 0;
};

} // namespace host
