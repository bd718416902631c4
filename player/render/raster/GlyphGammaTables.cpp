/*
 * Builds eight 256-entry curves and a decoding table on first use, then answers each query by
 * index. The curves are the gamma 1.8 encoding and seven coverage curves interpolated from knots.
 * A caller gets a class from textLuminanceClass and passes it to glyphCoverageCurve with the
 * coverage.
 */
#include "player/render/raster/GlyphGammaTables.h"

#include <array>
#include <cmath>

namespace coreplayer {

namespace {

constexpr int32_t kClasses = 7;
constexpr int32_t kKnots = 9;
constexpr uint8_t kKnotCoverage[kKnots] = {0, 1, 16, 32, 64, 128, 192, 224, 255};
// Each class's value at the knots; between them the curve runs straight,
// which keeps both orders the knots have.
constexpr uint8_t kKnotValues[kClasses][kKnots] = {
    {0, 1, 9, 18, 38, 82, 138, 176, 255},   {0, 1, 10, 20, 42, 90, 149, 187, 255},
    {0, 1, 15, 29, 59, 120, 183, 217, 255}, {0, 2, 21, 39, 73, 136, 197, 227, 255},
    {0, 3, 26, 47, 82, 145, 202, 229, 255}, {0, 4, 33, 55, 92, 154, 207, 232, 255},
    {0, 7, 42, 65, 103, 162, 212, 234, 255},
};
constexpr int32_t kLuminanceSteps[] = {255, 765, 1275, 1530, 1785, 2040};

struct GammaTables {
    std::array<uint8_t, 256> decode;
    // The encoding table, then the seven curves.
    std::array<std::array<uint8_t, 256>, kClasses + 1> curves;
};

// Rounding to bytes loses dark steps, so decoding and encoding do not always cancel: 10 decodes to
// 1, which encodes to 12.
uint8_t powerOf(int32_t i, double exponent) { return uint8_t(std::lround(255 * std::pow(i / 255.0, exponent))); }

uint8_t curveValue(const uint8_t* knots, int32_t coverage)
{
    int32_t k = 1;
    // The search ends without a bounds test because the last knot is 255, the largest coverage.
    while (kKnotCoverage[k] < coverage)
        ++k;
    const int32_t x0 = kKnotCoverage[k - 1], x1 = kKnotCoverage[k];
    const int32_t y0 = knots[k - 1], y1 = knots[k];
    // Half the knot distance is added to round the division. Coverage 96 in the first row lies
    // between 64 and 128: 38 + (44 * 32 + 32) / 64 = 60.
    return uint8_t(y0 + ((y1 - y0) * (coverage - x0) + (x1 - x0) / 2) / (x1 - x0));
}

GammaTables makeTables()
{
    GammaTables tables{};
    for (int32_t i = 0; i < 256; ++i) {
        tables.decode[size_t(i)] = powerOf(i, 1.8);
        tables.curves[0][size_t(i)] = powerOf(i, 1 / 1.8);
        for (int32_t c = 0; c < kClasses; ++c)
            tables.curves[size_t(c + 1)][size_t(i)] = i == 0 ? 0 : curveValue(kKnotValues[c], i);
    }
    return tables;
}

const GammaTables& tables()
{
    // Initialised once, at the first call, even when several threads arrive together.
    static const GammaTables made = makeTables();
    return made;
}

} // namespace

uint8_t glyphGammaDecode(uint8_t value) { return tables().decode[value]; }

uint8_t glyphGammaEncode(uint8_t value) { return tables().curves[0][value]; }

uint8_t glyphCoverageCurve(int32_t luminanceClass, uint8_t coverage)
{
    const int32_t row = luminanceClass < 0 ? 0 : luminanceClass > kClasses ? kClasses : luminanceClass;
    return tables().curves[size_t(row)][coverage];
}

int32_t textLuminanceClass(uint32_t rgb)
{
    // The weights add up to 10, so v reaches 2550. Grey 128 gives 1280, which passes the first
    // three steps and lands in class 4.
    const int32_t v = 3 * int32_t(rgb >> 16 & 0xff) + 6 * int32_t(rgb >> 8 & 0xff) + int32_t(rgb & 0xff);
    int32_t luminanceClass = 1;
    for (const int32_t step : kLuminanceSteps) {
        if (v < step)
            return luminanceClass;
        ++luminanceClass;
    }
    return luminanceClass;
}

} // namespace coreplayer
