#pragma once

// A solid fill of a morph shape, between its start and end colours.

#include <cstdint>

#include "player/gpu/renderer/GpuSolidFill.h"

namespace coreplayer {

class GpuMorphSolidFill : public GpuSolidFill {
public:
    GpuMorphSolidFill() = default;
    GpuMorphSolidFill(uint32_t start, uint32_t end);

    void update(float ratio) override;

    uint32_t startArgb = kOpaqueBlack;
    uint32_t endArgb = kOpaqueBlack;
};

} // namespace coreplayer
