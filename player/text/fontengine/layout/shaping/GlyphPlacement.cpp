/*
 * Turns a range of layout elements into positioned glyphs. Text is cut into script runs; each is
 * shaped, mapped to glyphs cluster by cluster with font fallback, then positioned and scaled to
 * the font size one font run at a time. Inline objects are placed from their boxes, and groups by
 * placing their inner buffer first. A stage may change the number of elements, so it hands back
 * the new end, and callers must go on from that one. Errors are latched in the buffer, where the
 * main loops look before each round. Rotation and symbol remapping work on characters and so
 * belong before placement, baseline alignment after it.
 */
#include "player/text/fontengine/layout/shaping/GlyphPlacement.h"

#include "player/text/fontengine/font/CharacterMap.h"
#include "player/text/fontengine/font/FixedPoint.h"
#include "player/text/fontengine/font/FontObject.h"
#include "player/text/fontengine/font/fallback/FallbackFontRegistry.h"
#include "player/text/fontengine/font/unicode/Composition.h"
#include "player/text/fontengine/font/unicode/UnicodeProperties.h"
#include "player/text/fontengine/layout/LayoutBufferEditing.h"
#include "player/text/fontengine/layout/shaping/DefaultShapers.h"
#include "player/text/fontengine/layout/shaping/ShapedRunCache.h"
#include "player/text/fontengine/layout/shaping/ShaperTable.h"

