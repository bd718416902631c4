/*
 * Exercises two justifier rule sets, one for text with spaces and one for East Asian text, through
 * their shared table of operations. Classes are assigned to elements or computed from code points,
 * spacing records are looked up for a class or a pair of classes, and chooseBreak weighs two
 * measured lines against a width. The fixture frees one rule set, one buffer and a list of
 * measures, so a test that replaces the rules or the buffer destroys the old one first.
 */
#include "player/text/fontengine/layout/JustifierRules.h"

#include <gtest/gtest.h>

#include <string>

#include "player/text/fontengine/font/unicode/LanguageRecords.h"
#include "player/text/fontengine/font/unicode/Utf16.h"
#include "player/text/fontengine/layout/LayoutBuffer.h"
#include "player/text/fontengine/layout/TextAnalysis.h"
#include "tests/player/text/fontengine/FontEngineTestClient.h"

namespace fontengine {
namespace {

// Answers 1 for option 1 and 0 for the rest. With this answer the East Asian rules class an
// upright en dash as 37 and have no record for class 38; without a callback they give 17 and a
// record that can stretch.
int32_t jrCompatibilityOne(FontEngineClientCallbacks*, int32_t option) { return option == 1 ? 1 : 0; }

const LanguageRecord* jrLocale(const char* tag) { return parseLanguageTag(tag, int32_t(std::char_traits<char>::length(tag))); }

uint32_t jrBreakStatus(const LayoutBuffer* buffer, int32_t i)
{
    return uint32_t((buffer->boundary(i) & boundary_bits::kBreakMask) >> boundary_bits::kBreakShift);
}

// A null record compares as different, so a missing record fails the expectation instead of being
// dereferenced.
bool jrSameRecord(const SpacingRecord* r, const SpacingRecord& expected)
{
    return r && r->shrinkPriority == expected.shrinkPriority && r->minimum == expected.minimum &&
           r->optimum == expected.optimum && r->maximum == expected.maximum &&
           r->stretchPriority == expected.stretchPriority && r->lastResortLevel == expected.lastResortLevel;
}

class JustifierRulesTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        destroyJustifierRules(rules);
        destroyLayoutBuffer(buffer);
        for (LineMeasure* m : measures)
            destroyLineMeasure(m);
        EXPECT_EQ(client.liveBlocks(), 0u);
    }

    void makeEastAsian()
    {
        client.queryOption = &jrCompatibilityOne;
        rules = createEastAsianJustifierRules(&client, &error, jrLocale("ja"));
        ASSERT_NE(rules, nullptr);
    }

    // A buffer of the text with its clusters, classed by the rules.
    void classify(const std::u16string& text, uint32_t rotation = 0)
    {
        buffer = createLayoutBuffer(&client, &error, 0);
        buffer->appendText(reinterpret_cast<const uint16_t*>(text.data()), 0, int32_t(text.size()), decodeUtf16, 0);
        // Rotation has to be in the flags before classes are assigned, since it changes the
        // outcome: under the East Asian rules a capital A is class 37 upright and 30 with rotation
        // 1.
        for (int32_t i = 0; i < buffer->count(); ++i)
            buffer->element(i).flags |= rotation << element_flags::kRotationShift;
        analyzeText(buffer, 0, buffer->count());
        rules->operations->assignSpacingClasses(rules, buffer, 0, buffer->count());
        ASSERT_EQ(error, 0);
    }

    // Builds a line of fixed width plus an amount that can shrink to nothing but cannot stretch,
    // because its minimum is 0 and its optimum equals its maximum. The fixture destroys the
    // measure in teardown.
    LineMeasure* measure(int32_t fixed, int32_t shrinkable)
    {
        LineMeasure* m = createLineMeasure(&client, &error);
        measures.push_back(m);
        addFixedWidth(m, fixed);
        const SpacingRecord squeezable{0, 0, 2048, 2048, 0, -1};
        addSpacing(m, &squeezable, shrinkable);
        return m;
    }

    test::TestClient client;
    int32_t error = 0;
    JustifierRules* rules = nullptr;
    LayoutBuffer* buffer = nullptr;
    std::vector<LineMeasure*> measures;
};

