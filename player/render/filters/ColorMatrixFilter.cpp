/*
 * Runs each pixel through a matrix of four rows, red, green, blue and alpha, each with four
 * channel weights and an offset. prepareMatrix picks the cheapest of three ways when the matrix is
 * set: scaling the stored channels when only alpha is scaled, 2048ths in integers when the sums
 * are small enough, floating point otherwise. apply checks the formats, works out the colour of
 * empty pixels once and hands each band to ColorMatrixBand::run. The choice must be renewed
 * whenever m_matrix changes, since the row loops read only its flags.
 */
#include "player/render/filters/ColorMatrixFilter.h"

#include <algorithm>
#include <cmath>

#include "player/geom/ArgbColor.h"
#include "player/render/filters/FilterBands.h"
#include "player/render/filters/FilterRecord.h"
#include "player/render/surface/PlatformBitmap.h"

namespace coreplayer {

namespace {

constexpr ColorMatrixFilter::Matrix kIdentity = {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};

// One fixed-point unit is 1 / 2048.
constexpr float kFixedOne = 2048.0f;
// A row whose positive or negative reach passes this could leave 32 bits.
constexpr float kFixedRowLimit = 32000.0f;
// Alpha 255 in fixed point.
constexpr int32_t kFixedOpaqueAlpha = 255 << 11;

uint32_t clampChannel(long value)
{
    return uint32_t(std::clamp<long>(value, 0, 255));
}

uint32_t channelOf(uint32_t word, int32_t shift)
{
    return (word >> shift) & 0xff;
}

uint32_t opaqueWord(uint32_t red, uint32_t green, uint32_t blue)
{
    return 0xff000000 | red << 16 | green << 8 | blue;
}

uint32_t fixedChannel(int32_t sum)
{
    if (sum < 0)
        return 0;
    // 0x7ffff is the last sum that still shifts down to 255; one more, 524288, would give 256 and
    // spill into the next channel.
    return sum > 0x7ffff ? 255 : uint32_t(sum) >> 11;
}

} // namespace

// The pixels of one band and what they go through.
struct ColorMatrixBand {
    const ColorMatrixFilter& filter;
    const uint8_t* source;
    int32_t sourceStep;
    uint32_t sourceFormat;
    uint8_t* destination;
    int32_t destinationStep;
    uint32_t destinationFormat;
    int32_t width;
    // What a fully transparent source pixel becomes.
    uint32_t transparent;

    uint32_t filterWord(uint32_t p) const
    {
        // The matrix works on straight colours, so premultiplied ones are divided by their alpha
        // first.
        if (sourceFormat == kPlatformPremultiplied32)
            p = unpremultiplyArgb(p);
        // With all four channels zero the weights drop out and only the offsets count, which apply
        // has already worked out.
        if (p == 0)
            return transparent;
        // Reordered to red, green, blue, alpha to match the matrix columns.
        const int32_t channels[4] = {int32_t(channelOf(p, 16)), int32_t(channelOf(p, 8)), int32_t(channelOf(p, 0)),
                                     int32_t(channelOf(p, 24))};
        return filter.m_fixedReady ? fixedWord(channels) : floatWord(channels);
    }

    uint32_t fixedWord(const int32_t c[4]) const
    {
        int32_t sums[4];
        for (int32_t row = 0; row < 4; ++row) {
            const int32_t* f = &filter.m_fixed[size_t(row) * 5];
            // The offset is added unweighted because it is already in 2048ths of a channel step.
            // The row limits checked in prepareMatrix keep this sum within an int32_t.
            sums[row] = c[0] * f[0] + c[1] * f[1] + c[2] * f[2] + c[3] * f[3] + f[4];
        }
        const uint32_t word = opaqueWord(fixedChannel(sums[0]), fixedChannel(sums[1]), fixedChannel(sums[2]));
        // Full alpha needs no premultiplying, and a destination of another format takes the word
        // with its alpha byte at 255.
        if (sums[3] < kFixedOpaqueAlpha && destinationFormat == kPlatformPremultiplied32)
            return premultiplyArgb(word, fixedChannel(sums[3]));
        return word;
    }

    uint32_t floatWord(const int32_t c[4]) const
    {
        uint32_t out[4];
        for (int32_t row = 0; row < 4; ++row) {
            const float* m = &filter.m_matrix[size_t(row) * 5];
            const double sum = double(c[0]) * m[0] + double(c[1]) * m[1] + double(c[2]) * m[2] + double(c[3]) * m[3];
            // Rounded to the nearest step and clamped as a long, before it is narrowed to a
            // channel.
            out[row] = clampChannel(std::lrint(double(m[4]) + sum));
        }
        const uint32_t word = opaqueWord(out[0], out[1], out[2]);
        if (out[3] < 255 && destinationFormat == kPlatformPremultiplied32)
            return premultiplyArgb(word, out[3]);
        return word;
    }

