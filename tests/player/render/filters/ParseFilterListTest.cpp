// Filters read from a display tag's filter list: every kind's fields in
// record order with their conversions, long gradients cut to 16 entries,
// convolution matrices cut to what script can make, ids without a filter
// consumed alone, where the list ends and how it fails; and the blur
// quality factors.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "player/render/filters/BitmapFilter.h"
#include "player/render/filters/NodeList.h"
#include "player/render/filters/ParseFilterList.h"
#include "player/swf/FilterList.h"
#include "player/swf/SwfStream.h"

namespace coreplayer {
namespace {

// Builds filter lists byte by byte, as a display tag stores them, and checks the records and
// stream positions that parsing gives. Tests chain the writers in the order of the stored fields,
// then read the list back as parameter records; a blur often follows the record under test, since
// it parses correctly only if that record was consumed to its exact length. The position tests use
// a stream directly, because they need its tag end and error flag.
class FilterBytes {
public:
    FilterBytes& u8(uint32_t v)
    {
        // Keeps the low byte and drops the rest, which the wider writers rely on when they pass a
        // value unmasked.
        bytes.push_back(uint8_t(v));
        return *this;
    }
    // Low byte first: 384 is stored as 0x80, 0x01.
    FilterBytes& u16(uint32_t v) { return u8(v).u8(v >> 8); }
    FilterBytes& u32(uint32_t v) { return u16(v).u16(v >> 16); }
    // 16.16 fixed point. The step through int32_t is needed for negative values, as converting a
    // negative double straight to unsigned is undefined: −0.5 becomes −32768 and is stored as
    // 0xffff8000.
    FilterBytes& fixed(double v) { return u32(uint32_t(int32_t(v * 65536.0))); }
    FilterBytes& f32(float v)
    {
        uint32_t bits;
        // Copies the bit pattern; a cast would convert the number.
        std::memcpy(&bits, &v, sizeof bits);
        return u32(bits);
    }
    // Stored red first, while records hold alpha on top: 10, 20, 30, 128 reads back as 0x800a141e.
    FilterBytes& rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return u8(r).u8(g).u8(b).u8(a); }
    // The parameters of the filters a placement's list of count records
    // gives.
    std::vector<FilterRecord> read(int32_t count) const
    {
        NodeList list;
        EXPECT_TRUE(ParseFilterList(list, FilterList(bytes.data(), int32_t(bytes.size()), count)));
        std::vector<FilterRecord> records;
        // Parameters are copied out because the list and its filters are local to this call.
        for (const BitmapFilter* filter = list.head(); filter; filter = filter->nextFilter())
            records.push_back(filter->parameters());
        return records;
    }

