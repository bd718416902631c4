/*
 * Turns the mixer's snapshot into the values script reads, one channel at a time and each on its
 * own. Samples are scaled to -1..1 and then either copied out or run through a 2048-point Fourier
 * transform whose bins become levels. Both modes choose their source through the same index
 * mapping, so a stretch factor acts alike on waveform and spectrum.
 */
#include "api/media/SoundSpectrum.h"

#include <cmath>
#include <utility>

namespace coreplayer::api {

namespace {

constexpr float kSampleScale = 1.0f / 32768.0f;
constexpr double kTwoPi = 6.283185307179586;

} // namespace

int32_t SoundSpectrum::sourceIndex(int32_t k, int32_t stretchFactor)
{
    // Factor 0 takes every second entry, so k = 255 reads 510, still inside the 512 snapshot
    // frames.
    if (stretchFactor == 0)
        return k * 2;
    if (stretchFactor <= 2)
        return k;
    // From factor 3 on, entries repeat: at 3 each is used twice and k = 255 reads 127.
    return k / (stretchFactor - 1);
}

void SoundSpectrum::compute(const int16_t* snapshot, bool fftMode, int32_t stretchFactor, float* values)
{
    for (int32_t channel = 0; channel < 2; ++channel) {
        const int16_t* samples = snapshot + channel * kSnapshotFrames;
        float* out = values + channel * kValuesPerChannel;
        if (!fftMode) {
            for (int32_t k = 0; k < kValuesPerChannel; ++k)
                out[k] = samples[sourceIndex(k, stretchFactor)] * kSampleScale;
            continue;
        }
        // The 512 samples fill only the first quarter; the zeros after them make the bins four
        // times finer than a 512-point transform's.
        float real[kTransformPoints] = {};
        float imaginary[kTransformPoints] = {};
        for (int32_t i = 0; i < kSnapshotFrames; ++i)
            real[i] = samples[i] * kSampleScale;
        transform(real, imaginary);
        for (int32_t k = 0; k < kValuesPerChannel; ++k) {
            const float bin = real[sourceIndex(k, stretchFactor)];
            // Only the real part counts. Magnitudes up to 1 have no positive logarithm and come
            // out as 0; 100 gives 4.605 * 0.25, about 1.15.
            const double level = bin == 0 ? 0.0 : std::log(std::fabs(double(bin)));
            out[k] = level > 0 ? float(level * 0.25) : 0.0f;
        }
    }
}

// In place, radix 2: the data stay single precision, the twiddle factors
// advance by their recurrence in double precision.
void SoundSpectrum::transform(float* real, float* imaginary)
{
    // Bit-reversal reordering: j is i with its 11 bits mirrored, so 1 pairs with 1024. Swapping
    // only when j > i keeps a pair from being swapped back.
    for (int32_t i = 0, j = 0; i < kTransformPoints; ++i) {
        if (j > i) {
            std::swap(real[i], real[j]);
            std::swap(imaginary[i], imaginary[j]);
        }
        int32_t bit = kTransformPoints >> 1;
        while (bit >= 1 && (j & bit)) {
            j &= ~bit;
            bit >>= 1;
        }
        j |= bit;
    }
    for (int32_t half = 1; half < kTransformPoints; half <<= 1) {
        const double theta = kTwoPi / double(half * 2);
        const double sine = std::sin(theta / 2);
        // This equals cos(theta) - 1, written so that small angles lose no precision to the
        // subtraction.
        const double wpr = -2.0 * sine * sine;
        const double wpi = std::sin(theta);
        double wr = 1.0;
        double wi = 0.0;
        for (int32_t m = 0; m < half; ++m) {
            for (int32_t i = m; i < kTransformPoints; i += half * 2) {
                const int32_t j = i + half;
                const float tr = float(wr * real[j] - wi * imaginary[j]);
                const float ti = float(wr * imaginary[j] + wi * real[j]);
                real[j] = real[i] - tr;
                imaginary[j] = imaginary[i] - ti;
                real[i] += tr;
                imaginary[i] += ti;
            }
            // The line for wi needs wr as it was before this step.
            const double previous = wr;
            wr += previous * wpr - wi * wpi;
            wi += wi * wpr + previous * wpi;
        }
    }
}

} // namespace coreplayer::api
