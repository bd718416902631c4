#pragma once

// A line style of a morph shape: its width between the start and end
// widths, and its fill moved along with it.

#include <cstdint>

#include "player/gpu/renderer/GpuLineStyle.h"

namespace coreplayer {

class GpuMorphLineStyle : public GpuLineStyle {
public:
    GpuMorphLineStyle() = default;
    GpuMorphLineStyle(uint16_t start, uint16_t end);

    void update(float ratio) override;

    uint16_t startWidth = 1;
    uint16_t endWidth = 1;
};

} // namespace coreplayer