    std::vector<uint8_t> bytes;
};

TEST(ParseFilterListTest, ShadowFamilyFieldsAndFlags)
{
    // In the closing flag byte 0x80 is inner, 0x40 knockout, 0x20 composite and 0x10 on top, with
    // the quality in the low bits. So 0xa3 is inner, composite and quality 3, and 0x5f is
    // knockout, on top and quality 15.
    FilterBytes in;
    // Drop shadow: inner, composite, quality 3; blur x stored as 256.
    in.u8(0).rgba(10, 20, 30, 128).u32(0x01000000).fixed(4.5).fixed(-0.5).fixed(3).u16(384).u8(0xa3);
    // Glow: knockout, quality 1.
    in.u8(2).rgba(255, 0, 0, 255).fixed(6).fixed(7).u16(256).u8(0x41);
    // Bevel: the first colour lights, knockout and on top, quality 15.
    in.u8(3).rgba(255, 255, 255, 255).rgba(0, 0, 0, 255).fixed(2).fixed(3).fixed(0.75).fixed(5).u16(512).u8(0x5f);
    const std::vector<FilterRecord> records = in.read(3);
    ASSERT_EQ(records.size(), 3u);

    const FilterRecord& shadow = records[0];
    EXPECT_EQ(shadow.kind, FilterRecord::kDropShadow);
    EXPECT_EQ(shadow.color, 0x800a141eu);
    // 0x01000000 is 256.0 in fixed point, and the reader holds it at 255.
    EXPECT_EQ(shadow.blurX, 255.0);
    EXPECT_EQ(shadow.blurY, 4.5);
    EXPECT_EQ(shadow.angle, -0.5);
    EXPECT_EQ(shadow.distance, 3.0);
    EXPECT_EQ(shadow.strength, 384);
    EXPECT_TRUE(shadow.inner);
    EXPECT_FALSE(shadow.knockout);
    EXPECT_TRUE(shadow.compositeSource);
    EXPECT_EQ(shadow.quality, 3);
    EXPECT_FALSE(shadow.twoSided);

    const FilterRecord& glow = records[1];
    EXPECT_EQ(glow.kind, FilterRecord::kGlow);
    EXPECT_EQ(glow.color, 0xffff0000u);
    EXPECT_EQ(glow.blurY, 7.0);
    // A glow stores no angle or distance, so the two blurs are followed directly by the strength.
    EXPECT_EQ(glow.distance, 0.0);
    EXPECT_TRUE(glow.knockout);
    EXPECT_FALSE(glow.compositeSource);
    EXPECT_EQ(glow.quality, 1);

    const FilterRecord& bevel = records[2];
    EXPECT_EQ(bevel.highlightColor, 0xffffffffu);
    EXPECT_EQ(bevel.color, 0xff000000u);
    EXPECT_EQ(bevel.angle, 0.75);
    EXPECT_EQ(bevel.strength, 512);
    EXPECT_TRUE(bevel.knockout);
    EXPECT_TRUE(bevel.onTop);
    EXPECT_TRUE(bevel.twoSided);
    EXPECT_EQ(bevel.quality, 15);
}

TEST(ParseFilterListTest, GradientsKeepSixteenEntriesAndReadPastTheRest)
{
    FilterBytes in;
    // All 20 colours come before the 20 ratios. The reader has to pass over four colours to find
    // the first ratio and over four ratios to find the blur fields; ratio 15 reading 150 shows
    // that the first skip was right.
    in.u8(7).u8(20);
    for (uint32_t i = 0; i < 20; ++i)
        in.rgba(i, 0, 0, 255);
    for (uint32_t i = 0; i < 20; ++i)
        in.u8(i * 10);
    in.fixed(4).fixed(4).fixed(1).fixed(2).u16(256).u8(0x91);
    // A blur keeps its quality from the fourth bit up, hence the shift by 3.
    in.u8(1).fixed(3).fixed(9).u8(2 << 3);
    const std::vector<FilterRecord> records = in.read(2);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].kind, FilterRecord::kGradientBevel);
    EXPECT_EQ(records[0].gradientCount, 16);
    EXPECT_EQ(records[0].gradientColors[15], 0xff0f0000u);
    EXPECT_EQ(records[0].gradientRatios[15], 150);
    EXPECT_TRUE(records[0].twoSided);
    EXPECT_TRUE(records[0].inner);
    EXPECT_TRUE(records[0].onTop);
    EXPECT_EQ(records[1].kind, FilterRecord::kBlur);
    EXPECT_EQ(records[1].blurY, 9.0);
    EXPECT_EQ(records[1].quality, 2);
}

TEST(ParseFilterListTest, ConvolutionAndColourMatrix)
{
    FilterBytes in;
    // Sides, divisor and bias come before the matrix, then colour and flags. In the flag byte 0x02
    // is clamp and 0x01 preserve alpha.
    in.u8(5).u8(2).u8(1).f32(3).f32(-4).f32(0.5f).f32(1.5f).rgba(1, 2, 3, 4).u8(0x02);
    in.u8(6);
    for (int32_t i = 0; i < 20; ++i)
        in.f32(float(i));
    const std::vector<FilterRecord> records = in.read(2);
    ASSERT_EQ(records.size(), 2u);
    const FilterRecord& convolution = records[0];
    EXPECT_EQ(convolution.matrixX, 2);
    EXPECT_EQ(convolution.matrixY, 1);
    EXPECT_EQ(convolution.divisor, 3.0f);
    EXPECT_EQ(convolution.bias, -4.0f);
    EXPECT_EQ(convolution.matrix, (std::vector<float>{0.5f, 1.5f}));
    EXPECT_EQ(convolution.defaultColor, 0x04010203u);
    EXPECT_FALSE(convolution.preserveAlpha);
    EXPECT_TRUE(convolution.clamp);
    // The last of the twenty values, so the whole matrix was read in order.
    EXPECT_EQ(records[1].colorMatrix[19], 19.0f);
}

