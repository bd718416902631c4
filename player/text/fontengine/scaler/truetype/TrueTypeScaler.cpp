/*
 * Drives a TrueType scaler through four calls made in order: open a font, set a transformation,
 * choose a glyph, fit it. ScalerKey, kept in memory the client supplies, carries all progress
 * between calls, and its state field makes a call out of order fail. Opening reads the table
 * lengths and maxp and reports how large the work and font areas must be; the later calls need
 * both. The first transformation copies the font's programs into the font area and runs the font
 * program, while the pre-program waits for the first fit at that size. Errors go to the caller's
 * error variable.
 */
#include "player/text/fontengine/scaler/truetype/TrueTypeScaler.h"

#include <cstring>

#include "player/text/fontengine/font/FontEngineError.h"
#include "player/text/fontengine/font/FontObject.h"
#include "player/text/fontengine/font/FontTableReader.h"
#include "player/text/fontengine/scaler/truetype/GlobalGraphicsState.h"
#include "player/text/fontengine/scaler/truetype/GlyphFinishing.h"
#include "player/text/fontengine/scaler/truetype/GlyphLoader.h"
#include "player/text/fontengine/scaler/truetype/GlyphElement.h"
#include "player/text/fontengine/scaler/truetype/PointZone.h"
#include "player/text/fontengine/scaler/truetype/ProgramRuns.h"
#include "player/text/fontengine/scaler/truetype/ScalerFragments.h"
#include "player/text/fontengine/scaler/truetype/ScalerTransformation.h"

