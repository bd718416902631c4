/*
 * Takes a TrueType glyph from a client transform to an outline or a bitmap. Both render calls
 * first run setUpTrueTypeSize, which rejects bad glyph numbers and redoes the per-size work only
 * when something changed, then loadEmboldened, which loads the glyph once or twice into a sink,
 * and finally hand the sink's contents over. initTrueTypeScaler has to come first, because the
 * glyph check and the stem width rest on what it stores. The table callbacks keep their locked
 * ranges in a node list that releaseTrueTypeScaler empties.
 */
#include "player/text/fontengine/scaler/truetype/TrueTypeGlyphRun.h"

#include "player/text/fontengine/font/FixedPoint.h"
#include "player/text/fontengine/font/FontEngineError.h"
#include "player/text/fontengine/font/FontObject.h"
#include "player/text/fontengine/font/FontTableReader.h"
#include "player/text/fontengine/scaler/GlyphScaler.h"
#include "player/text/fontengine/scaler/truetype/HintingBridge.h"
#include "player/text/fontengine/scaler/truetype/ProgramRuns.h"

namespace fontengine {

using namespace truetyperunerror;

namespace {

constexpr int32_t kOne = 0x10000;
constexpr uint32_t kMaxpBytes = 32;
constexpr uint32_t kDensityOptions = 0x180;
constexpr int32_t kRetryScale = 2;

constexpr uint32_t kServedTables[] = {
    makeTag('c', 'v', 't', ' '), makeTag('f', 'p', 'g', 'm'), makeTag('g', 'l', 'y', 'f'), makeTag('h', 'd', 'm', 'x'),
    makeTag('l', 'o', 'c', 'a'), makeTag('m', 'a', 'x', 'p'), makeTag('p', 'r', 'e', 'p'),
};

uint16_t read16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

// Stem widths are thousandths of an em in 16.16. Weights in neither band, such as 400, 0 or 1000,
// get the middle value of 75.
int32_t stemWidthForWeight(int32_t weight)
{
    if (weight >= 50 && weight <= 350)
        return 50 * kOne;
    if (weight >= 650 && weight <= 950)
        return 110 * kOne;
    return 75 * kOne;
}

// 'maxp' version 1.0 of at least 32 bytes: a padded table is as good.
void readMaxp(GlyphScaler* scaler)
{
    FontTableReader* reader = getFontTableReader(scaler->font, makeTag('m', 'a', 'x', 'p'));
    if (!reader) {
        latchError(&scaler->error, kNoMaxp);
        return;
    }
    TableRange range;
    reader->lockRange(&scaler->error, range);
    if (scaler->error)
        return;
    const uint8_t* p = range.pointer;
    // The length is tested first, so the two version reads stay inside the table.
    if (range.length < int64_t(kMaxpBytes) || read16(p) != 1 || read16(p + 2) != 0) {
        reader->unlockRange(range);
        latchError(&scaler->error, kBadMaxp);
        return;
    }
    MaxpCopy& m = scaler->truetype.maxp;
    m.version = 0x10000;
    // The order of this list is the order of the table: field i is read at byte 4 + 2 * i, and the
    // fourteen fields end exactly at byte 32. Moving an entry would load the wrong value into it.
    uint16_t* fields[] = {&m.numGlyphs, &m.maxPoints, &m.maxContours, &m.maxCompositePoints,
                          &m.maxCompositeContours, &m.maxZones, &m.maxTwilightPoints, &m.maxStorage,
                          &m.maxFunctionDefs, &m.maxInstructionDefs, &m.maxStackElements,
                          &m.maxSizeOfInstructions, &m.maxComponentElements, &m.maxComponentDepth};
    for (size_t i = 0; i < sizeof fields / sizeof fields[0]; ++i)
        *fields[i] = read16(p + 4 + 2 * i);
    reader->unlockRange(range);
}

// Reuses the first free node and appends a new one only when all are taken, so nodes are not
// returned to the client before releaseTrueTypeScaler. The caller sets the tag once its range is
// locked. Failure goes to tableError, not to the scaler's own error word.
TableMapping* freeMapping(GlyphScaler* scaler)
{
    TrueTypeSizeState& tt = scaler->truetype;
    TableMapping** link = &tt.mappings;
    // link addresses the pointer to be filled, so an empty list and an append at the tail need no
    // separate cases.
    for (; *link; link = &(*link)->next)
        if ((*link)->tag == TableMapping::kFree)
            return *link;
    TableMapping* node = constructInClientMemory<TableMapping>(scaler->client);
    if (!node) {
        latchError(&tt.tableError, tt.mappings ? kNextNode : kFirstNode);
        return nullptr;
    }
    *link = node;
    return node;
}

bool servedTable(uint32_t tag)
{
    for (uint32_t t : kServedTables)
        if (t == tag)
            return true;
    return false;
}

// The pixel strengths of emboldening and darkening, from the size and the
// darkening request.
void setUpOffsets(GlyphScaler* scaler)
{
    TrueTypeSizeState& tt = scaler->truetype;
    const int32_t sy = scaler->transform.sy;
    // Sizes below 4 pixels are treated as 4, which also keeps the divisions by ppem away from
    // zero.
    const int32_t ppem = sy > 4 * kOne ? sy : 4 * kOne;
    const int32_t upem = scaler->font->unitsPerEm ? int32_t(scaler->font->unitsPerEm) : 1000;
    // Converts font units to thousandths of an em: with 2048 units per em the ratio is about
    // 0.488.
    const int32_t ratio = fixedDiv16(1000 * kOne, upem << 16);
    int32_t bx = scaler->emboldenX, by = scaler->emboldenY;
    int32_t dx = 0;
    // Explicit emboldening in x takes the place of darkening. A positive request is raised to at
    // least one pixel, which is 128 units for a 2048-unit em at 16 ppem; a negative one is used as
    // it is, and only zero lets darkening in.
    if (bx <= 0) {
        dx = bx == 0 && tt.darkeningRequested ? trueTypeDarkening(ppem, tt.stemWidth) : 0;
    } else {
        const int32_t onePixel = fixedDiv16(upem << 16, ppem);
        bx = bx > onePixel ? bx : onePixel;
    }
    tt.xOffset = (dx + fixedMul16(bx, ratio)) / 2;
    tt.yBoldenOffset = fixedMul16(by, ratio) / 2;
    // The y darkening uses a fixed stem of 110, not the stem of the font's weight. yBoldenOffset
    // keeps the part that comes from emboldening alone.
    tt.yOffset = by == 0 && tt.darkeningRequested ? trueTypeDarkening(ppem, 110 * kOne) / 2 : tt.yBoldenOffset;
    tt.xDarkeningActive = tt.xOffset != 0;
    // Half the coverage, out of 255, that a stem of this width gives at this size, rounded and
    // held to 0..128. A stem of 75 at 12 pixels covers 0.9 of a pixel: 229.5 / 2 = 114.75, so the
    // threshold is 115.
    const int64_t stem = int64_t(tt.stemWidth) + tt.xOffset;
    const int64_t threshold = ((255 * ((stem * sy) >> 16) / 1000) / 2 + 0x8000) >> 16;
    tt.monoThreshold = threshold > 128 ? 128 : threshold < 0 ? 0 : int32_t(threshold);
    // Thousandths of an em become 16.16 pixels: 31.25 at a size of 16 is half a pixel. The product
    // is taken in 64 bits because both factors carry 16 fraction bits.
    auto toPixels = [sy](int32_t thousandths) { return int32_t(int64_t(thousandths) * sy / (int64_t(1000) << 16)); };
    // Only the x offset is stored negated. loadEmboldened passes these three values on and flips
    // all their signs together when it reverses.
    tt.savedXOffset = -toPixels(tt.xOffset);
    tt.savedYBoldenOffset = toPixels(tt.yBoldenOffset);
    tt.savedYOffset = toPixels(tt.yOffset);
}

// The font area as the pre-program left it at this size, so that one
// glyph's program cannot leave storage, CVT or twilight points to the next.
void restoreSizeState(GlyphScaler* scaler)
{
    TrueTypeSizeState& tt = scaler->truetype;
    auto* key = static_cast<ScalerKey*>(tt.input.areas[kKeyArea]);
    // Slot 0 belongs to the normal scale and slot 1 to the doubled scale of the density retry.
    const int32_t slot = tt.input.enlargedRetry ? 1 : 0;
    auto* block = static_cast<uint8_t*>(tt.input.areas[kCacheArea + slot]);
    // Nothing is restored before a transformation has been set or while the slot is marked
    // invalid, since the block would not hold the state of the current size.
    if (key && key->globalState && block && !tt.input.cacheSlotInvalid[slot] && key->state >= kStateTransformed)
        restorePerSizeCache(key, block, slot);
}

// The translation is left out on purpose: moving a glyph does not change its size state. The
// multiplier counts, because the same matrix decomposes differently for LCD rendering.
bool transformChanged(const TrueTypeSizeState& tt, const GlyphTransform& t, int32_t multiplier)
{
    return tt.savedTransform[0] != t.a || tt.savedTransform[1] != t.b || tt.savedTransform[2] != t.c ||
           tt.savedTransform[3] != t.d || tt.savedMultiplier != multiplier;
}

void setUpTrueTypeSize(GlyphScaler* scaler, const GlyphTransform& t, int32_t multiplier, uint32_t glyph)
{
    TrueTypeSizeState& tt = scaler->truetype;
    // Each render starts with a clear error word, so an error latched by initTrueTypeScaler has to
    // be read before the first render.
    scaler->error = 0;
    if (glyph >= tt.maxp.numGlyphs) {
        latchError(&scaler->error, kGlyphOutOfRange);
        return;
    }
    restoreSizeState(scaler);
    bool changed = false;
    if (tt.sizeDirty || transformChanged(tt, t, multiplier)) {
        tt.savedTransform[0] = t.a;
        tt.savedTransform[1] = t.b;
        tt.savedTransform[2] = t.c;
        tt.savedTransform[3] = t.d;
        tt.savedMultiplier = multiplier;
        // The new transform is already saved at this point, so a failure must set sizeDirty;
        // otherwise the next call with the same transform would match and skip the setup.
        if (hintingOpen(scaler)) {
            latchError(&scaler->error, kHintingOpen);
            tt.sizeDirty = 1;
            return;
        }
        // Both cached states were made for the old scale. Marking them invalid keeps
        // restoreSizeState from bringing back CVT values of another size.
        tt.input.cacheSlotInvalid[0] = tt.input.cacheSlotInvalid[1] = 1;
        scaler->transform = decomposeTransform(t.a, t.b, t.c, t.d, multiplier);
        tt.sizeDirty = 0;
        changed = true;
    }
    tt.hinting = scaler->renderFlags & GlyphScaler::kHinting;
    const int32_t requested = (scaler->renderFlags & GlyphScaler::kStemDarkening) ? 1 : 0;
    // The offsets depend on the scale and the darkening request, so an unchanged pair keeps the
    // earlier results.
    if (requested == tt.darkeningRequested && !changed)
        return;
    tt.darkeningRequested = requested;
    setUpOffsets(scaler);
}

// hintingGlyph with the retries it asks for: without the hinting
// requirement, then at twice the scale without the density check.
int32_t loadTrueTypeGlyph(GlyphScaler* scaler, uint32_t glyph, FinishRequest& request, int32_t* advanceX,
                          int32_t* advanceY)
{
    // The loop ends because each retry removes its own cause: the first drops kRequireHinting from
    // the options, and the second is taken only while retryFactor is still 1.
    TrueTypeSizeState& tt = scaler->truetype;
    const DecomposedTransform& s = scaler->transform;
    request.options = kDensityOptions | (tt.hinting ? uint32_t(kRequireHinting) : 0);
    request.gridFitRequested = tt.hinting;
    tt.retryFactor = 1;
    tt.input.enlargedRetry = 0;
    request.enlargedFactor = 1;
    // Working copies, so that doubling them for the retry leaves the scaler's decomposed transform
    // at the normal scale.
    int32_t sx = s.sx, lowerLeft = s.lowerLeft, kx = s.kx, sy = s.sy;
    if (!setHintingMatrix(scaler, sx, lowerLeft, kx, sy)) {
        latchError(&scaler->error, kTransformationFailed);
        return -12;
    }
    for (;;) {
        const int32_t result = hintingGlyph(scaler, uint16_t(glyph), request, advanceX, advanceY);
        if (result == kHintingRequired) {
            request.options &= ~uint32_t(kRequireHinting);
            continue;
        }
        if (result == kDensityRetry && tt.retryFactor == 1) {
            // A counter of -1 is left alone; other values count the enlarged retries.
            if (tt.retryCounter != -1)
                ++tt.retryCounter;
            request.options = 0;
            tt.retryFactor = kRetryScale;
            request.enlargedFactor = kRetryScale;
            tt.input.enlargedRetry = 1;
            sx *= kRetryScale, lowerLeft *= kRetryScale, kx *= kRetryScale, sy *= kRetryScale;
            setHintingMatrix(scaler, sx, lowerLeft, kx, sy);
            tt.newTransformationPending = 1;
            continue;
        }
        // The doubled matrix is still set after an enlarged run. The pending flag marks the
        // transformation as stale for the next glyph, even when this one failed.
        if (tt.retryFactor != 1) {
            tt.newTransformationPending = 1;
            tt.retryFactor = 1;
            tt.input.enlargedRetry = 0;
        }
        if (result == -8)
            latchError(&scaler->error, kGlyphFailed);
        else if (result == -4)
            latchError(&scaler->error, kGlyphMemory);
        else if (result)
            latchError(&scaler->error, kTransformationFailed);
        return result;
    }
}

// Reads the decomposed transform, so setUpTrueTypeSize must have succeeded first. The offsets and
// momentum pointer are filled in later by loadEmboldened.
FinishRequest requestFor(GlyphScaler* scaler, const GlyphTransform& t, OutlineSink* sink, int32_t tx, int32_t ty)
{
    const DecomposedTransform& s = scaler->transform;
    FinishRequest r;
    r.sink = sink;
    r.textMatrix[0] = t.a;
    r.textMatrix[1] = t.b;
    r.textMatrix[2] = t.c;
    r.textMatrix[3] = t.d;
    // The order is r00, r10, r01, r11, with r10 ahead of r01.
    r.outputMatrix[0] = s.r00;
    r.outputMatrix[1] = s.r10;
    r.outputMatrix[2] = s.r01;
    r.outputMatrix[3] = s.r11;
    r.originX = tx;
    r.originY = ty;
    r.sizeInPixels = s.sy;
    return r;
}

} // namespace

const void* provideTrueTypeTable(uint32_t tag, uint32_t offset, uint32_t length, void* clientValue)
{
    auto* scaler = static_cast<GlyphScaler*>(clientValue);
    FontTableReader* reader = servedTable(tag) ? getFontTableReader(scaler->font, tag) : nullptr;
    if (!reader) {
        latchError(&scaler->truetype.tableError, kUnknownTable);
        return nullptr;
    }
    TableMapping* node = freeMapping(scaler);
    if (!node)
        return nullptr;
    node->reader = reader;
    node->range = TableRange{};
    node->range.offset = offset;
    node->range.length = length;
    int32_t error = 0;
    reader->lockRange(&error, node->range);
    // A range shorter than asked for counts as a failure, but its lock was granted and has to be
    // given back. After an error from lockRange there is nothing to unlock.
    if (error || node->range.length != int64_t(length)) {
        if (!error)
            reader->unlockRange(node->range);
        node->tag = TableMapping::kFree;
        return nullptr;
    }
    // The tag is set last: it is what marks the node as holding a lock, both for
    // releaseTrueTypeTable and for the final cleanup.
    node->tag = tag;
    return node->range.pointer;
}

void releaseTrueTypeTable(const void* fragment, void* clientValue)
{
    auto* scaler = static_cast<GlyphScaler*>(clientValue);
    // Mappings are found by address. If two nodes hold the same address, each call gives back one
    // of them.
    for (TableMapping* node = scaler->truetype.mappings; node; node = node->next) {
        if (node->tag != TableMapping::kFree && node->range.pointer == fragment) {
            node->reader->unlockRange(node->range);
            node->tag = TableMapping::kFree;
            return;
        }
    }
    latchError(&scaler->truetype.tableError, kUnknownRelease);
}

int32_t trueTypeDarkening(int32_t ppem, int32_t stemWidth)
{
    // The curve follows g, the stem in thousandths of a pixel, and its pieces meet at the limits:
    // at g = 500 both formulas give 300 / ppem. The factors 6554 and 24576 are 0.1 and 0.375 in
    // 16.16. A stem of 75 at 12 ppem has g = 900 and gets 350 / 12 - 7.5, about 21.7; from 2333 on
    // the result is 0.
    const int32_t g = fixedMul16(stemWidth, ppem);
    if (g < 500 * kOne)
        return fixedDiv16(300 * kOne, ppem);
    if (g < 1000 * kOne)
        return fixedDiv16(350 * kOne, ppem) - fixedMul16(6554, stemWidth);
    if (g < 1667 * kOne)
        return fixedDiv16(250 * kOne, ppem);
    if (g < 2333 * kOne)
        return fixedDiv16(875 * kOne, ppem) - fixedMul16(24576, stemWidth);
    return 0;
}

void initTrueTypeScaler(GlyphScaler* scaler, FontObject* font)
{
    scaler->font = font;
    scaler->truetype.stemWidth = stemWidthForWeight(getWeightClass(font));
    // Forces the first render to decompose its transform, whatever savedTransform happens to hold.
    scaler->truetype.sizeDirty = 1;
    readMaxp(scaler);
}

void releaseTrueTypeScaler(GlyphScaler* scaler)
{
    TrueTypeSizeState& tt = scaler->truetype;
    for (int32_t area = 0; area < kScalerAreaCount; ++area) {
        // Each area is cleared once freed, and the list head at the end, so a second call finds
        // nothing left to release.
        if (tt.input.areas[area])
            scaler->client->free(scaler->client, tt.input.areas[area]);
        tt.input.areas[area] = nullptr;
        tt.output.areaSizes[area] = 0;
    }
    for (TableMapping* node = tt.mappings; node;) {
        // The link is read before the node is destroyed, and a range still locked is unlocked
        // while its node exists.
        TableMapping* next = node->next;
        if (node->tag != TableMapping::kFree)
            node->reader->unlockRange(node->range);
        destroyInClientMemory(scaler->client, node);
        node = next;
    }
    tt.mappings = nullptr;
}

// Loads the glyph into a fresh sink, and again with the emboldening
// reversed when the outline turned out to wind the other way round.
template <class ResetSink>
bool loadEmboldened(GlyphScaler* scaler, uint32_t glyphId, FinishRequest& request, int32_t* advanceX,
                    int32_t* advanceY, ResetSink resetSink)
{
    TrueTypeSizeState& tt = scaler->truetype;
    request.emboldenX = tt.savedXOffset;
    request.emboldenYBolden = tt.savedYBoldenOffset;
    request.emboldenY = tt.savedYOffset;
    request.momentum = &tt.momentum;
    // Momentum and sink both have to start empty for each pass, or the second would add to what
    // the first left behind.
    tt.momentum = 0;
    resetSink();
    if (loadTrueTypeGlyph(scaler, glyphId, request, advanceX, advanceY) || scaler->error)
        return false;
    // A positive momentum is the sign of reversed winding, on which the same offsets would thin
    // the glyph instead of thickening it. The test is made only with an x offset in force, so y
    // emboldening alone does not cause a second load.
    if (tt.xDarkeningActive && tt.momentum > 0) {
        request.emboldenX = -request.emboldenX;
        request.emboldenYBolden = -request.emboldenYBolden;
        request.emboldenY = -request.emboldenY;
        tt.momentum = 0;
        resetSink();
        if (loadTrueTypeGlyph(scaler, glyphId, request, advanceX, advanceY) || scaler->error)
            return false;
    }
    return true;
}

void renderTrueTypeOutline(GlyphScaler* scaler, uint32_t glyphId, const GlyphTransform& t, GlyphOutline* outline)
{
    setUpTrueTypeSize(scaler, t, 1, glyphId);
    if (scaler->error)
        return;
    // A curve mode of zero stands for quadratic curves.
    const int32_t curveMode = scaler->curveMode ? scaler->curveMode : OutlineCollector::kQuadratic;
    OutlineCollector* collector = &scaler->collector;
    FinishRequest request = requestFor(scaler, t, collector, t.tx, t.ty);
    int32_t advanceX = 0, advanceY = 0;
    if (!loadEmboldened(scaler, glyphId, request, &advanceX, &advanceY,
                        [&] { resetOutlineCollector(collector, outline, curveMode); }))
        return;
    finishOutline(collector, scaler->output, outline);
    // The pen ends at the glyph's origin plus its advance, both in 16.16.
    outline->penX = t.tx + advanceX;
    outline->penY = t.ty + advanceY;
}

void renderTrueTypeBitmap(GlyphScaler* scaler, uint32_t glyphId, const GlyphTransform& t, GlyphBitmap* bitmap)
{
    // LCD rendering triples the horizontal resolution, one sample for each subpixel.
    const int32_t multiplier = scaler->renderMode == GlyphScaler::kLcd ? 3 : 1;
    setUpTrueTypeSize(scaler, t, multiplier, glyphId);
    if (scaler->error)
        return;
    ScanConverter* converter = &scaler->scanConverter;
    // Only the fraction of the origin goes into scan conversion; the whole transform is passed to
    // finishGlyphBitmap. A tx of 5.25 leaves 0x4000, or 0xC000 after tripling, and -0.25 leaves
    // 0xC000 before it.
    FinishRequest request = requestFor(scaler, t, converter, (t.tx & 0xFFFF) * multiplier, t.ty & 0xFFFF);
    int32_t advanceX = 0, advanceY = 0;
    if (!loadEmboldened(scaler, glyphId, request, &advanceX, &advanceY, [&] { resetScanConverter(converter); }))
        return;
    // Comes after the last pass, because loadEmboldened may reset the converter and fill it again.
    closeScanConverter(converter);
    finishGlyphBitmap(scaler, bitmap, t, advanceX, advanceY, scaler->truetype.monoThreshold, kBitmapGrow);
}

} // namespace fontengine
