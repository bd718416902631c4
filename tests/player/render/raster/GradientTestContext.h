/*
 * Stops, a 64 by 64 destination cleared to zero, a ramp cache and a raster context are bundled
 * here so that a test can prepare a gradient in one call. The constructor begins painting at the
 * given factor, then attaches the pixels and the cache to the context. Each fill is then set up
 * against that context and takes its ramps from that cache, so fills of one object can share them.
 */
#pragma once

// A gradient fill prepared on a small 32-bit destination, with its own ramp
// cache, for tests that read its ramps, spans and pixels.

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "player/core/player/GradRampHashTable.h"
#include "player/geom/Matrix.h"
#include "player/render/raster/FillRecords.h"
#include "player/render/raster/PixelRows.h"
#include "player/render/raster/RColor.h"
#include "player/render/raster/RasterContext.h"

namespace coreplayer {

inline GradientStops gradientStops(std::initializer_list<std::pair<uint8_t, uint32_t>> stops)
{
    GradientStops out;
    for (const auto& [ratio, color] : stops) {
        out.ratios[out.count] = ratio;
        out.colors[out.count] = color;
        ++out.count;
    }
    return out;
}

class GradientTestContext {
public:
    static constexpr int32_t kSide = 64;

    explicit GradientTestContext(int32_t factor) : m_pixels(size_t(kSide) * kSide, 0)
    {
        m_context.beginPaint(nullptr, nullptr, factor);
        m_context.attachDestination(reinterpret_cast<uint8_t*>(m_pixels.data()), kSide * 4, kSide,
                                    kDestinationAlpha32);
        m_context.setGradientRamps(&m_ramps);
    }

    // type 16 linear, 18 radial, 19 focal; mode as the fill's mode byte.
    void setUp(RColor& fill, int32_t type, uint8_t mode, int32_t focal, const MATRIX& deviceToGradient,
               const GradientStops& stops)
    {
        MATRIX identity;
        fill.setGradient(nullptr, type == GradientFill::kLinear, mode, 0, identity, stops);
        // setGradient is told only whether the fill is linear, so type, focal point and matrix are
        // written into the record afterwards. This must come before prepare, which works from the
        // record.
        GradientFill& record = *fill.gradient();
        record.type = type;
        record.focalPoint = int16_t(focal);
        record.deviceToGradient = deviceToGradient;
        record.deviceToGradient.form = MATRIX::kFixedInverting;
        fill.prepare(&m_context);
    }

    RasterContext& context() { return m_context; }
    uint32_t pixel(int32_t x, int32_t y) const { return m_pixels[size_t(y) * kSide + size_t(x)]; }
    void fillPixels(uint32_t word) { std::fill(m_pixels.begin(), m_pixels.end(), word); }
    GradRampHashTable& ramps() { return m_ramps; }

private:
    // Declared before the context, which points to the pixels and the cache, so that both outlive
    // it.
    std::vector<uint32_t> m_pixels;
    GradRampHashTable m_ramps;
    RasterContext m_context;
};

} // namespace coreplayer
