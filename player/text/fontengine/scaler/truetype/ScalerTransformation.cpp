/*
 * Turns a client matrix, point size and resolution into the device scales that hinting works from.
 * applyTransformation scales a copy of the matrix in place, folds the perspective column away, and
 * only then derives scales, unit scalers, CVT factors and flags, since these read the finished 2×2
 * part. Results go to the key and to the shared GlobalGraphicsState, where the interpreter reads
 * the CVT factors and sizes.
 */
#include "player/text/fontengine/scaler/truetype/ScalerTransformation.h"

#include "player/text/fontengine/font/FixedPoint.h"
#include "player/text/fontengine/scaler/truetype/GlobalGraphicsState.h"
#include "player/text/fontengine/scaler/truetype/InstructionArithmetic.h"
#include "player/text/fontengine/scaler/truetype/UnitScaler.h"

namespace fontengine {
namespace {

constexpr int32_t kOne = 0x10000;

int32_t magnitude(int32_t v) { return v < 0 ? -v : v; }
int32_t larger(int32_t a, int32_t b) { return a > b ? a : b; }
int32_t roundToPixel(int32_t v) { return int32_t((int64_t(v) + 0x8000) & ~int64_t(0xFFFF)); }

// Folds the perspective column into the 2×2 part, which is all the scaler
// keeps of it.
void dropPerspective(int32_t* m)
{
    for (int32_t row = 0; row < 2; ++row) {
        const int32_t w = m[row * 3 + 2];
        if (!w)
            continue;
        // The third row is subtracted in the proportion w / m[8], as in elimination. Both rows
        // need m[6] and m[7] intact, so these are cleared only after the loop.
        m[row * 3] -= multiplyDivide(w, m[6], m[8]);
        m[row * 3 + 1] -= multiplyDivide(w, m[7], m[8]);
    }
    m[6] = m[7] = 0;
    // Brings the last element from 2.30 to 16.16: 0x40000000 becomes 0x10000.
    m[8] = (m[8] + 2) >> 14;
}

uint32_t transformFlags(const int32_t* m, int32_t yScale, bool* uniform, bool* nearDiagonal)
{
    const int32_t ppemY = roundToPixel(yScale) >> 16;
    uint32_t flags = uint32_t(ppemY > 255 ? 255 : ppemY);
    const bool axisAligned = m[1] == 0 && m[3] == 0 && m[0] >= 0 && m[4] >= 0;
    if (!axisAligned)
        flags |= kNotAxisAlignedScale;
    *uniform = axisAligned && m[0] == m[4];
    *nearDiagonal = false;
    // Near-diagonal means that the two entries of a row differ in magnitude by less than 34/65536
    // of a pixel.
    if (!*uniform) {
        flags |= kNotUniformPositiveScale;
        if ((m[0] || m[4]) && (m[1] || m[3]))
            flags |= kRotatedOrSkewed;
        *nearDiagonal = magnitude(magnitude(m[0]) - magnitude(m[1])) < 34 ||
                        magnitude(magnitude(m[3]) - magnitude(m[4])) < 34;
    }
    return flags;
}

uint8_t rotationClass(const int32_t* m)
{
    // Any off-diagonal entry gives 4. Otherwise bit 0 marks a negative x and bit 1 a negative y,
    // so two negative diagonals give 3.
    if (m[1] || m[3])
        return 4;
    return uint8_t((m[0] < 0 ? 1 : 0) + (m[4] < 0 ? 2 : 0));
}

} // namespace

void applyTransformation(ScalerKey* key, const int32_t* matrix, int32_t pointSize, int32_t xResolution,
                         int32_t yResolution)
{
    ScalerTransform& t = key->transform;
    int32_t* m = t.matrix;
    for (int32_t i = 0; i < 9; ++i)
        m[i] = matrix[i];
    // With 72 points to the inch, 12 points at 96 dpi make 16 pixels per em.
    const int32_t xFactor = multiplyDivide(pointSize, xResolution, 72);
    const int32_t yFactor = multiplyDivide(pointSize, yResolution, 72);
    for (int32_t row = 0; row < 3; ++row) {
        m[row * 3] = fixedMul16(m[row * 3], xFactor);
        m[row * 3 + 1] = fixedMul16(m[row * 3 + 1], yFactor);
    }
    dropPerspective(m);
    t.unitsPerEm = key->unitsPerEm;
    t.roundScales = uint8_t(key->roundScales);

    GlobalGraphicsState& g = *key->globalState;
    // An axis scale is the larger entry of its row, not the length of the row.
    g.unroundedScale[0] = larger(magnitude(m[0]), magnitude(m[1]));
    g.unroundedScale[1] = larger(magnitude(m[3]), magnitude(m[4]));
    g.scale[0] = t.roundScales ? roundToPixel(g.unroundedScale[0]) : g.unroundedScale[0];
    g.scale[1] = t.roundScales ? roundToPixel(g.unroundedScale[1]) : g.unroundedScale[1];
    const int32_t upem = int32_t(key->unitsPerEm);
    g.unitScaler[0] = g.componentUnitScaler[0] = makeUnitScaler(g.scale[0], upem);
    g.unitScaler[1] = g.componentUnitScaler[1] = makeUnitScaler(g.scale[1], upem);
    // With scales 8 and 16 the y scaler serves the CVT and the factors are 0.5 and 1; the larger
    // axis has factor 1.
    if (g.scale[0] < g.scale[1]) {
        g.cvtUnitScaler = g.unitScaler[1];
        g.cvtAxisFactor[0] = fixedDiv16(g.scale[0], g.scale[1]);
        g.cvtAxisFactor[1] = kOne;
    } else {
        g.cvtUnitScaler = g.unitScaler[0];
        g.cvtAxisFactor[0] = kOne;
        // In this branch x is not the smaller scale, so a zero here means that both are zero; the
        // test avoids dividing by it.
        g.cvtAxisFactor[1] = g.scale[0] ? fixedDiv16(g.scale[1], g.scale[0]) : kOne;
    }
    g.pixelsPerEm = uint16_t(roundToPixel(larger(g.scale[0], g.scale[1])) >> 16);
    g.pointSize = uint16_t(roundToPixel(pointSize) >> 16);
    g.square = g.scale[0] == g.scale[1];
    g.getInfoTransformBits = uint8_t((m[0] && m[1] ? 1 : 0) | (g.square ? 0 : 2));
    bool uniform = false, nearDiagonal = false;
    t.flags = transformFlags(m, g.scale[1], &uniform, &nearDiagonal);
    t.uniformPositiveScale = uniform;
    t.nearDiagonal = nearDiagonal;
    g.uniformPositiveScale = uniform;
    key->rotationClass = rotationClass(m);
}

} // namespace fontengine
