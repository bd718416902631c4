#pragma once

#include <cstdint>

#include "player/text/fontengine/font/FontEngineClientCallbacks.h"
#include "player/text/fontengine/scaler/truetype/ProgramSetUp.h"
#include "player/text/fontengine/scaler/truetype/ScalerAreaLayout.h"

namespace fontengine {

struct FontObject;
struct GlobalGraphicsState;
struct GlyphElement;
struct PointZone;

// The scaler's own result codes; the glyph runs translate them.
enum ScalerCode : int32_t {
    kScalerNoKeyArea = 4097,
    kScalerNoWorkOrFontArea = 4099,
    kScalerOutOfSequence = 4101,
    kScalerNoGetFragment = 4104,
    kScalerGlyphOutOfRange = 4106,
    kScalerNoReleaseFragment = 4109,
    kScalerBadFontData = 5120,
    kScalerNullFragment = 5128,
    kScalerTableTooShort = 5129,
    kScalerBadUnitsPerEm = 5134,
};

enum ScalerArea : int32_t {
    kKeyArea = 0,
    kWorkArea = 3,
    kFontArea = 4,
    kCacheArea = 5, // 6 for the enlarged retry
    kScalerAreaCount = 7,
};

// The order the key records its tables in.
enum ScalerTable : int32_t { kLoca, kMaxp, kCvt, kPrep, kGlyf, kFpgm, kHdmx, kScalerTableCount };

// Result flag: hinting was switched off for this font or size.
constexpr int32_t kHintingFailedFlag = 0x400;

using GetFragment = const void* (*)(uint32_t tag, uint32_t offset, uint32_t length, void* clientValue);
using ReleaseFragment = void (*)(const void* fragment, void* clientValue);

struct ScalerInput {
    void* areas[kScalerAreaCount];
    GetFragment getFragment;
    ReleaseFragment releaseFragment;
    void* clientValue;
    const FontObject* font;
    uint16_t glyphIndex;
    uint16_t xResolution, yResolution;
    int32_t pointSize;
    int32_t pixelDiameter;
    const int32_t* matrix;
    // The allocator of the per-size cache blocks (areas 5 and 6), whose
    // slots the client marks invalid when their contents must be made anew.
    FontEngineClientCallbacks* client;
    uint8_t cacheSlotInvalid[2];
    uint8_t enlargedRetry;
    ProgramRunSettings settings;
};

struct ScalerOutput {
    uint32_t areaSizes[kScalerAreaCount];
    // Where a per-size cache slot is restored into the font area.
    uint32_t globalStateOffset;
    uint32_t twilightZoneOffset;
    uint16_t glyphIndex;
    int32_t advance[2];
    int32_t verticalAdvance[2];
    uint16_t outlinesExist;
    const PointZone* zone;
};

// 'maxp' version 1.0, in file order.
struct MaxpCopy {
    uint32_t version;
    uint16_t numGlyphs, maxPoints, maxContours, maxCompositePoints, maxCompositeContours, maxZones;
    uint16_t maxTwilightPoints, maxStorage, maxFunctionDefs, maxInstructionDefs, maxStackElements;
    uint16_t maxSizeOfInstructions, maxComponentElements, maxComponentDepth;
};

// Transform flags: the low byte holds the y pixels per em.
enum TransformFlag : uint32_t {
    kRotatedOrSkewed = 0x400,
    kNotUniformPositiveScale = 0x1000,
    kNotAxisAlignedScale = 0x2000,
};

// The client's matrix with the point size and resolutions applied; 16.16
// entries but the last (2.30), x' = x·m0 + y·m3 + m6.
struct ScalerTransform {
    int32_t matrix[9];
    uint32_t unitsPerEm;
    uint32_t flags;
    uint8_t uniformPositiveScale;
    uint8_t nearDiagonal;
    uint8_t roundScales;
    int32_t pixelDiameter;
};

enum ScalerState : uint32_t {
    kStateOpen = 2,
    kStateTransformed = 6,
    kStateGlyph = 14,
    kStateFitted = 30,
};

// The scaler's private state, in area 0.
struct ScalerKey {
    void* clientValue;
    GetFragment getFragment;
    ReleaseFragment releaseFragment;
    const FontObject* font;
    uint32_t tableLength[kScalerTableCount];
    uint32_t tableTag[kScalerTableCount];
    int32_t longLocaOffsets;
    int32_t ascender, descender;
    int32_t roundScales;
    uint32_t unitsPerEm;
    void* areas[kScalerAreaCount];
    MaxpCopy maxp;
    ScalerTransform transform;
    uint8_t rotationClass; // 0 a positive axis-aligned scale, 1-3 other axis-aligned signs, 4 any other
    ScalerAreaLayout layout;
    uint32_t state;
    uint8_t hintingEnabled, prepPending, firstTransformation;
    GlyphElement* elementPool;
    uint32_t* freeList;
    PointZone* glyphZones;
    PointZone* twilightZone;
    GlobalGraphicsState* globalState;
    int32_t* stack;
    uint32_t glyphIndex;
    uint16_t outlinesExist;
    int32_t resultFlags;
    // How far glyph loading wrote into the glyph arrays' points and contours
    // and the element pool, and whether a program ran and so may have
    // written the stack, since the work area was last cleared
    // (clearWrittenWorkArea).
    uint32_t glyphPointsWritten, glyphContoursWritten, elementsWritten;
    uint8_t stackWritten;
    // The per-size cache slot whose storage, CVT and default parameters the
    // font area holds as they were restored or saved: -1 once a font program
    // or pre-program ran, or a glyph program wrote storage or the CVT (the
    // global state's cachedStateWritten). A glyph program changes only the
    // live parameters, which are then restored alone. (Twilight points need
    // no restoring: glyph loading resets them before any program reads them.)
    int32_t perSizeCacheSlot = -1;
    uint8_t liveParametersChanged;
    // The twilight arrays hold the zeros of their last reset: no program ran
    // and no cache block was restored since, so the next reset writes only
    // the zone's counts.
    uint8_t twilightZeroed;
};

} // namespace fontengine
