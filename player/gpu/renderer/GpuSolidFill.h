#pragma once

// A fill of one colour; the renderer also keeps one of these as its scratch
// fill for clears and masks.

#include <cstdint>

#include "player/gpu/renderer/GpuFillStyle.h"

namespace coreplayer {

class GpuSolidFill : public GpuFillStyle {
public:
    static constexpr uint32_t kOpaqueBlack = 0xff000000;

    GpuSolidFill() : GpuFillStyle(kSolid) {}
    explicit GpuSolidFill(uint32_t value) : GpuSolidFill() { setArgb(value); }

    void setColor(uint32_t value) { setArgb(value); }
    void setArgb(uint32_t value);

    uint32_t argb = kOpaqueBlack;
};

} // namespace coreplayer
