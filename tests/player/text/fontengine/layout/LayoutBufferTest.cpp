/*
 * Checks the layout buffer with no font involved: appending text as elements with boundaries
 * between them, then setters, box turns and run or cluster searches. The fixture makes an empty
 * buffer from a block-counting client and destroys it after the test, so a leaked block fails the
 * test that caused it. Text enters through append; the tests then change elements, flags or
 * boundary bits directly and read the outcome back. Elements share one placement until a value in
 * it differs, which several checks rest on.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/text/fontengine/font/unicode/Utf16.h"
#include "player/text/fontengine/layout/LayoutBuffer.h"
#include "player/text/fontengine/layout/LayoutBufferEditing.h"
#include "tests/player/text/fontengine/FontEngineTestClient.h"

namespace fontengine {
namespace layout_buffer_test {

namespace b = boundary_bits;

// The lower half of a boundary word holds the text offset plus a top bit; appended text leaves the
// upper half at 0x103.
uint32_t high(uint64_t word) { return uint32_t(word >> 32); }
uint32_t low(uint64_t word) { return uint32_t(word); }

class LayoutBufferTest : public ::testing::Test {
protected:
    void SetUp() override { buffer = createLayoutBuffer(&client, &error, 0); }
    void TearDown() override
    {
        destroyLayoutBuffer(buffer);
        EXPECT_EQ(client.liveBlocks(), 0u);
    }

    void append(const std::u16string& text, int32_t offset = 0)
    {
        buffer->appendText(reinterpret_cast<const uint16_t*>(text.data()), 0, int32_t(text.size()), decodeUtf16,
                           offset);
    }
    // Narrows each code to 16 bits, so it suits the Basic Multilingual Plane; 0x1F600 would come
    // back as 0xF600.
    std::u16string codes() const
    {
        std::u16string out;
        for (int32_t i = 0; i < buffer->count(); ++i)
            out += char16_t(buffer->element(i).code);
        return out;
    }

    test::TestClient client;
    int32_t error = 0;
    LayoutBuffer* buffer = nullptr;
};

TEST_F(LayoutBufferTest, AppendedCharactersCopyTheTemplate)
{
    EXPECT_EQ(buffer->count(), 0);
    // An empty buffer already has boundary 0, since n elements have n + 1 boundaries.
    EXPECT_EQ(high(buffer->boundary(0)), 0x103u);
    EXPECT_EQ(low(buffer->boundary(0)), 0u);
    append(u"");
    EXPECT_EQ(buffer->count(), 0);

    append(u"a\u00E9\U0001F600b", 10);
    ASSERT_EQ(buffer->count(), 4);
    const std::vector<uint32_t> expectedCodes = {'a', 0xE9, 0x1F600, 'b'};
    // The emoji takes two UTF-16 units, so the offset goes from 12 to 14; the fifth entry is the
    // closing boundary.
    const std::vector<uint32_t> expectedOffsets = {10, 11, 12, 14, 15};
    for (int32_t i = 0; i < 4; ++i) {
        const LayoutElement& e = buffer->element(i);
        EXPECT_EQ(e.code, expectedCodes[size_t(i)]);
        EXPECT_EQ(e.flags, 0u);
        EXPECT_EQ(e.fontSize, kLayoutUnit);
        EXPECT_EQ(e.attributes, 3u | 0xFFu << 12);
        EXPECT_FALSE(buffer->hasPrivatePlacement(i));
        EXPECT_EQ(buffer->placement(i).componentCount, 1);
        EXPECT_EQ(buffer->placement(i).alignmentBaseline, 3);
    }
    for (int32_t i = 0; i <= 4; ++i) {
        EXPECT_EQ(low(buffer->boundary(i)), expectedOffsets[size_t(i)] | 0x80000000u) << i;
        EXPECT_EQ(high(buffer->boundary(i)), 0x103u) << i;
    }
}

TEST_F(LayoutBufferTest, MalformedTextLeavesTheBufferAsItWas)
{
    append(u"ab");
    const uint64_t closing = buffer->boundary(2);
    // The 'c' is well formed, but 0xDE00 is a low surrogate with no high one before it. The append
    // must drop both and leave the closing boundary unchanged.
    std::u16string bad = u"c";
    bad += char16_t(0xDE00);
    append(bad);
    EXPECT_EQ(buffer->error(), 0x02291D03);
    EXPECT_EQ(buffer->count(), 2);
    EXPECT_EQ(codes(), u"ab");
    EXPECT_EQ(buffer->boundary(2), closing);
}

TEST_F(LayoutBufferTest, PlacementsStaySharedUntilAValueChanges)
{
    append(u"ab");
    // Advance lives in the element and the other values equal the shared defaults, so none of
    // these calls may create a private placement.
    buffer->setPosition(0, 0, 0, 300, 0);
    buffer->setPlacementField(0, &ElementPlacement::xOffset, 0);
    buffer->setBaselines(0, 0, 3, 3);
    buffer->setTracking(0, 0, 0);
    EXPECT_FALSE(buffer->hasPrivatePlacement(0));
    EXPECT_EQ(buffer->element(0).advance, 300);
    EXPECT_FALSE(buffer->tracking());

    buffer->setPlacementField(0, &ElementPlacement::xOffset, 5);
    ASSERT_TRUE(buffer->hasPrivatePlacement(0));
    // Writing 5 again must keep the same record, so its address is held for comparison.
    const ElementPlacement* own = buffer->element(0).placement;
    buffer->setPlacementField(0, &ElementPlacement::xOffset, 5);
    EXPECT_EQ(buffer->element(0).placement, own);
    EXPECT_EQ(buffer->placement(0).xOffset, 5);
    EXPECT_FALSE(buffer->hasPrivatePlacement(1));

    buffer->setTracking(1, 0, 40);
    EXPECT_TRUE(buffer->tracking());
    buffer->setExtents(1, 7, 9);
    EXPECT_EQ(buffer->placement(1).leftExtent, 7);
    EXPECT_EQ(buffer->element(1).rightExtent, 9);
}

TEST_F(LayoutBufferTest, AddPositionClearsPlacedOnlyOnVerticalMoves)
{
    struct Case {
        int32_t dx, dy, dAdvance, dyAdvance;
        bool placedAfter, privateAfter;
    };
    // A dy of 2 clears the flag, while a dyAdvance of 4 keeps it. An advance alone stays in the
    // element, so the placement remains shared.
    const Case cases[] = {
        {0, 0, 10, 0, true, false},
        {3, 0, 0, 0, true, true},
        {0, 2, 0, 0, false, true},
        {0, 0, 0, 4, true, true},
    };
    for (const Case& c : cases) {
        append(u"x");
        int32_t i = buffer->count() - 1;
        buffer->element(i).attributes |= element_attributes::kPlaced;
        buffer->addPosition(i, c.dx, c.dy, c.dAdvance, c.dyAdvance);
        EXPECT_EQ((buffer->element(i).attributes & element_attributes::kPlaced) != 0, c.placedAfter) << i;
        EXPECT_EQ(buffer->hasPrivatePlacement(i), c.privateAfter) << i;
        EXPECT_EQ(buffer->element(i).advance, c.dAdvance);
        EXPECT_EQ(buffer->placement(i).xOffset, c.dx);
        EXPECT_EQ(buffer->placement(i).yOffset, c.dy);
        EXPECT_EQ(buffer->placement(i).yAdvance, c.dyAdvance);
    }
}

TEST_F(LayoutBufferTest, QuarterTurnsOfABox)
{
    struct Case {
        int32_t turns;
        int32_t box[4];
    };
    // One turn carries the right edge 10 to the bottom and the top edge -20 to the right as 20. A
    // count of 5 leaves the box untouched; it is not reduced to one turn.
    const Case cases[] = {{0, {0, 10, 0, -20}}, {1, {0, 20, 10, 0}}, {2, {-10, 0, 20, 0}}, {3, {-20, 0, 0, -10}},
                          {5, {0, 10, 0, -20}}};
    for (const Case& c : cases) {
        int32_t l = 0, r = 10, bottom = 0, t = -20;
        rotateBoxQuarterTurns(c.turns, &l, &r, &bottom, &t);
        EXPECT_EQ(std::vector<int32_t>({l, r, bottom, t}), std::vector<int32_t>(c.box, c.box + 4)) << c.turns;
    }
    // Four different non-zero edges reveal a swap or lost sign that the zeros above could hide;
    // one turn plus three is a full circle.
    int32_t l = 1, r = 12, bottom = 3, t = -40;
    rotateBoxQuarterTurns(1, &l, &r, &bottom, &t);
    rotateBoxQuarterTurns(3, &l, &r, &bottom, &t);
    EXPECT_EQ(std::vector<int32_t>({l, r, bottom, t}), std::vector<int32_t>({1, 12, 3, -40}));
    EXPECT_EQ(combineQuarterRotations(3, 2), 1);
    EXPECT_TRUE(isSidewaysRotation(3));
    EXPECT_FALSE(isSidewaysRotation(2));
}

TEST_F(LayoutBufferTest, BoxesAndRunsAndLevels)
{
    append(u"abcd");
    buffer->element(2).flags = kElementInlineObject;
    int32_t box[4] = {0, 30, 0, -20};
    buffer->setInlineObjectBox(2, box);
    int32_t read[4] = {9, 9, 9, 9};
    buffer->getInlineObjectBox(2, read);
    EXPECT_EQ(std::vector<int32_t>(read, read + 4), std::vector<int32_t>(box, box + 4));
    // Element 1 is a plain character, so the read must overwrite the earlier box with zeros.
    buffer->getInlineObjectBox(1, read);
    EXPECT_EQ(std::vector<int32_t>(read, read + 4), std::vector<int32_t>({0, 0, 0, 0}));

    buffer->element(3).fontSize = 4096;
    EXPECT_EQ(buffer->sizeRunEnd(0, 4), 3);
    EXPECT_EQ(buffer->fontRunEnd(0, 4), 4);
    // The stored level 5 counts until kUseParagraphDirection is set; then the paragraph direction
    // bit gives level 1.
    buffer->element(1).flags |= 5u << element_flags::kLevelShift | element_flags::kParagraphDirection;
    EXPECT_EQ(buffer->effectiveLevel(1), 5);
    buffer->element(1).flags |= element_flags::kUseParagraphDirection;
    EXPECT_EQ(buffer->effectiveLevel(1), 1);
    buffer->boundary(2) |= b::kClusterStart;
    EXPECT_EQ(buffer->clusterStartAtOrBefore(3), 2);
    // Only boundary 2 is marked, so a search from 2 runs to the limit 4.
    EXPECT_EQ(buffer->nextClusterStart(0, 4), 2);
    EXPECT_EQ(buffer->nextClusterStart(2, 4), 4);
}

} // namespace layout_buffer_test
} // namespace fontengine
