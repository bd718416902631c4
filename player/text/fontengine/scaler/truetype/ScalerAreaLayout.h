#pragma once

#include <cstdint>

namespace fontengine {

struct MaxpCopy;
struct PointZone;

// Where each array of a zone of n points and c contours starts, from the
// zone's first array byte.
struct ZoneArrayLayout {
    uint32_t onCurve, contourStarts, contourEnds, contourFlags;
    uint32_t x, y, originalX, originalY, unscaledX, unscaledY, touched;
    uint32_t size;
};

ZoneArrayLayout layOutZoneArrays(uint32_t points, uint32_t contours);
// Points the zone's arrays into `arrays`; counts stay zero.
void attachZoneArrays(PointZone* zone, uint8_t* arrays, const ZoneArrayLayout& layout);

// The byte lengths of the tables whose copies share the font area. A length
// that cannot be laid out is set to 0: that table counts as absent.
struct ProgramTableLengths {
    uint32_t cvt;
    uint32_t fpgm;
    uint32_t prep;
};

// Offsets into the font area (4) and the work area (3); the sizes are those
// the client allocates.
struct ScalerAreaLayout {
    uint32_t storage, functionDefinitions, instructionDefinitions, scaledCvt;
    uint32_t globalState, fpgm, prep, twilightZone, twilightArrays;
    uint32_t fontAreaSize;
    ZoneArrayLayout twilight;

    uint32_t zoneHeaderCount, glyphArrays, freeList, elementPool, elementCount, stack;
    uint64_t workAreaSize;
    ZoneArrayLayout glyph;
};

// The point and contour maxima the zone arrays can index.
bool maxpLimitsInRange(const MaxpCopy& maxp);

ScalerAreaLayout layOutScalerAreas(const MaxpCopy& maxp, ProgramTableLengths& lengths);

} // namespace fontengine
