/*
 * Loads a glyph from 'loca' and 'glyf', scales and hints it, and assembles composites in one set
 * of point arrays. Elements taken from a fixed pool form a tree, which a loop walks by each
 * element's processing state instead of by recursion. A child's zone begins where its parent's
 * points end, so merging adjusts coordinates and contour indices without copying points, and
 * siblings must be completed one after another. Elements inside a scaled component return to 26.6
 * font units after hinting, so that the parent's matrix and scale can be applied to them. Failures
 * set an error in the shared load state, and the entry point then releases the fragments still
 * held.
 */
#include "player/text/fontengine/scaler/truetype/GlyphLoader.h"

#include <algorithm>
#include <cstring>

#include "player/text/fontengine/font/FixedPoint.h"
#include "player/text/fontengine/font/FontObject.h"
#include "player/text/fontengine/font/FontTableReader.h"
#include "player/text/fontengine/scaler/truetype/GlobalGraphicsState.h"
#include "player/text/fontengine/scaler/truetype/GlyphElement.h"
#include "player/text/fontengine/scaler/truetype/InstructionArithmetic.h"
#include "player/text/fontengine/scaler/truetype/PointZone.h"
#include "player/text/fontengine/scaler/truetype/ProgramRuns.h"
#include "player/text/fontengine/scaler/truetype/ScalerFragments.h"
#include "player/text/fontengine/scaler/truetype/TrueTypeInterpreter.h"
#include "player/text/fontengine/scaler/truetype/UnitScaler.h"