namespace fontengine {

namespace {

// Recorded when the client's allocator has no room for the arrays mapSeveral works in.
constexpr int32_t kClusterArraysFailed = 0x064B1F01;

// A space that can be shown without a glyph of its own. A reference of 0 means that the width
// comes from the divisor alone.
struct SynthesizedSpace {
    uint32_t code;
    uint32_t reference;
    // Also used when the font lacks the reference character. A larger divisor gives a narrower
    // space, so 4096 is half as wide as 2048; 0 stands for no width and must be caught before the
    // division.
    int32_t divisor;
};

// Widths as divisors of the font size in 1/2048 units, or the advance of a
// reference character of the same font.
constexpr SynthesizedSpace kSynthesizedSpaces[] = {
    {0x00A0, 0x0020, 2048}, {0x2000, 0, 4096},      {0x2001, 0, 2048},      {0x2002, 0, 4096},
    {0x2003, 0, 2048},      {0x2004, 0, 6144},      {0x2005, 0, 8192},      {0x2006, 0, 12288},
    {0x2007, 0x0030, 2048}, {0x2008, 0x002E, 2048}, {0x2009, 0, 16384},     {0x200A, 0, 49152},
    {0x200B, 0, 0},         {0x202F, 0, 16384},     {0x205F, 0, 10240},     {0x3000, 0, 2048},
};

// The field is shared with group boxes, so the result may be followed only for elements known to
// be text. remapSymbolCharacters tests the kind before it looks into the font for that reason.
FontObject* fontOf(const LayoutElement& element) { return static_cast<FontObject*>(element.fontOrGroupBox); }

// The kind must already sit at its mask position, as it is not shifted. The other flags, rotation
// among them, survive.
void setKind(LayoutElement& element, uint32_t kind)
{
    element.flags = (element.flags & ~element_flags::kKindMask) | kind;
}

uint32_t scriptOf(const LayoutElement& element)
{
    return (element.attributes & element_attributes::kScriptMask) >> element_attributes::kScriptShift;
}

// Values 0 to 3 are quarter turns. A value of 4 means not yet decided, and resolveAutoRotation
// replaces it.
int32_t rotationOf(const LayoutElement& element)
{
    return int32_t((element.flags & element_flags::kRotationMask) >> element_flags::kRotationShift);
}

// Masking after the shift keeps a value that is too large from spilling into neighbouring flags.
void setRotation(LayoutElement& element, int32_t rotation)
{
    element.flags = (element.flags & ~element_flags::kRotationMask) |
                    ((uint32_t(rotation) << element_flags::kRotationShift) & element_flags::kRotationMask);
}

// The first element is taken for granted, so the caller must have checked that it is text. The
// result is at least i + 1, which keeps the callers' loops moving.
int32_t scriptRunEnd(const LayoutBuffer* buffer, int32_t i, int32_t end)
{
    const LayoutElement& first = buffer->element(i);
    int32_t level = buffer->effectiveLevel(i);
    int32_t k = i + 1;
    while (k < end && buffer->element(k).isText() && scriptOf(buffer->element(k)) == scriptOf(first) &&
           buffer->effectiveLevel(k) == level)
        ++k;
    return k;
}

// Baseline settings split a run even where the font is the same. Font and size must match because
// scaleFontRun reads them from the first element alone.
bool sameFontRun(const LayoutBuffer* buffer, int32_t a, int32_t b)
{
    const LayoutElement& x = buffer->element(a);
    const LayoutElement& y = buffer->element(b);
    const ElementPlacement& p = buffer->placement(a);
    const ElementPlacement& q = buffer->placement(b);
    return x.fontSize == y.fontSize && x.fontOrGroupBox == y.fontOrGroupBox &&
           x.languageOrContent == y.languageOrContent && rotationOf(x) == rotationOf(y) &&
           p.baselineShift == q.baselineShift && p.alignmentBaseline == q.alignmentBaseline &&
           p.dominantBaseline == q.dominantBaseline;
}

int32_t fontRunEnd(const LayoutBuffer* buffer, int32_t i, int32_t end)
{
    int32_t k = i + 1;
    while (k < end && sameFontRun(buffer, i, k))
        ++k;
    return k;
}

// The cluster's characters in a client array, or null with the error latched.
uint32_t* clusterArray(LayoutBuffer* buffer, int32_t n)
{
    // Room for 2n values in one block: with n = 3 that is 24 bytes, characters in slots 0 to 2 and
    // glyphs in 3 to 5. The caller owns it and must free it through the same client.
    FontEngineClientCallbacks* client = buffer->client();
    auto* array = static_cast<uint32_t*>(client->allocate(client, uint64_t(n) * 2 * sizeof(uint32_t)));
    if (!array)
        buffer->recordError(kClusterArraysFailed);
    return array;
}

// Returns 1 when the element became a glyph, else 0 with the element untouched, so that the next
// font can still try the original character.
int32_t mapSingle(LayoutBuffer* buffer, int32_t i, FontObject* font)
{
    LayoutElement& element = buffer->element(i);
    int32_t error = 0;
    if (uint32_t glyph = font->characterMap.glyphForChar(&error, element.code)) {
        element.code = glyph;
        setKind(element, kElementGlyph);
        return 1;
    }
    // Needs the character, so it has to run before the code is overwritten. A width of 0 is a
    // valid answer, as for 0x200B, and only a negative one means that this is no known space.
    int32_t width = synthesizedSpaceWidth(element.code, font, element.fontSize);
    uint32_t space = width >= 0 ? glyphForChar(&error, font, 0x20) : 0;
    if (space) {
        element.code = space;
        // This kind tells scaleFontRun that the width set below is already at the font size;
        // scaling it again would shrink or stretch the space.
        setKind(element, kElementSynthesizedGlyph);
        buffer->setPosition(i, 0, 0, width, 0);
        buffer->setExtents(i, 0, width);
        return 1;
    }
    if (error)
        buffer->recordError(error);
    return 0;
}

// Maps characters to glyphs and reports whether any is missing; a
// variation selector in second place is consumed by the first character.
bool mapSequence(int32_t* error, FontObject* font, const uint32_t* characters, uint32_t* glyphs, int32_t n,
                 bool variation)
{
    bool missing = false;
    for (int32_t k = 0; k < n; ++k) {
        // The selector's glyph slot is left unwritten and does not count as missing, so a font
        // without a glyph for the selector itself can still show the cluster.
        if (variation && k == 1)
            continue;
        glyphs[k] = variation && k == 0 ? glyphForVariation(error, font, characters[0], characters[1]) : 0;
        // Also reached when the font has no variant for the pair: the first character then keeps
        // its plain glyph and the selector has no effect.
        if (!glyphs[k])
            glyphs[k] = font->characterMap.glyphForChar(error, characters[k]);
        missing = missing || glyphs[k] == 0;
    }
    return missing;
}

// Last attempt with a font that lacks some glyph of the cluster: the whole sequence must compose
// to one character that the font does have. Returns 1, the elements left after the merge, or 0
// with the buffer unchanged.
int32_t mapComposed(LayoutBuffer* buffer, int32_t first, int32_t end, FontObject* font, const uint32_t* characters,
                    int32_t* error)
{
    int32_t composed = composeSequence(characters, end - first);
    uint32_t glyph = composed >= 0 ? glyphForChar(error, font, uint32_t(composed)) : 0;
    if (!glyph)
        return 0;
    mergeElementRange(buffer, first, end, glyph);
    setKind(buffer->element(first), kElementGlyph);
    return 1;
}

// Maps a cluster with one font entirely or not at all. Elements are written only once every glyph
// is known, so a result of 0 leaves the characters in place for the next font. Otherwise the
// result is the number of elements left.
int32_t mapSeveral(LayoutBuffer* buffer, int32_t first, int32_t end, FontObject* font)
{
    int32_t n = end - first;
    uint32_t* characters = clusterArray(buffer, n);
    if (!characters)
        return 0;
    uint32_t* glyphs = characters + n;
    for (int32_t k = 0; k < n; ++k)
        characters[k] = buffer->element(first + k).code;
    // Reads the second character, so the cluster must have at least two; mapCluster sends single
    // ones to mapSingle.
    bool variation = isVariationSelector(characters[1]);
    int32_t error = 0;
    int32_t result = 0;
    if (mapSequence(&error, font, characters, glyphs, n, variation)) {
        result = mapComposed(buffer, first, end, font, characters, &error);
    } else {
        // With a selector the first two elements merge, and each later glyph lands one element
        // lower. For base, selector and mark, n is 3: element 0 takes glyph 0, element 1 takes
        // glyph 2, and the result is 2.
        int32_t from = 0;
        if (variation) {
            mergeElementRange(buffer, first, first + 2, glyphs[0]);
            setKind(buffer->element(first), kElementGlyph);
            from = 1;
        }
        for (int32_t k = from; k < n - (variation ? 1 : 0); ++k) {
            LayoutElement& element = buffer->element(first + k);
            element.code = glyphs[k + (variation ? 1 : 0)];
            setKind(element, kElementGlyph);
        }
        result = n - (variation ? 1 : 0);
    }
    if (error)
        buffer->recordError(error);
    // Reached whether or not the font could show the cluster, so the arrays are released on both
    // paths.
    buffer->client()->free(buffer->client(), characters);
    return result;
}

// Every element of a cluster no font shows takes its own font's glyph.
void showMissing(LayoutBuffer* buffer, int32_t first, int32_t end)
{
    // Characters that the element's own font does have still get their glyph; the others, and
    // elements without a font, end as glyph 0. Nothing is merged, so mapClusters counts the whole
    // cluster as its result.
    int32_t error = 0;
    for (int32_t k = first; k < end; ++k) {
        LayoutElement& element = buffer->element(k);
        FontObject* font = fontOf(element);
        element.code = font ? font->characterMap.glyphForChar(&error, element.code) : 0;
        setKind(element, kElementGlyph);
    }
    if (error)
        buffer->recordError(error);
}

// Returns the run's new end.
int32_t mapClusters(LayoutBuffer* buffer, int32_t start, int32_t end, FallbackFontRegistry* registry)
{
    // Each cluster tries its own font, then the registry named by its first element, then the
    // registry of the placement. An attempt that returns 0 has changed nothing, so h and m still
    // bound the cluster for the next one.
    int32_t h = start;
    while (h < end && !buffer->error()) {
        // Shaping may already have turned elements into glyphs; mapping their codes again would
        // read glyph numbers as characters.
        if (buffer->element(h).kind() != kElementCharacter) {
            ++h;
            continue;
        }
        int32_t m = buffer->nextClusterStart(h, end);
        FontObject* font = fontOf(buffer->element(h));
        // Most clusters are one character: mapped here without the call.
        int32_t n = !font ? 0 : m == h + 1 ? mapSingle(buffer, h, font) : mapCluster(buffer, h, m, font);
        if (n == 0 && buffer->element(h).fallbackRegistry)
            n = mapClusterWithFallback(buffer, h, m, buffer->element(h).fallbackRegistry);
        if (n == 0 && registry)
            n = mapClusterWithFallback(buffer, h, m, registry);
        if (n == 0) {
            showMissing(buffer, h, m);
            n = m - h;
        }
        // A cluster of three elements mapped to one glyph gives n = 1, so the end drops by 2 and h
        // moves on by 1, past the merged element.
        end += n - (m - h);
        h += n;
    }
    return end;
}

// The font's units per em end up in the divisor, so callers must rule out 0 first.
int32_t scaledToLayout(int32_t value, int32_t fontSize, int32_t unitsPerEm)
{
    return value ? fixedMulDiv(value * kLayoutUnit, fontSize, unitsPerEm * kLayoutUnit) : 0;
}

// Font runs' scaling: most glyphs share their advance and extent, also
// across the short runs of text that changes script often, so the last
// value scaled is kept, with its size, and its division not repeated.
struct RunScale {
    int32_t size = 0;
    int32_t unitsPerEm = 0;
    // Zero doubles as the empty state. It cannot be mistaken for a kept result, because a value of
    // 0 is answered without looking here.
    int32_t lastValue = 0;
    int32_t lastScaled = 0;

