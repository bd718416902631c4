/*
 * Runs bidi, script, cluster, word and kerning analysis over short Unicode strings and compares
 * the results with values worked out by hand. Text is decoded into a layout buffer, analyzeText
 * then writes its findings into that buffer, and small readers pull levels and scripts from the
 * elements and break and kerning bits from the boundaries. The fixture holds one buffer at a time,
 * so a test that loops over cases must destroy the buffer before filling again. The counting
 * client then shows at teardown whether a block was left behind.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/text/fontengine/font/unicode/UnicodeProperties.h"
#include "player/text/fontengine/font/unicode/Utf16.h"
#include "player/text/fontengine/layout/LayoutBuffer.h"
#include "player/text/fontengine/layout/LayoutBufferEditing.h"
#include "player/text/fontengine/layout/TextAnalysis.h"
#include "tests/player/text/fontengine/FontEngineTestClient.h"

namespace fontengine {
namespace text_analysis_test {

namespace b = boundary_bits;

class TextAnalysisTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Tests that destroy their buffer inside a loop reset the pointer to null, so the same
        // buffer is not destroyed twice here.
        destroyLayoutBuffer(buffer);
        EXPECT_EQ(client.liveBlocks(), 0u);
    }

    // Overwrites the buffer pointer without releasing the old buffer, so calling it twice in a row
    // would leak and fail the live block check. A level of -1 lets the text choose its direction.
    void fill(const std::u16string& text, int32_t level)
    {
        buffer = createLayoutBuffer(&client, &error, level);
        buffer->appendText(reinterpret_cast<const uint16_t*>(text.data()), 0, int32_t(text.size()), decodeUtf16, 0);
    }
    void analyse(const std::u16string& text, int32_t level)
    {
        fill(text, level);
        analyzeText(buffer, 0, buffer->count());
    }
    std::vector<int32_t> levels() const
    {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < buffer->count(); ++i)
            out.push_back(buffer->effectiveLevel(i));
        return out;
    }
    std::vector<int32_t> boundariesWith(uint64_t bit) const
    {
        std::vector<int32_t> out;
        // The loop includes count() itself because a buffer has one more boundary than it has
        // elements. Expected lists therefore end with the text's length when the closing boundary
        // carries the bit.
        for (int32_t i = 0; i <= buffer->count(); ++i) {
            if (buffer->boundary(i) & bit)
                out.push_back(i);
        }
        return out;
    }
    uint32_t scriptAt(int32_t i) const
    {
        return (buffer->element(i).attributes & element_attributes::kScriptMask) >> element_attributes::kScriptShift;
    }
    uint32_t kerningAt(int32_t i) const { return uint32_t((buffer->boundary(i) & b::kKerningMask) >> b::kKerningShift); }

    test::TestClient client;
    int32_t error = 0;
    LayoutBuffer* buffer = nullptr;
};

struct LevelCase {
    const char* name;
    std::u16string text;
    int32_t paragraphLevel;
    std::vector<int32_t> levels;
};

TEST_F(TextAnalysisTest, LevelsOfExplicitAndImplicitCases)
{
    // The 130 embeddings put 'a' at index 130, and the 130 closings put 'b' at index 261.
    // Right-to-left embeddings step through the odd levels 1, 3, 5 up to 125 and the rest
    // overflow, so 'a', being left-to-right, lands on 126. The closings undo all of it and 'b' is
    // back at 0.
    std::u16string deep(130, u'\u202B');
    deep.push_back(u'a');
    deep.append(130, u'\u202C');
    deep.push_back(u'b');
    std::vector<int32_t> deepLevels(262, 0);
    deepLevels[130] = 126;
    // The two bracket cases differ in what comes before the pair. After a Hebrew letter the
    // brackets stay at the paragraph's level 1, while after "xyz" they join the Latin text at
    // level 2.
    const LevelCase cases[] = {
        {"isolate", u"abc\u2067\u05D0\u05D1\u2069", 0, {0, 0, 0, 0, 1, 1, 0}},
        {"unmatched isolate", u"a\u2067\u05D0b", 0, {0, 0, 1, 2}},
        {"brackets take R", u"\u05D0 (abc) \u05D1", 1, {1, 1, 1, 2, 2, 2, 1, 1, 1}},
        {"brackets take L", u"xyz (abc) \u05D1", 1, {2, 2, 2, 2, 2, 2, 2, 2, 2, 1, 1}},
        {"trailing spaces and tabs, rtl", u"abc \t ", 1, {2, 2, 2, 1, 1, 1}},
        {"trailing spaces, ltr", u"\u05D0\u05D1  ", 0, {1, 1, 0, 0}},
        {"auto direction from the first strong", u"1\u05D0a", -1, {2, 1, 2}},
        {"embeddings past 125 are absorbed", deep, 0, deepLevels},
    };
    for (const LevelCase& c : cases) {
        analyse(c.text, c.paragraphLevel);
        std::vector<int32_t> got = levels();
        if (c.text == deep) {
            // Only the letters have levels that survive the explicit rules.
            EXPECT_EQ(got[130], 126) << c.name;
            EXPECT_EQ(got[261], 0) << c.name;
        } else {
            EXPECT_EQ(got, c.levels) << c.name;
        }
        EXPECT_EQ(buffer->error(), 0) << c.name;
        destroyLayoutBuffer(buffer);
        buffer = nullptr;
    }
}

TEST_F(TextAnalysisTest, PureLatinSkipsBidiYetGetsClustersAndScripts)
{
    fill(u"e\u0301x", -1);
    // A level of 3 cannot come out of the bidi rules for a Latin letter in left-to-right text, so
    // finding it afterwards shows that the levels were not recomputed.
    buffer->element(2).flags |= 3u << element_flags::kLevelShift;
    analyzeText(buffer, 0, 3);
    EXPECT_EQ(buffer->effectiveLevel(2), 3) << "levels keep what they were filled with";
    EXPECT_EQ(boundariesWith(b::kClusterStart), (std::vector<int32_t>{0, 2, 3}));
    EXPECT_EQ(boundariesWith(b::kCharacterStart), (std::vector<int32_t>{0, 2, 3}));
    EXPECT_EQ(scriptAt(1), kScriptLatin);
}

TEST_F(TextAnalysisTest, ManyOpenBracketsNeverOverrunTheStack)
{
    // UAX #9 limits the stack of open brackets to 63 entries, and 120 nested ones go well past
    // that.
    std::u16string text(1, u'\u05D0');
    text.append(120, u'(');
    text.push_back(u'a');
    text.append(120, u')');
    analyse(text, 1);
    EXPECT_EQ(buffer->error(), 0);
    EXPECT_EQ(buffer->effectiveLevel(0), 1);
}

struct ClusterCase {
    const char* name;
    std::u16string text;
    std::vector<int32_t> clusters;
};

TEST_F(TextAnalysisTest, ClustersOfControlsHangulViramasAndFlags)
{
    // Positions count decoded characters, not UTF-16 units: the two regional indicators take four
    // units but give boundaries 0 and 2.
    const ClusterCase cases[] = {
        {"CR LF", u"a\r\nb", {0, 1, 3, 4}},
        {"consonant virama consonant", u"\u0915\u094D\u0937", {0, 3}},
        {"virama then a consonant of another script", u"\u0915\u094D\u0995", {0, 2, 3}},
        {"two regional indicators", u"\U0001F1EB\U0001F1F7", {0, 2}},
        {"Hangul L V T", u"\u1100\u1161\u11A8\uAC00", {0, 3, 4}},
        {"spacing mark", u"\u0915\u093E", {0, 2}},
    };
    for (const ClusterCase& c : cases) {
        analyse(c.text, 0);
        EXPECT_EQ(boundariesWith(b::kClusterStart), c.clusters) << c.name;
        destroyLayoutBuffer(buffer);
        buffer = nullptr;
    }
}

TEST_F(TextAnalysisTest, CarriageReturnLineFeedEndsOneParagraph)
{
    analyse(u"\u05D0\r\nb", -1);
    // The line break belongs to the paragraph it ends, so CR and LF take level 1 from the Hebrew
    // letter. Direction is then detected afresh, giving 'b' level 0.
    EXPECT_EQ(levels(), (std::vector<int32_t>{1, 1, 1, 0}));
    EXPECT_TRUE(buffer->element(1).flags & element_flags::kParagraphDirection);
    EXPECT_FALSE(buffer->element(3).flags & element_flags::kParagraphDirection);
}

TEST_F(TextAnalysisTest, WordsScriptsAndKerning)
{
    analyse(u"can't 12.5! ab\u6F22\u3042c", 0);
    // The apostrophe at 3 and the decimal point at 8 start no word, since each stands between
    // letters or digits. The ideograph at 14 and the kana at 15 each start one.
    EXPECT_EQ(boundariesWith(b::kWordStart), (std::vector<int32_t>{0, 5, 6, 10, 11, 12, 14, 15, 16, 17}));
    for (int32_t i = 6; i < 11; ++i)
        EXPECT_EQ(scriptAt(i), kScriptLatin) << "digits and punctuation alone are Latin";
    EXPECT_EQ(scriptAt(5), kScriptLatin);
    EXPECT_EQ(scriptAt(14), kScriptHan);
    EXPECT_EQ(scriptAt(15), kScriptHiragana);
    EXPECT_EQ(scriptAt(16), kScriptLatin);
    const std::vector<std::pair<int32_t, uint32_t>> kerning = {
        {0, kKerningOff}, {1, kKerningOn}, {13, kKerningOn}, {14, kKerningOff}, {15, kKerningOff}, {16, kKerningOff}};
    for (auto [i, mode] : kerning)
        EXPECT_EQ(kerningAt(i), mode) << i;
}

TEST_F(TextAnalysisTest, NestedGroupsAreAnalysedInside)
{
    fill(u"\u05D0xy\u05D1", 1);
    // Elements 1 and 2 move into a sub-buffer and a single group element replaces them, which is
    // why the count drops from four to three.
    groupRange(buffer, 1, 3);
    ASSERT_EQ(buffer->count(), 3);
    analyzeText(buffer, 0, 3);
    LayoutBuffer* group = buffer->subBuffer(1);
    EXPECT_EQ(buffer->effectiveLevel(0), 1);
    EXPECT_EQ(buffer->effectiveLevel(1), 1) << "a group takes the paragraph level";
    EXPECT_EQ(group->effectiveLevel(0), 2);
    EXPECT_EQ(group->effectiveLevel(1), 2);
    EXPECT_TRUE(group->boundary(0) & b::kClusterStart);
    EXPECT_TRUE(group->boundary(1) & b::kClusterStart);
    uint32_t groupScript =
        (group->element(0).attributes & element_attributes::kScriptMask) >> element_attributes::kScriptShift;
    EXPECT_EQ(groupScript, kScriptLatin);
    EXPECT_EQ(kerningAt(1), kKerningAutomatic) << "a group keeps its boundary's mode";

    // The mark has to land on element 2 without reaching the group before it or the elements
    // inside that group.
    markTrailingElements(buffer, 0, 2, 3);
    EXPECT_FALSE(buffer->element(1).flags & element_flags::kUseParagraphDirection);
    EXPECT_TRUE(buffer->element(2).flags & element_flags::kUseParagraphDirection);
    EXPECT_FALSE(group->element(1).flags & element_flags::kUseParagraphDirection);
}

TEST_F(TextAnalysisTest, ArraysThatCannotBeHadLeaveTheLevelsAndRecordTheError)
{
    fill(u"\u05D0b", 1);
    // Armed after fill, so that the buffer's own allocations succeed and the next request, made
    // during analysis, is the one that fails.
    client.failRequest(client.requests() + 1);
    analyzeText(buffer, 0, 2);
    EXPECT_EQ(buffer->error(), 0x047C1F01);
    // Successful analysis at paragraph level 1 would have given 1 and 2 here.
    EXPECT_EQ(levels(), (std::vector<int32_t>{0, 0}));
    EXPECT_EQ(boundariesWith(b::kClusterStart), (std::vector<int32_t>{0, 1, 2})) << "the other steps still run";
}

} // namespace text_analysis_test
} // namespace fontengine
