#pragma once

// The displacement map as one pass: each pixel reads the input at its own
// place moved by two of the map's channels; where that leaves the image
// the mode decides (wrap, clamp, keep the pixel, or the filter's colour,
// for which the output grows by the largest displacement). Without a map
// or a usable channel the pass copies.

#include "player/gpu/filters/GpuFilter.h"

namespace coreplayer {

class GpuDisplacementMapFilter final : public GpuFilter {
public:
    static constexpr uint32_t kPassKey = 272;

    using GpuFilter::GpuFilter;

    float marginX() const { return m_marginX; }
    float marginY() const { return m_marginY; }
    bool skips() const { return m_skip; }

protected:
    int32_t passCount(const SRECT& inputRect, const FilterRectF& outputRect) override;
    void setupPass(int32_t index, const SRECT& currentRect, const SRECT& inputRect, GpuFilterPass& pass) override;
    void emitFragment(int32_t index, ShaderSourceBase& builder) override;
    void setUniforms(int32_t index, const GpuFilterPass& pass, GlProgramBase& program, float texelW0, float texelH0,
                     float texelW, float texelH) override;
    void afterPass(int32_t index) override;

private:
    // 0 for a component naming no channel.
    char channelLetter(int32_t component) const;
    uint32_t passKey() const;
    void setMapMatrix(const SRECT& inputRect, const GpuFilterPass& pass);

    bool m_swapped = false;
    bool m_skip = false;
    bool m_mapBound = false;
    float m_marginX = 0.0f;
    float m_marginY = 0.0f;
    float m_sourceWidth = 0.0f;
    float m_sourceHeight = 0.0f;
    float m_mapScaleX = 0.0f;
    float m_mapScaleY = 0.0f;
    float m_mapTranslateX = 0.0f;
    float m_mapTranslateY = 0.0f;
};

} // namespace coreplayer
