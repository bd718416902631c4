/*
 * Answers metric questions about a loaded font. Simple getters copy fields of the FontObject into
 * optional out pointers or return them as they are, while the per-glyph ones read the font's
 * tables through its readers. Where a table is absent, they fall back to another source or a fixed
 * value: vertical origins go from VORG to glyph bounds to a baseline, and pixel advances go from
 * hdmx to scaled design units. Except in getUnitsPerEm and getBaseline, a font that is read must
 * not be null.
 */
#include "player/text/fontengine/font/FixedPoint.h"
#include "player/text/fontengine/font/FontEngineError.h"
#include "player/text/fontengine/font/FontObject.h"
#include "player/text/fontengine/font/FontTableReader.h"
#include "player/text/fontengine/font/KernPairs.h"

namespace fontengine {
namespace {

constexpr ErrorOrigin kOrigin{ErrorModule::kFontObject, 2000};
constexpr ErrorOrigin kVorgOrigin{ErrorModule::kVorg, 0};

// Lets callers pass null for the values they don't want.
void put(int32_t* out, int32_t value)
{
    if (out)
        *out = value;
}

// Binary search over 4-byte records of glyph and origin, which have to be sorted by glyph. A glyph
// without a record gets the table's default origin.
int32_t verticalOriginFromVorg(int32_t* error, FontTableReader* vorg, uint32_t glyph)
{
    if (!vorg) {
        raiseError(error, kVorgOrigin, ErrorKind::kInvalidArgument);
        return 0;
    }
    // A wrong version doesn't return here: the error it raises keeps the search loop from running.
    if (vorg->readU16(error, 0) != 1)
        raiseError(error, kVorgOrigin, ErrorKind::kMalformed);
    const int32_t defaultOrigin = vorg->readS16(error, 4);
    int32_t low = 0;
    // An empty list gives a high of -1, so the loop is skipped and the default is returned.
    int32_t high = int32_t(vorg->readU16(error, 6)) - 1;
    // A failed read yields 0, which would steer the search the wrong way, so an error ends it.
    while (low <= high && !hasError(error)) {
        const int32_t mid = (low + high) / 2;
        // Records start after the 8-byte header: record 3 lies at 20, with its glyph at 20 and its
        // origin at 22.
        const int64_t record = 8 + 4 * int64_t(mid);
        const uint32_t found = vorg->readU16(error, record);
        if (glyph < found)
            high = mid - 1;
        else if (glyph > found)
            low = mid + 1;
        else
            return vorg->readS16(error, record + 2);
    }
    return defaultOrigin;
}

// The device width the font records for the glyph at ppem, or -1. Its reads
// have their own error word: a failure only means there is none.
int32_t hdmxWidth(FontTableReader* hdmx, uint32_t glyph, int32_t ppem)
{
    int32_t error = 0;
    if (hdmx->readU16(&error, 0) != 0)
        return -1;
    const int32_t numRecords = hdmx->readS16(&error, 2);
    const int32_t recordSize = hdmx->readS32(&error, 4);
    // A record is two bytes followed by one width per glyph, so a record size of 260 covers glyphs
    // 0 to 257. Comparing in 64 bits keeps a huge glyph number from turning negative and passing.
    if (error || numRecords <= 0 || recordSize < 2 || int64_t(glyph) >= int64_t(recordSize) - 2)
        return -1;
    int32_t low = 0;
    int32_t high = numRecords - 1;
    while (low <= high && !error) {
        const int32_t mid = (low + high) / 2;
        const int64_t record = 8 + int64_t(recordSize) * mid;
        // The record's first byte is its ppem, and the search relies on the records being sorted
        // by it. Only an exact match counts; a nearby size is not used.
        const int32_t size = int32_t(hdmx->readU8(&error, record));
        if (ppem < size)
            high = mid - 1;
        else if (ppem > size)
            low = mid + 1;
        else {
            // Skips the ppem and maximum width bytes: with 260-byte records, glyph 5 of record 1
            // is read at 8 + 260 + 2 + 5 = 275.
            const int32_t width = int32_t(hdmx->readU8(&error, record + 2 + glyph));
            return error ? -1 : width;
        }
    }
    return -1;
}

} // namespace

uint32_t getUnitsPerEm(const FontObject* font)
{
    // A null font gives 0, so a caller that divides by the result has to check it first.
    return font ? font->unitsPerEm : 0;
}

void getFontBoundingBox(const FontObject* font, int32_t* xMin, int32_t* yMin, int32_t* xMax, int32_t* yMax)
{
    put(xMin, font->xMin);
    put(yMin, font->yMin);
    put(xMax, font->xMax);
    put(yMax, font->yMax);
}

void getLineMetrics(const FontObject* font, int32_t* ascender, int32_t* descender, int32_t* lineGap)
{
    put(ascender, font->ascender);
    put(descender, font->descender);
    put(lineGap, font->lineGap);
}

void getSubscriptMetrics(const FontObject* font, int32_t* xSize, int32_t* ySize, int32_t* xOffset, int32_t* yOffset)
{
    put(xSize, font->subscript[0]);
    put(ySize, font->subscript[1]);
    put(xOffset, font->subscript[2]);
    put(yOffset, font->subscript[3]);
}

void getSuperscriptMetrics(const FontObject* font, int32_t* xSize, int32_t* ySize, int32_t* xOffset,
                           int32_t* yOffset)
{
    put(xSize, font->superscript[0]);
    put(ySize, font->superscript[1]);
    put(xOffset, font->superscript[2]);
    put(yOffset, font->superscript[3]);
}

void getUnderlineMetrics(const FontObject* font, int32_t* position, int32_t* thickness)
{
    put(position, font->underlinePosition);
    put(thickness, font->underlineThickness);
}

void getStrikeoutMetrics(const FontObject* font, int32_t* position, int32_t* size)
{
    put(position, font->strikeoutPosition);
    put(size, font->strikeoutSize);
}

void getBaselines(const FontObject* font, int32_t* verticalBottom, int32_t* horizontalBottom, int32_t* verticalTop,
                  int32_t* horizontalTop)
{
    // The first argument picks the axis, 1 for vertical and 0 for horizontal, as in getBaseline.
    put(verticalBottom, font->baselines.value(1, BaselineTable::kIdeographicBottom));
    put(horizontalBottom, font->baselines.value(0, BaselineTable::kIdeographicBottom));
    put(verticalTop, font->baselines.value(1, BaselineTable::kIdeographicTop));
    put(horizontalTop, font->baselines.value(0, BaselineTable::kIdeographicTop));
}

int32_t getBaseline(int32_t* error, const FontObject* font, int32_t index, int32_t vertical)
{
    if (!font || index < 0 || index >= BaselineTable::kBaselineCount) {
        raiseError(error, kOrigin, ErrorKind::kInvalidArgument);
        return 0;
    }
    // Any non-zero vertical selects axis 1.
    return font->baselines.value(vertical ? 1 : 0, index);
}

int32_t getWeightClass(const FontObject* font) { return font->weightClass; }
int32_t getHheaDescender(const FontObject* font) { return font->hheaDescender; }
int32_t getIndexToLocFormat(const FontObject* font) { return font->indexToLocFormat; }
// Bit 3 of the head table's flags asks for ppem to be rounded to whole numbers.
bool forcesIntegerPpem(const FontObject* font) { return (font->headFlags & 8) != 0; }
bool hasCffOutlines(const FontObject* font) { return font->cff != nullptr; }

int32_t getSyntheticStyle(const FontObject* font, SyntheticStyle style)
{
    // Any style other than kBold is answered with the italic value.
    return style == SyntheticStyle::kBold ? font->syntheticBold : font->syntheticItalic;
}

// The extra weight in font units, as percentages of the em cut to whole numbers: at 2048 units per
// em, 61 horizontally and 40 vertically, or 20 vertically for a high-contrast font. Both are 0
// when the font has no synthetic bold.
void getSyntheticBoldAmount(const FontObject* font, int32_t* horizontal, int32_t* vertical)
{
    const int32_t upem = int32_t(font->unitsPerEm);
    put(horizontal, font->syntheticBold ? upem * 3 / 100 : 0);
    put(vertical, font->syntheticBold ? (font->highContrast ? upem / 100 : upem * 2 / 100) : 0);
}

int32_t getAdvanceWidth(int32_t* error, const FontObject* font, uint32_t glyph)
{
    // Without horizontal metrics the advance is 0 and no error is raised.
    return font->horizontalMetrics.exists() ? int32_t(font->horizontalMetrics.advance(error, glyph)) : 0;
}

int32_t getLeftSideBearing(int32_t* error, const FontObject* font, uint32_t glyph)
{
    return font->horizontalMetrics.exists() ? font->horizontalMetrics.sideBearing(error, glyph) : 0;
}

int32_t getAdvanceHeight(int32_t* error, const FontObject* font, uint32_t glyph)
{
    // Without vertical metrics a glyph counts as one em tall, so vertical text still advances.
    return font->verticalMetrics.exists() ? int32_t(font->verticalMetrics.advance(error, glyph))
                                          : int32_t(font->unitsPerEm);
}

int32_t getTopSideBearing(int32_t* error, const FontObject* font, uint32_t glyph)
{
    return font->verticalMetrics.exists() ? font->verticalMetrics.sideBearing(error, glyph) : 0;
}

int32_t getVerticalOrigin(int32_t* error, const FontObject* font, uint32_t glyph)
{
    // VORG wins over the other sources, even for a glyph it doesn't list.
    if (font->vorg)
        return verticalOriginFromVorg(error, font->vorg, glyph);
    // The top side bearing is the gap from the origin down to the glyph's box, so adding it to
    // yMax gives the origin: 700 + 120 = 820. An empty glyph has a yMax of 0, which leaves the
    // bearing alone.
    if (font->verticalMetrics.exists() && font->glyphLocations.exists())
        return font->glyphLocations.bounds(error, glyph).yMax + font->verticalMetrics.sideBearing(error, glyph);
    return font->baselines.value(0, BaselineTable::kIdeographicTop);
}

int32_t getPixelAdvance(int32_t* error, const FontObject* font, uint32_t glyph, int32_t ppem)
{
    if (font->hdmx) {
        const int32_t width = hdmxWidth(font->hdmx, glyph, ppem);
        // A recorded width of 0 is a real answer; only -1 falls through to scaling.
        if (width >= 0)
            return width;
    }
    return scaleToPixels(getAdvanceWidth(error, font, glyph), ppem, int32_t(font->unitsPerEm));
}

void getPairKerning(int32_t* error, const FontObject* font, uint32_t left, uint32_t right, int32_t* horizontal,
                    int32_t* vertical)
{
    // The lookup runs even when horizontal is null, so it can still raise an error.
    put(horizontal, font->kernPairs ? font->kernPairs->pairValue(error, left, right) : 0);
    put(vertical, 0);
}

// A switch, not a table built for each call: glyph loading asks for every
// fragment it reads.
FontTableReader* getFontTableReader(const FontObject* font, uint32_t tag)
{
    // These are the font's own readers, not new ones, so the caller must not destroy them. Null
    // comes back without an error, both for a tag not listed and for a listed table whose reader
    // is null.
    switch (tag) {
    case makeTag('C', 'F', 'F', ' '): return font->cff;
    case makeTag('m', 'a', 'x', 'p'): return font->maxp;
    case makeTag('g', 'l', 'y', 'f'): return font->glyf;
    case makeTag('f', 'p', 'g', 'm'): return font->fpgm;
    case makeTag('p', 'r', 'e', 'p'): return font->prep;
    case makeTag('l', 'o', 'c', 'a'): return font->loca;
    case makeTag('c', 'v', 't', ' '): return font->cvt;
    case makeTag('h', 'd', 'm', 'x'): return font->hdmx;
    case makeTag('G', 'S', 'U', 'B'): return font->gsub;
    case makeTag('G', 'P', 'O', 'S'): return font->gpos;
    case makeTag('G', 'D', 'E', 'F'): return font->gdef;
    default: return nullptr;
    }
}

} // namespace fontengine