    // All four stored channels scale alike, so premultiplied pixels stay so.
    void scaleAlphaRow(uint32_t* to, const uint32_t* from) const
    {
        // Element 18 is the weight of alpha in the alpha row; 0.5 gives 128, which takes a channel
        // of 200 to 100.
        const uint32_t k = uint32_t(filter.m_matrix[18] * 256.0f);
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t p = from[x];
            // Two channels are multiplied in one word. k is at most 256 and 255 times 256 fits in
            // 16 bits, so neither product reaches the other. The upper pair is shifted down before
            // the multiply and so lands in place; the lower pair is shifted after it.
            to[x] = ((k * ((p >> 8) & 0x00ff00ff)) & 0xff00ff00) | (((k * (p & 0x00ff00ff)) >> 8) & 0x00ff00ff);
        }
    }

    static void run(void* data, int32_t firstRow, int32_t rowCount)
    {
        const auto& band = *static_cast<const ColorMatrixBand*>(data);
        // A row's address comes from y alone, so a range of rows needs nothing from the ranges
        // before it.
        for (int32_t y = firstRow; y < firstRow + rowCount; ++y) {
            const auto* from = reinterpret_cast<const uint32_t*>(band.source + int64_t(y) * band.sourceStep);
            auto* to = reinterpret_cast<uint32_t*>(band.destination + int64_t(y) * band.destinationStep);
            // Tested before the fixed or float choice, because prepareMatrix leaves m_fixed
            // unfilled for such a matrix.
            if (band.filter.m_alphaOnly) {
                band.scaleAlphaRow(to, from);
                continue;
            }
            for (int32_t x = 0; x < band.width; ++x)
                to[x] = band.filterWord(from[x]);
        }
    }
};

ColorMatrixFilter::ColorMatrixFilter()
    : m_matrix(kIdentity)
{
}

ColorMatrixFilter::ColorMatrixFilter(const Matrix& matrix)
    : m_matrix(matrix)
{
    prepareMatrix();
}

ColorMatrixFilter::ColorMatrixFilter(const FilterRecord& record)
    : ColorMatrixFilter(record.colorMatrix)
{
}

void ColorMatrixFilter::setMatrix(const Matrix& matrix)
{
    m_matrix = matrix;
    prepareMatrix();
}

void ColorMatrixFilter::prepareMatrix()
{
    // Cleared first so that each early return below leaves the right path chosen: alpha scaling,
    // or floating point for a row over the limit.
    m_fixedReady = false;
    Matrix withoutAlpha = m_matrix;
    // With the alpha weight set to 1, comparing with the identity tests the other nineteen
    // elements. The weight itself must lie in 0 to 1, since scaleAlphaRow has no clamp; the plain
    // identity passes too and leaves pixels as they are.
    withoutAlpha[18] = 1.0f;
    m_alphaOnly = withoutAlpha == kIdentity && m_matrix[18] >= 0.0f && m_matrix[18] <= 1.0f;
    if (m_alphaOnly)
        return;
    for (int32_t row = 0; row < 4; ++row) {
        float positive = 0.0f;
        float negative = 0.0f;
        for (int32_t i = 0; i < 4; ++i) {
            const float m = m_matrix[size_t(row) * 5 + size_t(i)];
            // Positive and negative weights are summed apart because a pixel can be 255 where one
            // sign applies and 0 where the other does. Without an offset, weights adding up to 15
            // give 30720 and pass, while 16 gives 32768 and falls back to floating point.
            positive += std::max(m, 0.0f) * kFixedOne;
            negative += std::min(m, 0.0f) * kFixedOne;
        }
        const float offset = m_matrix[size_t(row) * 5 + 4];
        if (positive + std::max(offset, 0.0f) * 4.0f > kFixedRowLimit
            || negative + std::min(offset, 0.0f) * 4.0f < -kFixedRowLimit)
            return;
    }
    for (size_t i = 0; i < m_matrix.size(); ++i)
        m_fixed[i] = int32_t(std::lrintf(m_matrix[i] * kFixedOne));
    m_fixedReady = true;
}

bool ColorMatrixFilter::apply(PlatformBitmap& source, const SRECT& sourceRect, PlatformBitmap& destination,
                              const SRECT& destinationRect) const
{
    const uint32_t sourceFormat = source.format();
    const uint32_t destinationFormat = destination.format();
    // The row loops read and write whole 32-bit words, so other depths are refused.
    if (platformBitsPerPixel(sourceFormat) != 32 || platformBitsPerPixel(destinationFormat) != 32)
        return false;
    const auto offsetChannel = [this](size_t i) { return clampChannel(std::lrint(double(m_matrix[i]))); };
    // Elements 4, 9, 14 and 19 are the offsets of the four rows, all that is left of the matrix
    // for an empty pixel.
    uint32_t transparent = opaqueWord(offsetChannel(4), offsetChannel(9), offsetChannel(14));
    if (destinationFormat == kPlatformPremultiplied32)
        transparent = premultiplyArgb(transparent, offsetChannel(19));
    return runFilterBands(source, sourceRect, destination, destinationRect,
                          [&](const FilterBandArea& area) {
                              // The band lives on this call's stack and is passed by address, so
                              // the rows must be finished before runFilterRows returns.
                              ColorMatrixBand band{*this,          area.source,       area.sourceStep,
                                                   sourceFormat,   area.destination,  area.destinationStep,
                                                   destinationFormat, area.width,     transparent};
                              runFilterRows(area.width, area.height, ColorMatrixBand::run, &band);
                          });
}

} // namespace coreplayer
