/*
 * Rounds distances in 26.6 pixels under the round state that a program has selected. roundDistance
 * picks the whole-pixel or the 1/16 pixel grid through sixteenthGrid, and roundByState then maps
 * the state to a mask rule or to one of the super rounds. These read the period, phase and
 * threshold that setSuperRoundState stored earlier. Magnitudes are rounded and the sign put back,
 * so x and -x give mirrored results.
 */
#include "player/text/fontengine/scaler/truetype/RoundFunctions.h"

#include "player/text/fontengine/scaler/truetype/GlobalGraphicsState.h"
#include "player/text/fontengine/scaler/truetype/LocalGraphicsState.h"

namespace fontengine {
namespace {

// The grid of a round function: an offset added before the mask and one
// added after it, in the current units.
struct GridRule {
    int32_t before;
    int32_t mask;
    int32_t after;
};

// Rounds |x| + c by the rule and gives back x's sign; a result of the other
// sign becomes `onSignChange` with x's sign.
int32_t roundMirrored(int32_t x, int32_t c, GridRule rule, int32_t onSignChange)
{
    // With the rule {32, -64, 0}, x = -40 becomes 40 + 32 = 72, masked to 64, and returns -64. A
    // compensation of -91 takes x = 10 to -64, which has crossed zero, so onSignChange is
    // returned. For x = 0 there is no sign to keep, and the rounded compensation may be negative.
    // The sums are 64-bit so that they cannot overflow before the mask.
    if (x >= 0) {
        const int32_t r = int32_t(((int64_t(x) + c + rule.before) & rule.mask) + rule.after);
        return (x != 0 && r < 0) ? onSignChange : r;
    }
    const int32_t r = int32_t(-((((int64_t(c) - x + rule.before) & rule.mask) + rule.after)));
    return r > 0 ? -onSignChange : r;
}

int32_t superRound(const GraphicsParameters& p, int32_t x, int32_t c, int32_t scale)
{
    const int64_t period = p.superRoundPeriod, phase = p.superRoundPhase, threshold = p.superRoundThreshold;
    // Masking with the negated period finds a multiple only where the period is a power of two.
    // With scale 16 the distance is enlarged first, which makes the grid finer: at period 64,
    // phase 0 and threshold 32, x = 43 becomes 688, rounds to 704 and returns 44.
    auto roundMagnitude = [&](int64_t v) { return phase + ((threshold + v - phase) & -period); };
    if (x >= 0) {
        const int64_t r = roundMagnitude((int64_t(x) + c) * scale) / scale;
        return int32_t(x != 0 && r < 0 ? phase / scale : r);
    }
    const int64_t r = -roundMagnitude((int64_t(c) - x) * scale) / scale;
    return int32_t(r > 0 ? -phase / scale : r);
}

int32_t superRound45(const GraphicsParameters& p, int32_t x, int32_t c, int32_t scale)
{
    const int32_t fine = p.superRoundPeriod45, phase = p.superRoundPhase, threshold = p.superRoundThreshold;
    // These periods are not powers of two, so the value is divided by the 2.14 factor to make a
    // period 64 units, masked, and multiplied back. With factor 11591, phase 0 and threshold 23,
    // 40 gives 63, then 89, masked to 64, and returns 45. A factor of 0 skips the division and
    // yields the phase.
    auto roundMagnitude = [&](int64_t v) -> int64_t {
        const int16_t w = int16_t(threshold + v - phase);
        const int16_t q = fine ? int16_t((int32_t(w) << 14) / fine) : 0;
        return phase + ((int64_t(q & -64) * fine + 0x2000) >> 14);
    };
    if (x >= 0) {
        const int64_t r = roundMagnitude((int64_t(x) + c) * scale) / scale;
        return int32_t(x != 0 && r < 0 ? phase / scale : r);
    }
    const int64_t r = -roundMagnitude((int64_t(c) - x) * scale) / scale;
    return int32_t(r > 0 ? -phase / scale : r);
}

int32_t roundByState(const GraphicsParameters& p, int32_t x, int32_t c, bool sixteenths)
{
    // 64 units are a pixel, so 4 units are a sixteenth: the left-hand rules are the right-hand
    // ones on a grid 16 times finer.
    switch (p.roundFunction) {
    case kRoundToHalfGrid:
        return sixteenths ? roundMirrored(x, c, {0, -4, 2}, 2) : roundMirrored(x, c, {0, -64, 32}, 32);
    case kRoundToDoubleGrid:
        return sixteenths ? roundMirrored(x, c, {1, -2, 0}, 0) : roundMirrored(x, c, {16, -32, 0}, 0);
    case kRoundDownToGrid:
        return sixteenths ? roundMirrored(x, c, {0, -4, 0}, 0) : roundMirrored(x, c, {0, -64, 0}, 0);
    case kRoundUpToGrid:
        return sixteenths ? roundMirrored(x, c, {3, -4, 0}, 0) : roundMirrored(x, c, {63, -64, 0}, 0);
    case kRoundOff:
        // The mask keeps every bit, but compensation and the zero limit still apply: x = 5 with c
        // = -8 gives 0.
        return roundMirrored(x, c, {0, -1, 0}, 0);
    case kSuperRound:
        return superRound(p, x, c, sixteenths ? 16 : 1);
    case kSuperRound45:
        return superRound45(p, x, c, sixteenths ? 16 : 1);
    default:
        return sixteenths ? roundMirrored(x, c, {2, -4, 0}, 0) : roundToGrid(x, c);
    }
}

constexpr int32_t kSuperRoundPeriods[4] = {32, 64, 128, 999};
constexpr int32_t kSuperRound45Periods[4] = {23, 45, 91, 4};
// The first three are the periods above as 2.14 fractions of 64 units: 11591 * 64 / 16384 is about
// 45.3.
constexpr int32_t kSuperRound45FinePeriods[4] = {5795, 11591, 23182, 999};

} // namespace

int32_t roundToGrid(int32_t x, int32_t c)
{
    return roundMirrored(x, c, {32, -64, 0}, 0);
}

bool projectionOversampled(const LocalGraphicsState& gs)
{
    const UnitVector p = gs.projection;
    return (p.x != 0 && p.y != 0) || (p.y == 0 && gs.oversampleX != 1) || (p.x == 0 && gs.oversampleY != 1);
}

bool sixteenthGrid(const LocalGraphicsState& gs)
{
    return gs.clientMode == 7 && gs.global->programKind == kGlyphProgram && projectionOversampled(gs);
}

int32_t roundToGridAlong(const LocalGraphicsState& gs, int32_t x)
{
    return sixteenthGrid(gs) ? roundMirrored(x, 0, {2, -4, 0}, 0) : roundToGrid(x, 0);
}

int32_t roundDistance(LocalGraphicsState& gs, int32_t x, int32_t c)
{
    return roundByState(gs.global->live, x, c, sixteenthGrid(gs));
}

void setSuperRoundState(GraphicsParameters& p, int32_t n, bool fortyFive)
{
    // Bits 7-6 choose the period, 5-4 the phase in quarters of it, and 3-0 the threshold. 0x48
    // gives period 64, phase 0 and threshold 32, the same as round to grid; 0x68 moves the phase
    // to 32, which is round to half grid.
    const int32_t periodBits = (n >> 6) & 3;
    const int32_t period = fortyFive ? kSuperRound45Periods[periodBits] : kSuperRoundPeriods[periodBits];
    p.superRoundPeriod = int16_t(period);
    p.superRoundNegatedPeriod = int16_t(-period);
    p.superRoundPeriod45 = int16_t(fortyFive ? kSuperRound45FinePeriods[periodBits] : 0);
    switch ((n >> 4) & 3) {
    case 0: p.superRoundPhase = 0; break;
    case 1: p.superRoundPhase = int16_t((period + 2) >> 2); break;
    case 2: p.superRoundPhase = int16_t((period + 1) >> 1); break;
    default: p.superRoundPhase = int16_t((3 * period + 2) >> 2); break;
    }
    const int32_t t = n & 15;
    // Threshold 0 means one less than the period, so anything above a multiple goes up to the
    // next. Values 1 to 3 give negative thresholds.
    p.superRoundThreshold = int16_t(t == 0 ? period - 1 : (period * (t - 4) + 4) >> 3);
    p.roundFunction = fortyFive ? kSuperRound45 : kSuperRound;
}

} // namespace fontengine
