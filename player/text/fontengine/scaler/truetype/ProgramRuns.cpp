/*
 * Runs a font's font program and a size's pre-program, and saves what the pre-program leaves so
 * that later calls can copy it back instead of running it again. Both runs go through
 * prepareProgramRun, which fills the budgets and the live parameters before the local state is
 * built from them. runPreProgram either restores a valid slot's block or rebuilds defaults, CVT
 * and twilight zone, runs the program and saves a new block. The key's perSizeCacheSlot,
 * liveParametersChanged and twilightZeroed, with the global cachedStateWritten, record how far the
 * font area still matches a block, and so how much has to be copied or cleared.
 */
#include "player/text/fontengine/scaler/truetype/ProgramRuns.h"

#include <cstring>

#include "player/text/fontengine/scaler/truetype/GlobalGraphicsState.h"
#include "player/text/fontengine/scaler/truetype/LocalGraphicsState.h"
#include "player/text/fontengine/scaler/truetype/PointZone.h"
#include "player/text/fontengine/scaler/truetype/ScalerFragments.h"
#include "player/text/fontengine/scaler/truetype/TrueTypeInterpreter.h"
#include "player/text/fontengine/scaler/truetype/UnitScaler.h"

namespace fontengine {
namespace {

constexpr int32_t kJumpBudget = 10000;
constexpr int32_t kCallDepthBudget = 100;
constexpr int32_t kInstructionBudget = 10000000;
constexpr int32_t kEnlargedSlot = 1;

// Must come before initLocalGraphicsState, which copies these counters into the run's local state.
void setBudgets(GlobalGraphicsState& g)
{
    g.jumpBudget = kJumpBudget;
    g.callDepthBudget = kCallDepthBudget;
    g.instructionBudget = kInstructionBudget;
}

void writeDefaults(GlobalGraphicsState& g, int32_t pixelDiameter)
{
    g.defaults = defaultGraphicsParameters();
    // The compensation shrinks as the diameter grows: 0 gives 91, 1024 gives 90, and 92171 to
    // 93194 give 0. At 0, initLocalGraphicsState may set fastAxis.
    const int32_t black = (93194 - pixelDiameter) >> 10;
    g.engineCompensation[0] = 0;
    g.engineCompensation[1] = black;
    g.engineCompensation[2] = -black;
    g.engineCompensation[3] = 0;
}

// The CVT's FWORDs, scaled in place into 26.6 pixels.
int32_t loadScaledCvt(ScalerKey* key)
{
    GlobalGraphicsState& g = *key->globalState;
    // A font without CVT entries skips the fetch, because a required fetch from an empty table
    // would raise an error.
    if (!g.cvtEntries)
        return 0;
    int32_t fetchError = 0;
    const uint8_t* bytes = fetchScalerFragment(&fetchError, key, kCvt, 0, 2u * g.cvtEntries, true);
    if (!bytes)
        return fetchError ? fetchError : kScalerNullFragment;
    // Entries are big-endian and signed: the bytes FF 9C become -100 before scaling.
    for (uint32_t i = 0; i < g.cvtEntries; ++i)
        g.scaledCvt[i] = scaleUnits(g.cvtUnitScaler, int16_t(bytes[2 * i] << 8 | bytes[2 * i + 1]));
    releaseScalerFragment(key, bytes);
    return 0;
}

// Byte offsets into a cache block. They are worked out afresh for save and restore alike, so the
// maxp copy and cvtEntries must not change while a block is in use.
struct CacheBlockLayout {
    uint32_t storage, cvt, parameters, twilightCurrent, twilightOriginal, size;
};

CacheBlockLayout cacheBlockLayout(const ScalerKey* key)
{
    const uint32_t twilight = key->maxp.maxTwilightPoints;
    CacheBlockLayout l{};
    l.storage = 0;
    l.cvt = 4u * key->maxp.maxStorage;
    l.parameters = l.cvt + 4u * key->globalState->cvtEntries;
    // Two parameter records lie here, first the defaults and then the live ones. Neither may
    // outgrow kCachedParametersBytes, or it would run into what follows.
    l.twilightCurrent = l.parameters + 2 * kCachedParametersBytes;
    // A twilight point takes 24 bytes: 8 for its current x and y, 16 for its original and unscaled
    // pairs. Five points fill 40 and then 80 bytes.
    l.twilightOriginal = l.twilightCurrent + 8 * twilight;
    l.size = l.twilightOriginal + 16 * twilight;
    return l;
}

// Copies the state a pre-program leaves from the font area into a cache
// block (saveTo), or back (restoreFrom).
void transferCacheBlock(ScalerKey* key, uint8_t* saveTo, const uint8_t* restoreFrom)
{
    // Exactly one of the two pointers is given; a null saveTo selects restoring. Restoring also
    // clears twilightZeroed, since the arrays then hold the block's points and the next reset has
    // to write the zeros again.
    GlobalGraphicsState& g = *key->globalState;
    PointZone* twilight = key->twilightZone;
    const CacheBlockLayout l = cacheBlockLayout(key);
    const uint32_t n = key->maxp.maxTwilightPoints;
    if (restoreFrom)
        key->twilightZeroed = 0;
    struct Span {
        void* state;
        uint32_t offset, bytes;
    } spans[] = {
        {g.storage, l.storage, 4u * key->maxp.maxStorage},
        {g.scaledCvt, l.cvt, 4u * g.cvtEntries},
        {&g.defaults, l.parameters, uint32_t(sizeof g.defaults)},
        {&g.live, l.parameters + kCachedParametersBytes, uint32_t(sizeof g.live)},
        {twilight->x, l.twilightCurrent, 4 * n},
        {twilight->y, l.twilightCurrent + 4 * n, 4 * n},
        {twilight->originalX, l.twilightOriginal, 4 * n},
        {twilight->originalY, l.twilightOriginal + 4 * n, 4 * n},
        {twilight->unscaledX, l.twilightOriginal + 8 * n, 4 * n},
        {twilight->unscaledY, l.twilightOriginal + 12 * n, 4 * n},
    };
    for (const Span& span : spans) {
        if (saveTo)
            std::memcpy(saveTo + span.offset, span.state, span.bytes);
        else
            std::memcpy(span.state, restoreFrom + span.offset, span.bytes);
    }
}

// Expects the defaults, the scaled CVT and the twilight zone to be set up already. Below 2 pixels
// per em nothing runs, and the defaults stay as writeDefaults left them.
int32_t executePreProgram(ScalerKey* key, const ScalerInput* input)
{
    GlobalGraphicsState& g = *key->globalState;
    std::memset(g.storage, 0, 4u * key->maxp.maxStorage);
    LocalGraphicsState gs;
    if (!prepareProgramRun(key, input, kPreProgram, gs))
        return 0;
    // Raised for the pre-program and font program runs and dropped straight afterwards, so a later
    // glyph run finds it at 0.
    g.instructControlWritable = 1;
    const int32_t error = g.programLengths[kPreProgram]
                              ? runProgram(gs, g.programs[kPreProgram], g.programs[kPreProgram] + g.programLengths[kPreProgram])
                              : 0;
    g.instructControlWritable = 0;
    key->resultFlags |= gs.resultFlags;
    // What the program left in the live parameters becomes the start of later glyph runs, because
    // prepareProgramRun copies the defaults into the live set. With bit 2 set, those runs start
    // from the built-in defaults instead. An error from the program does not change this step.
    if (!(g.live.instructionControl & 2))
        g.defaults = g.live;
    return error;
}

} // namespace

uint32_t perSizeCacheBytes(const ScalerKey* key) { return cacheBlockLayout(key).size; }

void restorePerSizeCache(ScalerKey* key, const uint8_t* block, int32_t slot)
{
    GlobalGraphicsState& g = *key->globalState;
    // The area already holds this slot's storage, CVT and defaults, so at most the live parameters
    // are copied. Another slot, or a write to the cached state, forces the whole block back.
    if (key->perSizeCacheSlot == slot && !g.cachedStateWritten) {
        if (key->liveParametersChanged)
            std::memcpy(&g.live, block + cacheBlockLayout(key).parameters + kCachedParametersBytes, sizeof g.live);
    } else {
        transferCacheBlock(key, nullptr, block);
        key->perSizeCacheSlot = slot;
        g.cachedStateWritten = 0;
    }
    key->liveParametersChanged = 0;
}

void resetTwilightZone(ScalerKey* key)
{
    PointZone* z = key->twilightZone;
    const uint32_t n = key->maxp.maxTwilightPoints;
    z->pointCount = uint16_t(n);
    z->contourCount = 1;
    z->contourStarts[0] = 0;
    // With no twilight points the end is -1, which makes the single contour empty.
    z->contourEnds[0] = int16_t(n - 1);
    // The counts above are written even when the arrays are still zero; only the clearing is
    // skipped.
    if (key->twilightZeroed)
        return;
    key->twilightZeroed = 1;
    for (int32_t* a : {z->x, z->y, z->originalX, z->originalY, z->unscaledX, z->unscaledY})
        std::memset(a, 0, 4 * n);
    std::memset(z->onCurve, 0, n);
    std::memset(z->touched, 0, n);
}

bool prepareProgramRun(ScalerKey* key, const ScalerInput* input, uint8_t kind, LocalGraphicsState& gs)
{
    GlobalGraphicsState& g = *key->globalState;
    // A font program or pre-program may change storage, CVT and defaults, so the area no longer
    // matches any slot. The marks below are set even if false is returned.
    if (kind != kGlyphProgram)
        key->perSizeCacheSlot = -1;
    key->liveParametersChanged = 1;
    key->stackWritten = 1;
    key->twilightZeroed = 0;
    setBudgets(g);
    g.programKind = kind;
    if (kind != kFontProgram) {
        // Must precede initLocalGraphicsState, which reads the live single width and writes its
        // scaled value back. A font program runs before any size is known, so it skips both this
        // copy and the size test. When false is returned, gs has not been filled in.
        g.live = g.defaults;
        if (g.pixelsPerEm < 2)
            return false;
    }
    initLocalGraphicsState(gs, &g, key->twilightZone, key->glyphZones, input->settings);
    return true;
}

int32_t runFontProgram(ScalerKey* key, const ScalerInput* input)
{
    GlobalGraphicsState& g = *key->globalState;
    g.instructionDefinitionCount = 0;
    auto* functions = static_cast<FunctionDefinition*>(g.functionDefinitions);
    // Definitions from an earlier run are wiped, so the table holds nothing but what this program
    // defines.
    for (uint32_t i = 0; i < key->maxp.maxFunctionDefs; ++i)
        functions[i] = FunctionDefinition{0, 0, 2, 0};
    for (int32_t& c : g.engineCompensation)
        c = 0;
    LocalGraphicsState gs;
    // The result can be ignored: false is returned for sizes below 2 pixels per em, and a font
    // program is exempt from that test.
    prepareProgramRun(key, input, kFontProgram, gs);
    // No size has been applied yet, so the plain accessors replace whatever initLocalGraphicsState
    // chose from the square flag.
    gs.readCvt = readCvtPlain;
    gs.addCvt = addCvtPlain;
    gs.singleWidth = singleWidthPlain;
    g.instructControlWritable = 1;
    const int32_t length = g.programLengths[kFontProgram];
    const int32_t error =
        length ? runProgram(gs, g.programs[kFontProgram], g.programs[kFontProgram] + length) : 0;
    g.instructControlWritable = 0;
    key->resultFlags |= gs.resultFlags;
    return error;
}

int32_t runPreProgram(ScalerKey* key, ScalerInput* input, ScalerOutput* output)
{
    const int32_t slot = input->enlargedRetry ? kEnlargedSlot : 0;
    // A reference into the input's areas, so freeing and allocating below also update the pointer
    // the client sees.
    auto*& block = reinterpret_cast<uint8_t*&>(input->areas[kCacheArea + slot]);
    if (!input->cacheSlotInvalid[slot]) {
        if (!block)
            return -1;
        restorePerSizeCache(key, block, slot);
        return 0;
    }
    GlobalGraphicsState& g = *key->globalState;
    // From here the font area holds no slot's state until the block is saved.
    key->perSizeCacheSlot = -1;
    writeDefaults(g, input->pixelDiameter);
    const int32_t cvtError = loadScaledCvt(key);
    // The slot stays invalid and its old block is kept, so the next call tries again.
    if (cvtError)
        return cvtError;
    // Has to come before the program, which may place twilight points that the block must keep.
    resetTwilightZone(key);
    const int32_t programError = executePreProgram(key, input);
    FontEngineClientCallbacks* client = input->client;
    if (block)
        client->free(client, block);
    const uint32_t size = perSizeCacheBytes(key);
    block = static_cast<uint8_t*>(client->allocate(client, size));
    output->areaSizes[kCacheArea + slot] = block ? size : 0;
    // The area entry is now null and the slot still invalid, so the next call runs the pre-program
    // again.
    if (!block)
        return -4;
    transferCacheBlock(key, block, nullptr);
    // Area and block are now identical, so a following call for this slot copies nothing until a
    // program runs.
    key->perSizeCacheSlot = slot;
    g.cachedStateWritten = 0;
    key->liveParametersChanged = 0;
    // A program error does not keep the slot from becoming valid. This call returns the error;
    // later calls restore the saved state and return 0.
    input->cacheSlotInvalid[slot] = 0;
    return programError;
}

} // namespace fontengine
