#pragma once

#include <cstdint>

#include "player/text/fontengine/scaler/truetype/GlobalGraphicsState.h"
#include "player/text/fontengine/scaler/truetype/LocalGraphicsState.h"

namespace fontengine {

struct PointZone;

// What the client's rendering mode gives every run.
struct ProgramRunSettings {
    int32_t clientMode = 0;
    int16_t oversampleX = 1, oversampleY = 1;
};

// The state a program run starts from: every zone pointer on the glyph
// zone, both vectors on x, the stack empty, the budgets of the font, and
// the CVT access that suits a square or a stretched instance.
void initLocalGraphicsState(LocalGraphicsState& gs, GlobalGraphicsState* global, PointZone* twilight,
                            PointZone* glyph, const ProgramRunSettings& settings);

// The parameter block before any pre-program: cut-in 17/16 pixel, minimum
// distance one pixel, round to grid, delta base 9, delta shift 3.
GraphicsParameters defaultGraphicsParameters();

} // namespace fontengine