TEST_F(JustifierRulesTest, FrenchSpacesTieToTheirMarks)
{
    rules = createSpaceJustifierRules(&client, &error, jrLocale("fr-FR"));
    ASSERT_TRUE(rules->frenchSpacing);
    classify(u"mot : a b ! \u00AB c");
    struct Case {
        int32_t index;
        int32_t spacingClass;
        uint32_t breakAfter;
    };
    // Index 3 is the space before the colon, 9 the one before the exclamation mark and 13 the one
    // after the guillemet; a break after these is prohibited. The space at 7 lies between letters,
    // and its boundary stays at 0 because analyzeBreaks has not run.
    for (const Case& c : {Case{3, 6, 1}, Case{7, 5, 0}, Case{9, 7, 1}, Case{13, 6, 1}, Case{0, 0, 0}})
    {
        EXPECT_EQ(spacingClassOf(buffer, c.index), c.spacingClass) << c.index;
        EXPECT_EQ(jrBreakStatus(buffer, c.index + 1), c.breakAfter) << c.index;
    }
    // Minimum, optimum and maximum are equal, so the limits leave these spaces no room, and class
    // 7 is half as wide as class 6.
    EXPECT_TRUE(jrSameRecord(rules->operations->classRecord(rules, 7), {1, 1024, 1024, 1024, 1, 1}));
    EXPECT_TRUE(jrSameRecord(rules->operations->classRecord(rules, 6), {1, 2048, 2048, 2048, 1, 1}));
}

TEST_F(JustifierRulesTest, SpaceClassesOutsideFrench)
{
    rules = createSpaceJustifierRules(&client, &error, jrLocale("en"));
    classify(u"a :\t\u00A0e\u0301\r\n\u2029");
    // There is one entry per element: the combining acute has class 0 like its base, the no-break
    // space has 6, and carriage return, line feed and paragraph separator have 2 each.
    const int32_t expected[] = {0, 5, 0, 1, 6, 0, 0, 2, 2, 2};
    for (int32_t i = 0; i < buffer->count(); ++i)
        EXPECT_EQ(spacingClassOf(buffer, i), expected[i]) << i;
    EXPECT_EQ(jrBreakStatus(buffer, 2), 0u);
    for (int32_t c : {2, 5})
        EXPECT_TRUE(rules->operations->isHangingClass(rules, c)) << c;
    for (int32_t c : {0, 1, 3, 4})
        EXPECT_FALSE(rules->operations->isHangingClass(rules, c)) << c;
    EXPECT_TRUE(rules->operations->isHangingClass(rules, 6));
    // Class 6 hangs with the value set at creation. Once the setting is cleared class 7 does not,
    // and no new rule set is needed for the change to count.
    rules->fixedSpacesHang = 0;
    EXPECT_FALSE(rules->operations->isHangingClass(rules, 7));
}

TEST_F(JustifierRulesTest, LetterSpacingOfScriptsWithoutSpaces)
{
    struct Case {
        const char* locale;
        int32_t maximum;
    };
    // Thai and Lao can stretch between letters by default, English and Japanese cannot, and where
    // the maximum is 0 pair measuring is reported as optional. The loop uses its own pointer, so
    // the fixture's stays null for teardown.
    for (const Case& c : {Case{"th", 2048}, Case{"lo", 2048}, Case{"en", 0}, Case{"ja", 0}}) {
        JustifierRules* r = createSpaceJustifierRules(&client, &error, jrLocale(c.locale));
        EXPECT_EQ(r->spaceRecords[kLetterSpacingRecord].maximum, c.maximum) << c.locale;
        EXPECT_EQ(r->operations->pairMeasureOptional(r), c.maximum == 0) << c.locale;
        destroyJustifierRules(r);
    }
}

TEST_F(JustifierRulesTest, SpaceSettersAndPairs)
{
    rules = createSpaceJustifierRules(&client, &error, jrLocale("en"));
    setSpacingLimits(rules, 1, 1024, 2048, 4096);
    setSpacingLimits(rules, 2, 512, 1024, 1024);
    setLetterSpacingLimits(rules, 0, 0, 2048);
    setLineJustification(rules, kAllIncludingLast);
    EXPECT_EQ(getLineJustification(rules), kAllIncludingLast);
    EXPECT_TRUE(jrSameRecord(&rules->spaceRecords[kSpaceRecord], {0, 1024, 2048, 4096, 0, 0}));
    EXPECT_TRUE(jrSameRecord(&rules->spaceRecords[kThinSpaceRecord], {1, 512, 1024, 1024, 1, 1}));
    EXPECT_TRUE(jrSameRecord(rules->operations->defaultRecord(rules), {0, 1024, 2048, 4096, 0, 0}));
    EXPECT_TRUE(jrSameRecord(rules->operations->pairRecord(rules, 0, 5, 1), {2, 0, 0, 2048, 2, 2}));
    // The record lookup and the tracking test have to agree: where one returns null the other
    // returns false.
    for (auto [cls, other] : {std::pair{0, 1}, {0, 2}, {1, 0}, {6, 0}}) {
        EXPECT_EQ(rules->operations->pairRecord(rules, cls, other, 0), nullptr) << cls << " " << other;
        EXPECT_FALSE(rules->operations->pairTrackingApplies(rules, cls, other, 0)) << cls << " " << other;
    }

    LineMeasure* m = createLineMeasure(&client, &error);
    measures.push_back(m);
    EXPECT_TRUE(rules->operations->isLineAcceptable(rules, m));
    addSpacing(m, &rules->spaceRecords[kSpaceRecord], 2048);
    EXPECT_FALSE(rules->operations->isLineAcceptable(rules, m)); // the space's last resort is level 0
}

