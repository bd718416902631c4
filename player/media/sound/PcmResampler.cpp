/*
 * Resamples in one pass per call: the constructor picks a phase count from the rate and fills a
 * table of filter rows, then resample() walks input and output together on one clock. A 32-frame
 * ring holds the newest input, and the clock's remainder selects the table row. Input at 44100 Hz
 * skips both table and filter. The ring and clock are local to the call, so no audio carries over
 * from one call to the next.
 */
#include "player/media/sound/PcmResampler.h"

#include <algorithm>
#include <cmath>

namespace coreplayer {

namespace {

// Frames the filter's centre lies behind its newest input.
constexpr int32_t kDelay = 16;

// The modified Bessel function of order 0 at 2y, summed until its terms stop
// mattering.
double besselI0Twice(double y)
{
    double sum = 1;
    double term = 1;
    for (int k = 1; k < 500; ++k) {
        term *= y / k;
        const double squared = term * term;
        sum += squared;
        if (squared < 1e-21 * sum)
            break;
    }
    return sum;
}

int16_t saturatedRound(float value)
{
    return static_cast<int16_t>(std::clamp<long>(std::lrintf(value), -32768, 32767));
}

} // namespace

int32_t PcmResampler::phaseCountFor(double sampleRate)
{
    // At these rates output times fall on quarter, half or whole input frames, so 4 phases hit
    // them exactly; 48000 Hz, for instance, gets 64.
    const long rounded = std::lrint(sampleRate);
    return rounded == 11025 || rounded == 22050 || rounded == 88200 ? 4 : 64;
}

PcmResampler::PcmResampler(double sampleRate)
    : m_rate(sampleRate)
    , m_phases(phaseCountFor(sampleRate))
    , m_filtered(std::lrint(sampleRate) != kOutputRate)
{
    if (m_filtered)
        buildTable();
}

void PcmResampler::buildTable()
{
    m_table.assign(size_t((m_phases + 1) * kTaps), 0.0f);
    // Input above 44100 Hz needs a lower cutoff or it would alias: 88200 Hz gives 0.5.
    const double cutoff = std::min(1.0, kOutputRate / m_rate);
    // The last phase lies a whole frame on: phase 0 moved by one tap, so an
    // offset rounding up to the next frame is not heard a frame early.
    for (int32_t k = 0; k <= m_phases; ++k) {
        const double offset = double(k) / m_phases;
        double taps[kTaps];
        double sum = 0;
        for (int32_t i = 0; i < kTaps; ++i) {
            const double x = i - 15 - offset;
            const double a = cutoff * x * 3.14159265;
            const double sinc = std::fabs(a) < 1.8e-8 ? 1.0 : std::sin(a) / a;
            const double edge = 1 - (x / 16) * (x / 16);
            taps[i] = sinc * besselI0Twice(8 * std::sqrt(std::max(edge, 0.0)));
            sum += taps[i];
        }
        // Dividing by the sum makes each row add up to 1, so a constant input keeps its level in
        // every phase.
        for (int32_t i = 0; i < kTaps; ++i)
            m_table[size_t(k * kTaps + i)] = float(taps[i] / sum);
    }
}

void PcmResampler::resample(const float* input, int64_t inputFrames, int16_t* output, int64_t outputFrames) const
{
    float ring[kTaps][2] = {};
    int64_t read = 0;
    const auto push = [&] {
        float* slot = ring[read % kTaps];
        slot[0] = read < inputFrames ? input[2 * read] : 0.0f;
        slot[1] = read < inputFrames ? input[2 * read + 1] : 0.0f;
        ++read;
    };
    const int32_t lookAhead = m_filtered ? kDelay : 0;
    // The first output pushes 17 frames, which puts input frame 0 under tap 15, the centre of
    // phase 0, with 16 newer frames after it.
    double clock = double(lookAhead) * kOutputRate;
    for (int64_t j = 0; j < outputFrames; ++j) {
        while (clock >= 0) {
            push();
            clock -= kOutputRate;
        }
        float sample[2] = {};
        if (!m_filtered) {
            const float* newest = ring[(read - 1) % kTaps];
            sample[0] = newest[0];
            sample[1] = newest[1];
        } else {
            // The clock lies in [-44100, 0) here. At 22050 Hz the second output finds it at
            // -22050, which gives phase 2 of 4, half a frame on.
            const int32_t phase = int32_t(std::lrint(m_phases / double(kOutputRate) * (clock + kOutputRate)));
            for (int32_t i = 0; i < kTaps; ++i) {
                const float* frame = ring[(read + i) % kTaps];
                sample[0] += frame[0] * tap(phase, i);
                sample[1] += frame[1] * tap(phase, i);
            }
        }
        output[2 * j] = saturatedRound(sample[0]);
        output[2 * j + 1] = saturatedRound(sample[1]);
        clock += m_rate;
    }
}

} // namespace coreplayer
