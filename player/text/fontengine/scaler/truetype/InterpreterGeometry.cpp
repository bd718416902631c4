/*
 * Carries out the TrueType instructions that set vectors and rounding and that measure, move,
 * shift and interpolate points. Handlers that take operands check the stack depth before popping
 * and check point numbers before indexing a zone; on failure an error is latched and the stream
 * end returned, which stops the run. Distances go through gs.project and gs.dualProject and most
 * moves through gs.move. The vector setters install those functions along with dotProduct and
 * cvtFactor, and these must stay in step with the vectors. fastAxis selects a shorter path for
 * MIRP and is cleared by whatever breaks its assumptions.
 */
#include "player/text/fontengine/scaler/truetype/InterpreterGeometry.h"

#include "player/text/fontengine/font/FixedPoint.h"
#include "player/text/fontengine/scaler/truetype/InstructionArithmetic.h"
#include "player/text/fontengine/scaler/truetype/InstructionSequences.h"
#include "player/text/fontengine/scaler/truetype/RoundFunctions.h"
#include "player/text/fontengine/scaler/truetype/TrueTypeInterpreter.h"
#include "player/text/fontengine/scaler/truetype/UnitScaler.h"

namespace fontengine {
namespace {

// 1.0 in 2.14.
constexpr int16_t kUnit = 0x4000;
constexpr uint8_t kTouchedX = 1;
constexpr uint8_t kTouchedY = 2;

int32_t magnitude(int32_t v) { return v < 0 ? -v : v; }

// --- projections and moves

int32_t projectOnX(const LocalGraphicsState&, int32_t dx, int32_t) { return dx; }
int32_t projectOnY(const LocalGraphicsState&, int32_t, int32_t dy) { return dy; }

// Each product is rounded on its own before the sum, so a result may differ by one unit from
// rounding the whole dot product once.
int32_t projectGeneral(const LocalGraphicsState& gs, int32_t dx, int32_t dy)
{
    return mulBy2Dot14(dx, gs.projection.x) + mulBy2Dot14(dy, gs.projection.y);
}

// Measures along dualProjection, which differs from projection only after setDualProjectionToLine.
int32_t projectDual(const LocalGraphicsState& gs, int32_t dx, int32_t dy)
{
    return mulBy2Dot14(dx, gs.dualProjection.x) + mulBy2Dot14(dy, gs.dualProjection.y);
}

// Installed only while both vectors lie on x, so the distance is added as it is, with no division
// by the dot product.
void moveOnX(LocalGraphicsState& gs, PointZone* zone, int32_t point, int32_t distance)
{
    if (!validPoint(gs, zone, point))
        return;
    zone->x[point] += distance;
    zone->touched[point] |= kTouchedX;
}

void moveOnY(LocalGraphicsState& gs, PointZone* zone, int32_t point, int32_t distance)
{
    if (!validPoint(gs, zone, point))
        return;
    zone->y[point] += distance;
    zone->touched[point] |= kTouchedY;
}

// The part of a move along the projection that a freedom component takes.
int32_t freedomShare(const LocalGraphicsState& gs, int32_t distance, int32_t component)
{
    // With a dot product of 1.0 the division reduces to a 2.14 multiplication.
    if (gs.dotProduct == kUnit)
        return mulBy2Dot14(distance, component);
    // Dividing by the dot product lengthens the move so that its projection equals the distance.
    // With freedom on x (16384) and a projection at 45° (dot 11585), a distance of 64 moves the
    // point 64·16384/11585 = 91.
    return component == gs.dotProduct ? distance : multiplyDivide(distance, component, gs.dotProduct);
}

void moveGeneral(LocalGraphicsState& gs, PointZone* zone, int32_t point, int32_t distance)
{
    if (!validPoint(gs, zone, point))
        return;
    // A zero freedom component leaves that coordinate and its touch flag alone, so
    // interpolateUntouched may still place the point on that axis.
    if (gs.freedom.x) {
        zone->x[point] += freedomShare(gs, distance, gs.freedom.x);
        zone->touched[point] |= kTouchedX;
    }
    if (gs.freedom.y) {
        zone->y[point] += freedomShare(gs, distance, gs.freedom.y);
        zone->touched[point] |= kTouchedY;
    }
}

int32_t projectPoint(const LocalGraphicsState& gs, const PointZone* zone, int32_t point)
{
    return gs.project(gs, zone->x[point], zone->y[point]);
}

// The current distance of p from q, positive when p lies further along the projection.
int32_t projectBetween(const LocalGraphicsState& gs, const PointZone* a, int32_t p, const PointZone* b, int32_t q)
{
    return gs.project(gs, a->x[p] - b->x[q], a->y[p] - b->y[q]);
}

int32_t dualProjectOriginals(const LocalGraphicsState& gs, const PointZone* a, int32_t p, const PointZone* b,
                             int32_t q)
{
    return gs.dualProject(gs, a->originalX[p] - b->originalX[q], a->originalY[p] - b->originalY[q]);
}

// Font-unit coordinates are used only when neither zone is the twilight zone and neither axis is
// marked as having scaled originals.
bool scaledOriginals(const LocalGraphicsState& gs, const PointZone* a, const PointZone* b)
{
    return a == gs.zones[0] || b == gs.zones[0] || gs.global->scaledOriginalX || gs.global->scaledOriginalY;
}

// The original distance of p from q: scaled originals where the twilight
// zone is involved or the glyph asks for them, else from font units.
int32_t originalDistance(const LocalGraphicsState& gs, const PointZone* a, int32_t p, const PointZone* b, int32_t q)
{
    if (scaledOriginals(gs, a, b))
        return dualProjectOriginals(gs, a, p, b, q);
    const int32_t dx = a->unscaledX[p] - b->unscaledX[q];
    const int32_t dy = a->unscaledY[p] - b->unscaledY[q];
    const GlobalGraphicsState& global = *gs.global;
    // With equal scales the projected distance is scaled once, which rounds once. Otherwise each
    // axis needs its own scale before the projection mixes them.
    if (global.square)
        return scaleUnits(global.cvtUnitScaler, gs.dualProject(gs, dx, dy));
    return gs.dualProject(gs, scaleUnits(global.unitScaler[0], dx), scaleUnits(global.unitScaler[1], dy));
}

// --- vectors

void updateDotProduct(LocalGraphicsState& gs)
{
    // Has to run after a change of either vector, since freedomShare divides by the result.
    // Zeroing cvtFactor keeps a value for the old vectors from being carried over.
    int32_t dot = mul2Dot14(gs.projection.x, gs.freedom.x) + mul2Dot14(gs.projection.y, gs.freedom.y);
    dot = int16_t(dot);
    // Nearly perpendicular vectors would blow moves up. Below 1/16 the dot product is replaced by
    // ±1.0: a value of 512 (1/32) becomes 16384, so the move is not multiplied by 32.
    if (magnitude(dot) < 1024)
        dot = dot < 0 ? -kUnit : kUnit;
    gs.dotProduct = int16_t(dot);
    gs.cvtFactor = 0;
}

// Copying the projection into the dual one also ends the effect of an earlier
// setDualProjectionToLine.
void useGeneralProjection(LocalGraphicsState& gs)
{
    gs.project = projectGeneral;
    gs.dualProject = projectGeneral;
    gs.dualProjection = gs.projection;
}

void useAxisProjection(LocalGraphicsState& gs, bool onX)
{
    gs.project = onX ? projectOnX : projectOnY;
    gs.dualProject = gs.project;
    gs.dualProjection = gs.projection;
}

// Finds the root one binary digit at a time and rounds down: for 10, bit 4 leaves 6 with r = 4,
// then bit 1 leaves 1 with r = 3. Callers must keep the root within 31 bits.
int32_t isqrt64(uint64_t v)
{
    uint64_t r = 0, bit = uint64_t(1) << 62;
    while (bit > v)
        bit >>= 2;
    while (bit) {
        if (v >= r + bit) {
            v -= r + bit;
            r = (r >> 1) + bit;
        } else {
            r >>= 1;
        }
        bit >>= 2;
    }
    return int32_t(r);
}

int64_t magnitude64(int64_t v) { return v < 0 ? -v : v; }

// (dx, dy) as a 2.14 unit vector; a null vector points along x.
UnitVector normalise(int64_t dx, int64_t dy)
{
    if (dx == 0 && dy == 0)
        return {kUnit, 0};
    // The components are brought near 2.30 before squaring. Differences of
    // 32-bit coordinates reach 2^32, whose squares pass 64 bits: those are
    // halved into the range the small ones are doubled up to. Halving
    // towards zero keeps a reversed line's vector the exact opposite.
    constexpr int64_t kRange = 0x1FFFFFFF;
    if (magnitude64(dx) > kRange || magnitude64(dy) > kRange) {
        while (magnitude64(dx) > kRange || magnitude64(dy) > kRange) {
            dx /= 2;
            dy /= 2;
        }
    } else {
        // Doubling keeps the precision of short vectors. (3, 4) grows by 2^27 to a length of
        // 5·2^27, and the components come out as 0.6 and 0.8, or 9830 and 13107. The zero vector
        // has been dealt with above; it would loop here for ever.
        while (magnitude64(dx) < kRange && magnitude64(dy) < kRange) {
            dx *= 2;
            dy *= 2;
        }
    }
    const uint64_t length = uint64_t(isqrt64(uint64_t(dx * dx) + uint64_t(dy * dy)));
    // Half the length is added with the sign of d, so that opposite vectors round to exact
    // opposites.
    auto component = [length](int64_t d) {
        const int64_t q = (d * 16384 + (d >= 0 ? int64_t(length / 2) : -int64_t(length / 2))) / int64_t(length);
        return int16_t(q);
    };
    return {component(dx), component(dy)};
}

// The top cell is a point in zp2 and the next one a point in zp1; the vector runs from the first
// to the second. The results go only to the out parameters, so a failure leaves the graphics
// state's vectors as they were.
bool lineVector(LocalGraphicsState& gs, uint8_t opcode, UnitVector* current, UnitVector* original)
{
    if (!haveCells(gs, 2))
        return false;
    const int32_t p1 = popCell(gs);
    const int32_t p2 = popCell(gs);
    if (!validPoint(gs, gs.zp2, p1) || !validPoint(gs, gs.zp1, p2))
        return false;
    // Odd opcodes ask for the perpendicular, a quarter turn counter-clockwise: (1, 0) becomes (0,
    // 1).
    auto rotate = [opcode](UnitVector v) { return (opcode & 1) ? UnitVector{int16_t(-v.y), v.x} : v; };
    *current = rotate(normalise(int64_t(gs.zp1->x[p2]) - gs.zp2->x[p1], int64_t(gs.zp1->y[p2]) - gs.zp2->y[p1]));
    if (original)
        *original = rotate(normalise(int64_t(gs.zp1->originalX[p2]) - gs.zp2->originalX[p1],
                                     int64_t(gs.zp1->originalY[p2]) - gs.zp2->originalY[p1]));
    return true;
}

// --- loops, references and flags

int32_t takeLoopCount(LocalGraphicsState& gs)
{
    // The loop is stored as the count less one, so 0 means a single point and 4 means five. It is
    // reset at once because it serves one instruction only.
    const int32_t count = gs.loop + 1;
    gs.loop = 0;
    return count > 0 ? count : 0;
}

bool validReference(LocalGraphicsState& gs, const PointZone* zone, int32_t point)
{
    return validPoint(gs, zone, point);
}

// A diagonal projection counts as soon as one of the axes it touches is not oversampled.
bool movesAlongPlainAxis(const LocalGraphicsState& gs)
{
    return (gs.projection.x != 0 && gs.oversampleX == 1) || (gs.projection.y != 0 && gs.oversampleY == 1);
}

// A move relative to one of the advance phantoms, along an axis that is
// not oversampled: the glyph hints that axis.
void noteMoveFromPhantom(LocalGraphicsState& gs)
{
    if (!inGlyphProgram(gs) || !movesAlongPlainAxis(gs))
        return;
    const PointZone* zone = gs.zp0;
    const int32_t contours = zone->contourCount;
    // The count is checked before it indexes contourEnds.
    if (contours < 1 || contours > gs.global->maxp->maxContours)
        return;
    // The phantoms follow the last outline point: if that is point 19, they are 20 and 21.
    const int32_t last = zone->contourEnds[contours - 1];
    if (gs.rp0 == last + 1 || gs.rp0 == last + 2)
        gs.resultFlags |= kNonOversampledMoveFlag;
}

// Compensation may shrink a distance to zero but never turn it round: 5 with -8 gives 0, and so
// does -5 with -8.
int32_t compensate(int32_t d, int32_t c)
{
    if (d >= 0) {
        const int32_t r = d + c;
        return r < 0 ? 0 : r;
    }
    const int32_t r = d - c;
    return r > 0 ? 0 : r;
}

int32_t applySingleWidth(LocalGraphicsState& gs, int32_t d)
{
    const int32_t cutIn = gs.global->live.singleWidthCutIn;
    if (!cutIn)
        return d;
    // Only lengths are compared and the sign of d is restored afterwards. With a width of 64 and a
    // cut-in of 8, -60 is 4 away and becomes -64. A cut-in of 0 switches the feature off.
    const int32_t width = gs.singleWidth(gs);
    if (magnitude(magnitude(d) - width) < cutIn)
        return d < 0 ? -width : width;
    return d;
}

int32_t minimumDistance(const LocalGraphicsState& gs)
{
    const int32_t minimum = gs.global->live.minimumDistance;
    // On the sixteenth grid the minimum shrinks along with the grid, so 64 becomes 4.
    return sixteenthGrid(gs) ? minimum / 16 : minimum;
}

// The sign comes from the original distance and not from the rounded one, so a stem rounded to
// nothing still opens to its own side: original -20, d 0 and minimum 64 give -64.
int32_t keepMinimum(const LocalGraphicsState& gs, int32_t original, int32_t d)
{
    const int32_t minimum = minimumDistance(gs);
    if (original >= 0)
        return d < minimum ? minimum : d;
    return d > -minimum ? -minimum : d;
}

// The low two opcode bits name the distance type; other opcode bits are masked away.
int32_t compensation(const LocalGraphicsState& gs, int32_t distanceType)
{
    return gs.global->engineCompensation[distanceType & 3];
}

// Writes original and current position alike, so the point counts as unmoved and later distances
// from it start here.
void placeInTwilight(LocalGraphicsState& gs, PointZone* zone, int32_t p, int32_t baseX, int32_t baseY,
                     int32_t distance)
{
    zone->originalX[p] = zone->x[p] = baseX + mulBy2Dot14(distance, gs.projection.x);
    zone->originalY[p] = zone->y[p] = baseY + mulBy2Dot14(distance, gs.projection.y);
}

// --- shifts

struct Shift {
    int32_t dx, dy;
};

// How far a reference point moved from its original place, spread along
// the freedom vector.
bool referenceShift(LocalGraphicsState& gs, uint8_t opcode, PointZone** zone, int32_t* point, Shift* shift)
{
    *zone = (opcode & 1) ? gs.zp0 : gs.zp1;
    *point = (opcode & 1) ? gs.rp1 : gs.rp2;
    if (!validReference(gs, *zone, *point))
        return false;
    // The move is measured along the projection first and only then spread along the freedom
    // vector, so movement of the reference across the projection is not passed on.
    const int32_t d = gs.project(gs, (*zone)->x[*point] - (*zone)->originalX[*point],
                                 (*zone)->y[*point] - (*zone)->originalY[*point]);
    shift->dx = freedomShare(gs, d, gs.freedom.x);
    shift->dy = freedomShare(gs, d, gs.freedom.y);
    return true;
}

// Without touch the points move but stay open to interpolateUntouched; shiftZone depends on that.
void shiftPoint(LocalGraphicsState& gs, PointZone* zone, int32_t p, Shift shift, bool touch)
{
    if (gs.freedom.x) {
        zone->x[p] += shift.dx;
        if (touch)
            zone->touched[p] |= kTouchedX;
    }
    if (gs.freedom.y) {
        zone->y[p] += shift.dy;
        if (touch)
            zone->touched[p] |= kTouchedY;
    }
}

// --- interpolation of untouched points

struct IupAxis {
    // Hinted coordinates, rewritten in place for the untouched points.
    int32_t* current;
    // Scaled unhinted coordinates, which decide whether a point lies between the two touched ones.
    const int32_t* original;
    // Coordinates the proportions are taken from: font units where possible, as they carry no
    // scaling error, else the scaled originals.
    const int32_t* reference;
    uint8_t touchBit;
};

int32_t nextInContour(int32_t p, int32_t first, int32_t last) { return p == last ? first : p + 1; }

void interpolateRun(const IupAxis& a, int32_t first, int32_t last, int32_t t1, int32_t t2, int32_t start,
                    int32_t end)
{
    int32_t lo = t1, hi = t2;
    // lo becomes the end with the smaller reference. Equal references also swap, so with a span of
    // zero the run follows the shift of t2.
    if (a.reference[t1] > a.reference[t2] || a.reference[t1] == a.reference[t2])
        lo = t2, hi = t1;
    const int32_t shiftLo = a.current[lo] - a.original[lo];
    const int32_t shiftHi = a.current[hi] - a.original[hi];
    const int32_t span = a.reference[hi] - a.reference[lo];
    const int32_t currentSpan = a.current[hi] - a.current[lo];
    // Long spans use a 16.16 ratio in place of the rounded quotient below. The test on span also
    // keeps fixedDiv16 from dividing by zero.
    const bool wide = span > 0x7FFF || magnitude(currentSpan) > 0x7FFF;
    const int32_t ratio = wide && span ? fixedDiv16(currentSpan, span) : 0;
    for (int32_t p = start; p != end; p = nextInContour(p, first, last)) {
        // Points outside the two touched ones move rigidly with the nearer end; only points
        // strictly between them are stretched. With references 0 and 1000 now at 0 and 704, a
        // point at reference 500 lands on (500·704 + 500)/1000 = 352.
        if (span == 0) {
            a.current[p] += shiftLo;
        } else if (a.original[p] <= a.original[lo]) {
            a.current[p] += shiftLo;
        } else if (a.original[p] >= a.original[hi]) {
            a.current[p] += shiftHi;
        } else if (wide) {
            a.current[p] = a.current[lo] + fixedMul16(a.reference[p] - a.reference[lo], ratio);
        } else {
            // A numerator that fits 32 bits takes the much cheaper 32-bit
            // division, which truncates alike.
            const int64_t scaled = int64_t(a.reference[p] - a.reference[lo]) * currentSpan + span / 2;
            a.current[p] = a.current[lo] + (scaled == int32_t(scaled) ? int32_t(scaled) / span : int32_t(scaled / span));
        }
    }
}

// Runs of untouched points between consecutive touched ones, around the
// contour; a single touched point makes one run of all the others.
void interpolateContour(const IupAxis& a, const uint8_t* touched, int32_t first, int32_t last)
{
    // The search for a first touched point comes first because the loop below ends only on meeting
    // one again. A contour without any stays as it is.
    int32_t firstTouched = first;
    while (firstTouched <= last && !(touched[firstTouched] & a.touchBit))
        ++firstTouched;
    if (firstTouched > last)
        return;
    for (int32_t t1 = firstTouched;;) {
        int32_t t2 = nextInContour(t1, first, last);
        while (!(touched[t2] & a.touchBit))
            t2 = nextInContour(t2, first, last);
        // The run leaves out both touched ends, and is empty when they are neighbours. With a
        // single touched point t1 equals t2, the span is zero and all other points take its shift.
        interpolateRun(a, first, last, t1, t2, nextInContour(t1, first, last), t2);
        if (t2 == firstTouched)
            break;
        t1 = t2;
    }
}

// --- deltas

int32_t deltaPixelsPerEm(LocalGraphicsState& gs)
{
    // Where the axes scale differently, the size along the current projection decides which deltas
    // apply.
    int32_t ppem = gs.global->pixelsPerEm;
    if (!gs.global->square)
        ppem = fixedMul16(ppem, projectionCvtFactor(gs));
    return ppem;
}

int32_t deltaAmount(const LocalGraphicsState& gs, int32_t argument)
{
    // The low four bits code a step without a zero: 0 to 7 mean -8 to -1, and 8 to 15 mean 1 to 8.
    // With a delta shift of 3, code 9 gives 2·64 >> 3 = 16, a quarter pixel.
    const int32_t s = argument & 15;
    return ((s < 8 ? s - 8 : s - 7) * 64) >> gs.global->live.deltaShift;
}

// Pairs (argument, target) from the deepest cell up whose high part
// selects the current size; apply is called for each.
template <class Apply>
const uint8_t* applyDeltas(LocalGraphicsState& gs, const uint8_t* pc, uint8_t opcode, Apply apply)
{
    if (!haveCells(gs, 1))
        return gs.streamEnd;
    const int32_t n = popCell(gs);
    if (n < 0 || !haveCells(gs, 2 * n))
        return gs.streamEnd;
    int32_t* pairs = gs.stackPointer - 2 * n;
    // All pairs are popped together, so the early returns below leave the stack right.
    gs.stackPointer = pairs;
    // Each of the three opcodes of a kind covers the next 16 sizes. With a delta base of 9 and
    // opcode 0x71, 27 pixels per em give 27 - 25 = 2, which selects arguments 0x20 to 0x2F.
    const int32_t step = opcode == 0x5D || opcode == 0x73 ? 0 : opcode == 0x71 || opcode == 0x74 ? 16 : 32;
    const int32_t relative = deltaPixelsPerEm(gs) - (gs.global->live.deltaBase + step);
    if (relative > 15)
        return pc;
    const int32_t wanted = relative << 4;
    // Counted from the deepest pair: its argument lies below its target.
    auto argumentAt = [pairs](int32_t i) { return pairs[2 * i]; };
    auto targetAt = [pairs](int32_t i) { return pairs[2 * i + 1]; };
    int32_t position = 0;
    // Skips ahead in halving strides over pairs below the wanted size; for n = 8 it tries 4 pairs
    // ahead, then 2, and the loop below does the rest. This counts on arguments that rise from the
    // deepest pair upwards; a pair out of order may be passed over.
    if (n >= 4) {
        for (int32_t e = n;;) {
            const int32_t stride = e & ~1;
            if (position + stride / 2 < n && (argumentAt(position + stride / 2) & ~15) < wanted)
                position += stride / 2;
            if (e <= 7)
                break;
            e /= 2;
        }
    }
    for (int32_t i = position; i < n && !gs.error; ++i) {
        const int32_t high = argumentAt(i) & ~15;
        // The same rising order allows stopping at the first larger argument.
        if (high > wanted)
            break;
        if (high == wanted)
            apply(targetAt(i), deltaAmount(gs, argumentAt(i)));
    }
    return gs.error ? gs.streamEnd : pc;
}

// --- MIRP on one axis

const uint8_t* moveIndirectOnAxis(LocalGraphicsState& gs, const uint8_t* pc, uint8_t opcode, int32_t cvtIndex,
                                  int32_t p)
{
    // Valid only while fastAxis is set: coordinates and CVT values are read directly, without
    // projection, single width or engine compensation. The caller has checked the indices and set
    // rp1 and rp2.
    const bool onX = gs.fastAxis == 1;
    PointZone* z0 = gs.zp0;
    PointZone* z1 = gs.zp1;
    int32_t cvt = gs.global->scaledCvt[cvtIndex];
    const int32_t* originals0 = onX ? z0->originalX : z0->originalY;
    const int32_t* originals1 = onX ? z1->originalX : z1->originalY;
    const int32_t d = originals1[p] - originals0[gs.rp0];
    // The exclusive or is negative when the signs differ, so a CVT of 70 against an original
    // distance of -60 becomes -70.
    if (gs.global->live.autoFlip && (cvt ^ d) < 0)
        cvt = -cvt;
    const bool round = (opcode & 4) != 0;
    // Without rounding the cut-in is tested only on the sixteenth grid, and there not for the
    // recognised stream.
    if ((round || sixteenthGrid(gs)) && (round || !mirpCutInSkipped(gs))) {
        // The factor narrows the cut-in to a sixteenth: against a cut-in of 68, a difference of 4
        // counts as 64 and keeps the CVT value, while 5 counts as 80 and falls back to the
        // original distance.
        const int32_t difference = magnitude(cvt - d) * (sixteenthGrid(gs) ? 16 : 1);
        if (difference > gs.global->live.controlValueCutIn)
            cvt = d;
    }
    int32_t result = round ? roundToGridAlong(gs, cvt) : cvt;
    if (opcode & 8)
        result = keepMinimum(gs, d, result);
    // A point held in place is neither moved nor touched, though the reference points still
    // advance.
    if (!mirpHeldInPlace(gs, pc, opcode)) {
        int32_t* currents = onX ? z1->x : z1->y;
        currents[p] = (onX ? z0->x : z0->y)[gs.rp0] + result;
        z1->touched[p] |= onX ? kTouchedX : kTouchedY;
    }
    if (opcode & 16)
        gs.rp0 = p;
    return pc;
}

} // namespace

// Sets all vector state but leaves fastAxis to the caller.
void setVectorsOnXAxis(LocalGraphicsState& gs)
{
    gs.projection = gs.freedom = gs.dualProjection = {kUnit, 0};
    gs.dotProduct = kUnit;
    gs.move = moveOnX;
    gs.project = gs.dualProject = projectOnX;
    gs.cvtFactor = 0;
}

const uint8_t* setVectorsToAxis(LocalGraphicsState& gs, const uint8_t* pc, uint8_t opcode)
{
    const bool onX = opcode & 1;
    gs.projection = gs.freedom = gs.dualProjection = onX ? UnitVector{kUnit, 0} : UnitVector{0, kUnit};
    gs.dotProduct = kUnit;
    gs.move = onX ? moveOnX : moveOnY;
    gs.project = gs.dualProject = onX ? projectOnX : projectOnY;
    gs.cvtFactor = 0;
    // Only redirects a fast path that is still on; once another handler has cleared it, this one
    // does not bring it back.
    if (gs.fastAxis)
        gs.fastAxis = onX ? 1 : 2;
    return pc;
}

const uint8_t* setProjectionToAxis(LocalGraphicsState& gs, const uint8_t* pc, uint8_t opcode)
{
    const bool onX = opcode & 1;
    gs.projection = onX ? UnitVector{kUnit, 0} : UnitVector{0, kUnit};
    useAxisProjection(gs, onX);
    // The freedom vector may point elsewhere, so the general move is installed even when both
    // vectors happen to share the axis.
    gs.move = moveGeneral;
    updateDotProduct(gs);
    gs.fastAxis = 0;
    return pc;
}

const uint8_t* setFreedomToAxis(LocalGraphicsState& gs, const uint8_t* pc, uint8_t opcode)
{
    const bool onX = opcode & 1;
    gs.freedom = onX ? UnitVector{kUnit, 0} : UnitVector{0, kUnit};
    gs.move = moveGeneral;
    // The projection functions stay, since only the freedom vector changed, but the dot product
    // depends on both.
    updateDotProduct(gs);
    gs.fastAxis = 0;
    return pc;
}

const uint8_t* setProjectionToLine(LocalGraphicsState& gs, const uint8_t* pc, uint8_t opcode)
{
    UnitVector v;
    if (!lineVector(gs, opcode, &v, nullptr))
        return gs.streamEnd;
    gs.projection = v;
    // Must follow the assignment, because it copies the new projection into the dual one.
    useGeneralProjection(gs);
    gs.move = moveGeneral;
    updateDotProduct(gs);
    gs.fastAxis = 0;
    return pc;
}

const uint8_t* setFreedomToLine(LocalGraphicsState& gs, const uint8_t* pc, uint8_t opcode)
{
    UnitVector v;
    if (!lineVector(gs, opcode, &v, nullptr))
        return gs.streamEnd;
    gs.freedom = v;
    gs.move = moveGeneral;
    updateDotProduct(gs);
    gs.fastAxis = 0;
    return pc;
}

const uint8_t* setProjectionFromStack(LocalGraphicsState& gs, const uint8_t* pc, uint8_t)
{
    if (!haveCells(gs, 2))
        return gs.streamEnd;
    // y lies on top of x, the order in which getVector pushes them. The pair is used as given, cut
    // to 16 bits, without being normalised.
    const int16_t y = int16_t(popCell(gs));
    const int16_t x = int16_t(popCell(gs));
    gs.projection = {x, y};
    useGeneralProjection(gs);
    gs.move = moveGeneral;
    updateDotProduct(gs);
    gs.fastAxis = 0;
    return pc;
}

const uint8_t* setFreedomFromStack(LocalGraphicsState& gs, const uint8_t* pc, uint8_t)
{
    if (!haveCells(gs, 2))
        return gs.streamEnd;
    const int16_t y = int16_t(popCell(gs));
    const int16_t x = int16_t(popCell(gs));
    gs.freedom = {x, y};
    gs.move = moveGeneral;
    updateDotProduct(gs);
    gs.fastAxis = 0;
    return pc;
}

const uint8_t* getVector(LocalGraphicsState& gs, const uint8_t* pc, uint8_t opcode)
{
    if (!haveCells(gs, 0, 2))
        return gs.streamEnd;
    const UnitVector v = opcode == 0x0C ? gs.projection : gs.freedom;
    pushCell(gs, v.x);
    pushCell(gs, v.y);
    return pc;
}

const uint8_t* setFreedomToProjection(LocalGraphicsState& gs, const uint8_t* pc, uint8_t)
{
    gs.freedom = gs.projection;
    // Equal unit vectors have a dot product of 1.0, so it is set without computing it.
    gs.dotProduct = kUnit;
    gs.move = moveGeneral;
    gs.cvtFactor = 0;
    gs.fastAxis = 0;
    return pc;
}

const uint8_t* setDualProjectionToLine(LocalGraphicsState& gs, const uint8_t* pc, uint8_t opcode)
{
    UnitVector current, original;
    if (!lineVector(gs, opcode, &current, &original))
        return gs.streamEnd;
    gs.projection = current;
    gs.dualProjection = original;
    // The dual projection follows the original outline and the projection the current one.
    // useGeneralProjection would overwrite the dual vector, so the functions are set here one by
    // one.
    gs.project = projectGeneral;
    gs.dualProject = projectDual;
    gs.move = moveGeneral;
    updateDotProduct(gs);
    gs.fastAxis = 0;
    return pc;
}

const uint8_t* intersectLines(LocalGraphicsState& gs, const uint8_t* pc, uint8_t)
{
    if (!haveCells(gs, 5))
        return gs.streamEnd;
    // Line a runs through two points of zp1, line b through two of zp0, and the point to place is
    // in zp2.
    const int32_t b1 = popCell(gs), b0 = popCell(gs), a1 = popCell(gs), a0 = popCell(gs), p = popCell(gs);
    if (!validPoint(gs, gs.zp0, b1) || !validPoint(gs, gs.zp0, b0) || !validPoint(gs, gs.zp1, a1) ||
        !validPoint(gs, gs.zp1, a0) || !validPoint(gs, gs.zp2, p))
        return gs.streamEnd;
    const PointZone* a = gs.zp1;
    const PointZone* b = gs.zp0;
    const int32_t a0x = a->x[a0], a0y = a->y[a0], b0x = b->x[b0], b0y = b->y[b0];
    const int32_t adx = a->x[a1] - a0x, ady = a->y[a1] - a0y;
    const int32_t bdx = b->x[b1] - b0x, bdy = b->y[b1] - b0y;
    int32_t x, y;
    // A horizontal and a vertical line meet at coordinates that can be copied, with no rounding.
    if (bdy == 0 && adx == 0) {
        x = a->x[a1];
        y = b->y[b1];
    } else if (bdx == 0 && ady == 0) {
        x = b->x[b1];
        y = a->y[a1];
    } else {
        // v/u is how far along line a the crossing lies. For a from (0, 0) to (100, 0) and b from
        // (50, -50) to (70, 50), v = 50·20/100 + 50 = 60 and u = 100, so x = 100·60/100 = 60.
        int32_t v, u;
        if (bdy == 0) {
            v = a0y - b->y[b1];
            u = -ady;
        } else if (bdx == 0) {
            v = a0x - b->x[b1];
            u = -adx;
        } else if (magnitude(bdx) < magnitude(bdy)) {
            v = multiplyDivide(a0y - b0y, bdx, bdy) + b0x - a0x;
            u = adx - multiplyDivide(ady, bdx, bdy);
        } else {
            v = a0y - b0y - multiplyDivide(a0x - b0x, bdy, bdx);
            u = multiplyDivide(adx, bdy, bdx) - ady;
        }
        // Parallel lines have no crossing; the point goes midway between the middles of the two
        // segments.
        if (u == 0) {
            x = (b0x + (bdx >> 1) + a0x + (adx >> 1)) >> 1;
            y = (b0y + (bdy >> 1) + a0y + (ady >> 1)) >> 1;
        } else {
            x = a0x + multiplyDivide(adx, v, u);
            y = a0y + multiplyDivide(ady, v, u);
        }
    }
    gs.zp2->x[p] = x;
    gs.zp2->y[p] = y;
    // Both axes are touched whatever the freedom vector, as both coordinates were set.
    gs.zp2->touched[p] |= kTouchedX | kTouchedY;
    return pc;
}

// --- rounding

const uint8_t* setRoundState(LocalGraphicsState& gs, const uint8_t* pc, uint8_t opcode)
{
    int32_t state = kRoundToGrid;
    switch (opcode) {
    case 0x19: state = kRoundToHalfGrid; break;
    case 0x3D: state = kRoundToDoubleGrid; break;
    case 0x7A: state = kRoundOff; break;
    case 0x7C: state = kRoundUpToGrid; break;
    case 0x7D: state = kRoundDownToGrid; break;
    }
    gs.global->live.roundFunction = state;
    // The fast MIRP path rounds to the grid only, so any other state switches it off. Returning to
    // grid rounding does not switch it on again.
    if (opcode != 0x18)
        gs.fastAxis = 0;
    return pc;
}

const uint8_t* setSuperRound(LocalGraphicsState& gs, const uint8_t* pc, uint8_t opcode)
{
    if (!haveCells(gs, 1))
        return gs.streamEnd;
    setSuperRoundState(gs.global->live, popCell(gs), opcode == 0x77);
    gs.fastAxis = 0;
    return pc;
}

const uint8_t* roundValue(LocalGraphicsState& gs, const uint8_t* pc, uint8_t opcode)
{
    if (!haveCells(gs, 1, 1))
        return gs.streamEnd;
    gs.stackPointer[-1] = roundDistance(gs, gs.stackPointer[-1], compensation(gs, opcode));
    return pc;
}

// --- moving points

const uint8_t* moveDirectAbsolute(LocalGraphicsState& gs, const uint8_t* pc, uint8_t opcode)
{
    if (!haveCells(gs, 1))
        return gs.streamEnd;
    const int32_t p = popCell(gs);
    if (!validPoint(gs, gs.zp0, p))
        return gs.streamEnd;
    int32_t distance = 0;
    // Without the rounding bit the distance stays 0, yet the move still touches the point.
    if (opcode & 1) {
        const int32_t here = projectPoint(gs, gs.zp0, p);
        distance = roundDistance(gs, here, compensation(gs, 0)) - here;
    }
    gs.move(gs, gs.zp0, p, distance);
    gs.rp0 = gs.rp1 = p;
    if (movesAlongPlainAxis(gs))
        gs.resultFlags |= kNonOversampledMoveFlag;
    return pc;
}

bool validCvtIndex(LocalGraphicsState& gs, int32_t index)
{
    if (index >= 0 && index < gs.global->cvtEntries)
        return true;
    failInstruction(gs, kBadCvtIndex);
    return false;
}

const uint8_t* moveIndirectAbsolute(LocalGraphicsState& gs, const uint8_t* pc, uint8_t opcode)
{
    if (!haveCells(gs, 2))
        return gs.streamEnd;
    const int32_t n = popCell(gs);
    const int32_t p = popCell(gs);
    if (!validCvtIndex(gs, n) || !validPoint(gs, gs.zp0, p))
        return gs.streamEnd;
    int32_t distance = gs.readCvt(gs, n);
    // A twilight point has no outline position, so it is first created at the CVT distance from
    // the origin.
    if (gs.zp0 == gs.zones[0])
        placeInTwilight(gs, gs.zp0, p, 0, 0, distance);
    const int32_t here = projectPoint(gs, gs.zp0, p);
    if (opcode & 1) {
        // If the CVT value strays too far from the present position, the position itself is
        // rounded instead.
        const int32_t difference = magnitude(distance - here) * (sixteenthGrid(gs) ? 16 : 1);
        if (difference > gs.global->live.controlValueCutIn)
            distance = here;
        distance = roundDistance(gs, distance, compensation(gs, 0));
    }
    gs.move(gs, gs.zp0, p, distance - here);
    gs.rp0 = gs.rp1 = p;
    if (movesAlongPlainAxis(gs))
        gs.resultFlags |= kNonOversampledMoveFlag;
    return pc;
}

const uint8_t* moveDirectRelative(LocalGraphicsState& gs, const uint8_t* pc, uint8_t opcode)
{
    if (!haveCells(gs, 1))
        return gs.streamEnd;
    const int32_t p = popCell(gs);
    if (!validPoint(gs, gs.zp1, p) || !validReference(gs, gs.zp0, gs.rp0))
        return gs.streamEnd;
    // Works from the original outline, so hints already applied to either point do not change the
    // wanted distance.
    const int32_t original = applySingleWidth(gs, originalDistance(gs, gs.zp1, p, gs.zp0, gs.rp0));
    const int32_t c = compensation(gs, opcode);
    int32_t d = (opcode & 4) ? roundDistance(gs, original, c) : compensate(original, c);
    if (opcode & 8)
        d = keepMinimum(gs, original, d);
    // Comes before rp0 is changed below, because it tests rp0.
    noteMoveFromPhantom(gs);
    // Moves by the difference between wanted and present distance, which leaves p at d from the
    // reference.
    gs.move(gs, gs.zp1, p, d - projectBetween(gs, gs.zp1, p, gs.zp0, gs.rp0));
    gs.rp1 = gs.rp0;
    gs.rp2 = p;
    if (opcode & 16)
        gs.rp0 = p;
    return pc;
}

const uint8_t* moveIndirectRelative(LocalGraphicsState& gs, const uint8_t* pc, uint8_t opcode)
{
    if (!haveCells(gs, 2))
        return gs.streamEnd;
    const int32_t n = popCell(gs);
    const int32_t p = popCell(gs);
    if (!validCvtIndex(gs, n) || !validPoint(gs, gs.zp1, p) || !validReference(gs, gs.zp0, gs.rp0))
        return gs.streamEnd;
    if (gs.fastAxis == 1 || gs.fastAxis == 2) {
        gs.rp1 = gs.rp0;
        gs.rp2 = p;
        noteMoveFromPhantom(gs);
        return moveIndirectOnAxis(gs, pc, opcode, n, p);
    }
    gs.rp1 = gs.rp0;
    gs.rp2 = p;
    int32_t cvt = applySingleWidth(gs, gs.readCvt(gs, n));
    PointZone* z0 = gs.zp0;
    PointZone* z1 = gs.zp1;
    // A twilight point is created before d is measured below, since that reads its originals.
    if (z1 == gs.zones[0])
        placeInTwilight(gs, z1, p, z0->originalX[gs.rp0], z0->originalY[gs.rp0], cvt);
    // Scaled originals are used here in every case, whereas moveDirectRelative prefers font units.
    const int32_t d = dualProjectOriginals(gs, z1, p, z0, gs.rp0);
    if (gs.global->live.autoFlip && (cvt ^ d) < 0)
        cvt = -cvt;
    const bool round = (opcode & 4) != 0;
    if ((round || sixteenthGrid(gs)) && (round || !mirpCutInSkipped(gs))) {
        const int32_t difference = magnitude(cvt - d) * (sixteenthGrid(gs) ? 16 : 1);
        if (difference > gs.global->live.controlValueCutIn)
            cvt = d;
    }
    const int32_t c = compensation(gs, opcode);
    int32_t result = round ? roundDistance(gs, cvt, c) : compensate(cvt, c);
    if (opcode & 8)
        result = keepMinimum(gs, d, result);
    noteMoveFromPhantom(gs);
    if (!mirpHeldInPlace(gs, pc, opcode))
        gs.move(gs, z1, p, result - projectBetween(gs, z1, p, z0, gs.rp0));
    if (opcode & 16)
        gs.rp0 = p;
    return gs.error ? gs.streamEnd : pc;
}

const uint8_t* moveStackIndirectRelative(LocalGraphicsState& gs, const uint8_t* pc, uint8_t opcode)
{
    if (!haveCells(gs, 2))
        return gs.streamEnd;
    const int32_t d = popCell(gs);
    const int32_t p = popCell(gs);
    if (!validPoint(gs, gs.zp1, p) || !validReference(gs, gs.zp0, gs.rp0))
        return gs.streamEnd;
    PointZone* z0 = gs.zp0;
    PointZone* z1 = gs.zp1;
    if (z1 == gs.zones[0])
        placeInTwilight(gs, z1, p, z0->originalX[gs.rp0], z0->originalY[gs.rp0], d);
    // The distance comes from the stack and is neither rounded nor held to a minimum.
    gs.move(gs, z1, p, d - projectBetween(gs, z1, p, z0, gs.rp0));
    gs.rp1 = gs.rp0;
    gs.rp2 = p;
    if (opcode & 1)
        gs.rp0 = p;
    return gs.error ? gs.streamEnd : pc;
}

const uint8_t* alignToReference(LocalGraphicsState& gs, const uint8_t* pc, uint8_t)
{
    // The loop count is taken before any check, so it is used up even if the instruction fails.
    const int32_t count = takeLoopCount(gs);
    if (!haveCells(gs, count) || !validReference(gs, gs.zp0, gs.rp0))
        return gs.streamEnd;
    noteMoveFromPhantom(gs);
    for (int32_t i = 0; i < count && !gs.error; ++i) {
        const int32_t p = popCell(gs);
        // The wanted distance is zero, so each point moves back by its present one.
        if (validPoint(gs, gs.zp1, p))
            gs.move(gs, gs.zp1, p, -projectBetween(gs, gs.zp1, p, gs.zp0, gs.rp0));
    }
    return gs.error ? gs.streamEnd : pc;
}

const uint8_t* alignPoints(LocalGraphicsState& gs, const uint8_t* pc, uint8_t)
{
    if (!haveCells(gs, 2))
        return gs.streamEnd;
    const int32_t p2 = popCell(gs);
    const int32_t p1 = popCell(gs);
    if (!validPoint(gs, gs.zp1, p2) || !validPoint(gs, gs.zp0, p1))
        return gs.streamEnd;
    const int32_t d = projectBetween(gs, gs.zp1, p2, gs.zp0, p1);
    // The two moves add up to d even when it is odd: for 5, p1 moves by 2 and p2 by -3.
    gs.move(gs, gs.zp0, p1, d >> 1);
    gs.move(gs, gs.zp1, p2, (d >> 1) - d);
    return pc;
}

const uint8_t* interpolatePoints(LocalGraphicsState& gs, const uint8_t* pc, uint8_t)
{
    const int32_t count = takeLoopCount(gs);
    if (!haveCells(gs, count) || !validReference(gs, gs.zp0, gs.rp1) || !validReference(gs, gs.zp1, gs.rp2))
        return gs.streamEnd;
    PointZone* z0 = gs.zp0;
    PointZone* z1 = gs.zp1;
    PointZone* z2 = gs.zp2;
    const bool scaled = scaledOriginals(gs, z0, z1) || z2 == gs.zones[0];
    // moveOnX and moveOnY are installed only together with the projection on the same axis, so
    // comparing the pointer proves that plain coordinates can be used.
    const bool onX = gs.move == moveOnX;
    const bool axisMove = onX || gs.move == moveOnY;
    // Offsets from rp1 in the units the glyph compares originals in.
    auto offset = [&](const PointZone* z, int32_t p) {
        if (scaled)
            return dualProjectOriginals(gs, z, p, z0, gs.rp1);
        return gs.dualProject(gs, z->unscaledX[p] - z0->unscaledX[gs.rp1], z->unscaledY[p] - z0->unscaledY[gs.rp1]);
    };
    // a and b are the original and the current distance between the references. A point at
    // original offset o goes to b·o/a: with a = 1000, b = 640 and o = 250 that is 160.
    const int32_t a = offset(z1, gs.rp2);
    const int32_t b = projectBetween(gs, z1, gs.rp2, z0, gs.rp1);
    for (int32_t i = 0; i < count && !gs.error; ++i) {
        const int32_t p = popCell(gs);
        if (!validPoint(gs, z2, p))
            break;
        const int32_t o = offset(z2, p);
        if (a != 0 && axisMove) {
            const int32_t* currents0 = onX ? z0->x : z0->y;
            const int32_t* currents1 = onX ? z1->x : z1->y;
            (onX ? z2->x : z2->y)[p] =
                currents0[gs.rp1] + multiplyDivide(currents1[gs.rp2] - currents0[gs.rp1], o, a);
            z2->touched[p] |= onX ? kTouchedX : kTouchedY;
            continue;
        }
        // Equal original projections: the point keeps its original offset,
        // in pixels even when the originals are font units.
        const int32_t target = a != 0 ? multiplyDivide(b, o, a) : scaled ? o : originalDistance(gs, z2, p, z0, gs.rp1);
        gs.move(gs, z2, p, target - projectBetween(gs, z2, p, z0, gs.rp1));
    }
    return gs.error ? gs.streamEnd : pc;
}

const uint8_t* interpolateUntouched(LocalGraphicsState& gs, const uint8_t* pc, uint8_t opcode)
{
    PointZone* zone = gs.zp2;
    // The glyph zone holds no outline before a glyph is loaded, so the pre-program may interpolate
    // only the twilight zone, and the font program nothing.
    if (gs.global->programKind == kFontProgram ||
        (gs.global->programKind == kPreProgram && zone != gs.zones[0]))
        return failInstruction(gs, kGlyphZoneInPreProgram);
    const bool onX = opcode & 1;
    const bool scaled = gs.global->scaledOriginalX || gs.global->scaledOriginalY || zone == gs.zones[0];
    const IupAxis axis{onX ? zone->x : zone->y, onX ? zone->originalX : zone->originalY,
                       scaled ? (onX ? zone->originalX : zone->originalY) : (onX ? zone->unscaledX : zone->unscaledY),
                       onX ? kTouchedX : kTouchedY};
    for (int32_t c = 0; c < zone->contourCount; ++c) {
        const int32_t first = zone->contourStarts[c];
        const int32_t last = zone->contourEnds[c];
        // The contour bounds are checked before use, as interpolateContour indexes by them
        // unchecked.
        if (first < 0 || last < first || last >= zone->pointCount)
            return failInstruction(gs, kBadPoint);
        interpolateContour(axis, zone->touched, first, last);
    }
    return pc;
}

const uint8_t* shiftPoints(LocalGraphicsState& gs, const uint8_t* pc, uint8_t opcode)
{
    PointZone* referenceZone;
    int32_t reference;
    Shift shift;
    const int32_t count = takeLoopCount(gs);
    // The shift is fixed before the loop, so it stays the same even if the reference is among the
    // points moved.
    if (!haveCells(gs, count) || !referenceShift(gs, opcode, &referenceZone, &reference, &shift))
        return gs.streamEnd;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t p = popCell(gs);
        if (!validPoint(gs, gs.zp2, p))
            return gs.streamEnd;
        shiftPoint(gs, gs.zp2, p, shift, true);
    }
    return pc;
}

