/*
 * Computes where each array lies in the font area and the work area, from the font's maxp limits
 * and program table lengths. layOutScalerAreas works in offsets alone and touches no memory;
 * attachZoneArrays later turns a zone's offsets into pointers. The twilight zone and the glyph
 * zone share one array layout, made by layOutZoneArrays.
 */
#include "player/text/fontengine/scaler/truetype/ScalerAreaLayout.h"

#include <algorithm>

#include "player/text/fontengine/scaler/truetype/GlobalGraphicsState.h"
#include "player/text/fontengine/scaler/truetype/GlyphElement.h"
#include "player/text/fontengine/scaler/truetype/PointZone.h"
#include "player/text/fontengine/scaler/truetype/ScalerKey.h"

namespace fontengine {

namespace {

// The alignment must be a power of two for the mask to work: 13 aligned to 8 gives 16.
template <class T>
T alignUp(T value, T alignment)
{
    return (value + alignment - 1) & ~(alignment - 1);
}

// A CVT read of any index below 256 must stay inside the area.
constexpr uint32_t kLeastCvtSpan = 1024;
// Keeps the doubling in scaledCvtBytes within 32 bits.
constexpr uint32_t kLongestCvt = 0x7FFFFFF;
// layOutWorkArea adds 8 points, and 0xFFF7 + 8 is 0xFFFF, the most a 16-bit point count can hold.
constexpr uint32_t kLargestPointCount = 0xFFF7;

// Returns the offset past the table. If that would overflow, the table takes no room and its
// length is zeroed for the caller.
uint32_t programBytes(uint32_t total, uint32_t& length)
{
    uint32_t end;
    if (__builtin_add_overflow(total, length, &end)) {
        length = 0;
        return total;
    }
    return end;
}

uint32_t scaledCvtBytes(uint32_t total, uint32_t& length)
{
    uint32_t end;
    // A 2-byte entry becomes a 4-byte one, and the mask drops an odd last byte: a length of 7
    // gives 12 bytes, for three entries.
    if (length > kLongestCvt || __builtin_add_overflow(total, (length * 2) & ~3u, &end)) {
        length = 0;
        return total;
    }
    return end;
}

void layOutFontArea(ScalerAreaLayout& layout, const MaxpCopy& maxp, ProgramTableLengths& lengths)
{
    uint32_t total = 0;
    layout.storage = total;
    total += 4u * maxp.maxStorage;
    layout.functionDefinitions = total;
    total += 8u * maxp.maxFunctionDefs;
    layout.instructionDefinitions = total;
    total += 8u * maxp.maxInstructionDefs;
    layout.scaledCvt = total;
    // The global state and the twilight header hold pointers, so both are put on 8-byte
    // boundaries; the byte-sized programs between them need none.
    total = alignUp(scaledCvtBytes(total, lengths.cvt), 8u);
    layout.globalState = total;
    total += sizeof(GlobalGraphicsState);
    layout.fpgm = total;
    total = programBytes(total, lengths.fpgm);
    layout.prep = total;
    total = alignUp(programBytes(total, lengths.prep), 8u);
    layout.twilightZone = total;
    layout.twilightArrays = total + sizeof(PointZone);
    layout.twilight = layOutZoneArrays(maxp.maxTwilightPoints, 1);
    total = layout.twilightArrays + layout.twilight.size;
    // A short CVT may end the area too early, so the size is raised until 1024 bytes follow the
    // start of the CVT.
    total = std::max(total, layout.scaledCvt + kLeastCvtSpan);
    layout.fontAreaSize = total + 4;
}

void layOutWorkArea(ScalerAreaLayout& layout, const MaxpCopy& maxp)
{
    // There is one zone header per nesting level, at least two: a depth of 0 or 1 gives 2, a depth
    // of 5 gives 6. The levels share a single set of arrays, since a component's points follow its
    // parent's.
    const uint32_t levels = maxp.maxComponentDepth < 2 ? 2u : maxp.maxComponentDepth + 1u;
    const uint32_t points = std::max(maxp.maxPoints, maxp.maxCompositePoints) + 8u;
    const uint32_t contours = std::max(maxp.maxContours, maxp.maxCompositeContours) + 1u;
    layout.zoneHeaderCount = levels;
    layout.glyphArrays = levels * uint32_t(sizeof(PointZone));
    layout.glyph = layOutZoneArrays(points, contours);
    layout.freeList = layout.glyphArrays + layout.glyph.size;
    layout.elementCount = levels + std::max<uint32_t>(maxp.maxComponentElements, 3);
    layout.elementPool = alignUp(layout.freeList + 4 * layout.elementCount, 8u);
    layout.stack = layout.elementPool + layout.elementCount * uint32_t(sizeof(GlyphElement));
    // Leaves room for one entry even if the font declares no stack.
    const uint32_t stackBytes = maxp.maxStackElements ? 4u * maxp.maxStackElements : 4u;
    layout.workAreaSize = uint64_t(layout.stack) + stackBytes + 4;
}

} // namespace

ZoneArrayLayout layOutZoneArrays(uint32_t points, uint32_t contours)
{
    ZoneArrayLayout zone;
    zone.onCurve = 0;
    // Five points and two contours put the starts at 6, the ends at 10, the flags at 14, x at 16
    // and touched at 136, for a size of 144. The offsets are aligned relative to the first array
    // byte, so that byte must itself lie on a 4-byte boundary.
    zone.contourStarts = alignUp(points, 2u);
    zone.contourEnds = zone.contourStarts + 2 * contours;
    zone.contourFlags = zone.contourEnds + 2 * contours;
    zone.x = alignUp(zone.contourFlags + contours, 4u);
    zone.y = zone.x + 4 * points;
    zone.originalX = zone.y + 4 * points;
    zone.originalY = zone.originalX + 4 * points;
    zone.unscaledX = zone.originalY + 4 * points;
    zone.unscaledY = zone.unscaledX + 4 * points;
    zone.touched = zone.unscaledY + 4 * points;
    zone.size = alignUp(zone.touched + points, 4u);
    return zone;
}

void attachZoneArrays(PointZone* zone, uint8_t* arrays, const ZoneArrayLayout& layout)
{
    *zone = PointZone{};
    // The layout must be the one computed for this zone's limits. The pointers go stale if the
    // area moves, and the zone must then be attached again.
    zone->onCurve = arrays + layout.onCurve;
    zone->contourStarts = reinterpret_cast<int16_t*>(arrays + layout.contourStarts);
    zone->contourEnds = reinterpret_cast<int16_t*>(arrays + layout.contourEnds);
    zone->contourFlags = arrays + layout.contourFlags;
    zone->x = reinterpret_cast<int32_t*>(arrays + layout.x);
    zone->y = reinterpret_cast<int32_t*>(arrays + layout.y);
    zone->originalX = reinterpret_cast<int32_t*>(arrays + layout.originalX);
    zone->originalY = reinterpret_cast<int32_t*>(arrays + layout.originalY);
    zone->unscaledX = reinterpret_cast<int32_t*>(arrays + layout.unscaledX);
    zone->unscaledY = reinterpret_cast<int32_t*>(arrays + layout.unscaledY);
    zone->touched = arrays + layout.touched;
}

bool maxpLimitsInRange(const MaxpCopy& maxp)
{
    // Contour counts and contour ends are stored as int16_t, so a maximum with the top bit set
    // would turn negative.
    return maxp.maxPoints <= kLargestPointCount && maxp.maxCompositePoints <= kLargestPointCount &&
           !(maxp.maxContours & 0x8000) && !(maxp.maxCompositeContours & 0x8000);
}

// The lengths are both input and output: read them again afterwards, as one that did not fit is
// now 0.
ScalerAreaLayout layOutScalerAreas(const MaxpCopy& maxp, ProgramTableLengths& lengths)
{
    ScalerAreaLayout layout{};
    layOutFontArea(layout, maxp, lengths);
    layOutWorkArea(layout, maxp);
    return layout;
}

} // namespace fontengine
