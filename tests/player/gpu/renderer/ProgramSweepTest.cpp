// Every program the renderer can ask for links on Mesa: each value of each
// key part, and each pair of values of two parts, the other parts at their
// first value (the family the first that allows the rest).

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "player/gpu/glsl/GLSLSourceBuilder.h"
#include "player/gpu/renderer/ProgramCache.h"
#include "tests/player/gpu/glsl/GlslContextFixture.h"

namespace coreplayer {
namespace {

// Turns choices of key parts into ProgramKeys and links each one through a ProgramCache on the
// fixture's GL context. partValues lists the values by part, keyFor combines one or two of them
// and drops what producible refuses, and sweep links the keys that remain. The enumerators double
// as indexes into the outer vector of partValues, so their order and its size of 6 must agree.
enum Part : int32_t { kFamily, kVariant, kFeatureBit, kStroke, kGradient, kBlend };

struct Choice {
    Part part;
    int32_t value;
};

// The order matters: keyFor tries the families from left to right when no choice names one, so
// kSolid carries the plain keys.
constexpr uint16_t kFamilies[] = {ProgramKey::kSolid, ProgramKey::kBitmap, ProgramKey::kGradient,
                                  ProgramKey::kTextureRect, ProgramKey::kColouredGlyph};
constexpr uint16_t kFeatureBits[] = {
    ProgramKey::kColourTransform, ProgramKey::kScale9,         ProgramKey::kProjective,
    ProgramKey::kRepeat,          ProgramKey::kSwapRedBlue,    ProgramKey::kScale9Mapping,
    ProgramKey::kVideoLuma,       ProgramKey::kVideoLumaAlpha, ProgramKey::kVideoFullRange,
    ProgramKey::kPerVertexUvt,    ProgramKey::kAlphaOnlyTransform,
};

std::vector<std::vector<Choice>> partValues()
{
    std::vector<std::vector<Choice>> parts(6);
    for (uint16_t family : kFamilies)
        parts[kFamily].push_back({kFamily, family});
    parts[kVariant] = {{kVariant, 0}, {kVariant, ProgramKey::kOffsetVariant}};
    for (uint16_t bit : kFeatureBits)
        parts[kFeatureBit].push_back({kFeatureBit, bit});
    // The upper limits here and below are plain literals, so a new stroke, gradient or blend value
    // is not swept until its limit is raised.
    for (int32_t stroke = 0; stroke <= 6; ++stroke)
        parts[kStroke].push_back({kStroke, stroke});
    for (int32_t gradient = 0; gradient <= 2; ++gradient)
        parts[kGradient].push_back({kGradient, gradient});
    for (int32_t mode = 0; mode <= 14; ++mode)
        parts[kBlend].push_back({kBlend, mode});
    return parts;
}

// What the renderer's prepare operations can put together.
bool producible(const ProgramKey& key)
{
    const uint16_t f = key.features;
    // Answers for this family at once. The feature sets are compared whole, so 0x2000 without
    // 0x0001 is refused.
    if (key.family == ProgramKey::kTextureRect)
        return key.variant <= 1 && (f == 0 || f == 0x0001 || f == 0x2001) && key.strokeAndGradient == 0;
    if (key.family == ProgramKey::kColouredGlyph)
        return key.variant == 0 && f == 0 && key.strokeAndGradient == 0;
    if (key.variant != 0)
        return false;
    if (key.gradientKind() != 0 && key.family != ProgramKey::kGradient)
        return false;
    // Outside kBitmap the two scale-9 bits are the only features let through.
    if (key.family != ProgramKey::kBitmap && (f & ~(ProgramKey::kScale9 | ProgramKey::kScale9Mapping)))
        return false;
    const bool video = f & (ProgramKey::kVideoLuma | ProgramKey::kVideoLumaAlpha);
    const bool projective = f & (ProgramKey::kProjective | ProgramKey::kPerVertexUvt);
    // Projective fills are the triangle lists and polygons, never scale-9
    // or strokes; video planes are sampled plainly.
    if (projective && (key.has(ProgramKey::kScale9) || key.strokeKind() != 0))
        return false;
    if (video && (projective || key.has(ProgramKey::kSwapRedBlue)))
        return false;
    // kVideoFullRange without a luma bit would pass here; withNeededBits is what keeps such a key
    // from arising.
    return !(key.has(ProgramKey::kVideoLuma) && key.has(ProgramKey::kVideoLumaAlpha));
}

// The bits a feature needs beside it.
uint16_t withNeededBits(uint16_t f)
{
    if (f & ProgramKey::kAlphaOnlyTransform)
        f |= ProgramKey::kColourTransform;
    if (f & ProgramKey::kScale9Mapping)
        f |= ProgramKey::kScale9;
    // kVideoLuma is filled in just when neither luma bit is set yet, so the order in which bits
    // arrive matters: kVideoLumaAlpha first, then kVideoFullRange, stays as it is.
    if ((f & ProgramKey::kVideoFullRange) && !(f & (ProgramKey::kVideoLuma | ProgramKey::kVideoLumaAlpha)))
        f |= ProgramKey::kVideoLuma;
    return f;
}

// Returns false when the choices fit no allowed key; key then holds a refused combination and must
// not be used.
bool keyFor(const std::vector<Choice>& choices, ProgramKey& key)
{
    // Callers reuse one key object, so whatever the last call left in it has to go first.
    key = ProgramKey::fill(0, 0, 0, 0);
    bool familyChosen = false;
    for (const Choice& c : choices) {
        switch (c.part) {
        case kFamily:
            key.family = uint16_t(c.value);
            familyChosen = true;
            break;
        case kVariant:
            key.variant = uint16_t(c.value);
            break;
        case kFeatureBit:
            key.features = withNeededBits(uint16_t(key.features | c.value));
            break;
        case kStroke:
            // The stroke sits above the low four bits and the gradient in them, and each case
            // rewrites its own half and keeps the other. Stroke 3 with gradient 2 gives 0x32 in
            // either order.
            key.strokeAndGradient = uint8_t(c.value << 4 | key.gradientKind());
            break;
        case kGradient:
            key.strokeAndGradient = uint8_t(key.strokeKind() << 4 | c.value);
            break;
        case kBlend:
            key.blendMode = uint8_t(c.value);
            break;
        }
    }
    if (familyChosen)
        return producible(key);
    // A gradient of 1 is refused for kSolid and kBitmap and settles on kGradient. Stroke 1 with
    // kProjective is refused by all five, so that pair is left out of the sweep.
    for (uint16_t family : kFamilies) {
        key.family = family;
        if (producible(key))
            return true;
    }
    return false;
}

std::string describe(const ProgramKey& key)
{
    char text[96];
    std::snprintf(text, sizeof text, "variant %d family %d features 0x%04x blend %d stroke %d gradient %d",
                  key.variant, key.family, key.features, key.blendMode, key.strokeKind(), key.gradientKind());
    return text;
}

class ProgramSweepTest : public GlslContextFixture {
protected:
    void sweep(const std::vector<ProgramKey>& keys)
    {
        ProgramCache cache(uintptr_t(this), ProgramGenerator({}),
                           [this] { return std::make_unique<GLSLSourceBuilder>(*this); });
        std::vector<std::string> failed;
        int32_t distinct = 0;
        for (const ProgramKey& key : keys) {
            // Many pairs come to the same key, and those linked before are skipped. Past this
            // point a failing key raises both distinct and failed, so their difference counts the
            // links that worked.
            if (cache.lookupProgram(key))
                continue;
            ++distinct;
            if (!cache.useProgram(key))
                failed.push_back(describe(key));
        }
        // With 200 distinct keys and 3 failures the cache must hold 197 programs. An entry kept
        // for a failed key, or two keys sharing an entry, would show here.
        EXPECT_EQ(cache.size(), distinct - int32_t(failed.size()));
        for (const std::string& key : failed)
            ADD_FAILURE() << "does not link: " << key;
    }
};

TEST_F(ProgramSweepTest, EveryValueAndEveryPairOfValuesOfTheKeyPartsLinks)
{
    const std::vector<std::vector<Choice>> parts = partValues();
    std::vector<ProgramKey> keys;
    ProgramKey key;
    for (size_t p = 0; p < parts.size(); ++p) {
        for (const Choice& a : parts[p]) {
            if (keyFor({a}, key))
                keys.push_back(key);
            // Two values of one part would overwrite each other, so pairs start at the next part.
            // Feature bits add up, so they also pair among themselves, in both orders. That is
            // needed: kVideoFullRange before kVideoLumaAlpha pulls in kVideoLuma and is refused,
            // while the reverse order gives a valid key.
            for (size_t q = p + (parts[p][0].part == kFeatureBit ? 0 : 1); q < parts.size(); ++q) {
                for (const Choice& b : parts[q]) {
                    if (keyFor({a, b}, key))
                        keys.push_back(key);
                }
            }
        }
    }
    sweep(keys);
}

TEST_F(ProgramSweepTest, TheHeaviestKeysLink)
{
    // These keys combine more than two parts and bypass keyFor and producible, so each must spell
    // out the bits its features need, such as kScale9 beside kScale9Mapping.
    sweep({
        ProgramKey::fill(ProgramKey::kGradient, ProgramKey::kScale9 | ProgramKey::kScale9Mapping, 10,
                         ProgramKey::kRoundJoins, ProgramKey::kFocal),
        ProgramKey::fill(ProgramKey::kBitmap,
                         ProgramKey::kScale9 | ProgramKey::kScale9Mapping | ProgramKey::kRepeat |
                             ProgramKey::kSwapRedBlue | ProgramKey::kColourTransform,
                         13, ProgramKey::kSquareCaps),
        ProgramKey::fill(ProgramKey::kBitmap,
                         ProgramKey::kVideoLumaAlpha | ProgramKey::kVideoFullRange | ProgramKey::kColourTransform |
                             ProgramKey::kAlphaOnlyTransform,
                         14, ProgramKey::kMiterJoins),
        ProgramKey::fill(ProgramKey::kBitmap,
                         ProgramKey::kProjective | ProgramKey::kPerVertexUvt | ProgramKey::kRepeat |
                             ProgramKey::kSwapRedBlue | ProgramKey::kColourTransform,
                         7, ProgramKey::kFill),
    });
}

} // namespace
} // namespace coreplayer