const uint8_t* shiftContour(LocalGraphicsState& gs, const uint8_t* pc, uint8_t opcode)
{
    if (!haveCells(gs, 1))
        return gs.streamEnd;
    const int32_t contour = popCell(gs);
    PointZone* zone = gs.zp2;
    if (gs.global->programKind == kPreProgram && zone != gs.zones[0])
        return failInstruction(gs, kGlyphZoneInPreProgram);
    if (contour < 0 || contour >= zone->contourCount)
        return failInstruction(gs, kBadContour);
    PointZone* referenceZone;
    int32_t reference;
    Shift shift;
    if (!referenceShift(gs, opcode, &referenceZone, &reference, &shift))
        return gs.streamEnd;
    const int32_t first = zone->contourStarts[contour];
    const int32_t last = zone->contourEnds[contour];
    if (last >= zone->pointCount || first < 0)
        return failInstruction(gs, kBadPoint);
    for (int32_t p = first; p <= last; ++p)
        if (!(zone == referenceZone && p == reference))
            shiftPoint(gs, zone, p, shift, true);
    return pc;
}

const uint8_t* shiftZone(LocalGraphicsState& gs, const uint8_t* pc, uint8_t opcode)
{
    if (!haveCells(gs, 1))
        return gs.streamEnd;
    const int32_t e = popCell(gs);
    if (e != 0 && e != 1)
        return failInstruction(gs, kBadZone);
    PointZone* zone = gs.zones[e];
    if (gs.global->programKind == kPreProgram && zone != gs.zones[0])
        return failInstruction(gs, kGlyphZoneInPreProgram);
    PointZone* referenceZone;
    int32_t reference;
    Shift shift;
    if (!referenceShift(gs, opcode, &referenceZone, &reference, &shift))
        return gs.streamEnd;
    if (zone->contourCount <= 0)
        return pc;
    const int32_t first = zone->contourStarts[0];
    // Ends at the last contour point, so the phantom points stay where they are.
    const int32_t last = zone->contourEnds[zone->contourCount - 1];
    if (first < 0 || last >= zone->pointCount)
        return failInstruction(gs, kBadPoint);
    // The loop moves the reference too if it lies in this zone; putting its position back
    // afterwards avoids a test for each point.
    const int32_t keptX = referenceZone->x[reference], keptY = referenceZone->y[reference];
    for (int32_t p = first; p <= last; ++p)
        shiftPoint(gs, zone, p, shift, false);
    referenceZone->x[reference] = keptX;
    referenceZone->y[reference] = keptY;
    return pc;
}

