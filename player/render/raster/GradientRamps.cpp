/*
 * Turns a gradient's stops into 257 premultiplied colours, as packed words or as floats. Both
 * builders step a StopWalk through the indices, interpolate straight channels between its two
 * stops, go back from linear light if the mode asked for it, and premultiply last. The record form
 * copies its stops into a GradientStops and takes the word path.
 */
#include "player/render/raster/GradientRamps.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "player/core/player/GradRampHashTable.h"
#include "player/render/raster/FillRecords.h"

namespace coreplayer {

namespace {

constexpr uint8_t kLinearRgb = 1;
constexpr int32_t kChannels = 4;

double linearFromSrgb(double x)
{
    return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
}

double srgbFromLinear(double x)
{
    return x <= 0.003130805 ? x * 12.92 : 1.055 * std::pow(x, 1 / 2.4) - 0.055;
}

using ByteCurve = std::array<uint8_t, 256>;

// Truncation makes the two tables inexact inverses: 128 becomes 55 in linear light, and 55 comes
// back as 127.
ByteCurve makeCurve(double (*curve)(double))
{
    ByteCurve table{};
    for (int32_t v = 0; v < 256; ++v)
        table[size_t(v)] = uint8_t(curve(v / 255.0) * 255);
    return table;
}

bool interpolatesLinearLight(uint8_t mode)
{
    return (mode & 3) == kLinearRgb;
}

// Channels in the order blue, green, red, alpha, straight.
struct Channels {
    int32_t v[kChannels];
};

Channels channelsOf(uint32_t argb, bool linearLight)
{
    Channels c{{int32_t(argb & 0xff), int32_t(argb >> 8 & 0xff), int32_t(argb >> 16 & 0xff), int32_t(argb >> 24)}};
    // Alpha is coverage, not light, so the curve skips it.
    if (linearLight) {
        for (int32_t k = 0; k < 3; ++k)
            c.v[k] = srgbToLinear(uint8_t(c.v[k]));
    }
    return c;
}

// The walk over the 257 indices: a low and a high stop, advanced at most
// once per index, so that stops sharing a ratio each hold one index.
class StopWalk {
public:
    // Reads stop 0 whatever the count is, so that stop must hold valid data. The stops are kept by
    // reference and must outlive the walk.
    StopWalk(const GradientStops& stops, bool linearLight)
        : m_stops(stops), m_linearLight(linearLight), m_high(channelsOf(stops.colors[0], linearLight)),
          m_highRatio(stops.ratios[0])
    {
        // With both ends on stop 0, the indices up to its ratio blend two equal colours and the
        // ramp starts flat.
        m_low = m_high;
    }

    void advanceTo(int32_t i)
    {
        // A stop's own index still belongs to the stretch that ends there. With ratios 0, 128,
        // 128, 255, index 128 gives the second stop, 129 moves on to the pair of equal ratios and
        // still gives the second, and 130 starts from the third.
        if (i <= m_highRatio)
            return;
        m_low = m_high;
        m_lowRatio = m_highRatio;
        if (m_next < m_stops.count) {
            m_highRatio = m_stops.ratios[m_next];
            m_high = channelsOf(m_stops.colors[m_next], m_linearLight);
            ++m_next;
        } else {
            // The high colour is left as it was and now equals the low one, so the ramp stays flat
            // after the last stop.
            m_highRatio = 256;
        }
    }

