#pragma once

// Measures of a tone in 16-bit samples: the power at one frequency
// (Goertzel), the strongest frequency of a range, the level in decibels
// against a sine's peak.

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace vyr::test {

inline constexpr double kPi = 3.14159265358979323846;

inline double powerAt(const int16_t* samples, size_t count, double hz, double rate)
{
    const double coefficient = 2 * std::cos(2 * kPi * hz / rate);
    double s1 = 0;
    double s2 = 0;
    for (size_t i = 0; i < count; ++i) {
        const double s = samples[i] + coefficient * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    return s1 * s1 + s2 * s2 - coefficient * s1 * s2;
}

// The first frequency with the most power from low to high in steps.
inline double dominantFrequency(const int16_t* samples, size_t count, double rate, double low, double high,
                                double step)
{
    double best = low;
    double bestPower = -1;
    for (double hz = low; hz <= high; hz += step) {
        const double power = powerAt(samples, count, hz, rate);
        if (power > bestPower) {
            bestPower = power;
            best = hz;
        }
    }
    return best;
}

// The RMS level of the samples in decibels against a sine of that peak.
inline double levelAgainstSine(const int16_t* samples, size_t count, double peak)
{
    double energy = 0;
    for (size_t i = 0; i < count; ++i)
        energy += double(samples[i]) * samples[i];
    return 20 * std::log10(std::sqrt(energy / double(count)) / (peak / std::sqrt(2.0)));
}

} // namespace vyr::test