const uint8_t* shiftByPixels(LocalGraphicsState& gs, const uint8_t* pc, uint8_t)
{
    if (!haveCells(gs, 1))
        return gs.streamEnd;
    const int32_t amount = popCell(gs);
    const int32_t count = takeLoopCount(gs);
    if (!haveCells(gs, count))
        return gs.streamEnd;
    // The amount is applied along the freedom vector itself, without regard to the projection.
    Shift shift{mulBy2Dot14(amount, gs.freedom.x), mulBy2Dot14(amount, gs.freedom.y)};
    switch (recognisedPixelShift(gs)) {
    case RecognisedShift::kNoShift: shift = {0, 0}; break;
    case RecognisedShift::kNoXShiftAndSmallY:
        shift.dx = 0;
        // More than 64 is more than one pixel in 26.6; smaller vertical shifts are kept.
        if (magnitude(shift.dy) > 64)
            shift.dy = 0;
        break;
    case RecognisedShift::kNone: break;
    }
    // A neutralised shift still runs the loop: the points must be popped, and they are touched
    // without moving.
    for (int32_t i = 0; i < count; ++i) {
        const int32_t p = popCell(gs);
        if (!validPoint(gs, gs.zp2, p))
            return gs.streamEnd;
        shiftPoint(gs, gs.zp2, p, shift, true);
    }
    return pc;
}