TEST_F(JustifierRulesTest, EastAsianClassesUprightAndSideways)
{
    struct Case {
        uint32_t codePoint;
        int32_t upright;
        int32_t sideways;
    };
    // Direction matters for some characters: U+300C is 5 both ways, the vertical form U+FE41 is 5
    // only when sideways, and the full-width colon is 18 only when upright. Other entries probe
    // the edge of a range, such as U+2FFFD in class 30 and U+2FFFE, which is 37 when upright.
    const Case cases[] = {
        {0x0041, 37, 30}, {0x0035, 36, 30}, {0x0020, 38, 38}, {0x0009, 1, 1},   {0x2029, 2, 2},
        {0x00AD, 0, 0},   {0x300C, 5, 5},   {0xFE41, 30, 5},  {0xFF08, 6, 6},   {0xFE35, 30, 6},
        {0x3008, 7, 7},   {0xFE47, 30, 7},  {0x300F, 8, 8},   {0xFF60, 9, 9},   {0x301F, 10, 10},
        {0xFE48, 30, 10}, {0x3001, 11, 11}, {0xFF0C, 12, 12}, {0x3002, 13, 13}, {0xFF0E, 14, 14},
        {0x2010, 15, 15}, {0x30A0, 16, 16}, {0x301C, 17, 17}, {0xFF1A, 18, 30}, {0x30FB, 19, 19},
        {0xFF1F, 20, 20}, {0x2026, 21, 21}, {0xFE31, 30, 21}, {0xFFE5, 22, 22}, {0x2103, 23, 23},
        {0x3000, 24, 24}, {0x309E, 25, 25}, {0x30FC, 26, 26}, {0x3063, 27, 27}, {0x31F5, 27, 27},
        {0x3042, 28, 28}, {0x309F, 28, 28}, {0x30AB, 29, 29}, {0xFF9F, 29, 29}, {0x4E00, 30, 30},
        {0x22EE, 30, 30}, {0x22EF, 21, 21}, {0xAC00, 30, 30}, {0x2FFFD, 30, 30}, {0x2FFFE, 37, 30},
        {0xFF15, 31, 31}, {0x205F, 38, 38}, {0xFF61, 37, 30}, {0x10FFFF, 37, 30},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(eastAsianSpacingClass(c.codePoint, false), c.upright) << std::hex << c.codePoint;
        EXPECT_EQ(eastAsianSpacingClass(c.codePoint, true), c.sideways) << std::hex << c.codePoint;
    }
}

TEST_F(JustifierRulesTest, EastAsianClustersEnDashAndMarkedSpace)
{
    makeEastAsian();
    classify(u"\u2013 \u0301\u3042");
    EXPECT_EQ(spacingClassOf(buffer, 0), 37);
    // The combining mark forms a cluster with the space, so the space is classed 37 together with
    // it and not 38 like a bare space.
    EXPECT_EQ(spacingClassOf(buffer, 1), 37);
    EXPECT_EQ(spacingClassOf(buffer, 2), 37);
    EXPECT_EQ(spacingClassOf(buffer, 3), 28);
    destroyLayoutBuffer(buffer);
    classify(u"\u2013A", 1);
    EXPECT_EQ(spacingClassOf(buffer, 0), 30);
    EXPECT_EQ(spacingClassOf(buffer, 1), 30);

    destroyJustifierRules(rules);
    // A rule set stores the callback's answer in compatibilityOption, so a changed callback takes
    // new rules. The text is then classed again, and the upright en dash moves from 37 to 17.
    client.queryOption = nullptr;
    rules = createEastAsianJustifierRules(&client, &error, jrLocale("ja"));
    EXPECT_EQ(rules->compatibilityOption, 0);
    destroyLayoutBuffer(buffer);
    classify(u"\u2013 ");
    EXPECT_EQ(spacingClassOf(buffer, 0), 17);
    EXPECT_TRUE(jrSameRecord(rules->operations->classRecord(rules, 38), {0, 1024, 2048, 3072, 0, 0}));
}

