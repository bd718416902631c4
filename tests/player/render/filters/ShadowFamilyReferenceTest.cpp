// The shadow family judged by a numpy reference of its steps: every kind
// (drop shadow, glow, bevel, gradient glow, gradient bevel) over inner,
// knockout, full and hide object, with pixels inside and outside the
// source's rectangle, blurred at qualities 0 to 3 and moved by fractional
// offsets. Every pixel must equal the reference's.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "player/core/PlayerFixture.h"
#include "player/render/filters/BevelFilter.h"
#include "player/render/filters/DropShadowFilter.h"
#include "player/render/filters/FilterRecord.h"
#include "player/render/filters/GradientFilter.h"
#include "tests/player/render/filters/FilterJudge.h"

namespace coreplayer {
namespace shadow_reference_test {

// Six pixels of margin on each side of the 20 by 20 source rectangle.
constexpr int32_t kSide = 32;
// The source's rectangle within its surface; what lies beyond is never read.
constexpr SRECT kSourceRect{6, 26, 6, 26};
// A valid premultiplied word the effect may draw over.
constexpr uint32_t kBackground = 0x40102030;

// Glow has no case of its own: it goes to DropShadowFilter with drop shadow, and only the record's
// kind tells the two apart. The other classes come back through the same base pointer, so the test
// calls apply the same way for each.
std::unique_ptr<DropShadowFilter> filterFor(const FilterRecord& record, CorePlayer& player)
{
    switch (record.kind) {
    case FilterRecord::kBevel:
        return std::make_unique<BevelFilter>(record, player);
    case FilterRecord::kGradientGlow:
    case FilterRecord::kGradientBevel:
        return std::make_unique<GradientFilter>(record, player);
    default:
        return std::make_unique<DropShadowFilter>(record, player);
    }
}

// An opaque square, a band of random premultiplied pixels below it and
// transparency elsewhere in the rectangle; opaque white beyond it.
std::vector<uint32_t> sourcePixels()
{
    // Noise is made for the whole surface and read at the same index it is written to, so a band
    // pixel keeps its value if the band's limits move.
    const std::vector<uint32_t> noise = fixturePixels(size_t(kSide * kSide), kPlatformPremultiplied32);
    std::vector<uint32_t> out(size_t(kSide * kSide), 0);
    for (int32_t y = 0; y < kSide; ++y) {
        for (int32_t x = 0; x < kSide; ++x) {
            uint32_t& p = out[size_t(y * kSide + x)];
            // The max sides are exclusive: columns and rows 6 to 25 are inside.
            const bool inRect = x >= kSourceRect.xmin && x < kSourceRect.xmax && y >= kSourceRect.ymin
                                && y < kSourceRect.ymax;
            // This test has to come first. The band below gives no right limit of its own and
            // relies on it to stop at column 25. White has full alpha, so a read past the
            // rectangle would find coverage where transparency is expected.
            if (!inRect)
                p = 0xffffffff;
            else if (x >= 10 && x < 20 && y >= 10 && y < 19)
                p = 0xff6080a0;
            else if (y >= 20 && y < 24 && x >= 9)
                p = noise[size_t(y * kSide + x)];
        }
    }
    return out;
}

// One row of the table. The booleans are independent switches; composite false is the hide object
// case, and full ends up in the record's onTop.
struct Case {
    const char* name;
    int32_t kind;
    bool inner;
    bool knockout;
    bool composite;
    bool full;
    int32_t quality;
    double blur;
    double distance;
};

// Gradient stops and both colours are set for every kind, because addCase writes the same fields
// whatever the kind is.
FilterRecord recordOf(const Case& c)
{
    FilterRecord r;
    r.kind = c.kind;
    r.color = 0xc0203040;
    r.highlightColor = 0xe0f0e0d0;
    r.blurX = c.blur;
    // The axes differ so that swapping them shows: a blur of 4.5 gives 3.375 down.
    r.blurY = c.blur * 0.75;
    r.quality = c.quality;
    r.strength = 384;
    r.angle = 0.6;
    r.distance = c.distance;
    r.inner = c.inner;
    r.knockout = c.knockout;
    r.compositeSource = c.composite;
    r.twoSided = c.kind == FilterRecord::kBevel || c.kind == FilterRecord::kGradientBevel;
    r.onTop = c.full;
    const uint8_t ratios[] = {0, 60, 128, 200, 255};
    // The first stop has colour but no alpha, and the third is empty between two visible stops, so
    // interpolation passes through transparency both ways.
    const uint32_t colours[] = {0x00ff0000, 0x8000ff00, 0x00000000, 0xc00000ff, 0xffffffff};
    r.gradientCount = 5;
    for (size_t i = 0; i < 5; ++i) {
        r.gradientRatios[i] = ratios[i];
        r.gradientColors[i] = colours[i];
    }
    return r;
}

// The order and types written here are the format the reference script has to read, so a field
// added or moved here must change there too. The casts send each flag as a single byte. Both
// gradient arrays go whole, with the count ahead of them.
void addCase(ReferenceRequest& request, const FilterRecord& r, const std::vector<uint32_t>& source,
             const std::vector<uint32_t>& destination)
{
    request.add(kSide).add(kSide).add(kSourceRect.xmin).add(kSourceRect.xmax).add(kSourceRect.ymin);
    request.add(kSourceRect.ymax).addAll(source).addAll(destination);
    request.add(r.kind).add(r.color).add(r.highlightColor).add(r.blurX).add(r.blurY).add(r.quality);
    request.add(r.strength).add(r.angle).add(r.distance);
    request.add(uint8_t(r.inner)).add(uint8_t(r.knockout)).add(uint8_t(r.compositeSource));
    request.add(uint8_t(r.twoSided)).add(uint8_t(r.onTop)).add(r.gradientCount);
    request.add(r.gradientRatios).add(r.gradientColors);
}

// Each kind gets six cases from the inner loop and two at the end, and kinds with hasFull three
// more: 2 x 8 + 3 x 11 = 49.
std::vector<Case> cases()
{
    std::vector<Case> out;
    struct Kind {
        const char* name;
        int32_t kind;
        bool hasFull;
    };
    const Kind kinds[] = {{"drop shadow", FilterRecord::kDropShadow, false},
                          {"glow", FilterRecord::kGlow, false},
                          {"bevel", FilterRecord::kBevel, true},
                          {"gradient glow", FilterRecord::kGradientGlow, true},
                          {"gradient bevel", FilterRecord::kGradientBevel, true}};
    for (const Kind& k : kinds) {
        // 3.3 is not a whole number, so the shifted effect falls between pixels.
        const double distance = k.kind == FilterRecord::kGlow ? 0.0 : 3.3;
        for (bool inner : {false, true}) {
            for (bool knockout : {false, true})
                out.push_back({k.name, k.kind, inner, knockout, true, false, 2, 4.5, distance});
            out.push_back({k.name, k.kind, inner, false, false, false, 1, 3.0, distance});
        }
        // Full is only combined with inner false; no case sets both.
        if (k.hasFull) {
            for (bool knockout : {false, true})
                out.push_back({k.name, k.kind, false, knockout, true, true, 1, 5.0, distance});
            out.push_back({k.name, k.kind, false, false, false, true, 3, 2.5, distance});
        }
        out.push_back({k.name, k.kind, false, false, true, false, 0, 6.0, distance});
        // With blur 1.0 the vertical blur is 0.75, less than a pixel.
        out.push_back({k.name, k.kind, false, false, true, false, 3, 1.0, distance});
    }
    return out;
}

// Gives, for example, "drop shadow outer quality 2 blur 4.500000". Distance is left out since it
// follows from the kind.
std::string describe(const Case& c)
{
    return std::string(c.name) + (c.inner ? " inner" : " outer") + (c.knockout ? " knockout" : "")
           + (c.composite ? "" : " hiding the object") + (c.full ? " full" : "") + " quality "
           + std::to_string(c.quality) + " blur " + std::to_string(c.blur);
}

class ShadowFamilyReferenceTest : public PlayerFixture {};

// All cases go to the script in one request, and its answer is one flat run of words, 1024 for
// each case in table order.
TEST_F(ShadowFamilyReferenceTest, EveryKindAndCaseMatchesTheReference)
{
    const std::vector<uint32_t> source = sourcePixels();
    const std::vector<uint32_t> background(size_t(kSide * kSide), kBackground);
    const std::vector<Case> table = cases();
    // Kept so that the filter is built from the very record the reference was sent.
    std::vector<FilterRecord> records;
    ReferenceRequest request;
    request.add(int32_t(table.size()));
    for (const Case& c : table) {
        records.push_back(recordOf(c));
        addCase(request, records.back(), source, background);
    }
    const size_t pixels = size_t(kSide * kSide);
    const std::vector<uint32_t> expected = request.answer("shadow_reference.py", pixels * table.size());

    for (size_t i = 0; i < table.size(); ++i) {
        FilterSurface from(kSide, kSide, kPlatformPremultiplied32);
        from.setWords(source);
        // Fresh for each case, since the filter draws into it and the reference assumes the plain
        // background.
        FilterSurface to(kSide, kSide, kPlatformPremultiplied32);
        to.setWords(background);
        EXPECT_TRUE(filterFor(records[i], *player)->apply(from.surface, kSourceRect, to.surface, kSourceRect,
                                                          kSourceRect, 1.0, 1.0))
            << describe(table[i]);
        const std::vector<uint32_t> got = to.words();
        int32_t mismatches = 0;
        for (size_t p = 0; p < pixels; ++p) {
            const uint32_t want = expected[i * pixels + p];
            // Differing pixels alone are counted, and the first three of a case are reported.
            // Index 70 is shown as (6, 2); std::hex comes after the coordinates so that they stay
            // decimal.
            if (got[p] != want && ++mismatches <= 3) {
                ADD_FAILURE() << describe(table[i]) << " at (" << p % kSide << ", " << p / kSide << "): " << std::hex
                              << got[p] << " for " << want;
            }
        }
    }
}

} // namespace shadow_reference_test
} // namespace coreplayer