const uint8_t* untouchPoint(LocalGraphicsState& gs, const uint8_t* pc, uint8_t)
{
    if (!haveCells(gs, 1))
        return gs.streamEnd;
    const int32_t p = popCell(gs);
    if (!validPoint(gs, gs.zp0, p))
        return gs.streamEnd;
    // Only the axes the freedom vector reaches lose their flag, mirroring how moveGeneral sets
    // them.
    if (gs.freedom.x)
        gs.zp0->touched[p] &= uint8_t(~kTouchedX);
    if (gs.freedom.y)
        gs.zp0->touched[p] &= uint8_t(~kTouchedY);
    return pc;
}

const uint8_t* flipPoints(LocalGraphicsState& gs, const uint8_t* pc, uint8_t)
{
    const int32_t count = takeLoopCount(gs);
    if (!haveCells(gs, count))
        return gs.streamEnd;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t p = popCell(gs);
        if (!validPoint(gs, gs.zp0, p))
            return gs.streamEnd;
        gs.zp0->onCurve[p] ^= 1;
    }
    return pc;
}

// FLIPRGON (0x81) sets and FLIPRGOFF (0x82) clears the on-curve bit of a
// range of points.
const uint8_t* flipRange(LocalGraphicsState& gs, const uint8_t* pc, uint8_t opcode)
{
    if (!haveCells(gs, 2))
        return gs.streamEnd;
    // The upper end is on top of the stack. If lo exceeds hi, nothing changes.
    const int32_t hi = popCell(gs);
    const int32_t lo = popCell(gs);
    if (!validPoint(gs, gs.zp0, hi) || !validPoint(gs, gs.zp0, lo))
        return gs.streamEnd;
    for (int32_t p = lo; p <= hi; ++p) {
        if (opcode == 0x81)
            gs.zp0->onCurve[p] |= 1;
        else
            gs.zp0->onCurve[p] &= uint8_t(~1);
    }
    return pc;
}

