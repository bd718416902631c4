#pragma once

// Brings stereo PCM of any rate to 44100 Hz with a 32-tap polyphase
// windowed-sinc filter, for sounds a script hands over as samples.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace coreplayer {

class PcmResampler {
public:
    static constexpr int32_t kTaps = 32;
    static constexpr int32_t kOutputRate = 44100;

    explicit PcmResampler(double sampleRate);

    // input: interleaved stereo frames at the sample rate, scaled to 16-bit
    // range; output: outputFrames 44100 Hz frames, each channel rounded and
    // saturated. Output frame j is the input at time j * rate / 44100: the
    // filter looks ahead by its half length and is fed silence after the last
    // input frame, so the input's end is heard.
    void resample(const float* input, int64_t inputFrames, int16_t* output, int64_t outputFrames) const;

    static int32_t phaseCountFor(double sampleRate);

private:
    void buildTable();
    float tap(int32_t phase, int32_t i) const { return m_table[size_t(phase * kTaps + i)]; }

    double m_rate;
    int32_t m_phases;
    bool m_filtered;
    std::vector<float> m_table;
};

} // namespace coreplayer
