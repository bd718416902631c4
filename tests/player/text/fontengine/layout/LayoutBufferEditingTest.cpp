/*
 * Covers the edits that split, merge, remove, move, replace and group elements of a layout buffer,
 * and the caret and feature queries that read such a buffer. A buffer has one boundary word more
 * than it has elements, so an edit must also settle which words survive; the tests trace them by
 * the text offset they carry. The last test reruns a mixed sequence of edits with a different
 * allocation failing each time.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/text/fontengine/font/FontEngineError.h"
#include "player/text/fontengine/font/unicode/Utf16.h"
#include "player/text/fontengine/layout/LayoutBuffer.h"
#include "player/text/fontengine/layout/LayoutBufferEditing.h"
#include "tests/player/text/fontengine/FontEngineTestClient.h"

namespace fontengine {
namespace layout_editing_test {

namespace b = boundary_bits;

class LayoutEditingTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        destroyLayoutBuffer(buffer);
        destroyLayoutBuffer(source);
        EXPECT_EQ(client.liveBlocks(), 0u);
    }

    // A buffer of the text where every character starts a cluster and
    // each space-separated word starts a word.
    LayoutBuffer* make(const std::u16string& text)
    {
        LayoutBuffer* made = createLayoutBuffer(&client, &error, 0);
        made->appendText(reinterpret_cast<const uint16_t*>(text.data()), 0, int32_t(text.size()), decodeUtf16, 0);
        for (int32_t i = 0; i <= made->count(); ++i) {
            made->boundary(i) |= b::kClusterStart;
            // The checks for the end and for 0 come first, so that text[i - 1] is not read with an
            // index of -1.
            bool wordStart = i == made->count() || i == 0 || text[size_t(i - 1)] == u' ';
            if (wordStart)
                made->boundary(i) |= b::kWordStart;
        }
        return made;
    }

    static std::u16string codes(const LayoutBuffer* of)
    {
        std::u16string out;
        for (int32_t i = 0; i < of->count(); ++i)
            out += char16_t(of->element(i).code);
        return out;
    }

    test::TestClient client;
    int32_t error = 0;
    LayoutBuffer* buffer = nullptr;
    LayoutBuffer* source = nullptr;
};

TEST_F(LayoutEditingTest, SplittingAddsWordsInsideTheCluster)
{
    buffer = make(u"ab");
    uint64_t before = buffer->boundary(0);
    buffer->setPlacementField(0, &ElementPlacement::xOffset, 7);
    const uint32_t parts[] = {'x', 'y', 'z'};
    splitElement(buffer, 0, parts, 3);
    EXPECT_EQ(codes(buffer), u"xyzb");
    EXPECT_EQ(buffer->boundary(0), before);
    // Boundaries 1 and 2 are new and lie inside what was "a": a break there is prohibited, and
    // they hold neither a character start nor a text offset. The new elements also take over the
    // offset of 7 set on the original.
    for (int32_t i : {1, 2}) {
        uint64_t word = buffer->boundary(i);
        EXPECT_EQ((word & b::kBreakMask) >> b::kBreakShift, kBreakProhibited) << i;
        EXPECT_EQ((word & b::kLigatureMask) >> b::kLigatureShift, 15u) << i;
        EXPECT_EQ((word & b::kKerningMask) >> b::kKerningShift, kKerningOn) << i;
        EXPECT_EQ(word & (b::kCharacterStart | b::kTextOffsetMask), 0u) << i;
        EXPECT_TRUE(buffer->hasPrivatePlacement(i));
        EXPECT_EQ(buffer->placement(i).xOffset, 7);
    }
    EXPECT_EQ(buffer->boundary(3) & b::kTextOffsetMask, 1u) << "b keeps its word";
    EXPECT_EQ(buffer->boundary(4) & b::kTextOffsetMask, 2u);
}

TEST_F(LayoutEditingTest, MergedLigaturesKeepTheirInnerBoundariesForCarets)
{
    buffer = make(u"ffi x");
    mergeElementRange(buffer, 0, 3, 0xFB03);
    EXPECT_EQ(codes(buffer), u"\uFB03 x");
    // Two boundary words leave the buffer when three elements become one. They live on in the
    // merged element's placement with text offsets 1 and 2, so a caret can still stop inside the
    // ligature. The check is fatal because the next lines read through that pointer.
    ASSERT_EQ(buffer->innerBoundaryCount(0), 2);
    const int32_t* inner = buffer->placement(0).innerBoundaries;
    EXPECT_EQ(inner[1], 1);
    EXPECT_EQ(inner[2] & int32_t(b::kTextOffsetMask), 1);
    EXPECT_EQ(inner[4] & int32_t(b::kTextOffsetMask), 2);
    EXPECT_EQ(inner[5], 1);
    struct Case {
        bool next;
        int32_t offset;
        bool word;
        int32_t expected;
    };
    // Positions are text offsets, not element indices: the buffer has three elements, but the
    // stops run from 0 to 5. Plain steps pass through the ligature at 1 and 2, while a word step
    // goes from 0 to 4, the start of "x". A result of -1 means there is no stop further in that
    // direction.
    const Case cases[] = {
        {true, 0, false, 1},  {true, 1, false, 2},   {true, 2, false, 3},  {true, 0, true, 4},
        {false, 3, false, 2}, {false, 2, false, 1},  {false, 5, true, 4},  {false, 4, true, 0},
        {true, 5, false, -1}, {false, 0, false, -1}, {true, 4, true, 5},
    };
    for (const Case& c : cases) {
        int32_t got = c.next ? nextCaretBoundary(buffer, c.offset, c.word) : previousCaretBoundary(buffer, c.offset, c.word);
        EXPECT_EQ(got, c.expected) << (c.next ? "next " : "previous ") << c.offset << (c.word ? " word" : "");
    }
}

TEST_F(LayoutEditingTest, MergingAListSkipsTheElementsBetween)
{
    buffer = make(u"kxa");
    buffer->element(0).flags |= element_flags::kZeroAdvance;
    // The merged element takes the first listed index and "x" stays behind it. The zero-advance
    // flag set on "k" does not survive the merge.
    const int32_t listed[] = {0, 2};
    mergeElementList(buffer, listed, 2, 'K');
    EXPECT_EQ(codes(buffer), u"Kx");
    EXPECT_EQ(buffer->innerBoundaryCount(0), 2);
    EXPECT_FALSE(buffer->element(0).flags & element_flags::kZeroAdvance);
    EXPECT_EQ(buffer->boundary(1) & b::kTextOffsetMask, 1u);
    EXPECT_EQ(buffer->boundary(2) & b::kTextOffsetMask, 3u);
}

// Merges that leave their gaps, closed in one pass afterwards, end as the
// same merges closed one at a time: elements, words and inner boundaries.
TEST_F(LayoutEditingTest, MergesLeavingGapsCloseInOnePassAsOneAtATime)
{
    const std::u16string text = u"affix waffle ok";
    struct Merge {
        std::vector<int32_t> gapped; // indices before any gap closes
        std::vector<int32_t> closed; // the same elements once earlier merges closed theirs
        uint32_t code;
    };
    // Indices shift once gaps close: merging 1, 2 and 3 takes out two elements, so the "x" and "w"
    // at 4 and 6 are found at 2 and 4.
    const Merge merges[] = {{{1, 2, 3}, {1, 2, 3}, 'F'}, {{4, 6}, {2, 4}, 'X'}, {{8, 9, 10}, {5, 6, 7}, 'L'}};
    buffer = make(text);
    source = make(text);
    for (const Merge& merge : merges) {
        mergeElementsLeavingGaps(buffer, merge.gapped.data(), int32_t(merge.gapped.size()), merge.code);
        mergeElementList(source, merge.closed.data(), int32_t(merge.closed.size()), merge.code);
    }
    // The three merges release 2 + 1 + 2 = 5 elements, which turns 15 into 10. A second pass finds
    // nothing left to remove and returns 0.
    EXPECT_EQ(removeReleasedElements(buffer, 1, 12), 5);
    EXPECT_EQ(removeReleasedElements(buffer, 0, buffer->count()), 0);
    ASSERT_EQ(codes(buffer), codes(source));
    EXPECT_EQ(codes(buffer), u"aFX aLe ok");
    for (int32_t i = 0; i <= buffer->count(); ++i)
        EXPECT_EQ(buffer->boundary(i), source->boundary(i)) << i;
    for (int32_t i = 0; i < buffer->count(); ++i)
        EXPECT_EQ(buffer->innerBoundaryCount(i), source->innerBoundaryCount(i)) << i;
}

TEST_F(LayoutEditingTest, RemovingTheFirstElementKeepsTheLeadingWord)
{
    buffer = make(u"abc");
    uint64_t leading = buffer->boundary(0);
    // Removing element 0 drops the word behind it, with offset 1, while removing the last element
    // drops the word in front of it. The outer words, with offsets 0 and 3, stay in both cases.
    removeElement(buffer, 0);
    EXPECT_EQ(codes(buffer), u"bc");
    EXPECT_EQ(buffer->boundary(0), leading);
    EXPECT_EQ(buffer->boundary(1) & b::kTextOffsetMask, 2u);
    removeElement(buffer, 1);
    EXPECT_EQ(codes(buffer), u"b");
    EXPECT_EQ(buffer->boundary(1) & b::kTextOffsetMask, 3u);
}

TEST_F(LayoutEditingTest, MovingOneOrTwoElementsBothWays)
{
    struct Case {
        int32_t first, end, to;
        const char16_t* codes;
        std::vector<uint32_t> offsets;
    };
    // The target position is counted before the move, so moving 1 to 2 with target 2 changes
    // nothing. In the second case "de" goes in front of "bc": word 4 stays between "d" and "e",
    // word 3 marks the seam, and word 2 stays between "b" and "c". Moving a single element leaves
    // one offset twice, such as 2, 2 in the first case.
    const Case cases[] = {
        {3, 4, 1, u"adbce", {0, 1, 2, 2, 4, 5}},
        {3, 5, 1, u"adebc", {0, 1, 4, 3, 2, 5}},
        {1, 2, 4, u"acdbe", {0, 1, 3, 3, 4, 5}},
        {1, 3, 5, u"adebc", {0, 1, 4, 3, 2, 5}},
        {1, 2, 2, u"abcde", {0, 1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        LayoutBuffer* moved = make(u"abcde");
        moveElements(moved, c.first, c.end, c.to);
        EXPECT_EQ(codes(moved), c.codes) << c.first << " to " << c.to;
        std::vector<uint32_t> offsets;
        for (int32_t i = 0; i <= moved->count(); ++i)
            offsets.push_back(uint32_t(moved->boundary(i) & b::kTextOffsetMask));
        EXPECT_EQ(offsets, c.offsets) << c.first << " to " << c.to;
        destroyLayoutBuffer(moved);
    }
}

TEST_F(LayoutEditingTest, ReplacementsAreRestoredNestedOrNot)
{
    buffer = make(u"abc");
    source = make(u"XYZ");
    // The return value is the change in count: two elements for one give 1, then one for two gives
    // -1. The second call replaces exactly what the first put in, and restoring must undo both.
    EXPECT_EQ(replaceRange(buffer, 1, 2, source, 0, 2), 1);
    EXPECT_EQ(replaceRange(buffer, 1, 3, source, 2, 3), -1);
    EXPECT_EQ(codes(buffer), u"aZc");
    EXPECT_EQ(restoreReplacementsFrom(buffer, 0), 0);
    EXPECT_EQ(codes(buffer), u"abc");
    destroyLayoutBuffer(buffer);
    destroyLayoutBuffer(source);

    buffer = make(u"hyphen");
    source = make(u"XY-Z");
    EXPECT_EQ(replaceRange(buffer, 1, 3, source, 0, 3), 1);
    EXPECT_EQ(codes(buffer), u"hXY-hen");
    EXPECT_EQ(buffer->lastReplacedIndex(), 1);
    // This range covers "h" and the inserted "X", so it overlaps the earlier replacement only in
    // part. Restoring still has to bring back "hyphen" with its text offsets.
    EXPECT_EQ(replaceRange(buffer, 0, 2, source, 3, 4), -1);
    EXPECT_EQ(codes(buffer), u"ZY-hen");
    EXPECT_EQ(buffer->lastReplacedIndex(), 0);
    EXPECT_EQ(restoreReplacementsFrom(buffer, 0), 0);
    EXPECT_EQ(codes(buffer), u"hyphen");
    EXPECT_EQ(buffer->count(), 6);
    EXPECT_EQ(buffer->boundary(3) & b::kTextOffsetMask, 3u);
    EXPECT_EQ(buffer->boundary(6) & b::kTextOffsetMask, 6u);
    EXPECT_EQ(buffer->error(), 0);
}

TEST_F(LayoutEditingTest, GroupsHoldTheirElementsInASubBuffer)
{
    buffer = make(u"a bc d");
    buffer->setPlacementField(2, &ElementPlacement::baselineShift, -5);
    groupRange(buffer, 2, 4);
    EXPECT_EQ(buffer->count(), 5);
    EXPECT_EQ(buffer->element(2).kind(), kElementGroup);
    LayoutBuffer* group = buffer->subBuffer(2);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(codes(group), u"bc");
    EXPECT_EQ(buffer->placement(2).baselineShift, -5);
    EXPECT_EQ(group->placement(0).baselineShift, -5);
    // Caret steps enter the group: offset 3 lies between "b" and "c" in the sub-buffer. That is
    // why there are seven stops for six characters although the buffer has five elements.
    EXPECT_EQ(nextCaretBoundary(buffer, 2, false), 3);
    EXPECT_EQ(nextCaretBoundary(buffer, 3, false), 4);
    EXPECT_EQ(previousCaretBoundary(buffer, 4, true), 2);
    EXPECT_EQ(buffer->caretCount(), 7);
}

TEST_F(LayoutEditingTest, FeatureSummariesAnswerPerSelector)
{
    buffer = make(u"ab");
    buffer->element(0).attributes |= 2u << element_attributes::kCaseShift | 1u << element_attributes::kDigitCaseShift;
    buffer->element(1).attributes |= 2u << element_attributes::kDigitWidthShift | element_attributes::kFeatureFlag10;
    // The field is cleared first because an OR could only add bits to the value already there.
    buffer->boundary(1) = (buffer->boundary(1) & ~b::kKerningMask) | uint64_t(kKerningOff) << b::kKerningShift;
    // Three values are packed into one number, 5 + 16 + 96 = 117; selectors 11, 12 and 13 answer
    // for them below as 5, 1 and 3.
    buffer->setPlacementField(1, &ElementPlacement::featureBits, uint16_t(5 | 1 << 4 | 3 << 5));
    FeatureSettingSummary summary;
    collectFeatureSettings(buffer, 0, 2, &summary);
    struct Case {
        int32_t selector, value;
        bool set;
    };
    // The summary joins the settings of the whole range: selector 1 has both 2 from the first
    // element and 0 from the second, but not 1.
    const Case cases[] = {
        {1, 0, true},  {1, 2, true},   {1, 1, false}, {2, 0, true},  {2, 1, false}, {3, 1, true},
        {3, 2, false}, {4, 2, true},   {4, 1, false}, {5, 1, true},  {6, 0, true},  {6, 2, false},
        {7, 1, true},  {8, 1, true},   {9, 0, true},  {10, 0, true}, {11, 5, true}, {11, 0, true},
        {12, 1, true}, {13, 3, true},  {13, 2, false}, {17, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(testFeatureSetting(summary, c.selector, c.value), c.set) << c.selector << "/" << c.value;
}

TEST(LayoutAllocationFailureTest, EveryFailureLeavesADestroyableBufferAndNoLeak)
{
    auto script = [](test::TestClient& client) {
        int32_t error = 0;
        LayoutBuffer* buffer = createLayoutBuffer(&client, &error, 1);
        if (!buffer)
            return error;
        std::u16string text = u"office hyphen";
        buffer->appendText(reinterpret_cast<const uint16_t*>(text.data()), 0, int32_t(text.size()), decodeUtf16, 0);
        for (int32_t i = 0; buffer->error() == 0 && i <= buffer->count(); ++i)
            buffer->boundary(i) |= b::kClusterStart;
        // The count guards keep later steps within range when an earlier allocation failed.
        // Without a failure each step runs: 13 elements become 14 by the split, 12 by the merge,
        // 13 by the replacement and 12 by the group.
        if (buffer->count() > 1)
            buffer->setPlacementField(1, &ElementPlacement::xOffset, 3);
        const uint32_t parts[] = {'f', 'f'};
        if (buffer->count() > 2)
            splitElement(buffer, 1, parts, 2);
        if (buffer->count() > 4)
            mergeElementRange(buffer, 1, 4, 0xFB03);
        LayoutBuffer* source = createLayoutBuffer(&client, &error, 0);
        if (source) {
            source->appendText(reinterpret_cast<const uint16_t*>(u"hy-"), 0, 3, decodeUtf16, 0);
            latchError(&error, source->error());
            if (buffer->count() > 6 && source->count() == 3)
                replaceRange(buffer, 4, 6, source, 0, 3);
            destroyLayoutBuffer(source);
        }
        if (buffer->count() > 8)
            groupRange(buffer, 6, 8);
        nextCaretBoundary(buffer, 0, false);
        // The buffer's error must be copied out before the buffer is destroyed.
        latchError(&error, buffer->error());
        destroyLayoutBuffer(buffer);
        return error;
    };
    // A run without failures counts the requests, then each request number gets a run of its own
    // with a fresh client that fails it. Only the low 16 bits of the code are compared, so one
    // expected value serves for every failing request.
    test::TestClient counting;
    ASSERT_EQ(script(counting), 0);
    for (int64_t n = 1; n <= counting.requests(); ++n) {
        test::TestClient failing;
        failing.failRequest(n);
        int32_t recorded = script(failing);
        EXPECT_EQ(recorded & 0xFFFF, 0x1D01) << n;
        EXPECT_EQ(failing.liveBlocks(), 0u) << n;
    }
}

} // namespace layout_editing_test
} // namespace fontengine