const uint8_t* getCoordinate(LocalGraphicsState& gs, const uint8_t* pc, uint8_t opcode)
{
    if (!haveCells(gs, 1, 1))
        return gs.streamEnd;
    const int32_t p = popCell(gs);
    if (!validPoint(gs, gs.zp2, p))
        return gs.streamEnd;
    const PointZone* z = gs.zp2;
    // Opcode 0x46 reads the current position along the projection; the other reads the scaled
    // original along the dual projection.
    pushCell(gs, opcode == 0x46 ? gs.project(gs, z->x[p], z->y[p])
                                : gs.dualProject(gs, z->originalX[p], z->originalY[p]));
    return pc;
}

const uint8_t* setCoordinate(LocalGraphicsState& gs, const uint8_t* pc, uint8_t)
{
    if (!haveCells(gs, 2))
        return gs.streamEnd;
    const int32_t value = popCell(gs);
    const int32_t p = popCell(gs);
    if (!validPoint(gs, gs.zp2, p))
        return gs.streamEnd;
    gs.move(gs, gs.zp2, p, value - projectPoint(gs, gs.zp2, p));
    // Twilight originals follow the new position, so that later original distances start from it.
    if (gs.zp2 == gs.zones[0]) {
        gs.zp2->originalX[p] = gs.zp2->x[p];
        gs.zp2->originalY[p] = gs.zp2->y[p];
    }
    return pc;
}