TEST_F(JustifierRulesTest, EastAsianHalfWidthHangingAndTracking)
{
    makeEastAsian();
    struct Case {
        uint32_t codePoint;
        int32_t horizontal;
        int32_t vertical;
    };
    // Ideographs and Latin letters get 3 in both directions. For some marks the direction decides:
    // U+FE17 gives 3 horizontally and 0 vertically, while U+FF1B gives 1 and 3.
    for (const Case& c : {Case{0x300C, 0, 0}, Case{0x3002, 2, 2}, Case{0x30FB, 1, 1}, Case{0xFE17, 3, 0},
                          Case{0xFE18, 3, 2}, Case{0xFF1B, 1, 3}, Case{0x4E00, 3, 3}, Case{0x0041, 3, 3}}) {
        EXPECT_EQ(rules->operations->halfWidthClass(rules, c.codePoint, false), c.horizontal) << std::hex << c.codePoint;
        EXPECT_EQ(rules->operations->halfWidthClass(rules, c.codePoint, true), c.vertical) << std::hex << c.codePoint;
    }
    EXPECT_TRUE(rules->operations->isHangingClass(rules, 2));
    EXPECT_TRUE(rules->operations->isHangingClass(rules, 38));
    EXPECT_TRUE(rules->operations->isHangingClass(rules, 24));
    EXPECT_FALSE(rules->operations->isHangingClass(rules, 5));
    setIdeographicSpaceHangs(rules, false);
    EXPECT_FALSE(rules->operations->isHangingClass(rules, 24));
    EXPECT_EQ(rules->operations->classRecord(rules, 38), nullptr);
    EXPECT_TRUE(jrSameRecord(rules->operations->defaultRecord(rules), {-1, 0, 0, 256, 2, 0}));
    EXPECT_FALSE(rules->operations->pairMeasureOptional(rules));
    EXPECT_TRUE(rules->operations->pairTrackingApplies(rules, 28, 30, 0));
    EXPECT_FALSE(rules->operations->pairTrackingApplies(rules, 28, 2, 0));
    EXPECT_FALSE(rules->operations->pairTrackingApplies(rules, 1, 28, 1));
}

