#pragma once

#include <cstdint>

#include "player/text/fontengine/font/FontEngineClientCallbacks.h"
#include "player/text/fontengine/scaler/GrowArray.h"
#include "player/text/fontengine/scaler/cff/CffIndex.h"
#include "player/text/fontengine/scaler/cff/CffStream.h"
#include "player/text/fontengine/scaler/cff/CharstringBuffer.h"
#include "player/text/fontengine/scaler/cff/OperandStack.h"
#include "player/text/fontengine/scaler/cff/StemHints.h"

namespace fontengine {

// A delta-coded DICT array kept as running sums (16.16).
template <int32_t N>
struct CffArray {
    static constexpr int32_t kLimit = N;
    int32_t count = 0;
    int32_t values[N] = {};
};

// What a Private DICT says; reset to these defaults whenever another Font
// DICT is selected.
struct CffPrivate {
    CffIndex subrs;
    int32_t subrsBias = 0;
    int32_t defaultWidthX = 0;
    int32_t nominalWidthX = 0;
    int32_t fontName = 0;
    int32_t paintType = 0;
    CffArray<14> blueValues;
    CffArray<10> otherBlues;
    CffArray<14> familyBlues;
    CffArray<10> familyOtherBlues;
    CffArray<12> stemSnapH;
    CffArray<12> stemSnapV;
    int32_t blueScale = 2597;
    int32_t blueShift = 7 << 16;
    int32_t blueFuzz = 1 << 16;
    int32_t stdHW = -1;
    int32_t stdVW = -1;
    int32_t languageGroup = 0;
};

// One opened 'CFF ' table: the Top DICT's values, the INDEX structures, and
// the Private DICT of the Font DICT in use. Values are 16.16 unless named
// otherwise; strings stay SIDs.
struct CffFont {
    static constexpr int32_t kDefaultMatrixScale = 1073742; // 0.001 in 2.30

    CffFont(FontEngineClientCallbacks* client, int32_t* error, const CffStream& stream);

    FontEngineClientCallbacks* client;
    int32_t* error;
    CffStream stream;

    int32_t isCID = 0;
    int32_t version = 0, notice = 0, copyright = 0, fullName = 0, familyName = 0, weight = 0;
    int32_t isFixedPitch = 0;
    int32_t italicAngle = 0, underlinePosition = 0, underlineThickness = 0;
    int32_t fontMatrix[6] = {kDefaultMatrixScale, 0, 0, kDefaultMatrixScale, 0, 0};
    int32_t topFontMatrix[6] = {};
    int32_t uniqueID = 0;
    int32_t fontBBox[4] = {};
    int32_t strokeWidth = 0;
    int32_t postScript = 0, baseFontName = 0;
    int32_t registry = 0, ordering = 0, supplement = 0;
    int32_t cidFontVersion = 0, cidFontRevision = 0, cidCount = 0, uidBase = 0;
    int32_t major = 0, minor = 0, hdrSize = 0, offSize = 0;

    CffIndex nameIndex, topDictIndex, stringIndex, globalSubrs, fdArray, charStrings;
    int32_t globalSubrsBias = 0;

    uint64_t charStringsOffset = 0, fdSelectOffset = 0, fdArrayOffset = 0;
    uint64_t privateOffset = 0, privateSize = 0, subrsOffset = 0;
    int32_t currentFontDict = -1;
    // The FDSelect range of glyphs (first up to end) last looked up.
    struct {
        uint32_t first = 0, end = 0;
        int32_t fd = 0;
    } fdRange;

    CffPrivate priv;
    uint64_t tableStart = 0;

    // The stem hints of the glyph being run, kept with the font so that a
    // glyph reuses the room the glyphs before it grew.
    GrowArray<StemHint> horizontalStems, verticalStems;
    // The charstring runs' operand stack, made by the first run and kept.
    OperandStack* runStack = nullptr;

    uint32_t glyphCount() const { return charStrings.count; }
    // The horizontal stem estimate may stand on StdHW only when it is
    // positive and well below StdVW.
    bool hasUsableStdHW() const { return priv.stdHW > 0 && int64_t(priv.stdHW) * 2 < priv.stdVW; }
};

// Opens the table at the stream's position; none (latched) when it is not a
// CFF the engine can run.
CffFont* openCffFont(FontEngineClientCallbacks* client, int32_t* error, const CffStream& stream);
void freeCffFont(CffFont* font);

// For a CID-keyed font, makes the glyph's Font DICT current; 1 when another
// one was loaded (hinting values must be recomputed), else 0.
int32_t selectFontDict(CffFont* font, uint32_t glyphId);

// 0 on success, 1 on failure (latched). A subroutine given its glyph's
// locked range reads under that lock (FontTableReader::lockRangeUnder).
int32_t openGlyphCharstring(CffFont* font, uint32_t glyphId, CharstringBuffer& buffer);
int32_t openGlobalSubroutine(CffFont* font, int32_t number, CharstringBuffer& buffer,
                             const TableRange* glyphLock = nullptr);
int32_t openLocalSubroutine(CffFont* font, int32_t number, CharstringBuffer& buffer,
                            const TableRange* glyphLock = nullptr);

namespace cfferror {
constexpr int32_t kFontAllocation = 0x00B02D01;
constexpr int32_t kStackAllocation = 0x03002D01;
constexpr int32_t kBadMajorVersion = 0x00D02D07;
constexpr int32_t kNameCount = 0x00D92D07;
constexpr int32_t kNoCharStrings = 0x00E62D07;
constexpr int32_t kFdArrayCount = 0x00FF2D07;
constexpr int32_t kNoPrivate = 0x01E02D07;
constexpr int32_t kFdSelectRange = 0x01662D07;
constexpr int32_t kFdSelectFormat = 0x016D2D07;
constexpr int32_t kReservedOperator = 0x04382D07;
constexpr int32_t kReservedEscape = 0x03EA2D07;
constexpr int32_t kCharstringType = 0x034D2D07;
constexpr int32_t kOperator16 = 0x03C72D07;
constexpr int32_t kCidFontType = 0x03A52D07;
constexpr int32_t kRefusedOperator = 0x03C02D07;
constexpr int32_t kMultipleMaster = 0x03D02D07;
constexpr int32_t kCutOperand = 0x04422D07;
} // namespace cfferror

} // namespace fontengine