const uint8_t* measureDistance(LocalGraphicsState& gs, const uint8_t* pc, uint8_t opcode)
{
    if (!haveCells(gs, 2, 1))
        return gs.streamEnd;
    const int32_t p1 = popCell(gs);
    const int32_t p2 = popCell(gs);
    if (!validPoint(gs, gs.zp1, p1) || !validPoint(gs, gs.zp0, p2))
        return gs.streamEnd;
    // The result is the zp0 point less the zp1 point, though the zp1 point was on top. Opcode 0x4A
    // measures current positions, the other original ones.
    pushCell(gs, opcode == 0x4A ? projectBetween(gs, gs.zp0, p2, gs.zp1, p1)
                                : originalDistance(gs, gs.zp0, p2, gs.zp1, p1));
    return pc;
}

const uint8_t* deltaPoints(LocalGraphicsState& gs, const uint8_t* pc, uint8_t opcode)
{
    // In client mode 7 a glyph program's deltas along an oversampled projection are dropped
    // altogether, and in any program those under one pixel (64) are dropped too.
    const bool skipAll = inGlyphProgram(gs) && gs.clientMode == 7 && projectionOversampled(gs);
    return applyDeltas(gs, pc, opcode, [&gs, skipAll](int32_t point, int32_t amount) {
        // The point is checked first, so a bad number is an error even where the delta would be
        // skipped.
        if (!validPoint(gs, gs.zp0, point) || skipAll || (gs.clientMode == 7 && magnitude(amount) < 64))
            return;
        gs.move(gs, gs.zp0, point, amount);
    });
}

const uint8_t* deltaCvt(LocalGraphicsState& gs, const uint8_t* pc, uint8_t opcode)
{
    return applyDeltas(gs, pc, opcode, [&gs](int32_t index, int32_t amount) {
        if (index < 0 || index >= gs.global->cvtEntries) {
            failInstruction(gs, kBadCvtIndex);
            return;
        }
        gs.addCvt(gs, index, amount);
    });
}

} // namespace fontengine