TEST_F(JustifierRulesTest, EastAsianPairRecords)
{
    makeEastAsian();
    struct Case {
        int32_t spacingClass, other, side;
        SpacingRecord expected;
    };
    // The side matters: opening bracket 5 has an optimum of 1024 on side 1, closing bracket 8 on
    // side 0. The neighbour sets the priorities: for class 5 they are 0 beside class 13, 2 beside
    // 11 and 3 beside 37.
    const Case cases[] = {
        {28, 28, 0, {0, 0, 0, 2048, 0, 0}},   {31, 37, 0, {0, 0, 0, 1024, 0, 0}},
        {38, 28, 0, {0, 0, 0, 1024, 0, 0}},   {28, 37, 1, {0, 256, 512, 1024, 0, 0}},
        {28, 36, 0, {0, 256, 512, 1024, 0, 0}}, {15, 37, 1, {1, 0, 512, 512, 1, 1}},
        {5, 13, 1, {0, 0, 1024, 1024, 0, 0}}, {5, 11, 1, {2, 0, 1024, 1024, 2, 2}},
        {8, 37, 0, {3, 0, 1024, 1024, 3, 3}}, {5, 37, 1, {3, 0, 1024, 1024, 3, 3}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(jrSameRecord(rules->operations->pairRecord(rules, c.spacingClass, c.other, c.side), c.expected))
            << c.spacingClass << " " << c.other << " " << c.side;
    EXPECT_EQ(rules->operations->pairRecord(rules, 0, 28, 0), nullptr);
    // Asked from class 37 there is no record for neighbour 28, while class 28 has one for
    // neighbour 37 on side 1.
    EXPECT_EQ(rules->operations->pairRecord(rules, 37, 28, 0), nullptr);
}

TEST_F(JustifierRulesTest, KinsokuChoosesBetweenCandidates)
{
    makeEastAsian();
    classify(u"\u3042\u3044\u3046\u300D\u3048"); // the fourth is a closing bracket
    // One character counts 24576 here, so the line that ends before the bracket is 73728 wide and
    // both longer lines are 98304. The target of 77824 lies between them: the squeezable line can
    // shrink to 73728 and fit, the rigid one cannot.
    LineMeasure* shorter = measure(3 * 2048 * 12, 0);
    LineMeasure* squeezable = measure(3 * 2048 * 12, 2048 * 12);
    LineMeasure* rigid = measure(4 * 2048 * 12, 0);
    const int32_t width = 3 * 2048 * 12 + 4096;
    struct Case {
        int32_t style;
        LineMeasure* longer;
        int32_t choice;
    };
    // A choice of 1 means the first candidate, here the shorter line, and 0 means the second. In
    // these cases the bracket is taken in only when the style is push-in and the longer line can
    // shrink enough; style 7 chooses as push-out does.
    for (const Case& c : {Case{kPushInKinsoku, squeezable, 0}, Case{kPushInKinsoku, rigid, 1},
                          Case{kPushOutOnly, squeezable, 1}, Case{kPushOutOnly, rigid, 1}, Case{7, squeezable, 1}}) {
        setJustificationStyle(rules, c.style);
        int32_t choice = -1, level = -1;
        rules->operations->chooseBreak(rules, shorter, 3, c.longer, 4, width, buffer, &choice, &level);
        EXPECT_EQ(choice, c.choice) << c.style;
        EXPECT_EQ(level, 0) << c.style;
    }
    // Between two ideographs no kinsoku rule applies: the first stays.
    setJustificationStyle(rules, kPushInKinsoku);
    int32_t choice = -1, level = -1;
    rules->operations->chooseBreak(rules, shorter, 1, squeezable, 2, width, buffer, &choice, &level);
    EXPECT_EQ(choice, 1);
}

TEST_F(JustifierRulesTest, LeastAdjustmentPrefersLowerLevelsThenTheFirst)
{
    rules = createSpaceJustifierRules(&client, &error, jrLocale("en"));
    const SpacingRecord& space = rules->spaceRecords[kSpaceRecord];
    // A line of fixed width and one space that must stretch by the need.
    auto spaced = [&](int32_t amount, int32_t need) {
        LineMeasure* m = createLineMeasure(&client, &error);
        measures.push_back(m);
        addSpacing(m, &space, amount);
        // The fixed width is worked out after the space is added, because naturalWidth must
        // already include it. The line then falls short of the target by the need: a need of 1024
        // leaves it at 39936.
        addFixedWidth(m, 40960 - naturalWidth(m) - need);
        return m;
    };
    const int32_t width = 40960;
    LineMeasure* stretchHalf = spaced(4096, 1024);    // position 1024
    LineMeasure* stretchQuarter = spaced(8192, 1024); // position 512
    LineMeasure* lastResort = spaced(2048, 5000);     // past the space's stretch: level 1
    LineMeasure* sameAsHalf = spaced(4096, 1024);
    struct Case {
        LineMeasure* first;
        LineMeasure* second;
        int32_t choice;
        int32_t level;
    };
    // The line at level 0 beats the last resort in either order. Within level 0 the smaller
    // position wins, 512 over 1024, and on a tie the first stays. These comparisons work without a
    // buffer, so null is passed for it.
    for (const Case& c : {Case{stretchHalf, lastResort, 1, 0}, Case{lastResort, stretchHalf, 0, 0},
                          Case{stretchHalf, sameAsHalf, 1, 0}, Case{stretchHalf, stretchQuarter, 0, 0},
                          Case{stretchQuarter, stretchHalf, 1, 0}}) {
        int32_t choice = -1, level = -1;
        rules->operations->chooseBreak(rules, c.first, 1, c.second, 2, width, nullptr, &choice, &level);
        EXPECT_EQ(choice, c.choice);
        EXPECT_EQ(level, c.level);
    }
}

TEST_F(JustifierRulesTest, AllocationFailuresLatchTheirCodes)
{
    client.failRequest(1);
    EXPECT_EQ(createEastAsianJustifierRules(&client, &error, jrLocale("ja")), nullptr);
    EXPECT_EQ(error, 0x05523801);
    // The second creation gets its own error word, since the first still holds the code of the
    // failure above. Teardown also checks that a failed creation leaves no block behind.
    int32_t second = 0;
    client.failRequest(2);
    EXPECT_EQ(createSpaceJustifierRules(&client, &second, jrLocale("en")), nullptr);
    EXPECT_EQ(second, 0x014D3701);
}

} // namespace
} // namespace fontengine