namespace fontengine {

namespace {

// 4 bytes of version plus the 14 two-byte fields that copyMaxp reads: 4 + 28 = 32.
constexpr uint32_t kMaxpBytes = 32;
constexpr uint32_t kLeastUnitsPerEm = 16;
constexpr uint32_t kMostUnitsPerEm = 16384;
constexpr uint64_t kLargestWorkArea = 512000;
constexpr uint32_t kRoundScalesHeadFlag = 1u << 3;

// The order must match ScalerTable: setUpHinting stores lengths by position here, and other code
// reads them back as tableLength[kMaxp], tableLength[kCvt] and so on.
constexpr uint32_t kTableTags[kScalerTableCount] = {
    makeTag('l', 'o', 'c', 'a'), makeTag('m', 'a', 'x', 'p'), makeTag('c', 'v', 't', ' '), makeTag('p', 'r', 'e', 'p'),
    makeTag('g', 'l', 'y', 'f'), makeTag('f', 'p', 'g', 'm'), makeTag('h', 'd', 'm', 'x'),
};

// The common entry of every call: the key, the callbacks and the state.
ScalerKey* enterScalerCall(int32_t* error, ScalerInput* input, uint32_t requiredState)
{
    auto* key = static_cast<ScalerKey*>(input->areas[kKeyArea]);
    if (!key) {
        latchError(error, kScalerNoKeyArea);
        return nullptr;
    }
    // Taken anew on each call, so the client may pass different callbacks from one call to the
    // next.
    key->clientValue = input->clientValue;
    key->getFragment = input->getFragment;
    key->releaseFragment = input->releaseFragment;
    // The state is tested as a mask: all bits of requiredState must be set, so the 0 passed by
    // scalerOpenFont accepts a key that was just reset.
    if (!input->getFragment)
        latchError(error, kScalerNoGetFragment);
    else if (!input->releaseFragment)
        latchError(error, kScalerNoReleaseFragment);
    else if ((key->state & requiredState) != requiredState)
        latchError(error, kScalerOutOfSequence);
    // An error already held on entry also yields null, so callers must start with a cleared error
    // variable.
    return hasError(error) ? nullptr : key;
}

// Not used by scalerOpenFont, since the sizes of these two areas are a result of that call.
bool hasWorkAndFontAreas(int32_t* error, const ScalerInput* input)
{
    if (input->areas[kWorkArea] && input->areas[kFontArea])
        return true;
    latchError(error, kScalerNoWorkOrFontArea);
    return false;
}

// Records tag and length of each table; no table data is read yet. Length 0 stands for an absent
// table, and also for one whose length doesn't fit in 32 bits.
void setUpHinting(int32_t* error, ScalerKey* key)
{
    for (int32_t table = 0; table < kScalerTableCount; ++table) {
        FontTableReader* reader = getFontTableReader(key->font, kTableTags[table]);
        const int64_t length = reader ? reader->length(error) : 0;
        key->tableLength[table] = length > 0 && length <= int64_t(UINT32_MAX) ? uint32_t(length) : 0;
        key->tableTag[table] = kTableTags[table];
    }
}

uint16_t readBigEndian16(const uint8_t* bytes) { return uint16_t(bytes[0] << 8 | bytes[1]); }

// Field i lies at byte 4 + 2 * i, so the array order is the table's order: maxStackElements, at i
// = 10, comes from bytes 24 and 25. The caller must provide kMaxpBytes bytes.
void copyMaxp(MaxpCopy& maxp, const uint8_t* bytes)
{
    maxp.version = uint32_t(readBigEndian16(bytes)) << 16 | readBigEndian16(bytes + 2);
    uint16_t* fields[] = {&maxp.numGlyphs, &maxp.maxPoints, &maxp.maxContours, &maxp.maxCompositePoints,
                          &maxp.maxCompositeContours, &maxp.maxZones, &maxp.maxTwilightPoints, &maxp.maxStorage,
                          &maxp.maxFunctionDefs, &maxp.maxInstructionDefs, &maxp.maxStackElements,
                          &maxp.maxSizeOfInstructions, &maxp.maxComponentElements, &maxp.maxComponentDepth};
    for (size_t i = 0; i < sizeof fields / sizeof fields[0]; ++i)
        *fields[i] = readBigEndian16(bytes + 4 + 2 * i);
}

void readMaxp(int32_t* error, ScalerKey* key)
{
    if (key->tableLength[kMaxp] < kMaxpBytes) {
        latchError(error, kScalerTableTooShort);
        return;
    }
    const uint8_t* bytes = fetchScalerFragment(error, key, kMaxp, 0, kMaxpBytes, true);
    if (!bytes)
        return;
    copyMaxp(key->maxp, bytes);
    releaseScalerFragment(key, bytes);
}

void layOutAreas(int32_t* error, ScalerKey* key, ScalerOutput* output)
{
    // The lengths are written back after the layout, so copyProgram and derivePointers work with
    // the values the layout settled on, not those first read from the font.
    ProgramTableLengths lengths{key->tableLength[kCvt], key->tableLength[kFpgm], key->tableLength[kPrep]};
    key->layout = layOutScalerAreas(key->maxp, lengths);
    key->tableLength[kCvt] = lengths.cvt;
    key->tableLength[kFpgm] = lengths.fpgm;
    key->tableLength[kPrep] = lengths.prep;
    // Compared at full width, before the size is narrowed to 32 bits for the client.
    if (key->layout.workAreaSize > kLargestWorkArea) {
        latchError(error, kScalerBadFontData);
        return;
    }
    output->areaSizes[kKeyArea] = scalerKeySize();
    output->areaSizes[kWorkArea] = uint32_t(key->layout.workAreaSize);
    output->areaSizes[kFontArea] = key->layout.fontAreaSize;
    output->globalStateOffset = key->layout.globalState;
    output->twilightZoneOffset = key->layout.twilightZone;
}

// Turns the layout's offsets into addresses. The global state itself lives in the font area and
// holds pointers into both areas, so it must be redone whenever either moves. Nothing is copied
// here: the programs already in the font area have to move along with it.
void derivePointers(ScalerKey* key, const ScalerInput* input)
{
    auto* work = static_cast<uint8_t*>(input->areas[kWorkArea]);
    auto* font = static_cast<uint8_t*>(input->areas[kFontArea]);
    const ScalerAreaLayout& layout = key->layout;
    // Remembered for areasMoved to compare with the next call's addresses.
    std::memcpy(key->areas, input->areas, sizeof key->areas);
    key->glyphZones = reinterpret_cast<PointZone*>(work);
    key->freeList = reinterpret_cast<uint32_t*>(work + layout.freeList);
    key->elementPool = reinterpret_cast<GlyphElement*>(work + layout.elementPool);
    key->stack = reinterpret_cast<int32_t*>(work + layout.stack);
    key->twilightZone = reinterpret_cast<PointZone*>(font + layout.twilightZone);
    attachZoneArrays(key->twilightZone, font + layout.twilightArrays, layout.twilight);
    key->twilightZeroed = 0;
    GlobalGraphicsState* state = key->globalState = reinterpret_cast<GlobalGraphicsState*>(font + layout.globalState);
    state->storage = reinterpret_cast<int32_t*>(font + layout.storage);
    state->functionDefinitions = font + layout.functionDefinitions;
    state->instructionDefinitions = font + layout.instructionDefinitions;
    state->scaledCvt = reinterpret_cast<int32_t*>(font + layout.scaledCvt);
    state->stackBase = key->stack;
    // At least one slot, so stackEnd lies beyond stackBase even when maxp declares no stack.
    state->stackEnd = key->stack + (key->maxp.maxStackElements ? key->maxp.maxStackElements : 1);
    state->maxp = &key->maxp;
    // Index 0 is the pre-program and 1 the font program, as for programLengths in copyPrograms.
    state->programs[0] = font + layout.prep;
    state->programs[1] = font + layout.fpgm;
    // Two bytes an entry: a length of 7 gives 3 entries, and 200000 gives 100000, capped at 65535
    // to fit the field.
    state->cvtEntries = uint16_t(key->tableLength[kCvt] / 2 > 0xFFFF ? 0xFFFF : key->tableLength[kCvt] / 2);
}

// Compares addresses, not contents.
bool areasMoved(const ScalerKey* key, const ScalerInput* input)
{
    return std::memcmp(key->areas, input->areas, sizeof key->areas) != 0;
}

// A font program or pre-program that fails leaves the size unhinted.
void disableHinting(ScalerKey* key)
{
    key->hintingEnabled = 0;
    key->resultFlags = (key->resultFlags | kHintingFailedFlag) & ~kNonOversampledMoveFlag;
}

// A program the client would not hand over is treated as absent: the copy
// was never filled, and running it would run whatever the area held.
int32_t copyProgram(int32_t* error, ScalerKey* key, ScalerTable table, uint8_t* copy)
{
    const uint32_t length = key->tableLength[table];
    if (length == 0)
        return 0;
    const uint8_t* bytes = fetchScalerFragment(error, key, table, 0, length, false);
    if (!bytes) {
        key->resultFlags |= kHintingFailedFlag;
        return 0;
    }
    std::memcpy(copy, bytes, length);
    // The fragment can go back at once because the state points to the copy, not to the client's
    // bytes.
    releaseScalerFragment(key, bytes);
    return int32_t(length);
}

// Needs derivePointers first, which sets both the global state and the areas used here.
void copyPrograms(int32_t* error, ScalerKey* key)
{
    GlobalGraphicsState* state = key->globalState;
    auto* font = static_cast<uint8_t*>(key->areas[kFontArea]);
    state->programLengths[0] = copyProgram(error, key, kPrep, font + key->layout.prep);
    state->programLengths[1] = copyProgram(error, key, kFpgm, font + key->layout.fpgm);
}

} // namespace

// Takes no key, so a client can size the key area before opening a font.
uint32_t scalerKeySize() { return sizeof(ScalerKey); }

void scalerOpenFont(int32_t* error, ScalerInput* input, ScalerOutput* output)
{
    // The reset must precede enterScalerCall, which stores the callbacks in the key; afterwards it
    // would wipe them. A null area is skipped here and reported there.
    if (auto* key = static_cast<ScalerKey*>(input->areas[kKeyArea]))
        *key = ScalerKey{};
    ScalerKey* key = enterScalerCall(error, input, 0);
    if (!key)
        return;
    key->font = input->font;
    setUpHinting(error, key);
    if (hasError(error))
        return;
    key->unitsPerEm = getUnitsPerEm(key->font);
    if (key->unitsPerEm < kLeastUnitsPerEm || key->unitsPerEm > kMostUnitsPerEm) {
        latchError(error, kScalerBadUnitsPerEm);
        return;
    }
    key->longLocaOffsets = getIndexToLocFormat(key->font) != 0;
    key->ascender = key->font->ascender;
    key->descender = key->font->descender;
    key->roundScales = (key->font->headFlags & kRoundScalesHeadFlag) != 0;
    readMaxp(error, key);
    if (hasError(error))
        return;
    // Must pass before layOutAreas, which computes the area sizes from these limits.
    if (!maxpLimitsInRange(key->maxp)) {
        latchError(error, kScalerBadFontData);
        return;
    }
    layOutAreas(error, key, output);
    if (hasError(error))
        return;
    // Set last, so a failed opening leaves a key that scalerNewTransformation rejects.
    key->state = kStateOpen;
    key->firstTransformation = 1;
}

void scalerNewTransformation(int32_t* error, ScalerInput* input, ScalerOutput* output)
{
    ScalerKey* key = enterScalerCall(error, input, kStateOpen);
    if (!key || !hasWorkAndFontAreas(error, input))
        return;
    derivePointers(key, input);
    // Each new size starts with hinting on and its pre-program due, whatever became of the
    // previous size.
    key->hintingEnabled = 1;
    key->prepPending = 1;
    // The programs are copied once per opened font, so the client must preserve the font area's
    // contents between calls. A return on error before the flag is cleared makes the next call
    // copy them again.
    const bool first = key->firstTransformation != 0;
    if (first)
        copyPrograms(error, key);
    if (hasError(error))
        return;
    applyTransformation(key, input->matrix, input->pointSize, input->xResolution, input->yResolution);
    key->transform.pixelDiameter = input->pixelDiameter;
    if (first) {
        // A failing font program isn't reported as an error: the call succeeds and glyphs at this
        // size are loaded without grid fitting.
        if (runFontProgram(key, input)) {
            disableHinting(key);
            key->prepPending = 0;
        }
        key->firstTransformation = 0;
    }
    output->zone = key->glyphZones;
    key->state = kStateTransformed;
}

void scalerNewGlyph(int32_t* error, ScalerInput* input, ScalerOutput* output)
{
    ScalerKey* key = enterScalerCall(error, input, kStateTransformed);
    if (!key || !hasWorkAndFontAreas(error, input))
        return;
    // With 100 glyphs, 99 is the last index accepted. A refused index leaves the key's glyph and
    // state as they were.
    if (input->glyphIndex >= key->maxp.numGlyphs) {
        latchError(error, kScalerGlyphOutOfRange);
        return;
    }
    key->glyphIndex = input->glyphIndex;
    output->glyphIndex = input->glyphIndex;
    key->state = kStateGlyph;
}

// Returns the error code as well as storing it; 0 means the glyph is finished and in the output.
int32_t scalerFitGlyph(int32_t* error, ScalerInput* input, ScalerOutput* output, bool gridFit,
                       const FinishRequest& request)
{
    ScalerKey* key = enterScalerCall(error, input, kStateGlyph);
    if (!key || !hasWorkAndFontAreas(error, input))
        return *error;
    // The areas may have moved since the transformation; when they haven't, the existing pointers
    // still hold.
    if (areasMoved(key, input))
        derivePointers(key, input);
    if (!key->hintingEnabled) {
        gridFit = false;
    } else if (key->prepPending) {
        // Cleared before the run, so a failing pre-program is reported by one call. The state
        // stays at kStateGlyph, and a repeated call finds hinting disabled and loads the glyph
        // unfitted. The run doesn't depend on gridFit: it happens even if this glyph isn't to be
        // fitted.
        key->prepPending = 0;
        const int32_t prepError = runPreProgram(key, input, output);
        if (prepError) {
            disableHinting(key);
            latchError(error, prepError);
            return prepError;
        }
        key->resultFlags &= ~kNonOversampledMoveFlag;
    }
    GlyphLoadResult load;
    // Finishing takes what loading left in load, so it is skipped when loading fails.
    int32_t result = loadAndHintGlyph(key, input, gridFit, &load);
    if (!result)
        result = finishGlyph(key, input, request, load, gridFit, output);
    if (result) {
        latchError(error, result);
        return result;
    }
    key->state = kStateFitted;
    return 0;
}

} // namespace fontengine
