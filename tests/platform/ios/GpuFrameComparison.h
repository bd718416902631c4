#pragma once

// Measures of a GPU-drawn frame against its reference, a frame of the same
// movie drawn by the software renderer or cairo's drawing of the same
// pieces. Edges are found in a picture of the frame's geometry (the
// reference itself where its fills are solid; the shapes' coverage where
// gradients change colour inside them): a pixel whose 3 x 3 neighbourhood
// there holds one colour lies more than a pixel from every edge, and the
// frames may differ by rounding alone. Elsewhere a pixel is an edge pixel,
// whose difference beyond rounding is taken as a share of the colour step
// across the edge, the largest range a channel spans in the reference's
// 5 x 5 neighbourhood: 4 samples place an edge's coverage in fifths where
// the software counts it finer. Whatever an edge does, it must not move
// colour in or out of the frame: each colour channel's sum over the frame
// is compared too. A gradient's own slope is no edge, but where it starts
// over (a repeated or reflected spread) its colour steps as at an edge.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/scene/ScenePictures.h"

namespace vyr::gpu_comparison {

// What a frame may differ by; estimates, each widened only with its reason.
struct FrameBounds {
    // Levels, per channel, more than a pixel from every edge.
    int32_t interior = 2;
    // Shares of the colour step across the edge, at worst and on average.
    // Widened from 0.4: 4 samples count an edge pixel in quarters at fixed
    // points, not by its area, so an edge passing between them is off by
    // up to half a step (0.62 measured on straight and curved edges).
    double edgeMax = 0.65;
    double edgeMean = 0.06;
    // Share of the reference's sum of each colour channel.
    double channelSum = 0.01;
    // Share of the range a channel spans over 3 x 3 reference pixels that
    // a pixel may differ by beyond rounding: where a frame reads a
    // gradient elsewhere in the pixel than its judge does.
    double slope = 0;
};

// Text's edges, widened from 0.65: a glyph mesh's coverage comes from 4
// samples where the software counts it finer, and across a stem thinner
// than a pixel the whole step lies in that one pixel (0.74 measured over
// static text, fields and text-engine lines); and a field in an embedded
// font is drawn on the GPU by the glyph renderer, its glyphs and pens
// fitted to pixels, whatever its anti-aliasing asks, where the software
// draws a field asking for normal anti-aliasing as outlines (0.91 measured
// on such a field's line). The mean stays near 0.01.
constexpr FrameBounds kTextBounds{.edgeMax = 0.95};

// Filtered pictures, widened from the frame bounds in their sums: the
// software's box passes round each sum down where the GPU's passes round
// to nearest, so that over black a blurred picture's dim channels lose up
// to 1.5 % of their sum (1.43 % measured for a shadow blurred again).
constexpr FrameBounds kFilterBounds{.channelSum = 0.015};

// Cached objects, widened from the frame bounds at edges: the GPU draws a
// cached object into a surface of the renderer, which like every offscreen
// layer has no multisampling, so an edge pixel is sampled once, at its
// centre, and takes its whole step or none (0.99 measured on curves; the
// mean stays under 0.09).
constexpr FrameBounds kCachedSurfaceBounds{.edgeMax = 1.0, .edgeMean = 0.09};
// A turned cached object's opaque background: its straight sides cross
// the unsampled surface's pixels along their whole length, each pixel
// taking its whole step or none, a larger share of edge pixels than curves
// give (mean 0.096 measured).
constexpr FrameBounds kTurnedBackgroundBounds{.edgeMax = 1.0, .edgeMean = 0.11};

// A cache matrix's picture composed turned: the software samples a turned
// surface from its pixels' corners where the GPU, like cairo, samples their
// centres, so along the composite's sides a pixel may take the texel beside
// the software's, a whole step (mean 0.104 measured on a sprite turned by
// 45 degrees).
constexpr FrameBounds kCacheMatrixBounds{.edgeMax = 1.0, .edgeMean = 0.12};

// Blurs of quality 2 and 3, which the GPU draws with Gaussian weights on
// pictures halved until the radius is at most 4, where the software runs
// that many box passes at full size, each rounding down. The two curves
// part on a blur's slope by up to its 3 x 3 range (slope), and beyond it
// by 9 levels (measured at a blur of 20), the GPU's reach and rounding
// keep up to 27 % more of a dim channel over black (26 % measured at a
// blur of 20, quality 3), and an edge's difference at most its step (1.0
// measured).
constexpr FrameBounds kGaussianBlurBounds{
    .interior = 9, .edgeMax = 1.0, .edgeMean = 0.06, .channelSum = 0.27, .slope = 1.0};

// Levels a channel may span over 3 x 3 pixels of a gradient's slope.
constexpr int32_t kSlopeLevels = 48;

struct FrameMeasure {
    int32_t interiorMax = 0;
    int32_t interiorX = -1, interiorY = -1;
    double edgeMax = 0;
    int32_t edgeX = -1, edgeY = -1;
    double edgeMean = 0;
    int32_t edgePixels = 0;
    double channelSumMax = 0;
};

inline int32_t channelOf(uint32_t argb, int32_t shift)
{
    return int32_t(argb >> shift & 0xff);
}

// The largest range a colour channel spans among the reference's pixels
// within radius of (x, y).
inline int32_t localStep(const scene::Picture& reference, int32_t x, int32_t y, int32_t radius)
{
    int32_t step = 0;
    for (int32_t shift = 0; shift < 24; shift += 8) {
        int32_t low = 255, high = 0;
        for (int32_t ny = std::max(y - radius, 0); ny <= std::min(y + radius, reference.height - 1); ++ny) {
            for (int32_t nx = std::max(x - radius, 0); nx <= std::min(x + radius, reference.width - 1); ++nx) {
                const int32_t level = channelOf(reference.pixels[size_t(ny) * size_t(reference.width) + size_t(nx)], shift);
                low = std::min(low, level);
                high = std::max(high, level);
            }
        }
        step = std::max(step, high - low);
    }
    return step;
}

inline int32_t largestChannelDifference(uint32_t a, uint32_t b)
{
    int32_t largest = 0;
    for (int32_t shift = 0; shift < 24; shift += 8)
        largest = std::max(largest, std::abs(channelOf(a, shift) - channelOf(b, shift)));
    return largest;
}

// Pixels of pictures of one size from (x0, y0) up to, not including,
// (x1, y1).
struct PixelArea {
    int32_t x0, y0, x1, y1;
};

inline FrameMeasure measureFrame(const scene::Picture& gpu, const scene::Picture& reference,
                                 const scene::Picture& geometry, const PixelArea& area, const FrameBounds& bounds)
{
    FrameMeasure result;
    std::array<int64_t, 3> gpuSums{}, referenceSums{};
    double edgeShares = 0;
    for (int32_t y = area.y0; y < area.y1; ++y) {
        for (int32_t x = area.x0; x < area.x1; ++x) {
            const size_t at = size_t(y) * size_t(reference.width) + size_t(x);
            for (int32_t channel = 0; channel < 3; ++channel) {
                gpuSums[size_t(channel)] += channelOf(gpu.pixels[at], 8 * channel);
                referenceSums[size_t(channel)] += channelOf(reference.pixels[at], 8 * channel);
            }
            const int32_t slopeLevels = localStep(reference, x, y, 1);
            const int32_t difference = std::max(
                0, largestChannelDifference(gpu.pixels[at], reference.pixels[at]) - int32_t(bounds.slope * slopeLevels));
            if (localStep(geometry, x, y, 1) <= bounds.interior && slopeLevels <= kSlopeLevels) {
                if (difference > result.interiorMax) {
                    result.interiorMax = difference;
                    result.interiorX = x;
                    result.interiorY = y;
                }
                continue;
            }
            // Rounding is allowed at edges as inside; what lies beyond it
            // is the edge's share.
            const int32_t step = std::max(1, localStep(reference, x, y, 2));
            const double share = double(std::max(0, difference - bounds.interior)) / double(step);
            ++result.edgePixels;
            edgeShares += share;
            if (share > result.edgeMax) {
                result.edgeMax = share;
                result.edgeX = x;
                result.edgeY = y;
            }
        }
    }
    result.edgeMean = result.edgePixels ? edgeShares / result.edgePixels : 0;
    for (size_t channel = 0; channel < 3; ++channel) {
        const int64_t difference = std::abs(gpuSums[channel] - referenceSums[channel]);
        const double share = referenceSums[channel] ? double(difference) / double(referenceSums[channel])
                                                    : (difference ? 1.0 : 0.0);
        result.channelSumMax = std::max(result.channelSumMax, share);
    }
    return result;
}

inline bool withinBounds(const FrameMeasure& m, const FrameBounds& bounds)
{
    return m.interiorMax <= bounds.interior && m.edgeMax <= bounds.edgeMax && m.edgeMean <= bounds.edgeMean
        && m.channelSumMax <= bounds.channelSum;
}

} // namespace vyr::gpu_comparison
