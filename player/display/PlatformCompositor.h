#pragma once

// What a stage surface that composes layers itself answers for each node of
// the software frame's composition pre-pass: whether it can show the node
// with the blend mode and colour transform. Tests record.

#include <cstdint>

#include "player/geom/ColorTransform.h"

namespace coreplayer {

class SObject;

class PlatformCompositor {
public:
    virtual ~PlatformCompositor() = default;
    virtual bool compose(const SObject& node, uint8_t blendMode, const ColorTransform& transform) = 0;
};

} // namespace coreplayer
