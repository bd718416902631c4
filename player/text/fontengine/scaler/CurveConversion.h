#pragma once

#include <cstdint>

#include "player/text/fontengine/scaler/OutlineSink.h"

namespace fontengine {

// The cubic with the same shape as a quadratic (p0, c, p1).
PathElement raiseQuadraticToCubic(const PathElement& quadratic);

// Sends 1 to 15 quadratics approximating the cubic to the sink's quadratic
// handler, more for a larger deviation from its chord; the last ends exactly
// at p3. Answers the handlers' result.
int32_t splitCubicToQuadratics(OutlineSink* sink, const PathElement& cubic);

// Sends lines approximating the cubic to the sink's line handler: the first
// starts at the exact p0, the last ends at the exact p3. 0 when the curve
// cannot be made flat within ten halvings.
int32_t flattenCubic(OutlineSink* sink, const PathElement& cubic, int32_t depth);

} // namespace fontengine