namespace fontengine {
namespace {

using namespace glyphloaderror;

constexpr int32_t kOne = 0x10000;
constexpr uint32_t kPhantoms = 8;

enum ComponentFlag : uint32_t {
    kWordArguments = 0x1,
    kArgumentsAreXY = 0x2,
    kRoundToGrid = 0x4,
    kHasScale = 0x8,
    kMoreComponents = 0x20,
    kHasXYScale = 0x40,
    kHasTwoByTwo = 0x80,
    kHasInstructions = 0x100,
    kUseMyMetrics = 0x200,
    kScaledComponentOffset = 0x800,
    kUnscaledComponentOffset = 0x1000,
};

enum SimpleFlag : uint8_t {
    kOnCurve = 0x1, kXShort = 0x2, kYShort = 0x4, kRepeat = 0x8, kXSame = 0x10, kYSame = 0x20,
};

int32_t magnitude(int32_t v) { return v < 0 ? -v : v; }
int32_t larger(int32_t a, int32_t b) { return a > b ? a : b; }
// Font data is big-endian and need not be aligned, so it is joined bytewise: 0x12, 0x34 reads as
// 0x1234.
uint16_t read16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
uint32_t read32(const uint8_t* p) { return uint32_t(read16(p)) << 16 | read16(p + 2); }

// The loading of one glyph: the key, its areas and what the elements share.
struct GlyphLoad {
    ScalerKey* key;
    const ScalerInput* input;
    GlobalGraphicsState* g;
    bool gridFit;
    GlyphLoadResult* result;
    int32_t error = 0;
    uint32_t pointLimit = 0, contourLimit = 0;
    uint8_t* glyphArrays = nullptr;
};

// Everything written into the glyph arrays lies below the extents noted
// here, before the writing: the next clearing zeroes only that much.
void noteWritten(GlyphLoad& load, const PointZone* z, int32_t points, int32_t contours)
{
    ScalerKey* key = load.key;
    const ZoneArrayLayout& layout = key->layout.glyph;
    const auto* firstX = reinterpret_cast<const int32_t*>(load.glyphArrays + layout.x);
    const auto* firstStart = reinterpret_cast<const int16_t*>(load.glyphArrays + layout.contourStarts);
    // Extents count from the start of the shared arrays, not from this zone: a component whose
    // zone begins at point 20 and has 12 points notes 32. They only grow, so a short glyph does
    // not hide an earlier long one.
    const uint32_t pointEnd = uint32_t(z->x - firstX) + uint32_t(points);
    const uint32_t contourEnd = uint32_t(z->contourStarts - firstStart) + uint32_t(contours);
    if (pointEnd > key->glyphPointsWritten)
        key->glyphPointsWritten = pointEnd;
    if (contourEnd > key->glyphContoursWritten)
        key->glyphContoursWritten = contourEnd;
}

// --- the pool

GlyphElement* takeElement(GlyphLoad& load)
{
    ScalerKey* key = load.key;
    for (uint32_t i = 0; i < key->layout.elementCount; ++i) {
        // The lowest free slot is taken, so slots are first used in order and i + 1 is a correct
        // high-water mark for the pool.
        if (key->freeList[i] != 1) {
            key->freeList[i] = 1;
            GlyphElement* e = &key->elementPool[i];
            // Past the elements taken since the last clearing, still zero.
            if (i < key->elementsWritten)
                std::memset(e, 0, sizeof *e);
            else
                key->elementsWritten = i + 1;
            // Negative means no dropout mode is known yet; merging replaces it with the first
            // child's mode.
            e->dropoutMode = -1;
            return e;
        }
    }
    return nullptr;
}

void freeElement(GlyphLoad& load, GlyphElement* e)
{
    load.key->freeList[e - load.key->elementPool] = 0;
}

void releaseElementData(GlyphLoad& load, GlyphElement* e)
{
    // Clearing dataStart makes a second release harmless, which releaseAll relies on after a walk
    // has stopped halfway.
    if (e && e->dataStart) {
        releaseScalerFragment(load.key, e->dataStart);
        e->dataStart = nullptr;
    }
}

// Any error drops every fragment still held.
void releaseAll(GlyphLoad& load)
{
    for (uint32_t i = 0; i < load.key->layout.elementCount; ++i)
        if (load.key->freeList[i] == 1)
            releaseElementData(load, &load.key->elementPool[i]);
}

// --- 'loca' and the glyph header

bool glyphLocation(GlyphLoad& load, uint32_t glyph, uint32_t* offset, uint32_t* length)
{
    ScalerKey* key = load.key;
    const uint32_t glyfLength = key->tableLength[kGlyf];
    uint32_t start = 0, end = 0;
    // Short entries store half the offset, so 0x0100 means byte 512. Two neighbouring entries are
    // fetched, as a glyph ends where the next begins.
    if (!key->longLocaOffsets) {
        const uint8_t* p = fetchScalerFragment(&load.error, key, kLoca, glyph * 2, 4, true);
        if (!p)
            return false;
        start = read16(p) * 2u;
        end = read16(p + 2) * 2u;
        releaseScalerFragment(key, p);
    } else {
        const uint8_t* p = fetchScalerFragment(&load.error, key, kLoca, glyph * 4, 8, true);
        if (!p)
            return false;
        start = read32(p);
        end = read32(p + 4);
        releaseScalerFragment(key, p);
        // A later entry below this one: look further on for the glyph's end.
        for (uint32_t next = glyph + 2; end < start && next <= key->maxp.numGlyphs; ++next) {
            const uint8_t* q = fetchScalerFragment(&load.error, key, kLoca, next * 4, 4, true);
            if (!q)
                return false;
            end = read32(q);
            releaseScalerFragment(key, q);
        }
        // With no later entry at or above the start, the glyph runs to the end of the table, or is
        // empty if it starts beyond it.
        if (end < start)
            end = start < glyfLength ? glyfLength : start;
    }
    // A start outside the table or an end not past the start is an empty glyph, not an error.
    // Otherwise the end is cut to the table.
    if (start >= glyfLength || end <= start) {
        *offset = start;
        *length = 0;
        return true;
    }
    *offset = start;
    *length = (end > glyfLength ? glyfLength : end) - start;
    return true;
}

void readMetrics(GlyphLoad& load, GlyphElement* e)
{
    const FontObject* font = load.key->font;
    // A local error, so a failing metrics lookup does not fail the glyph.
    int32_t error = 0;
    e->advanceWidth = int16_t(getAdvanceWidth(&error, font, e->glyphIndex));
    e->leftSideBearing = int16_t(getLeftSideBearing(&error, font, e->glyphIndex));
    if (getFontTableReader(font, makeTag('v', 'm', 't', 'x'))) {
        e->advanceHeight = int16_t(getAdvanceHeight(&error, font, e->glyphIndex));
        e->topSideBearing = int16_t(getTopSideBearing(&error, font, e->glyphIndex));
    } else {
        // Without 'vmtx' the vertical metrics come from the font's ascender and descender, and
        // yMax must have been read by now. With 800, -200 and a yMax of 700 the height is 1000 and
        // the bearing 100, which puts the vertical origin back at 800.
        e->advanceHeight = int16_t(load.key->ascender - load.key->descender);
        e->topSideBearing = int16_t(load.key->ascender - e->yMax);
    }
}

// Points the element's zone header into the glyph arrays just past its
// parent's points and contours.
void attachElementZone(GlyphLoad& load, GlyphElement* e)
{
    // There is one zone header per depth, which siblings reuse in turn. The parent's counts
    // already include the siblings merged so far, so an element must not be loaded before the one
    // ahead of it is complete.
    PointZone* zone = &load.key->glyphZones[e->depth];
    const int32_t points = e->parent ? e->parent->pointCount : 0;
    const int32_t contours = e->parent ? e->parent->contourCount : 0;
    const PointZone* parentZone = e->parent ? e->parent->zone : nullptr;
    *zone = parentZone ? *parentZone : PointZone{};
    if (!parentZone) {
        attachZoneArrays(zone, load.glyphArrays, load.key->layout.glyph);
    } else {
        zone->x += points;
        zone->y += points;
        zone->originalX += points;
        zone->originalY += points;
        zone->unscaledX += points;
        zone->unscaledY += points;
        zone->onCurve += points;
        zone->touched += points;
        zone->contourStarts += contours;
        zone->contourEnds += contours;
        zone->contourFlags += contours;
    }
    // The copied header still has the parent's counts.
    zone->pointCount = 0;
    zone->contourCount = 0;
    e->zone = zone;
}

bool loadElement(GlyphLoad& load, GlyphElement* e)
{
    attachElementZone(load, e);
    uint32_t offset = 0, length = 0;
    if (!glyphLocation(load, e->glyphIndex, &offset, &length))
        return false;
    // The glyph header takes 10 bytes; a length of 1 to 9 cannot hold it.
    if (length > 0 && length < 10) {
        load.error = kShortGlyphData;
        return false;
    }
    if (length == 0) {
        e->empty = 1;
        readMetrics(load, e);
        e->processingState = kElementSimple;
        return true;
    }
    const uint8_t* data = fetchScalerFragment(&load.error, load.key, kGlyf, offset, length, true);
    if (!data)
        return false;
    // Recorded before the header is checked, so that the error returns below leave the fragment
    // where releaseAll finds it.
    e->dataStart = data;
    e->dataEnd = data + length;
    e->dataCursor = data + 10;
    const int16_t contours = int16_t(read16(data));
    e->xMin = int16_t(read16(data + 2));
    e->yMin = int16_t(read16(data + 4));
    e->xMax = int16_t(read16(data + 6));
    e->yMax = int16_t(read16(data + 8));
    if (contours < -1) {
        load.error = kBadHeaderContours;
        return false;
    }
    if (e->xMax < e->xMin || e->yMax < e->yMin) {
        load.error = kScalerBadFontData;
        return false;
    }
    readMetrics(load, e);
    // A header alone with no contours counts as empty. Zero contours followed by more data goes on
    // as a simple glyph and is refused by parseContours.
    if (contours == 0 && length == 10) {
        e->empty = 1;
        e->processingState = kElementSimple;
    } else {
        // A composite's contours are those its components bring.
        e->contourCount = contours == -1 ? 0 : contours;
        e->processingState = contours == -1 ? kElementComponents : kElementSimple;
    }
    return true;
}

// --- simple glyphs

bool take(GlyphLoad& load, GlyphElement* e, uint32_t bytes)
{
    // Only checks; the callers move the cursor themselves. The subtraction cannot go negative
    // while the cursor stays within the fragment.
    if (uint64_t(e->dataEnd - e->dataCursor) < bytes) {
        load.error = kShortGlyphData;
        return false;
    }
    return true;
}

uint32_t accumulatedPoints(const GlyphElement* e)
{
    return e->parent ? uint32_t(e->parent->pointCount) : 0;
}

uint32_t accumulatedContours(const GlyphElement* e)
{
    return e->parent ? uint32_t(e->parent->contourCount) : 0;
}

bool parseEmptyGlyph(GlyphLoad& load, GlyphElement* e)
{
    PointZone* z = e->zone;
    // An empty glyph becomes one contour with a single on-curve point at the origin, so phantom
    // points, scaling and merging need no case of their own. processSimple does not report it as
    // an outline.
    noteWritten(load, z, 1 + int32_t(kPhantoms), 1);
    e->pointCount = 1;
    e->contourCount = 1;
    z->contourStarts[0] = z->contourEnds[0] = 0;
    z->unscaledX[0] = z->unscaledY[0] = 0;
    z->onCurve[0] = 1;
    return true;
}

bool parseContours(GlyphLoad& load, GlyphElement* e)
{
    const MaxpCopy& maxp = load.key->maxp;
    const int32_t contours = e->contourCount;
    // Checked both against the simple-glyph limit and, with the contours already merged into the
    // parent, against the size of the arrays.
    if (contours < 1 || contours > maxp.maxContours ||
        accumulatedContours(e) + uint32_t(contours) > load.contourLimit) {
        load.error = kBadContourCount;
        return false;
    }
    // The 2 extra bytes are the instruction length that follows the end points.
    if (!take(load, e, 2u * uint32_t(contours) + 2))
        return false;
    PointZone* z = e->zone;
    noteWritten(load, z, 0, contours);
    int32_t previous = -1;
    for (int32_t c = 0; c < contours; ++c) {
        const int32_t end = read16(e->dataCursor + 2 * c);
        const bool last = c == contours - 1;
        // End points must strictly increase, so every contour has at least one point: ends 3 and 7
        // give starts 0 and 4 and a count of 8. The last end is left to the point limit below,
        // which also counts the parent's points.
        if (end <= previous || (!last && end >= maxp.maxPoints)) {
            load.error = kBadEndPoints;
            return false;
        }
        z->contourStarts[c] = int16_t(previous + 1);
        z->contourEnds[c] = int16_t(end);
        previous = end;
    }
    e->pointCount = previous + 1;
    if (accumulatedPoints(e) + uint32_t(e->pointCount) > load.pointLimit) {
        load.error = kBadEndPoints;
        return false;
    }
    // Repeated now that the point count is known, before flags and coordinates are written. The
    // first call covered the contour arrays alone.
    noteWritten(load, z, e->pointCount + int32_t(kPhantoms), contours);
    e->dataCursor += 2 * contours;
    e->instructionLength = read16(e->dataCursor);
    e->dataCursor += 2;
    if (!take(load, e, uint32_t(e->instructionLength)))
        return false;
    e->instructions = e->dataCursor;
    e->dataCursor += e->instructionLength;
    return true;
}

// The flag and coordinate loops read through local cursors: the flags they
// write are bytes, which the compiler must otherwise assume may change the
// element's cursor.
bool parseFlags(GlyphLoad& load, GlyphElement* e, uint8_t* flags)
{
    const int32_t n = e->pointCount;
    const uint8_t* cursor = e->dataCursor;
    const uint8_t* const end = e->dataEnd;
    bool ok = true;
    for (int32_t p = 0; p < n;) {
        if (cursor == end) {
            load.error = kShortGlyphData;
            ok = false;
            break;
        }
        const uint8_t flag = *cursor++;
        flags[p++] = flag;
        if (!(flag & kRepeat))
            continue;
        // A repeat flag on the last point has nothing left to repeat and is refused.
        if (p == n) {
            load.error = kBadEndPoints;
            ok = false;
            break;
        }
        if (cursor == end) {
            load.error = kShortGlyphData;
            ok = false;
            break;
        }
        const int32_t repeat = *cursor++;
        // Checked before the copies are written. A flag with a repeat count of 3 fills four points
        // in all, the first of them stored above.
        if (p + repeat > n) {
            load.error = kShortGlyphData;
            ok = false;
            break;
        }
        for (int32_t r = 0; r < repeat; ++r)
            flags[p++] = flag;
    }
    e->dataCursor = cursor;
    return ok;
}

bool parseCoordinates(GlyphLoad& load, GlyphElement* e, const uint8_t* flags, int32_t* out, uint8_t shortBit,
                      uint8_t sameBit)
{
    const int32_t n = e->pointCount;
    const uint8_t* cursor = e->dataCursor;
    const uint8_t* const end = e->dataEnd;
    // Coordinates are running sums of deltas, kept to 16 bits.
    int16_t value = 0;
    for (int32_t p = 0; p < n; ++p) {
        const uint8_t flag = flags[p];
        // The same bit has two meanings. With the short bit it is the sign, so a byte of 5 without
        // it means -5; without the short bit it means the coordinate does not change and no bytes
        // follow.
        if (flag & shortBit) {
            if (end - cursor < 1) {
                load.error = kShortGlyphData;
                e->dataCursor = cursor;
                return false;
            }
            const int32_t delta = *cursor++;
            value = int16_t(value + ((flag & sameBit) ? delta : -delta));
        } else if (!(flag & sameBit)) {
            if (end - cursor < 2) {
                load.error = kShortGlyphData;
                e->dataCursor = cursor;
                return false;
            }
            value = int16_t(value + int16_t(read16(cursor)));
            cursor += 2;
        }
        out[p] = value;
    }
    e->dataCursor = cursor;
    return true;
}

bool parseSimpleGlyph(GlyphLoad& load, GlyphElement* e)
{
    if (e->empty)
        return parseEmptyGlyph(load, e);
    if (!parseContours(load, e))
        return false;
    // The data holds all flags, then all x, then all y. Each parser leaves the cursor where the
    // next begins, so the calls cannot be reordered.
    PointZone* z = e->zone;
    // The flags wait in the on-curve array, which then keeps their on-curve
    // bit; the touch flags start clear.
    if (!parseFlags(load, e, z->onCurve) ||
        !parseCoordinates(load, e, z->onCurve, z->unscaledX, kXShort, kXSame) ||
        !parseCoordinates(load, e, z->onCurve, z->unscaledY, kYShort, kYSame))
        return false;
    // A local count and array: the byte stores could otherwise change the
    // element's count and the zone's pointer.
    const int32_t n = e->pointCount;
    uint8_t* const onCurve = z->onCurve;
    for (int32_t p = 0; p < n; ++p)
        onCurve[p] &= kOnCurve;
    std::memset(z->touched, 0, size_t(n));
    return true;
}

void setPhantomPoints(GlyphLoad& load, GlyphElement* e)
{
    PointZone* z = e->zone;
    const int32_t n = e->pointCount;
    noteWritten(load, z, n + int32_t(kPhantoms), e->contourCount);
    // The origin lies the left bearing before xMin: with xMin 50, a bearing of 30 and an advance
    // of 600, phantom points 0 and 1 are at 20 and 620.
    const int32_t originX = e->xMin - e->leftSideBearing;
    const int32_t originY = e->yMax + e->topSideBearing;
    const int32_t px[kPhantoms] = {originX, originX + e->advanceWidth, 0, 0, originX, e->xMin, 0, 0};
    const int32_t py[kPhantoms] = {0, 0, originY, originY - e->advanceHeight, 0, 0, originY, e->yMax};
    // Local array pointers: the byte stores could otherwise change the
    // zone's, which would then be read again for every point.
    int32_t* const unscaledX = z->unscaledX + n;
    int32_t* const unscaledY = z->unscaledY + n;
    uint8_t* const onCurve = z->onCurve + n;
    uint8_t* const touched = z->touched + n;
    for (uint32_t i = 0; i < kPhantoms; ++i) {
        unscaledX[i] = px[i];
        unscaledY[i] = py[i];
        onCurve[i] = 0;
        touched[i] = 0;
    }
    // The zone's count includes the phantoms from here on, while the element's pointCount stays
    // without them.
    z->pointCount = uint16_t(n + kPhantoms);
    z->contourCount = int16_t(e->contourCount);
}

// --- scaling

struct ElementScale {
    UnitScaler x, y;
    int32_t sx, sy; // pixels per em, 16.16
};

ElementScale elementScale(const GlyphLoad& load, const GlyphElement* e)
{
    const GlobalGraphicsState& g = *load.g;
    // In unit-transform space the font's own scale applies. Under a scaling matrix the element is
    // hinted at the size it will finally have, taken from the larger entry per axis: 20.0 pixels
    // and a matrix of 0.5 give 10.0.
    if (e->unitTransform)
        return {g.unitScaler[0], g.unitScaler[1], g.scale[0], g.scale[1]};
    const int32_t* m = e->accumulatedMatrix;
    const int32_t sx = fixedMul16(g.scale[0], larger(magnitude(m[0]), magnitude(m[2])));
    const int32_t sy = fixedMul16(g.scale[1], larger(magnitude(m[1]), magnitude(m[3])));
    const int32_t upem = int32_t(load.key->unitsPerEm);
    return {makeUnitScaler(sx, upem), makeUnitScaler(sy, upem), sx, sy};
}

int32_t unitsToPixels(const GlyphLoad& load, int32_t v, int32_t scale)
{
    // Takes and returns 26.6: 64000 (1000 units) at a scale of 20.0 with 1000 units per em gives
    // 1280, or 20 pixels.
    return multiplyDivide(v, scale, int32_t(load.key->unitsPerEm) << 16);
}

int32_t pixelsToUnits(const GlyphLoad& load, int32_t v, int32_t scale)
{
    // A zero scale has no inverse; the result is 0 rather than a division by zero.
    return scale ? multiplyDivide(v, int32_t(load.key->unitsPerEm) << 16, scale) : 0;
}

// The originals of points from..to scaled from their font units, x moved
// by shiftX, and the current positions set to them.
void scaleOriginals(const ElementScale& s, PointZone* z, int32_t from, int32_t to, int32_t shiftX = 0)
{
    if (to <= from)
        return;
    // The shift goes into the originals too, so that a program measuring original distances sees
    // the outline and the origin moved together.
    scaleUnitsArray(s.x, z->unscaledX + from, z->originalX + from, to - from, shiftX);
    scaleUnitsArray(s.y, z->unscaledY + from, z->originalY + from, to - from, 0);
    std::memcpy(z->x + from, z->originalX + from, 4 * size_t(to - from));
    std::memcpy(z->y + from, z->originalY + from, 4 * size_t(to - from));
}

// The shift that puts phantom point 0 (n) on a whole pixel.
int32_t originShift(const ElementScale& s, const PointZone* z, int32_t n)
{
    const int32_t origin = scaleUnits(s.x, z->unscaledX[n]);
    // Rounds to the nearest multiple of 64 and returns the difference: an origin at 40 gives 24,
    // one at 20 gives -20.
    return ((origin + 32) & -64) - origin;
}

int32_t roundToRatio(const GlyphLoad& load, int32_t v, int32_t ratio)
{
    // Rounds to a fraction of a pixel. With a ratio of 4, 80 becomes (320 + 32) & -64 = 320 and
    // then 80 again, where whole-pixel rounding would give 64.
    if (load.input->settings.clientMode == 7 && ratio > 1)
        return ((v * ratio + 32) & -64) / ratio;
    return (v + 32) & -64;
}

// Advances on whole pixels (or on the oversampled grid), measured from
// phantom point 1 and 3.
void roundAdvances(const GlyphLoad& load, PointZone* z, int32_t n)
{
    const GlobalGraphicsState& g = *load.g;
    const int32_t upem = int32_t(load.key->unitsPerEm);
    const int16_t width = int16_t(z->unscaledX[n + 1] - z->unscaledX[n]);
    // Computed from font units rather than from scaled points, so their rounding does not enter.
    // 20.0 * 500 / 1000 is 10.0 in 16.16, and the shift by 10 turns it into 640.
    const int32_t scaledWidth = int32_t((int64_t(g.scale[0]) * width / upem + 512) >> 10);
    // Measured from phantom point 0, which the origin shift has already put on a whole pixel, so
    // point 1 lands on the grid as well.
    z->x[n + 1] = z->x[n] + roundToRatio(load, scaledWidth, load.input->settings.oversampleX);
    const int16_t height = int16_t(z->unscaledY[n + 3] - z->unscaledY[n + 2]);
    const int32_t scaledHeight = int32_t((int64_t(g.scale[1]) * height / upem + 512) >> 10);
    // The vertical origin is rounded first because phantom point 3 is placed relative to it. The
    // height here is negative, as point 3 lies below point 2.
    z->y[n + 2] = roundToRatio(load, z->y[n + 2], load.input->settings.oversampleY);
    z->y[n + 3] = z->y[n + 2] + roundToRatio(load, scaledHeight, load.input->settings.oversampleY);
}

bool programsEnabled(const GlyphLoad& load)
{
    // Bit 0 of the live instruction control turns glyph programs off even when grid fitting was
    // asked for.
    return load.gridFit && !(load.g->live.instructionControl & 1);
}

// The glyph program of an element on its own zone; the scan control it
// leaves decides the dropout mode.
int32_t runGlyphProgram(GlyphLoad& load, GlyphElement* e)
{
    GlobalGraphicsState& g = *load.g;
    LocalGraphicsState gs;
    if (!prepareProgramRun(load.key, load.input, kGlyphProgram, gs))
        return 0;
    // Looked at again after the preparation; if the bit is set now, the glyph program is skipped
    // without an error.
    if (g.live.instructionControl & 1)
        return 0;
    // Only a change counts as a write the per-size cache must undo.
    if (load.input->settings.clientMode == 7 && load.key->maxp.maxStorage > 8 && g.storage[8] != 0) {
        g.storage[8] = 0;
        g.cachedStateWritten = 1;
    }
    // The zone's count includes the phantoms by now, so their touch flags are cleared too.
    std::memset(e->zone->touched, 0, size_t(e->zone->pointCount));
    gs.zp0 = gs.zp1 = gs.zp2 = gs.zones[1] = e->zone;
    // Read before the program runs, to tell afterwards whether the live scan control differs from
    // the default.
    const int16_t defaultScanControl = g.defaults.scanControl;
    const int32_t error = runProgram(gs, e->instructions, e->instructions + e->instructionLength);
    load.key->resultFlags |= gs.resultFlags;
    e->scanControlChanged = g.live.scanControl != defaultScanControl;
    // A failed program must not leave this flag behind from the results merged just above.
    if (error)
        load.key->resultFlags &= ~kNonOversampledMoveFlag;
    return error;
}

int32_t dropoutFor(const GlyphLoad& load)
{
    const GraphicsParameters& p = load.g->live;
    // When the test does not ask for dropout control, the mode is 2.
    return scanControlTest(uint16_t(p.scanControl), load.key->transform.flags) ? p.scanType : 2;
}

void divideByElementScale(const GlyphLoad& load, const ElementScale& s, PointZone* z, int32_t from, int32_t to)
{
    // Undoes the element's own scale, so that hinted positions become 26.6 font units that the
    // component matrices can act on.
    for (int32_t p = from; p < to; ++p) {
        z->x[p] = pixelsToUnits(load, z->x[p], s.sx);
        z->y[p] = pixelsToUnits(load, z->y[p], s.sy);
    }
}

void unitsTimes64(PointZone* z, int32_t from, int32_t to)
{
    for (int32_t p = from; p < to; ++p) {
        z->x[p] = z->unscaledX[p] * 64;
        z->y[p] = z->unscaledY[p] * 64;
    }
}

bool scaleAndHintSimple(GlyphLoad& load, GlyphElement* e)
{
    PointZone* z = e->zone;
    const int32_t n = e->pointCount;
    const int32_t all = n + int32_t(kPhantoms);
    if (!programsEnabled(load)) {
        // Without programs nothing is rounded: pixels at the font's scale, or plain font units
        // times 64 for an element whose ancestors' matrices are still to come.
        if (e->unitTransform) {
            scaleOriginals(elementScale(load, e), z, 0, all);
        } else {
            unitsTimes64(z, 0, all);
        }
        return true;
    }
    const ElementScale s = elementScale(load, e);
    // The shift is applied to all points, not just the phantom, so the outline keeps its place
    // relative to its origin.
    scaleOriginals(s, z, 0, all, originShift(s, z, n));
    roundAdvances(load, z, n);
    // Tells the program that the originals carry a component's scale and no longer match the
    // unscaled coordinates at the font's scale. It holds for this run and is cleared below.
    load.g->scaledOriginalX = load.g->scaledOriginalY = uint8_t(!e->unitTransform);
    if (e->instructionLength) {
        const int32_t error = runGlyphProgram(load, e);
        if (error) {
            load.error = error;
            return false;
        }
    }
    load.g->scaledOriginalX = load.g->scaledOriginalY = 0;
    if (!e->unitTransform)
        divideByElementScale(load, s, z, 0, all);
    return true;
}

void mirrorContoursIfFlipped(GlyphElement* e)
{
    const int32_t* m = e->accumulatedMatrix;
    // A negative determinant means the matrix mirrors and so reverses the winding: m0 = -1.0 and
    // m3 = 1.0 give a product below 0. The products are 64-bit because 16.16 values overflow 32
    // bits.
    if (int64_t(m[0]) * m[3] < int64_t(m[2]) * m[1])
        for (int32_t c = 0; c < e->contourCount; ++c)
            e->zone->contourFlags[c] ^= 1;
}

// --- components

bool isIdentity(const int32_t* m) { return m[0] == kOne && m[1] == 0 && m[2] == 0 && m[3] == kOne; }

void multiplyMatrices(const int32_t* child, const int32_t* parent, int32_t* out)
{
    // The child's matrix acts first, then the parent's. out must not be one of the inputs, as
    // entries are stored while both are still being read.
    out[0] = fixedMul16(child[0], parent[0]) + fixedMul16(child[1], parent[2]);
    out[1] = fixedMul16(child[0], parent[1]) + fixedMul16(child[1], parent[3]);
    out[2] = fixedMul16(child[2], parent[0]) + fixedMul16(child[3], parent[2]);
    out[3] = fixedMul16(child[2], parent[1]) + fixedMul16(child[3], parent[3]);
}

// Widens 2.14 to 16.16: 0x4000 becomes 0x10000, and 0xC000 becomes -1.0.
int32_t f2dot14(const uint8_t* p) { return int32_t(int16_t(read16(p))) << 2; }

bool readComponent(GlyphLoad& load, GlyphElement* parent, GlyphElement** last, bool* more, bool* instructions)
{
    const MaxpCopy& maxp = load.key->maxp;
    // A 'maxp' that declares less still permits one level and three components.
    const int32_t depthLimit = larger(maxp.maxComponentDepth, 1);
    const int32_t countLimit = larger(maxp.maxComponentElements, 3);
    // The count is raised inside the condition, so each component is counted once, and only if the
    // depth passed.
    if (parent->depth + 1 > depthLimit || ++parent->componentCount > countLimit) {
        load.error = kComponentsTooDeep;
        return false;
    }
    GlyphElement* child = takeElement(load);
    if (!child) {
        load.error = kPoolExhausted;
        return false;
    }
    const uint64_t remaining = uint64_t(parent->dataEnd - parent->dataCursor) & ~uint64_t(1);
    if (remaining < 6) {
        freeElement(load, child);
        load.error = kShortGlyphData;
        return false;
    }
    const uint8_t* p = parent->dataCursor;
    const uint32_t flags = read16(p);
    // Four bytes of flags and glyph index plus the two arguments, then the matrix: word arguments
    // with an x and y scale need 8 + 4 = 12. All of it is checked before any field is read.
    uint64_t need = (flags & kWordArguments) ? 8 : 6;
    need += (flags & kHasTwoByTwo) ? 8 : (flags & kHasXYScale) ? 4 : (flags & kHasScale) ? 2 : 0;
    if (remaining < need) {
        freeElement(load, child);
        load.error = kShortGlyphData;
        return false;
    }
    child->parent = parent;
    child->depth = parent->depth + 1;
    child->processingState = kElementLoad;
    child->componentFlags = flags;
    child->glyphIndex = read16(p + 2);
    p += 4;
    if (flags & kWordArguments) {
        // Offsets are signed, but point numbers are not, so a point number of 0x8000 stays
        // positive.
        child->argument1 = (flags & kArgumentsAreXY) ? int16_t(read16(p)) : read16(p);
        child->argument2 = (flags & kArgumentsAreXY) ? int16_t(read16(p + 2)) : read16(p + 2);
        p += 4;
    } else {
        child->argument1 = (flags & kArgumentsAreXY) ? int8_t(p[0]) : p[0];
        child->argument2 = (flags & kArgumentsAreXY) ? int8_t(p[1]) : p[1];
        p += 2;
    }
    // Point numbers beyond the font's limit fall back to point 0. componentOffset checks again
    // against the points actually present.
    if (!(flags & kArgumentsAreXY)) {
        if (child->argument1 >= maxp.maxPoints)
            child->argument1 = 0;
        if (child->argument2 >= maxp.maxPoints)
            child->argument2 = 0;
    }
    int32_t* m = child->matrix;
    m[0] = m[3] = kOne;
    if (flags & kHasTwoByTwo) {
        m[0] = f2dot14(p), m[1] = f2dot14(p + 2), m[2] = f2dot14(p + 4), m[3] = f2dot14(p + 6);
        p += 8;
    } else if (flags & kHasXYScale) {
        m[0] = f2dot14(p), m[3] = f2dot14(p + 2);
        p += 4;
    } else if (flags & kHasScale) {
        m[0] = m[3] = f2dot14(p);
        p += 2;
    }
    parent->dataCursor = p;
    // Inherited as it stands; a component with its own matrix replaces it just below.
    std::memcpy(child->accumulatedMatrix, parent->accumulatedMatrix, sizeof child->accumulatedMatrix);
    child->unitTransform = parent->unitTransform;
    if (flags & (kHasTwoByTwo | kHasXYScale | kHasScale)) {
        multiplyMatrices(m, parent->accumulatedMatrix, child->accumulatedMatrix);
        // A pure mirror changes no size, so such a component can still be hinted in pixels. Any
        // other matrix clears unitTransform, and the components below it inherit the 0.
        const bool unitOwn = m[1] == 0 && m[2] == 0 && magnitude(m[0]) == kOne && magnitude(m[3]) == kOne;
        if (!unitOwn)
            child->unitTransform = 0;
    }
    if (*last)
        (*last)->nextSibling = child;
    else
        parent->firstPendingChild = child;
    *last = child;
    // Overwritten when another component follows. For the last child it remains, and takes the
    // walk back to the parent.
    child->nextSibling = parent;
    *more = (flags & kMoreComponents) != 0;
    *instructions = *instructions || (flags & kHasInstructions);
    return true;
}

bool readComponents(GlyphLoad& load, GlyphElement* e)
{
    // Set in advance: the walk goes to the first child next, and when the last one leads back here
    // the composite is ready to be finished.
    e->processingState = kElementFinished;
    GlyphElement* last = nullptr;
    bool more = true, instructions = false;
    while (more)
        if (!readComponent(load, e, &last, &more, &instructions))
            return false;
    // One flagged component is enough. The instructions come once, after the last component
    // record, where the cursor now stands.
    if (instructions) {
        if (!take(load, e, 2))
            return false;
        e->instructionLength = read16(e->dataCursor);
        e->dataCursor += 2;
        if (!take(load, e, uint32_t(e->instructionLength)))
            return false;
        e->instructions = e->dataCursor;
    }
    return true;
}

// The component's offset in its parent's units: scaled font units, or
// the distance between two matched points.
void componentOffset(GlyphLoad& load, GlyphElement* child, int32_t* dx, int32_t* dy)
{
    GlyphElement* parent = child->parent;
    const uint32_t flags = child->componentFlags;
    // The offset is the distance that brings the child's matched point onto the parent's. It uses
    // current positions, so the child's matrix must have been applied already.
    if (!(flags & kArgumentsAreXY)) {
        const PointZone* pz = parent->zone;
        const PointZone* cz = child->zone;
        int32_t pp = child->argument1, cp = child->argument2;
        if (pp >= parent->pointCount)
            pp = 0;
        if (cp >= child->pointCount)
            cp = 0;
        // The child's zone starts right after the parent's points.
        *dx = pz->x[pp] - cz->x[cp];
        *dy = pz->y[pp] - cz->y[cp];
        return;
    }
    // The parent's scale, since the offset is given in the parent's space and the child's matrix
    // is not part of it.
    const ElementScale s = elementScale(load, parent);
    int32_t x = scaleUnits(s.x, child->argument1);
    int32_t y = scaleUnits(s.y, child->argument2);
    const int32_t* m = child->matrix;
    // With both bits set, the offset counts as unscaled.
    const bool scaledOffset = (flags & kScaledComponentOffset) && !(flags & kUnscaledComponentOffset);
    const int32_t rowX = larger(magnitude(m[0]), magnitude(m[2]));
    const int32_t rowY = larger(magnitude(m[1]), magnitude(m[3]));
    if (scaledOffset && !(rowX == kOne && rowY == kOne)) {
        x = fixedMul16(x, rowX);
        y = fixedMul16(y, rowY);
    }
    // Rounding the offset is a hint: an unhinted glyph keeps its outline.
    if ((flags & kRoundToGrid) && programsEnabled(load)) {
        x = (x + 32) & -64;
        y = (y + 32) & -64;
    }
    // The parent's points are still in font units here, so the rounded pixel offset goes back to
    // them too.
    if (!parent->unitTransform) {
        x = pixelsToUnits(load, x, s.sx);
        y = pixelsToUnits(load, y, s.sy);
    }
    *dx = x;
    *dy = y;
}

bool mergeIntoParent(GlyphLoad& load, GlyphElement* child)
{
    GlyphElement* parent = child->parent;
    PointZone* z = child->zone;
    const int32_t n = child->pointCount;
    const int32_t all = n + int32_t(kPhantoms);
    const int32_t* m = child->matrix;
    if (!isIdentity(m)) {
        // Phantoms are transformed along with the outline, because their positions may become the
        // parent's metrics.
        for (int32_t p = 0; p < all; ++p) {
            const int32_t x = z->x[p], y = z->y[p];
            z->x[p] = fixedMul16(m[0], x) + fixedMul16(m[2], y);
            z->y[p] = fixedMul16(m[1], x) + fixedMul16(m[3], y);
        }
    }
    // This is where scaled components return to pixels: their matrices are done and the parent
    // already works at the font's scale. It comes before the offset, which is in the parent's
    // units.
    if (!child->unitTransform && parent->unitTransform) {
        for (int32_t p = 0; p < all; ++p) {
            z->x[p] = unitsToPixels(load, z->x[p], load.g->scale[0]);
            z->y[p] = unitsToPixels(load, z->y[p], load.g->scale[1]);
        }
        child->unitTransform = 1;
    }
    int32_t dx = 0, dy = 0;
    componentOffset(load, child, &dx, &dy);
    // The phantoms are left out, so placing a component does not move the metrics it may hand to
    // its parent.
    for (int32_t p = 0; p < n; ++p) {
        z->x[p] += dx;
        z->y[p] += dy;
    }
    if (child->componentFlags & kUseMyMetrics) {
        parent->hasSavedMetrics = 1;
        parent->savedPhantom[0] = z->x[n];
        parent->savedPhantom[1] = z->y[n];
        parent->savedPhantom[2] = z->x[n + 1];
        parent->savedPhantom[3] = z->y[n + 1];
    }
    // The first mode is taken over. After that bits 0 and 1 survive only if both have them, and
    // bit 2 stays as the parent had it: parent 5 with child 4 gives 5 & 4 = 4.
    if (parent->dropoutMode < 0)
        parent->dropoutMode = child->dropoutMode;
    else
        parent->dropoutMode &= (child->dropoutMode & 3) | 4;
    const MaxpCopy& maxp = load.key->maxp;
    PointZone* pz = parent->zone;
    for (int32_t c = 0; c < child->contourCount; ++c) {
        // Indices become relative to the parent: after 12 points, a contour from 0 to 3 becomes 12
        // to 15. The points already lie there.
        z->contourStarts[c] = int16_t(z->contourStarts[c] + parent->pointCount);
        z->contourEnds[c] = int16_t(z->contourEnds[c] + parent->pointCount);
        if (z->contourEnds[c] > maxp.maxCompositePoints) {
            load.error = kBadEndPoints;
            return false;
        }
    }
    if (parent->contourCount + child->contourCount > maxp.maxCompositeContours) {
        load.error = kBadContourCount;
        return false;
    }
    // Raised only now, because the offset and the index change above need the count from before
    // this child.
    parent->pointCount += n;
    parent->contourCount += child->contourCount;
    pz->pointCount = uint16_t(parent->pointCount);
    pz->contourCount = int16_t(parent->contourCount);
    return true;
}

bool finishComposite(GlyphLoad& load, GlyphElement* e)
{
    PointZone* z = e->zone;
    const int32_t n = e->pointCount;
    const int32_t all = n + int32_t(kPhantoms);
    // Writes the phantoms' font units only; their scaled positions are set in the branches below.
    setPhantomPoints(load, e);
    // The assembled, already hinted components are the originals that the composite's own program
    // measures from.
    for (int32_t p = 0; p < n; ++p) {
        z->originalX[p] = z->x[p];
        z->originalY[p] = z->y[p];
    }
    if (programsEnabled(load)) {
        const ElementScale s = elementScale(load, e);
        if (!e->unitTransform) {
            for (int32_t p = 0; p < n; ++p) {
                z->x[p] = z->originalX[p] = unitsToPixels(load, z->x[p], s.sx);
                z->y[p] = z->originalY[p] = unitsToPixels(load, z->y[p], s.sy);
            }
        }
        const int32_t shift = originShift(s, z, n);
        // Only phantom points 0 and 1 take the shift. The vertical pair is scaled without it, and
        // the outline points stay where the components put them.
        scaleOriginals(s, z, n, n + 2, shift);
        scaleOriginals(s, z, n + 2, all);
        roundAdvances(load, z, n);
        if (e->instructionLength) {
            load.g->scaledOriginalX = load.g->scaledOriginalY = 1;
            const int32_t error = runGlyphProgram(load, e);
            load.g->scaledOriginalX = load.g->scaledOriginalY = 0;
            if (error) {
                load.error = error;
                return false;
            }
            // A program that left the scan control at its default does not override the mode
            // combined from the components.
            if (e->scanControlChanged)
                e->dropoutMode = dropoutFor(load);
        }
        if (!e->unitTransform)
            divideByElementScale(load, s, z, 0, all);
    } else if (e->unitTransform) {
        scaleOriginals(elementScale(load, e), z, n, all);
    } else {
        unitsTimes64(z, n, all);
    }
    // Comes last, so the metrics of the chosen component win over both the scaled and the hinted
    // phantoms.
    if (e->hasSavedMetrics) {
        z->x[n] = e->savedPhantom[0];
        z->y[n] = e->savedPhantom[1];
        z->x[n + 1] = e->savedPhantom[2];
        z->y[n + 1] = e->savedPhantom[3];
    }
    return true;
}

// --- the walk over the elements

bool processSimple(GlyphLoad& load, GlyphElement* e)
{
    if (!parseSimpleGlyph(load, e))
        return false;
    // Must start clear, since mirrorContoursIfFlipped toggles the bit instead of setting it.
    for (int32_t c = 0; c < e->contourCount; ++c)
        e->zone->contourFlags[c] = 0;
    setPhantomPoints(load, e);
    if (!scaleAndHintSimple(load, e))
        return false;
    // Read after the glyph program, which may have changed the live scan control.
    e->dropoutMode = dropoutFor(load);
    mirrorContoursIfFlipped(e);
    if (!e->empty && e->contourCount)
        load.result->outlinesExist = 1;
    return true;
}

// After an element: merge it, hand on its results and go to its next
// sibling, or back to its parent.
GlyphElement* completeElement(GlyphLoad& load, GlyphElement* e, bool* ok)
{
    if (e->parent && e->contourCount && !mergeIntoParent(load, e)) {
        *ok = false;
        return nullptr;
    }
    // A child without contours is not merged, but its dropout mode still counts if the parent has
    // none.
    if (e->parent && !e->contourCount && e->dropoutMode >= 0 && e->parent->dropoutMode < 0)
        e->parent->dropoutMode = e->dropoutMode;
    releaseElementData(load, e);
    if (e->instructionLength)
        load.result->hinted = 1;
    // Each completed element overwrites these two; the root completes last, so its values remain.
    load.result->dropoutMode = e->dropoutMode < 0 ? 2 : e->dropoutMode;
    load.result->advanceWidth = e->zone->x[e->pointCount + 1] - e->zone->x[e->pointCount];
    // Read before the slot is freed, as the next takeElement may clear and reuse it. The root has
    // no successor, which ends the walk.
    GlyphElement* next = e->parent ? e->nextSibling : nullptr;
    freeElement(load, e);
    return next;
}

bool walkElements(GlyphLoad& load, GlyphElement* root)
{
    GlyphElement* e = root;
    while (e) {
        bool ok = true;
        // Loading changes the state but not e, so the next turn handles the same element as simple
        // or composite.
        switch (e->processingState) {
        case kElementLoad:
            if (!loadElement(load, e))
                return false;
            break;
        case kElementSimple:
            if (!processSimple(load, e))
                return false;
            e = completeElement(load, e, &ok);
            if (!ok)
                return false;
            break;
        case kElementComponents:
            if (!readComponents(load, e))
                return false;
            if (e->firstPendingChild)
                e = e->firstPendingChild;
            break;
        case kElementFinished:
            if (!finishComposite(load, e))
                return false;
            e = completeElement(load, e, &ok);
            if (!ok)
                return false;
            break;
        }
    }
    return true;
}

} // namespace

bool scanControlTest(uint32_t scanControl, uint32_t transformFlags)
{
    // The low byte is a size limit: 0x10E holds at 12 pixels per em but not at 15, and a limit of
    // 255 holds at every size. Bits 9 and 10 add the rotated or skewed and the unevenly scaled
    // cases; any one suffices.
    const uint32_t threshold = scanControl & 0xFF;
    const uint32_t ppem = transformFlags & 0xFF;
    return ((scanControl & 0x100) && (ppem <= threshold || threshold == 255)) ||
           ((scanControl & 0x200) && (transformFlags & kRotatedOrSkewed)) ||
           ((scanControl & 0x400) && (transformFlags & kNotUniformPositiveScale));
}

void clearWrittenWorkArea(ScalerKey* key, uint8_t* work)
{
    const ScalerAreaLayout& layout = key->layout;
    const ZoneArrayLayout& g = layout.glyph;
    uint8_t* arrays = work + layout.glyphArrays;
    // The extents are cut to the arrays' capacity, which follows from the distance between
    // neighbouring arrays, so the clearing cannot run into the next one.
    const size_t points = std::min<size_t>(key->glyphPointsWritten, (g.y - g.x) / 4);
    const size_t contours = std::min<size_t>(key->glyphContoursWritten, (g.contourEnds - g.contourStarts) / 2);
    // Everything ahead of the glyph arrays is cleared whole; the noted extents cover just the
    // arrays and the element pool.
    std::memset(work, 0, layout.glyphArrays);
    std::memset(arrays + g.onCurve, 0, points);
    std::memset(arrays + g.touched, 0, points);
    for (uint32_t offset : {g.x, g.y, g.originalX, g.originalY, g.unscaledX, g.unscaledY})
        std::memset(arrays + offset, 0, 4 * points);
    std::memset(arrays + g.contourStarts, 0, 2 * contours);
    std::memset(arrays + g.contourEnds, 0, 2 * contours);
    std::memset(arrays + g.contourFlags, 0, contours);
    std::memset(work + layout.freeList, 0, 4 * size_t(layout.elementCount));
    std::memset(work + layout.elementPool, 0, sizeof(GlyphElement) * key->elementsWritten);
    // The stack is skipped unless it was used, since clearing it reaches to the end of the work
    // area.
    if (key->stackWritten)
        std::memset(work + layout.stack, 0, size_t(layout.workAreaSize - layout.stack));
    forgetWorkAreaWrites(key);
}

void forgetWorkAreaWrites(ScalerKey* key)
{
    // To be called only when the area is zero up to the noted extents: takeElement hands out
    // elements past elementsWritten without clearing them.
    key->glyphPointsWritten = key->glyphContoursWritten = key->elementsWritten = 0;
    key->stackWritten = 0;
}

int32_t loadAndHintGlyph(ScalerKey* key, const ScalerInput* input, bool gridFit, GlyphLoadResult* result)
{
    GlyphLoad load{key, input, key->globalState, gridFit, result};
    const MaxpCopy& maxp = key->maxp;
    // The larger limit of the simple and composite kinds, since both share the same arrays.
    load.pointLimit = larger(maxp.maxPoints, maxp.maxCompositePoints);
    load.contourLimit = larger(maxp.maxContours, maxp.maxCompositeContours);
    load.glyphArrays = static_cast<uint8_t*>(key->areas[kWorkArea]) + key->layout.glyphArrays;
    *result = GlyphLoadResult{};
    // All slots count as free again, whatever an earlier failed load left marked.
    std::memset(key->freeList, 0, 4u * key->layout.elementCount);
    resetTwilightZone(key);
    GlyphElement* root = takeElement(load);
    root->glyphIndex = key->glyphIndex;
    root->processingState = kElementLoad;
    // The root has no matrix of its own, so it is scaled and hinted directly at the font's scale.
    root->unitTransform = 1;
    root->matrix[0] = root->matrix[3] = root->accumulatedMatrix[0] = root->accumulatedMatrix[3] = kOne;
    if (!walkElements(load, root)) {
        releaseAll(load);
        key->resultFlags &= ~kNonOversampledMoveFlag;
        // Any stop of the walk is an error, including one that left no specific code.
        return load.error ? load.error : kScalerBadFontData;
    }
    PointZone* zone = &key->glyphZones[0];
    // A composite whose components brought no contours ends up here. The count of 1 keeps
    // contourCount - 1 a valid index, while the result says there is no outline.
    if (zone->contourCount == 0) {
        zone->contourCount = 1;
        result->outlinesExist = 0;
    }
    return 0;
}

} // namespace fontengine
