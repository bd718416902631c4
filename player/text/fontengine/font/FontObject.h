#pragma once

#include <atomic>
#include <cstdint>

#include "player/text/fontengine/font/BaselineTable.h"
#include "player/text/fontengine/font/CharacterMap.h"
#include "player/text/fontengine/font/FontEngineClientCallbacks.h"
#include "player/text/fontengine/font/GlyphLocationIndex.h"
#include "player/text/fontengine/font/MetricsTable.h"

namespace fontengine {

class FontSource;
class FontTableReader;
class KernPairs;

// What a caller resolving a device font asked for.
struct FontStyleRequest {
    const uint16_t* name = nullptr;
    int32_t nameLength = 0;
    int32_t bold = 0;
    int32_t italic = 0;
};

// What the layout code derives once from one of a font's layout tables
// ('GSUB' or 'GPOS'); it knows how to free itself.
struct DerivedLayoutTable {
    void (*destroy)(FontEngineClientCallbacks* client, DerivedLayoutTable* self);
};

// Called when client data is replaced (with the new pair) or the font dies.
using FontClientDataRelease = void (*)(void* oldData, void* newData, void* newRelease);

// One face of a source, opened: its readers, its character map and the
// metrics derived once at creation, all in design units.
struct FontObject {
    FontEngineClientCallbacks* client = nullptr;
    FontSource* source = nullptr;
    int32_t faceIndex = 0;
    int32_t syntheticBold = 0;
    int32_t syntheticItalic = 0;

    CharacterMap characterMap;
    MetricsTable horizontalMetrics;
    MetricsTable verticalMetrics;
    KernPairs* kernPairs = nullptr;
    GlyphLocationIndex glyphLocations;

    FontTableReader* gsub = nullptr;
    FontTableReader* gpos = nullptr;
    FontTableReader* gdef = nullptr;
    FontTableReader* vorg = nullptr;
    FontTableReader* name = nullptr;
    FontTableReader* cff = nullptr;
    FontTableReader* loca = nullptr;
    FontTableReader* glyf = nullptr;
    FontTableReader* hdmx = nullptr;
    FontTableReader* cvt = nullptr;
    FontTableReader* prep = nullptr;
    FontTableReader* fpgm = nullptr;
    FontTableReader* maxp = nullptr;
    // Derived from 'GSUB' (0) and 'GPOS' (1) on first use and never changed
    // after: a font may be shared between threads, so each slot is published
    // once and read without a lock.
    std::atomic<DerivedLayoutTable*> derivedLayout[2] = {};

    uint32_t headFlags = 0;
    uint32_t unitsPerEm = 0;
    int32_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    uint32_t macStyle = 0;
    int32_t indexToLocFormat = 0;

    int32_t ascender = 0, descender = 0, lineGap = 0;
    int32_t subscript[4] = {};   // x size, y size, x offset, y offset
    int32_t superscript[4] = {}; // likewise
    int32_t underlinePosition = 0, underlineThickness = 0;
    int32_t strikeoutPosition = 0, strikeoutSize = 0;
    int32_t xHeight = 0, capHeight = 0;
    int32_t highContrast = 0;
    int32_t hheaDescender = 0;
    int32_t weightClass = -1;
    int32_t italicAngle = 0;
    uint32_t isFixedPitch = 0;
    int32_t fsType = 0;
    int32_t serifStyle = 0;
    int32_t glyphCount = 0;
    // Whether an old tool made the font (-1 until first asked). Threads that
    // share the font may each work it out; they store the same value.
    std::atomic<int32_t> oldToolFlag{-1};
    BaselineTable baselines;

    void* clientData = nullptr;
    FontClientDataRelease clientDataRelease = nullptr;
};

FontObject* createFontObject(FontEngineClientCallbacks* client, int32_t* error, FontSource* source,
                             int32_t faceIndex, const FontStyleRequest* style);
FontObject* openFontObject(FontEngineClientCallbacks* client, int32_t* error, FontSource* source, int32_t faceIndex);
void destroyFontObject(FontObject* font);
// Gives fetched table bytes back to the source; later reads fetch again.
void releaseFontTableData(FontObject* font);

void setFontClientData(FontObject* font, void* data, FontClientDataRelease release);
void* getFontClientData(const FontObject* font);
int32_t getFontSourceKind(const FontObject* font);

enum class SyntheticStyle : int32_t { kBold = 0, kItalic = 1 };

uint32_t getUnitsPerEm(const FontObject* font);
void getFontBoundingBox(const FontObject* font, int32_t* xMin, int32_t* yMin, int32_t* xMax, int32_t* yMax);
void getLineMetrics(const FontObject* font, int32_t* ascender, int32_t* descender, int32_t* lineGap);
void getSubscriptMetrics(const FontObject* font, int32_t* xSize, int32_t* ySize, int32_t* xOffset, int32_t* yOffset);
void getSuperscriptMetrics(const FontObject* font, int32_t* xSize, int32_t* ySize, int32_t* xOffset,
                           int32_t* yOffset);
void getUnderlineMetrics(const FontObject* font, int32_t* position, int32_t* thickness);
void getStrikeoutMetrics(const FontObject* font, int32_t* position, int32_t* size);
void getBaselines(const FontObject* font, int32_t* verticalBottom, int32_t* horizontalBottom, int32_t* verticalTop,
                  int32_t* horizontalTop);
int32_t getBaseline(int32_t* error, const FontObject* font, int32_t index, int32_t vertical);
int32_t getWeightClass(const FontObject* font);
int32_t getHheaDescender(const FontObject* font);
int32_t getIndexToLocFormat(const FontObject* font);
bool forcesIntegerPpem(const FontObject* font);
int32_t getSyntheticStyle(const FontObject* font, SyntheticStyle style);
void getSyntheticBoldAmount(const FontObject* font, int32_t* horizontal, int32_t* vertical);
bool hasCffOutlines(const FontObject* font);

int32_t getAdvanceWidth(int32_t* error, const FontObject* font, uint32_t glyph);
int32_t getLeftSideBearing(int32_t* error, const FontObject* font, uint32_t glyph);
int32_t getAdvanceHeight(int32_t* error, const FontObject* font, uint32_t glyph);
int32_t getTopSideBearing(int32_t* error, const FontObject* font, uint32_t glyph);
int32_t getVerticalOrigin(int32_t* error, const FontObject* font, uint32_t glyph);
int32_t getPixelAdvance(int32_t* error, const FontObject* font, uint32_t glyph, int32_t ppem);
void getPairKerning(int32_t* error, const FontObject* font, uint32_t left, uint32_t right, int32_t* horizontal,
                    int32_t* vertical);

// The readers the glyph code works on ('CFF ', 'maxp', 'glyf', 'fpgm',
// 'prep', 'loca', 'cvt ', 'hdmx', and the layout tables); null when absent.
FontTableReader* getFontTableReader(const FontObject* font, uint32_t tag);

// The family names of the face, as UTF-16. Answer 0 from the callback to stop.
struct FontNameCallback {
    int32_t (*report)(const uint16_t* name, int32_t length, int32_t bold, int32_t italic, int32_t limit,
                      void* context);
    void* context;
};
// 0 when the callback stopped the walk, else 1.
int32_t enumerateFontNames(int32_t* error, FontObject* font, const FontNameCallback& callback);

} // namespace fontengine
