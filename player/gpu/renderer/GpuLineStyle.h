#pragma once

// How a stroke is painted: its fill, which it owns, and the width, joins,
// caps and scaling the stroke expansion reads.

#include <cstdint>
#include <memory>

#include "player/gpu/renderer/GpuFillStyle.h"

namespace coreplayer {

class GpuLineStyle {
public:
    enum Cap : int32_t { kRoundCap = 0, kNoCap = 1, kSquareCap = 2 };
    enum Join : int32_t { kRoundJoin = 0, kBevelJoin = 1, kMiterJoin = 2 };
    // Bits of noScale.
    static constexpr int32_t kNoVerticalScale = 2;
    static constexpr int32_t kNoHorizontalScale = 4;

    GpuLineStyle() = default;
    virtual ~GpuLineStyle() = default;
    GpuLineStyle(const GpuLineStyle&) = delete;
    GpuLineStyle& operator=(const GpuLineStyle&) = delete;

    // ratio 0 is the morph's start, 1 its end; static styles stay as made.
    virtual void update(float ratio) {}

    void setFill(std::unique_ptr<GpuFillStyle> value) { fill = std::move(value); }
    void setWidth(uint32_t twips) { width = static_cast<float>(twips); }
    // 8.8 fixed point; a limit below 1 means 1.
    void setMiterLimit(uint32_t factor);

    std::unique_ptr<GpuFillStyle> fill;
    float width = 0;
    float miterLimit = 4.0f;
    int32_t startCap = kRoundCap;
    int32_t endCap = kRoundCap;
    int32_t join = kRoundJoin;
    int32_t noScale = 0;
};

} // namespace coreplayer