    // A kept result holds only for one size and units per em, so a change of either drops it. A
    // following run with the same pair goes on using it.
    void use(int32_t runSize, int32_t runUnitsPerEm)
    {
        if (runSize != size || runUnitsPerEm != unitsPerEm)
            *this = RunScale{runSize, runUnitsPerEm};
    }

    // For 500, 500, 0, 500 only the first call divides: the 0 is answered directly and leaves the
    // kept 500 in place.
    int32_t operator()(int32_t value)
    {
        if (value != lastValue && value != 0) {
            lastValue = value;
            lastScaled = scaledToLayout(value, size, unitsPerEm);
        }
        return value != 0 ? lastScaled : 0;
    }
};

// One font and size serve the whole range, which is why it must be a single font run. Without a
// usable font the values stay as they are.
void scaleFontRun(LayoutBuffer* buffer, int32_t first, int32_t end, RunScale& scaled)
{
    const FontObject* font = fontOf(buffer->element(first));
    if (!font || font->unitsPerEm == 0)
        return;
    scaled.use(buffer->element(first).fontSize, int32_t(font->unitsPerEm));
    for (int32_t k = first; k < end; ++k) {
        LayoutElement& element = buffer->element(k);
        if (element.kind() == kElementSynthesizedGlyph)
            continue;
        const ElementPlacement& p = buffer->placement(k);
        // Most glyphs have no offset and no left extent, which stay 0.
        if ((p.xOffset | p.yOffset | p.yAdvance | p.leftExtent) == 0) {
            element.advance = scaled(element.advance);
            element.rightExtent = scaled(element.rightExtent);
            continue;
        }
        // All four are read before setPosition and setExtents write the element, so no value is
        // scaled twice.
        int32_t xOffset = scaled(p.xOffset);
        int32_t yOffset = scaled(p.yOffset);
        int32_t yAdvance = scaled(p.yAdvance);
        int32_t left = scaled(p.leftExtent);
        buffer->setPosition(k, xOffset, yOffset, scaled(element.advance), yAdvance);
        buffer->setExtents(k, left, scaled(element.rightExtent));
    }
}

// The bit at boundary k joins k to k - 1. To ask whether the element after k is attached, callers
// test k + 1.
bool attachedBefore(const LayoutBuffer* buffer, int32_t k) { return buffer->boundary(k) & boundary_bits::kPositioned; }

// Moves a chain element's y advance into the running y offset.
void settleChainElement(LayoutBuffer* buffer, int32_t k, int32_t* sum, bool addFirst)
{
    // Read before the field is cleared. With a sum of 5 and 3 carried, adding first raises this
    // element by 8; otherwise it rises by 5 and only the elements farther from the root get 8.
    int32_t carried = buffer->placement(k).yAdvance;
    if (addFirst)
        *sum += carried;
    buffer->setPlacementField(k, &ElementPlacement::yAdvance, 0);
    buffer->setPlacementField(k, &ElementPlacement::yOffset, buffer->placement(k).yOffset + *sum);
    if (!addFirst)
        *sum += carried;
}

// Walks outward from the root in both directions until a boundary is unattached or the font run
// ends. The root comes to rest at offset 0 with no y advance, and the others are moved relative to
// it.
void settleCursiveChain(LayoutBuffer* buffer, int32_t first, int32_t end, int32_t root)
{
    bool rtl = buffer->effectiveLevel(root) & 1;
    int32_t rise = buffer->placement(root).yOffset;
    int32_t carried = buffer->placement(root).yAdvance;
    buffer->setPlacementField(root, &ElementPlacement::yOffset, 0);
    buffer->setPlacementField(root, &ElementPlacement::yAdvance, 0);
    // The root's own values affect one side only: the elements after it in left-to-right text,
    // those before it in right-to-left. A left-to-right root with a rise of 10 and 4 carried moves
    // the next element by -6.
    int32_t d = carried - rise;
    int32_t sum = rtl ? d : 0;
    for (int32_t k = root - 1; k >= first && attachedBefore(buffer, k + 1); --k)
        settleChainElement(buffer, k, &sum, !rtl);
    sum = rtl ? 0 : d;
    for (int32_t k = root + 1; k < end && attachedBefore(buffer, k); ++k)
        settleChainElement(buffer, k, &sum, rtl);
}

// A root with no rise, nothing carried and no attached neighbour is a chain
// of one that settling leaves as it is.
bool settlesAlone(const LayoutBuffer* buffer, int32_t first, int32_t end, int32_t k)
{
    const ElementPlacement& p = buffer->placement(k);
    return p.yOffset == 0 && p.yAdvance == 0 && !(k > first && attachedBefore(buffer, k)) &&
           !(k + 1 < end && attachedBefore(buffer, k + 1));
}

// Only elements marked as placed act as roots. The test for a chain of one spares most of them two
// walks that would change nothing.
void settleCursiveChains(LayoutBuffer* buffer, int32_t first, int32_t end)
{
    for (int32_t k = first; k < end; ++k) {
        if ((buffer->element(k).attributes & element_attributes::kPlaced) && !settlesAlone(buffer, first, end, k))
            settleCursiveChain(buffer, first, end, k);
    }
}

// Returns the script run's new end.
int32_t positionFontRuns(LayoutBuffer* buffer, int32_t start, int32_t end, const ShaperPair& pair,
                         int32_t hintingResolution, RunScale& scale)
{
    int32_t run = start;
    while (run < end && !buffer->error()) {
        int32_t runEnd = fontRunEnd(buffer, run, end);
        int32_t placedEnd = pair.position(buffer, run, runEnd, hintingResolution);
        // Chains are settled over the end that positioning returned, and before scaling, while
        // offsets and advances are still in font units.
        settleCursiveChains(buffer, run, placedEnd);
        scaleFontRun(buffer, run, placedEnd, scale);
        end += placedEnd - runEnd;
        run = placedEnd;
    }
    return end;
}

// The offset moves the object's left edge to the pen position. Edges of -2 and 10 after rotation
// give an offset of 2 and an advance of 12.
void placeInlineObject(LayoutBuffer* buffer, int32_t i)
{
    int32_t box[4];
    buffer->getInlineObjectBox(i, box);
    rotateBoxQuarterTurns(rotationOf(buffer->element(i)), &box[0], &box[1], &box[2], &box[3]);
    buffer->setPosition(i, -box[0], 0, box[1] - box[0], 0);
    buffer->setExtents(i, -box[0], box[1]);
}

// Assembles the value byte by byte, lowest first, so neither the alignment of the box nor the
// machine's byte order matters. Index 6 reads bytes 24 to 27; valid indexes are 0 to 7.
int32_t groupBoxValue(const uint8_t box[32], int32_t index)
{
    const uint8_t* at = box + index * 4;
    return int32_t(uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24);
}

void placeGroup(LayoutBuffer* buffer, int32_t i, FallbackFontRegistry* registry, int32_t hintingResolution)
{
    // The inner buffer is placed first because the group's width is the sum of its placed
    // advances. Its new end is used for that sum, as placing may have changed the count.
    LayoutBuffer* inner = buffer->subBuffer(i);
    int32_t innerEnd = inner ? placeGlyphs(inner, 0, inner->count(), registry, hintingResolution) : 0;
    // Copied outward so that the loop placing the outer buffer stops too.
    if (inner && inner->error())
        buffer->recordError(inner->error());
    uint8_t box[32];
    buffer->getGroupBox(i, box);
    int32_t seventh = groupBoxValue(box, 6);
    int32_t eighth = groupBoxValue(box, 7);
    int32_t width = inner ? groupAdvance(inner, 0, innerEnd) : 0;
    int32_t xOffset = 0;
    int32_t right = width;
    // The advance is the offset plus the right extent. With a width of 100, no rotation gives 0
    // and 100, a half turn 100 and 0. Quarter turns use the box instead: with values 20 and -5,
    // rotation 1 gives 20 and 5, rotation 3 gives 5 and 20, and both advance by 25.
    switch (rotationOf(buffer->element(i))) {
    case 1:
        xOffset = seventh, right = -eighth;
        break;
    case 3:
        xOffset = -eighth, right = seventh;
        break;
    case 2:
        xOffset = width, right = 0;
        break;
    default:
        break;
    }
    buffer->setPosition(i, xOffset, 0, xOffset + right, 0);
    buffer->setExtents(i, xOffset, right);
}

// Halves are rounded away from zero on both sides, so 3 gives 2 and -3 gives -2, and a sign change
// before or after makes no difference.
int32_t halfRounded(int32_t value) { return value >= 0 ? (value + 1) / 2 : -((1 - value) / 2); }

// A baseline code the line has no offset for contributes none.
int32_t linePosition(const int32_t* positions, int32_t count, int32_t code)
{
    return code >= 0 && code < count ? positions[code] : 0;
}

// Reads the element's code as a glyph, so it must not be called for unmapped characters.
int32_t glyphBaselineOffset(LayoutBuffer* buffer, int32_t i, int32_t dominant)
{
    const LayoutElement& element = buffer->element(i);
    const FontObject* font = fontOf(element);
    if (!font || font->unitsPerEm == 0)
        return 0;
    int32_t error = 0;
    int32_t offset = 0;
    int32_t rotation = rotationOf(element);
    // Turned by a quarter, a glyph has its advance running across the line, so that takes the
    // place of the font's baselines. An advance of 11 gives -6 for dominant 1, -11 for dominant 0
    // and 0 for other codes.
    if (rotation == 1 || rotation == 3) {
        int32_t h = scaledToLayout(getAdvanceWidth(&error, font, element.code), element.fontSize,
                                   int32_t(font->unitsPerEm));
        offset = dominant == 1 ? -halfRounded(h) : dominant == 0 ? -h : 0;
    } else {
        offset = -scaledToLayout(getBaseline(&error, font, dominant, 0), element.fontSize, int32_t(font->unitsPerEm));
    }
    if (error)
        buffer->recordError(error);
    return offset;
}

// After the rotation the last two box values are the edges across the line, and the dominant code
// picks one of them or their midpoint. Edges of -8 and 3 give 3 for code 1, as half of -5 rounds
// to -3.
int32_t inlineObjectBaselineOffset(const LayoutBuffer* buffer, int32_t i, int32_t dominant)
{
    int32_t box[4];
    buffer->getInlineObjectBox(i, box);
    rotateBoxQuarterTurns(rotationOf(buffer->element(i)), &box[0], &box[1], &box[2], &box[3]);
    switch (dominant) {
    case 2: case 3: case 5:
        return -box[3];
    case 0: case 4:
        return -box[2];
    case 1:
        return -halfRounded(box[2] + box[3]);
    default:
        return 0;
    }
}

// A group is set against entry 1 of the line whatever its own alignment says. Unrotated, with 30
// as its own entry 1 and 40 as the line's, it moves by 10. Its eight box values then serve as the
// line positions for its contents.
void alignGroup(LayoutBuffer* buffer, int32_t i, const int32_t* positions, int32_t positionCount)
{
    LayoutBuffer* inner = buffer->subBuffer(i);
    uint8_t bytes[32];
    buffer->getGroupBox(i, bytes);
    int32_t box[8];
    for (int32_t k = 0; k < 8; ++k)
        box[k] = groupBoxValue(bytes, k);
    int32_t rotation = rotationOf(buffer->element(i));
    int32_t offset = 0;
    // On a quarter turn the group is centred by half its contents' advance, which is only known
    // once the inner buffer has been placed.
    if (rotation == 1 || rotation == 3) {
        int32_t half = halfRounded(inner ? groupAdvance(inner, 0, inner->count()) : 0);
        offset = rotation == 1 ? -half : half;
    } else {
        offset = rotation == 2 ? box[1] : -box[1];
    }
    buffer->setPlacementField(i, &ElementPlacement::verticalBaselineOffset,
                              offset + linePosition(positions, positionCount, 1));
    if (inner)
        alignBaselines(inner, 0, inner->count(), box, 8);
}

bool isUprightByWidth(uint32_t code)
{
    uint32_t width = eastAsianWidth(code);
    return width == kWidthF || width == kWidthW;
}

} // namespace

// Returns -1 for a character that is not in the table, which callers must keep apart from a width
// of 0. A reference glyph's advance wins: 500 units of 1000 at size 20 give 10.
int32_t synthesizedSpaceWidth(uint32_t code, FontObject* font, int32_t fontSize)
{
    for (const SynthesizedSpace& space : kSynthesizedSpaces) {
        if (space.code != code)
            continue;
        int32_t error = 0;
        uint32_t reference = space.reference ? glyphForChar(&error, font, space.reference) : 0;
        if (reference && font->unitsPerEm)
            return int32_t(int64_t(getAdvanceWidth(&error, font, reference)) * fontSize / int32_t(font->unitsPerEm));
        if (space.divisor == 0)
            return 0;
        // Adding half the divisor rounds to nearest. With a divisor of 4096, a scaled size of
        // 10000 gives 2 and 11000 gives 3.
        return int32_t((int64_t(fontSize) * kLayoutUnit + space.divisor / 2) / space.divisor);
    }
    return -1;
}

// Returns how many elements the cluster has left, or 0 if this font cannot show it; an empty range
// also gives 0.
int32_t mapCluster(LayoutBuffer* buffer, int32_t first, int32_t end, FontObject* font)
{
    if (end - first == 1)
        return mapSingle(buffer, first, font);
    return end - first > 1 ? mapSeveral(buffer, first, end, font) : 0;
}

// Candidates are chosen by the first element's script, character, language and style, and the
// first font that can show the entire cluster wins.
int32_t mapClusterWithFallback(LayoutBuffer* buffer, int32_t first, int32_t end, FallbackFontRegistry* registry)
{
    const LayoutElement& element = buffer->element(first);
    int32_t error = 0;
    FallbackFontIterator* candidates = createFallbackFontIterator(
        registry, int32_t(scriptOf(element)), element.code, static_cast<const LanguageRecord*>(element.languageOrContent),
        reinterpret_cast<const FontStyleRequest*>(element.clientArea), &error);
    if (!candidates) {
        buffer->recordError(error ? error : registry->error());
        return 0;
    }
    int32_t n = 0;
    while (n == 0 && hasNextFallbackFont(candidates)) {
        FontObject* font = nextFallbackFont(candidates);
        if (!font)
            continue;
        n = mapCluster(buffer, first, end, font);
        // Runs over the elements left after mapping. The new font must be stored because font runs
        // are cut, scaled and aligned by it later; with n = 0 the old fonts stay.
        for (int32_t k = first; k < first + n; ++k) {
            buffer->element(k).flags |= element_flags::kFromFallbackFont;
            buffer->element(k).fontOrGroupBox = font;
        }
    }
    destroyFallbackFontIterator(candidates);
    return n;
}

namespace {

// The bytes a placement may keep of its shaped runs, by the elements it places.
constexpr int32_t kRunCacheBytesPerElement = 16;
constexpr int32_t kRunCacheMaxBytes = 4096;
constexpr int32_t kRunCacheMinBytes = 1024;

// Below 64 elements the budget is 0, as 50 would ask for only 800 bytes. 100 elements get 1600,
// and from 256 on it stays at 4096.
int32_t runCacheBudget(int32_t elements)
{
    const int64_t bytes = int64_t(elements) * kRunCacheBytesPerElement;
    return bytes < kRunCacheMinBytes ? 0 : bytes > kRunCacheMaxBytes ? kRunCacheMaxBytes : int32_t(bytes);
}

int32_t placeRuns(LayoutBuffer* buffer, int32_t start, int32_t end, FallbackFontRegistry* registry,
                  int32_t hintingResolution);
int32_t placeRunsReusing(LayoutBuffer* buffer, int32_t start, int32_t end, FallbackFontRegistry* registry,
                         int32_t hintingResolution, ShapedRunCache& runs);

} // namespace

int32_t placeGlyphs(LayoutBuffer* buffer, int32_t start, int32_t end, FallbackFontRegistry* registry,
                    int32_t hintingResolution)
{
    // Runs of one placement may share their feature selections and what
    // they were shaped into: no font goes away before it returns.
    buffer->startPlacementMemos();
    // Only text that repeats itself goes by the shaped-run cache; the rest
    // is placed as if there were none.
    if (ShapedRunCache::worthTrying(buffer, start, end)) {
        // Lives in this block only, so kept runs are gone before the memos stop.
        ShapedRunCache runs(buffer->client(), runCacheBudget(end - start));
        end = placeRunsReusing(buffer, start, end, registry, hintingResolution, runs);
    } else {
        end = placeRuns(buffer, start, end, registry, hintingResolution);
    }
    // Has to pair with the start above, so a new early return between them would leave the memos
    // running.
    buffer->stopPlacementMemos();
    return end;
}

namespace {

int32_t placeRuns(LayoutBuffer* buffer, int32_t start, int32_t end, FallbackFontRegistry* registry,
                  int32_t hintingResolution)
{
    // Declared outside the loop so that its kept value carries over from one script run to the
    // next.
    RunScale scale;
    int32_t i = start;
    while (i < end && !buffer->error()) {
        const LayoutElement& element = buffer->element(i);
        if (element.kind() == kElementInlineObject) {
            placeInlineObject(buffer, i++);
            continue;
        }
        if (element.kind() == kElementGroup) {
            placeGroup(buffer, i++, registry, hintingResolution);
            continue;
        }
        if (!element.isText()) {
            ++i;
            continue;
        }
        const ShaperPair& pair = shaperPairForScript(scriptOf(element));
        int32_t runEnd = scriptRunEnd(buffer, i, end);
        // The order matters: shaping works on the run before fallback fonts are chosen, and
        // positioning needs the final glyphs and fonts.
        int32_t shapedEnd = pair.shape(buffer, i, runEnd);
        int32_t mappedEnd = mapClusters(buffer, i, shapedEnd, registry);
        int32_t placedEnd = positionFontRuns(buffer, i, mappedEnd, pair, hintingResolution, scale);
        // Covers the changes of all three stages at once. If a run from 4 to 10 is shaped to end
        // at 9 and mapped to end at 8, the outer end drops by 2 and the loop goes on at 8.
        end += placedEnd - runEnd;
        i = placedEnd;
    }
    return end;
}

// The default shaper and positioner, the only pair whose runs the cache keeps.
bool keepsShapedRuns(const ShaperPair& pair) { return pair.shape == shapeDefault && pair.position == positionDefault; }

// Each script run of the default pair takes what an earlier run of the same
// input made, or is placed and may be kept; every other element and run is
// placed as placeRuns places it, and all that follows once the cache gives up.
int32_t placeRunsReusing(LayoutBuffer* buffer, int32_t start, int32_t end, FallbackFontRegistry* registry,
                         int32_t hintingResolution, ShapedRunCache& runs)
{
    int32_t i = start;
    while (i < end && !buffer->error() && runs.active()) {
        const LayoutElement& element = buffer->element(i);
        // An element that is not text is handed on as a run of one, so placeRuns below never goes
        // beyond the piece being considered.
        const int32_t runEnd = element.isText() ? scriptRunEnd(buffer, i, end) : i + 1;
        if (element.isText() && keepsShapedRuns(shaperPairForScript(scriptOf(element))) &&
            runs.reuse(buffer, i, runEnd)) {
            // A reused run takes up as many elements as the input did, so the outer end stays as
            // it is.
            i = runEnd;
            continue;
        }
        const int32_t placedEnd = placeRuns(buffer, i, runEnd, registry, hintingResolution);
        // Keeping comes after placing and uses the placed end, since the result may be longer or
        // shorter than the input.
        if (runs.noted())
            runs.keep(buffer, i, placedEnd);
        end += placedEnd - runEnd;
        i = placedEnd;
    }
    // Places what is left once the cache is no longer active. If the loop stopped at the end or on
    // an error, this returns the end unchanged.
    return placeRuns(buffer, i, end, registry, hintingResolution);
}

} // namespace

int32_t groupAdvance(const LayoutBuffer* buffer, int32_t start, int32_t end)
{
    int32_t sum = 0;
    for (int32_t k = start; k < end; ++k) {
        const LayoutElement& element = buffer->element(k);
        // Elements of this spacing class add nothing, neither their advance nor the space around
        // them.
        if (((element.flags & element_flags::kSpacingClassMask) >> element_flags::kSpacingClassShift) == 2)
            continue;
        sum += element.spaceBefore + element.advance + element.spaceAfter;
    }
    return sum;
}

// Changes flags only, so the end comes back as it was given. A rotation other than 4 was already
// decided and is kept.
int32_t resolveAutoRotation(LayoutBuffer* buffer, int32_t start, int32_t end, int32_t uprightRotation,
                            int32_t otherRotation)
{
    int32_t i = start;
    while (i < end) {
        LayoutElement& element = buffer->element(i);
        if (LayoutBuffer* inner = buffer->subBuffer(i)) {
            // Contents of a group resolve to no rotation for both widths, whatever the outer text
            // uses.
            resolveAutoRotation(inner, 0, inner->count(), 0, 0);
            ++i;
            continue;
        }
        int32_t clusterEnd = buffer->nextClusterStart(i, end);
        if (element.kind() == kElementCharacter && rotationOf(element) == 4) {
            int32_t rotation = isUprightByWidth(element.code) ? uprightRotation : otherRotation;
            // The first character decides for its whole cluster, so a base and its marks cannot be
            // turned differently.
            for (int32_t k = i; k < clusterEnd; ++k)
                setRotation(buffer->element(k), rotation);
        }
        i = clusterEnd;
    }
    return end;
}

// Adds three parts: the element's distance from its own dominant baseline, its shift, and the
// line's offset for its alignment. Parts of -12, 3 and 40 give 31. Text still unmapped has no
// first part.
void alignBaselines(LayoutBuffer* buffer, int32_t start, int32_t end, const int32_t* positions,
                    int32_t positionCount)
{
    for (int32_t i = start; i < end; ++i) {
        const LayoutElement& element = buffer->element(i);
        const ElementPlacement& placement = buffer->placement(i);
        int32_t shift = placement.baselineShift;
        int32_t alignment = placement.alignmentBaseline;
        int32_t dominant = placement.dominantBaseline;
        int32_t offset = 0;
        if (element.kind() == kElementGroup) {
            alignGroup(buffer, i, positions, positionCount);
            continue;
        }
        if (element.kind() == kElementInlineObject)
            offset = inlineObjectBaselineOffset(buffer, i, dominant);
        else if (element.isText() && element.kind() != kElementCharacter)
            offset = glyphBaselineOffset(buffer, i, dominant);
        buffer->setPlacementField(i, &ElementPlacement::verticalBaselineOffset,
                                  offset + shift + linePosition(positions, positionCount, alignment));
    }
}

// Must run before characters are mapped, since glyphs are passed over. Groups are entered, so
// nested text is remapped too.
void remapSymbolCharacters(LayoutBuffer* buffer, int32_t start, int32_t end)
{
    for (int32_t i = start; i < end; ++i) {
        LayoutElement& element = buffer->element(i);
        if (LayoutBuffer* inner = buffer->subBuffer(i)) {
            remapSymbolCharacters(inner, 0, inner->count());
            continue;
        }
        FontObject* font = fontOf(element);
        if (element.kind() != kElementCharacter || !font || !isSymbolFont(font))
            continue;
        int32_t error = 0;
        element.code = remapSymbolChar(&error, font, element.code);
        if (error)
            buffer->recordError(error);
    }
}

} // namespace fontengine
