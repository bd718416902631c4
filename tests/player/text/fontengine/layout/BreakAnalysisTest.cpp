/*
 * Checks how break analysis fills two packed fields: the break status in a boundary word and the
 * spacing class in an element's flags. Text goes through analyzeText first and then analyzeBreaks
 * with a rule set, and small helpers unpack the results for comparison. The fixture frees one
 * buffer and both rule sets, so a test that builds another buffer destroys the old one before
 * overwriting the pointer.
 */
#include "player/text/fontengine/layout/BreakAnalysis.h"

#include <gtest/gtest.h>

#include <string>

#include "player/text/fontengine/font/unicode/LanguageRecords.h"
#include "player/text/fontengine/font/unicode/Utf16.h"
#include "player/text/fontengine/layout/JustifierRules.h"
#include "player/text/fontengine/layout/LayoutBuffer.h"
#include "player/text/fontengine/layout/TextAnalysis.h"
#include "tests/player/text/fontengine/FontEngineTestClient.h"

namespace fontengine {
namespace {

uint32_t baBreakStatus(const LayoutBuffer* buffer, int32_t i)
{
    return uint32_t((buffer->boundary(i) & boundary_bits::kBreakMask) >> boundary_bits::kBreakShift);
}

// Gives one digit per boundary, so n elements yield n + 1 digits, from the edge before the first
// element to the edge after the last. In "ab cd" the result "111213" has its 2 at index 3, after
// the space.
std::string baStatuses(const LayoutBuffer* buffer)
{
    std::string out;
    for (int32_t i = 0; i <= buffer->count(); ++i)
        out += char('0' + baBreakStatus(buffer, i));
    return out;
}

int32_t baSpacingClass(const LayoutBuffer* buffer, int32_t i)
{
    return int32_t((buffer->element(i).flags & element_flags::kSpacingClassMask) >> element_flags::kSpacingClassShift);
}

class BreakAnalysisTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Everything taken from the client must go back before the live block count is read. The
        // buffer can be null here, as the first test leaves it.
        destroyLayoutBuffer(buffer);
        destroyJustifierRules(spaceRules);
        destroyJustifierRules(eastAsianRules);
        EXPECT_EQ(client.liveBlocks(), 0u);
    }

    LayoutBuffer* make(const std::u16string& text)
    {
        LayoutBuffer* b = createLayoutBuffer(&client, &error, 0);
        b->appendText(reinterpret_cast<const uint16_t*>(text.data()), 0, int32_t(text.size()), decodeUtf16, 0);
        analyzeText(b, 0, b->count());
        return b;
    }

    void analyze(const std::u16string& text, const JustifierRules* rules)
    {
        buffer = make(text);
        analyzeBreaks(buffer, 0, buffer->count(), rules);
    }

    test::TestClient client;
    int32_t error = 0;
    // These initializers pass the addresses of client and error, so both members must stay
    // declared above them.
    JustifierRules* spaceRules = createSpaceJustifierRules(&client, &error, parseLanguageTag("en", 2));
    JustifierRules* eastAsianRules = createEastAsianJustifierRules(&client, &error, parseLanguageTag("ja", 2));
    LayoutBuffer* buffer = nullptr;
};

TEST_F(BreakAnalysisTest, UndeterminedBoundariesAreDecided)
{
    struct Case {
        std::u16string text;
        std::string statuses;
    };
    // In the expected strings 1 is prohibited, 2 is allowed, and 3 appears after a newline and at
    // the end of the text.
    const Case cases[] = {
        {u"ab cd", "111213"},
        {u"a-b", "1123"},
        {u"a\nb", "1133"},
        {u"12.5)", "111113"},
        {u"ab\u00ADcd", "111113"}, // the soft hyphen is left to the hyphenator
        {u"\u3042\u3044\u3002\u3046", "12123"},
    };
    for (const Case& c : cases) {
        analyze(c.text, spaceRules);
        EXPECT_EQ(baStatuses(buffer), c.statuses) << c.statuses;
        destroyLayoutBuffer(buffer);
        buffer = nullptr;
    }
}

TEST_F(BreakAnalysisTest, PresetStatusesAndTheErrorWordAreRespected)
{
    buffer = make(u"ab cd");
    // The status field is still 0 after analyzeText, so an OR is enough to preset it. Without
    // presets boundary 1 would come out as 1 and boundary 3 as 2; the presets turn them into 2 and
    // 1.
    buffer->boundary(1) |= uint64_t(kBreakAllowed) << boundary_bits::kBreakShift;
    buffer->boundary(3) |= uint64_t(kBreakProhibited) << boundary_bits::kBreakShift;
    analyzeBreaks(buffer, 0, buffer->count(), spaceRules);
    EXPECT_EQ(baStatuses(buffer), "121113");

    destroyLayoutBuffer(buffer);
    buffer = make(u"ab cd");
    // With an error already recorded the analysis writes no results, so statuses and spacing
    // classes stay at 0.
    buffer->recordError(0x0101);
    analyzeBreaks(buffer, 0, buffer->count(), spaceRules);
    EXPECT_EQ(baStatuses(buffer), "000000");
    EXPECT_EQ(baSpacingClass(buffer, 2), 0);
}

TEST_F(BreakAnalysisTest, ClassesPerRuleSetAndObjects)
{
    buffer = make(u"a\u300Cb c");
    LayoutBuffer* sub = make(u"\u300C ");
    // Element 3 becomes a group holding its own text, element 2 a glyph.
    buffer->element(3).flags = (buffer->element(3).flags & ~element_flags::kKindMask) | kElementGroup;
    // From here on the group owns sub: destroying buffer frees it as well, so the test must not
    // destroy it itself.
    buffer->element(3).languageOrContent = sub;
    buffer->element(2).flags = (buffer->element(2).flags & ~element_flags::kKindMask) | kElementGlyph;
    analyzeBreaks(buffer, 0, buffer->count(), eastAsianRules);
    EXPECT_EQ(buffer->element(1).attributes & element_attributes::kHalfWidthMask, 0u);
    EXPECT_EQ(buffer->element(0).attributes & element_attributes::kHalfWidthMask, 3u);
    // The analysis reaches into the group's own buffer: sub gets its classes although only the
    // outer buffer is passed in.
    EXPECT_EQ(sub->element(0).attributes & element_attributes::kHalfWidthMask, 0u);
    EXPECT_EQ(baSpacingClass(buffer, 0), 37);
    EXPECT_EQ(baSpacingClass(buffer, 1), 5);
    EXPECT_EQ(baSpacingClass(buffer, 2), 0);
    EXPECT_EQ(baSpacingClass(buffer, 3), 4);
    EXPECT_EQ(baSpacingClass(buffer, 4), 37);
    EXPECT_EQ(baSpacingClass(sub, 0), 5);
    EXPECT_EQ(baSpacingClass(sub, 1), 38);
    // The group breaks as an ideograph and the glyph as a contingent break.
    EXPECT_EQ(baBreakStatus(buffer, 3), 2u);
    EXPECT_EQ(baBreakStatus(buffer, 4), 2u);
    EXPECT_EQ(baBreakStatus(buffer, 5), 3u);

    destroyLayoutBuffer(buffer);
    analyze(u"\u300C ", spaceRules);
    EXPECT_EQ(buffer->element(0).attributes & element_attributes::kHalfWidthMask, 3u);
    EXPECT_EQ(baSpacingClass(buffer, 1), 5);
}

} // namespace
} // namespace fontengine