    const Channels& low() const { return m_low; }
    const Channels& high() const { return m_high; }
    int32_t lowRatio() const { return m_lowRatio; }
    int32_t highRatio() const { return m_highRatio; }

private:
    const GradientStops& m_stops;
    bool m_linearLight;
    Channels m_high;
    Channels m_low;
    int32_t m_lowRatio = 0;
    int32_t m_highRatio;
    int32_t m_next = 1;
};

uint32_t premultipliedWord(const int32_t* bgra)
{
    uint32_t blue = uint8_t(bgra[0]);
    uint32_t green = uint8_t(bgra[1]);
    uint32_t red = uint8_t(bgra[2]);
    const uint32_t alpha = uint8_t(bgra[3]);
    if (alpha == 0) {
        blue = green = red = 0;
    } else if (alpha != 255) {
        // Scaling by alpha + 1 needs no division and cannot end above alpha: 255 under alpha 128
        // gives 255 * 129 >> 8 = 128.
        blue = blue * (alpha + 1) >> 8;
        green = green * (alpha + 1) >> 8;
        red = red * (alpha + 1) >> 8;
    }
    return alpha << 24 | red << 16 | green << 8 | blue;
}

} // namespace

uint8_t srgbToLinear(uint8_t value)
{
    // Built on the first call; the language guards the initialisation of a local static against
    // several threads.
    static const ByteCurve table = makeCurve(linearFromSrgb);
    return table[value];
}

uint8_t linearToSrgb(uint8_t value)
{
    static const ByteCurve table = makeCurve(srgbFromLinear);
    return table[value];
}

float linearToSrgbFloat(float value)
{
    const float x = value / 255.0f;
    const float y = x <= 0.003130805f ? x * 12.92f : 1.055f * std::pow(x, 1 / 2.4f) - 0.055f;
    return y * 255.0f;
}

void buildGradientStops(GradientStops& stops, int32_t count, const uint8_t* ratios, const uint32_t* colors,
                        const float* alphas)
{
    count = std::clamp(count, 0, GradientStops::kMaxStops);
    stops.count = uint8_t(count);
    for (int32_t i = 0; i < count; ++i) {
        stops.ratios[i] = ratios[i];
        // Truncated, so 50 percent gives 127.5 and is stored as 127. Percentages must lie in 0 to
        // 100, because the mask wraps: 101 gives 257 and then 1.
        const uint32_t alpha = uint32_t(int32_t(alphas[i] / 100.0 * 255.0)) & 0xff;
        stops.colors[i] = alpha << 24 | (colors[i] & 0x00ffffff);
    }
}

void buildGradientRamp(const GradientStops& stops, uint32_t* ramp, uint8_t mode)
{
    const bool linearLight = interpolatesLinearLight(mode);
    StopWalk walk(stops, linearLight);
    for (int32_t i = 0; i < kGradientRampSize; ++i) {
        walk.advanceTo(i);
        const int32_t lo = walk.lowRatio();
        const int32_t hi = walk.highRatio();
        int32_t entry[kChannels];
        for (int32_t k = 0; k < kChannels; ++k) {
            // Weights by distance to the two stops: between 0 at ratio 0 and 200 at ratio 128,
            // index 32 gives (0 * 96 + 200 * 32) / 128 = 50. Stops that share a ratio would divide
            // by zero, so they take the low colour.
            entry[k] = hi - lo >= 1 ? (walk.low().v[k] * (hi - i) + walk.high().v[k] * (i - lo)) / (hi - lo)
                                    : walk.low().v[k];
        }
        // Must come before premultiplying, since the curve is defined for straight colours.
        if (linearLight) {
            for (int32_t k = 0; k < 3; ++k)
                entry[k] = linearToSrgb(uint8_t(entry[k]));
        }
        ramp[i] = premultipliedWord(entry);
    }
}

void buildGradientRampFloat(const GradientStops& stops, float* ramp, uint8_t mode)
{
    const bool linearLight = interpolatesLinearLight(mode);
    // The stops still pass through the truncating byte table in linear light; from there on
    // nothing is rounded.
    StopWalk walk(stops, linearLight);
    for (int32_t i = 0; i < kGradientRampSize; ++i) {
        walk.advanceTo(i);
        const float lo = float(walk.lowRatio());
        const float hi = float(walk.highRatio());
        float bgra[kChannels];
        for (int32_t k = 0; k < kChannels; ++k) {
            const float c0 = float(walk.low().v[k]);
            const float c1 = float(walk.high().v[k]);
            bgra[k] = hi - lo >= 1 ? (c0 * (hi - float(i)) + c1 * (float(i) - lo)) / (hi - lo) : c0;
        }
        if (linearLight) {
            for (int32_t k = 0; k < 3; ++k)
                bgra[k] = linearToSrgbFloat(bgra[k]);
        }
        const float alpha = bgra[3];
        if (alpha == 0) {
            // The scale below would be 1 / 256 here and leave up to 0.996 of a colour under zero
            // alpha.
            bgra[0] = bgra[1] = bgra[2] = 0;
        } else if (alpha < 255) {
            const float scale = (alpha + 1) / 256;
            for (int32_t k = 0; k < 3; ++k)
                bgra[k] *= scale;
        }
        float* out = ramp + i * kChannels;
        // The float ramp stores red first, so the working order is turned round here.
        out[0] = bgra[2];
        out[1] = bgra[1];
        out[2] = bgra[0];
        out[3] = alpha;
    }
}

void buildGradientRampFromRecord(const GradientRecord& record, uint32_t* ramp)
{
    GradientStops stops;
    // Limited first, because both copies below take their length from it.
    stops.count = uint8_t(std::min<int32_t>(record.stopCount, GradientStops::kMaxStops));
    std::copy_n(record.ratios, stops.count, stops.ratios);
    std::copy_n(record.colors, stops.count, stops.colors);
    buildGradientRamp(stops, ramp, record.mode);
}

} // namespace coreplayer
