#pragma once

// What SoundMixer.computeSpectrum writes from the mixer's snapshot: 256
// values of the left channel, then 256 of the right, either the samples
// themselves or a log-magnitude spectrum of each channel.

#include <cstdint>

namespace coreplayer::api {

class SoundSpectrum {
public:
    static constexpr int32_t kSnapshotFrames = 512;
    static constexpr int32_t kValuesPerChannel = 256;
    static constexpr int32_t kValues = 2 * kValuesPerChannel;
    static constexpr int32_t kTransformPoints = 2048;

    // snapshot: kSnapshotFrames left samples then as many right ones.
    static void compute(const int16_t* snapshot, bool fftMode, int32_t stretchFactor, float* values);
    // Which of a channel's samples (or bins) output value k reads.
    static int32_t sourceIndex(int32_t k, int32_t stretchFactor);

private:
    static void transform(float* real, float* imaginary);
};

} // namespace coreplayer::api
