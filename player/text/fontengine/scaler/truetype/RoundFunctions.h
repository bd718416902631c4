#pragma once

#include <cstdint>

namespace fontengine {

struct LocalGraphicsState;
struct GraphicsParameters;

// The round states a program can select; round to grid is the default
// (and zeroed memory).
enum RoundState : int32_t {
    kRoundToGrid = 0,
    kRoundToHalfGrid,
    kRoundToDoubleGrid,
    kRoundDownToGrid,
    kRoundUpToGrid,
    kRoundOff,
    kSuperRound,
    kSuperRound45,
};

// Round to grid with compensation c, never crossing zero.
int32_t roundToGrid(int32_t x, int32_t c);

// The current round state of the live parameters applied to x with the
// compensation c; on the 1/16 pixel grid along an oversampled direction of
// a glyph program in the oversampled mode.
int32_t roundDistance(LocalGraphicsState& gs, int32_t x, int32_t c);

// Round to grid without compensation, on the 1/16 pixel grid where
// roundDistance would use it.
int32_t roundToGridAlong(const LocalGraphicsState& gs, int32_t x);

// Along the projection vector: diagonal, or on an axis whose oversampling
// ratio is not 1.
bool projectionOversampled(const LocalGraphicsState& gs);
// The mode-7 rules of glyph programs apply along the projection.
bool sixteenthGrid(const LocalGraphicsState& gs);

// SROUND and S45ROUND's period, phase and threshold from their operand.
void setSuperRoundState(GraphicsParameters& p, int32_t n, bool fortyFive);

} // namespace fontengine