// Stored sizes reach 255; the matrix keeps what a script filter could have,
// its top-left 15 x 15, and the next record still starts where it should.
TEST(ParseFilterListTest, ALargeConvolutionIsCutToFifteenByFifteenAndReadPast)
{
    struct Case {
        int32_t storedX;
        int32_t storedY;
        int32_t keptX;
        int32_t keptY;
    };
    // One case is too large both ways, one in width alone, one exactly at the limit, and one has
    // no columns and thus no stored values.
    for (const Case c : {Case{17, 16, 15, 15}, Case{255, 1, 15, 1}, Case{15, 15, 15, 15}, Case{0, 3, 0, 3}}) {
        SCOPED_TRACE(::testing::Message() << c.storedX << " x " << c.storedY);
        FilterBytes in;
        in.u8(5).u8(uint32_t(c.storedX)).u8(uint32_t(c.storedY)).f32(1).f32(0);
        // Each value names its place as x + 1000 × y. A reader that kept the first 225 values of a
        // 17 wide matrix would start row 1 with 15, where the cut needs 1000.
        for (int32_t y = 0; y < c.storedY; ++y)
            for (int32_t x = 0; x < c.storedX; ++x)
                in.f32(float(x + 1000 * y));
        in.rgba(1, 2, 3, 4).u8(0x03);
        // Starts right after the full stored matrix, so it is misread if the dropped values were
        // not skipped.
        in.u8(1).fixed(2).fixed(3).u8(1 << 3);
        const std::vector<FilterRecord> records = in.read(2);
        ASSERT_EQ(records.size(), 2u);
        const FilterRecord& convolution = records[0];
        EXPECT_EQ(convolution.matrixX, c.keptX);
        EXPECT_EQ(convolution.matrixY, c.keptY);
        std::vector<float> kept;
        for (int32_t y = 0; y < c.keptY; ++y)
            for (int32_t x = 0; x < c.keptX; ++x)
                kept.push_back(float(x + 1000 * y));
        EXPECT_EQ(convolution.matrix, kept);
        EXPECT_EQ(convolution.defaultColor, 0x04010203u);
        EXPECT_TRUE(convolution.preserveAlpha);
        EXPECT_EQ(records[1].kind, FilterRecord::kBlur);
        EXPECT_EQ(records[1].blurY, 3.0);
    }
}

TEST(ParseFilterListTest, AnIdWithoutAFilterIsConsumedAlone)
{
    FilterBytes in;
    // Id 9 takes one byte and still counts as one of the two records, so a single filter results.
    in.u8(9).u8(1).fixed(2).fixed(2).u8(1 << 3);
    const std::vector<FilterRecord> records = in.read(2);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].kind, FilterRecord::kBlur);
    EXPECT_EQ(records[0].quality, 1);
}

// Where the list ends, and its failures: the answer is the position after
// the list, or 0; the error flag tells a damaged stream from a list that
// runs past its tag.
TEST(ParseFilterListTest, PositionsAndFailures)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int32_t start;
        int32_t tagEnd;
        bool startInError;
        int32_t answer;
        bool error;
        int32_t filters;
    };
    // A blur record after its id: x, y, passes.
    const std::vector<uint8_t> blur{1, 0, 0, 2, 0, 0, 0, 2, 0, 1 << 3};
    auto list = [&](std::vector<uint8_t> head, int32_t blurs, std::vector<uint8_t> tail = {}) {
        for (int32_t i = 0; i < blurs; ++i)
            head.insert(head.end(), blur.begin(), blur.end());
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    // Two blurs take 1 + 2 × 10 = 21 bytes, so the answer is 21 although the tag runs to 22. A
    // count of 3 over the same bytes reaches the tag's end with two filters kept. The record cut
    // short still leaves its filter in the list, whereas a stream already in error adds none.
    const Case cases[] = {
        {"no filters: the position after the count", {7, 0, 9}, 1, 3, false, 2, false, 0},
        {"two blurs", list({2}, 2, {0xee}), 0, 22, false, 21, false, 2},
        {"id 9 alone, then a blur", list({2, 9}, 1), 0, 12, false, 12, false, 1},
        {"past the tag's end: 0, no error", list({3}, 2), 0, 21, false, 0, false, 2},
        {"a record cut short: 0 with the error", list({1, 1, 0, 0}, 0), 0, 4, false, 0, true, 1},
        {"a stream in error", list({1}, 1), 0, 11, true, 0, true, 0},
        {"a position outside the data", list({1}, 1), 12, 11, false, 0, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SwfStream stream;
        stream.attachRaw(c.bytes.data(), c.start, int32_t(c.bytes.size()));
        // Set apart from the data's size, which lets a list run past its tag without leaving the
        // bytes.
        stream.setTagEnd(c.tagEnd);
        if (c.startInError)
            stream.setError();
        NodeList filters;
        EXPECT_EQ(ParseFilterList(filters, stream), c.answer);
        EXPECT_EQ(stream.error(), c.error);
        EXPECT_EQ(filters.count(), c.filters);
    }
}

TEST(ParseFilterListTest, BlurQualityFactors)
{
    // The two cases above 10 equal (quality − 1) / 2, so 15 gives 7; at 10 that would be 4.5, but
    // 4.6 is expected. A negative quality gives −1.
    const std::pair<int32_t, float> cases[] = {{0, 0.0f}, {1, 1.0f}, {2, 2.1f}, {5, 3.5f},
                                               {10, 4.6f}, {11, 5.0f}, {15, 7.0f}, {-3, -1.0f}};
    for (auto [quality, factor] : cases)
        EXPECT_FLOAT_EQ(blurQualityFactor(quality), factor) << quality;
}

} // namespace
} // namespace coreplayer
