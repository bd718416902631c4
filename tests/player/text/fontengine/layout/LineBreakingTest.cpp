/*
 * Tests breakLine against sums done by hand: text is analysed, its elements become glyphs of 1000
 * units each, and line ends, widths and marks are compared. Tab stops, decimal tokens and
 * hyphenated forms come from small structs that fill their base's function pointers. The fixture
 * holds one set of rules and one buffer; place makes the rules first, as break analysis reads
 * them, and overwrites both pointers, so a test must destroy the old pair before placing another
 * text. A real font serves only the baseline test.
 */
#include "player/text/fontengine/layout/LineBreaking.h"

#include <gtest/gtest.h>

#include <string>

#include "player/text/fontengine/font/unicode/LanguageRecords.h"
#include "player/text/fontengine/font/unicode/Utf16.h"
#include "player/text/fontengine/layout/BreakAnalysis.h"
#include "player/text/fontengine/layout/JustifierRules.h"
#include "player/text/fontengine/layout/LayoutBuffer.h"
#include "player/text/fontengine/layout/LayoutBufferEditing.h"
#include "player/text/fontengine/layout/TextAnalysis.h"
#include "tests/player/text/fontengine/FontEngineTestClient.h"
#include "tests/player/text/fontengine/FontTestSupport.h"

namespace fontengine {
namespace {

// Makes widths read as character counts: 3500 holds three and a half.
constexpr int32_t kLbAdvance = 1000;

// One stop, or none within any width; the tiny-tab answer is settable.
struct LbTabs : TabStopSource {
    // Lies beyond every width used here with tabs, so by default no stop falls inside the line.
    TabStop stop{1000000, kTabStart, nullptr, 0};
    bool pixel = false;
    LbTabs() : TabStopSource{&next, &tiny} {}
    static bool next(TabStopSource* s, int32_t, TabStop* out)
    {
        *out = static_cast<LbTabs*>(s)->stop;
        return true;
    }
    static bool tiny(TabStopSource* s, int32_t) { return static_cast<LbTabs*>(s)->pixel; }
};

struct LbDecimal : DecimalTokenTest {
    std::u16string text;
    explicit LbDecimal(std::u16string t) : DecimalTokenTest{&test}, text(std::move(t)) {}
    // Looks the token up at its text offset, which works because the tests append this same text
    // at offset 0. A token running past the end compares unequal.
    static bool test(DecimalTokenTest* d, int32_t offset, const uint16_t* token, int32_t length)
    {
        const std::u16string& text = static_cast<LbDecimal*>(d)->text;
        return text.compare(size_t(offset), size_t(length), reinterpret_cast<const char16_t*>(token), size_t(length)) == 0;
    }
};

// Characters analysed and break-analysed, then placed as glyphs of equal advance.
LayoutBuffer* lbPlacedBuffer(test::TestClient& client, const JustifierRules* rules, const std::u16string& text,
                             int32_t textOffset)
{
    LayoutBuffer* buffer = createLayoutBuffer(&client, nullptr, 0);
    buffer->appendText(reinterpret_cast<const uint16_t*>(text.data()), 0, int32_t(text.size()), decodeUtf16,
                       textOffset);
    // Both analyses run while the elements are still characters; the loop then replaces only the
    // kind bits, so the other flags survive into line breaking.
    analyzeText(buffer, 0, buffer->count());
    analyzeBreaks(buffer, 0, buffer->count(), rules);
    for (int32_t i = 0; i < buffer->count(); ++i) {
        LayoutElement& e = buffer->element(i);
        e.flags = (e.flags & ~element_flags::kKindMask) | kElementGlyph;
        e.advance = kLbAdvance;
        e.rightExtent = kLbAdvance;
        e.fontSize = kLbAdvance;
    }
    return buffer;
}

// Offers one hyphenated form of the word: its given text at the word's offset.
struct LbHyphenator : Hyphenator, HyphenationIterator {
    test::TestClient* client;
    const JustifierRules* rules;
    std::u16string form;
    bool pending = true;
    int32_t begun = 0;
    int32_t ended = 0;
    int32_t formOffset = 0;

    LbHyphenator(test::TestClient* c, const JustifierRules* r, std::u16string f)
        : Hyphenator{&begin, &end}, HyphenationIterator{&hasNext, &next, &makeForm, &release}, client(c), rules(r),
          form(std::move(f))
    {
    }
    // HyphenationIterator is the second base, so its address differs from the whole object's;
    // static_cast adjusts for that, where a reinterpret_cast would not.
    static LbHyphenator* of(HyphenationIterator* it) { return static_cast<LbHyphenator*>(it); }
    // The object serves as its own iterator, so end has nothing to free and only counts. The start
    // is kept as the form's text offset, which lines its boundaries up with the surrounding text.
    static HyphenationIterator* begin(Hyphenator* h, int32_t*, int32_t start, int32_t)
    {
        auto* self = static_cast<LbHyphenator*>(h);
        ++self->begun;
        self->formOffset = start;
        return self;
    }
    static void end(Hyphenator* h, int32_t*, HyphenationIterator*) { ++static_cast<LbHyphenator*>(h)->ended; }
    static bool hasNext(HyphenationIterator* it, int32_t*) { return of(it)->pending; }
    static void next(HyphenationIterator* it, int32_t*) { of(it)->pending = false; }
    // Builds the form on demand and offers all of it. The buffer comes back through release; one
    // that did not would show as live blocks in TearDown.
    static LayoutBuffer* makeForm(HyphenationIterator* it, int32_t*, int32_t* start, int32_t* stop)
    {
        LbHyphenator* self = of(it);
        LayoutBuffer* b = lbPlacedBuffer(*self->client, self->rules, self->form, self->formOffset);
        *start = 0;
        *stop = b->count();
        return b;
    }
    static void release(HyphenationIterator*, int32_t*, LayoutBuffer* b) { destroyLayoutBuffer(b); }
};

class LineBreakingTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        destroyLayoutBuffer(buffer);
        destroyJustifierRules(rules);
        EXPECT_EQ(client.liveBlocks(), 0u);
    }

    void place(const std::u16string& text, int32_t justification = kUnjustified)
    {
        rules = createSpaceJustifierRules(&client, &error, parseLanguageTag("en", 2));
        setLineJustification(rules, justification);
        buffer = lbPlacedBuffer(client, rules, text, 0);
        ASSERT_EQ(buffer->error(), 0);
    }

    LineBreakResult lineFrom(int32_t start, int32_t width, bool fitSomething = false, TabStopSource* tabs = nullptr,
                             DecimalTokenTest* decimal = nullptr)
    {
        LineBreakResult r{-1, -1, -1, -1, -1, -1};
        EXPECT_EQ(breakLine(buffer, start, buffer->count(), width, fitSomething, 0, rules, tabs, decimal, nullptr, &r),
                  buffer->count());
        return r;
    }

    test::TestClient client;
    int32_t error = 0;
    JustifierRules* rules = nullptr;
    LayoutBuffer* buffer = nullptr;
};

TEST_F(LineBreakingTest, OverlongWordEndsAtTheLastCharacterThatFits)
{
    place(u"abcdefgh");
    struct Case {
        int32_t width;
        int32_t next;
        int32_t kind;
    };
    // 3500 takes three characters; 500 is too narrow for one but still takes one, as fitSomething
    // is true; 8000 fits exactly and ends at a regular break. Every case restarts from 0 in the
    // same buffer, so an earlier emergency break must not disturb the next.
    for (const Case& c : {Case{3500, 3, kBreakKindEmergency}, Case{500, 1, kBreakKindEmergency},
                          Case{8000, 8, kBreakKindRegular}}) {
        const LineBreakResult r = lineFrom(0, c.width, true);
        EXPECT_EQ(r.nextLineStart, c.next) << c.width;
        EXPECT_EQ(breakKindAt(buffer, r.nextLineStart), c.kind) << c.width;
        EXPECT_FALSE(carriesState(r)) << c.width;
        EXPECT_EQ(r.contentEnd, c.next) << c.width;
        EXPECT_EQ(r.naturalWidth, c.next * kLbAdvance) << c.width;
        EXPECT_TRUE(buffer->boundary(c.next) & boundary_bits::kLineStart) << c.width;
    }
}

TEST_F(LineBreakingTest, TrailingSpacesHang)
{
    place(u"ab  cd");
    // With its two spaces the first line would be 4000 wide. They do not count: the content ends
    // at 2 with width 2000, and the next line starts behind them at 4.
    const LineBreakResult r = lineFrom(0, 2500);
    EXPECT_EQ(r.contentEnd, 2);
    EXPECT_EQ(r.nextLineStart, 4);
    EXPECT_EQ(breakKindAt(buffer, 4), kBreakKindRegular);
    EXPECT_EQ(r.naturalWidth, 2000);
    const LineBreakResult second = lineFrom(4, 2500);
    EXPECT_EQ(second.nextLineStart, 6);
    EXPECT_EQ(second.naturalWidth, 2000);
}

TEST_F(LineBreakingTest, TabWithoutAStopTakesTheRest)
{
    LbTabs tabs;
    place(u"a\tb");
    LineBreakResult r = lineFrom(0, 10000, false, &tabs);
    EXPECT_EQ(r.hasTab, 1);
    // With the stop out of reach the tab fills what 'a' leaves, 10000 - 1000 = 9000, and 'b' moves
    // to the next line.
    EXPECT_EQ(r.nextLineStart, 2);
    EXPECT_EQ(r.naturalWidth, 10000);
    EXPECT_EQ(buffer->element(1).advance, 9000);
    EXPECT_EQ(buffer->boundary(2) >> boundary_bits::kBreakShift & 3, uint64_t(kBreakAllowed));

    struct Case {
        bool pixel;
        int32_t advance;
    };
    // Here 'a' alone fills the width, so the tab gets 0, or 2048 when the source's tiny answers
    // true.
    for (const Case& c : {Case{false, 0}, Case{true, 2048}}) {
        tabs.pixel = c.pixel;
        r = lineFrom(0, 1000, false, &tabs);
        EXPECT_EQ(buffer->element(1).advance, c.advance) << c.pixel;
    }
}

TEST_F(LineBreakingTest, CentreAndDecimalStopsAlignTheTextAfterThem)
{
    LbTabs tabs;
    // The two letters are 2000 wide and centred on 6000, so they begin at 5000. After the 1000 of
    // 'a' the tab takes 4000, and the line ends at 7000.
    tabs.stop = TabStop{6000, kTabCentre, nullptr, 0};
    place(u"a\tbc");
    LineBreakResult r = lineFrom(0, 20000, false, &tabs);
    EXPECT_EQ(buffer->element(1).advance, 4000);
    EXPECT_EQ(r.naturalWidth, 7000);
    destroyLayoutBuffer(buffer);
    destroyJustifierRules(rules);

    const std::u16string point = u".";
    tabs.stop = TabStop{6000, kTabDecimal, reinterpret_cast<const uint16_t*>(point.data()), 1};
    struct Case {
        std::u16string text;
        int32_t tabAdvance;
    };
    // In 1.5 the middle of the point sits on 6000, so the number begins at 4500 and the tab takes
    // 3500. Without a point, 15 ends at 6000 and begins at 4000, which leaves 3000.
    for (const Case& c : {Case{u"a\t1.5", 3500}, Case{u"a\t15", 3000}}) {
        LbDecimal decimal(c.text);
        place(c.text);
        lineFrom(0, 20000, false, &tabs, &decimal);
        EXPECT_EQ(buffer->element(1).advance, c.tabAdvance) << c.tabAdvance;
        destroyLayoutBuffer(buffer);
        destroyJustifierRules(rules);
    }
    // The loop has destroyed the last pair, and TearDown must not free it again.
    buffer = nullptr;
    rules = nullptr;
}

TEST_F(LineBreakingTest, JustificationModesLeaveSomeLinesNatural)
{
    struct Case {
        std::u16string text;
        int32_t mode;
        int32_t width;
        int32_t firstFinal;
    };
    // The fourth element, a space or U+2029, hangs behind 3000 units of content, so each first
    // line ends at 4. kAllButLast stretches it to the full width even before the separator, while
    // kAllButMandatoryBreak leaves that line at 3000.
    const Case cases[] = {
        {u"a b cd", kAllButLast, 3500, 3500},       {u"a b cd", kUnjustified, 3500, 3000},
        {u"a b\u2029cd", kAllButMandatoryBreak, 100000, 3000}, {u"a b\u2029cd", kAllButLast, 100000, 100000},
    };
    for (const Case& c : cases) {
        place(c.text, c.mode);
        const LineBreakResult first = lineFrom(0, c.width);
        EXPECT_EQ(first.nextLineStart, 4) << c.mode;
        EXPECT_EQ(first.finalWidth, c.firstFinal) << c.mode;
        const LineBreakResult last = lineFrom(first.nextLineStart, c.width);
        EXPECT_EQ(last.finalWidth, 2000) << c.mode; // the last line is never stretched here
        destroyLayoutBuffer(buffer);
        destroyJustifierRules(rules);
    }
    buffer = nullptr;
    rules = nullptr;
}

TEST_F(LineBreakingTest, HyphenatedFormThatFitsStaysInTheBuffer)
{
    place(u"xx abc\u00ADdef");
    // The word fills elements 3 to 9 and the form is seven long too, so the end stays 10. "xx
    // abc-" takes 7000 of 7500, and the visible hyphen lands at element 6 with text offset 3 + 3 =
    // 6.
    LbHyphenator hyphenator(&client, rules, u"abc-def");
    LineBreakResult r{};
    EXPECT_EQ(breakLine(buffer, 0, 10, 7500, false, 0, rules, nullptr, nullptr, &hyphenator, &r), 10);
    EXPECT_EQ(hyphenator.begun, 1);
    EXPECT_EQ(hyphenator.ended, 1);
    EXPECT_EQ(r.hyphenated, 1);
    EXPECT_TRUE(carriesState(r));
    EXPECT_EQ(breakKindAt(buffer, 7), kBreakKindRegular);
    EXPECT_EQ(r.nextLineStart, 7);
    EXPECT_EQ(r.naturalWidth, 7000);
    EXPECT_EQ(buffer->element(6).code, uint32_t('-'));
    EXPECT_EQ(buffer->boundary(6) & boundary_bits::kTextOffsetMask, 6u);

    const LineBreakResult next = lineFrom(7, 7500);
    EXPECT_EQ(next.nextLineStart, 10);
    EXPECT_EQ(next.hyphenated, 0);
    EXPECT_FALSE(carriesState(next));
    EXPECT_EQ(buffer->element(6).code, uint32_t('-')); // nothing before the start is undone

    // A form that does not fit is put back.
    destroyLayoutBuffer(buffer);
    destroyJustifierRules(rules);
    place(u"xx abc\u00ADdef");
    LbHyphenator tooLong(&client, rules, u"abc-def");
    // The 7000 units up to the hyphen exceed 5000, so the line ends behind the first space at 3
    // and the soft hyphen is back in element 6.
    EXPECT_EQ(breakLine(buffer, 0, 10, 5000, false, 0, rules, nullptr, nullptr, &tooLong, &r), 10);
    EXPECT_EQ(r.hyphenated, 0);
    EXPECT_EQ(r.nextLineStart, 3);
    EXPECT_EQ(buffer->element(6).code, 0xADu);
}

TEST_F(LineBreakingTest, NestedGroupsBreakAsOneUnjustifiedLine)
{
    const std::u16string text = u"ab cd ef";
    rules = createSpaceJustifierRules(&client, &error, parseLanguageTag("en", 2));
    setLineJustification(rules, kAllIncludingLast);
    buffer = createLayoutBuffer(&client, &error, 0);
    buffer->appendText(reinterpret_cast<const uint16_t*>(text.data()), 0, int32_t(text.size()), decodeUtf16, 0);
    analyzeText(buffer, 0, buffer->count());
    groupRange(buffer, 3, 8); // "cd ef" becomes one element
    analyzeBreaks(buffer, 0, buffer->count(), rules);
    // Eight elements have become four: two letters, a space and the group, whose five characters
    // live in this sub-buffer.
    LayoutBuffer* sub = buffer->subBuffer(3);
    ASSERT_NE(sub, nullptr);
    for (LayoutBuffer* b : {buffer, sub}) {
        for (int32_t i = 0; i < b->count(); ++i) {
            LayoutElement& e = b->element(i);
            // The group element must keep its kind, so only characters are turned into glyphs.
            if (e.kind() == kElementCharacter)
                e.flags = (e.flags & ~element_flags::kKindMask) | kElementGlyph;
            e.advance = kLbAdvance;
            e.rightExtent = kLbAdvance;
            e.fontSize = kLbAdvance;
        }
    }
    ASSERT_EQ(buffer->count(), 4);
    const LineBreakResult r = lineFrom(0, 100000);
    EXPECT_EQ(r.nextLineStart, 4);
    // The outer line is justified to 100000, yet inside the group only the end is marked as a line
    // start and the space gets no extra width.
    EXPECT_TRUE(sub->boundary(sub->count()) & boundary_bits::kLineStart);
    EXPECT_FALSE(sub->boundary(3) & boundary_bits::kLineStart) << "the group is one line";
    EXPECT_EQ(sub->element(2).spaceAfter, 0) << "its space keeps its natural width";
    // Outer line and group are broken with the same rules, so the mode must read as it was set.
    EXPECT_EQ(getLineJustification(rules), kAllIncludingLast);
}

TEST_F(LineBreakingTest, LetterSpacingStretchesTheGapsBetweenClusters)
{
    place(u"ab", kAllIncludingLast);
    // 4000 - 2000 leaves 2000 for the single gap, split evenly: 1000 after 'a' and 1000 before
    // 'b'. The outer edges get nothing.
    setLetterSpacingLimits(rules, 0, 0, 2048);
    const LineBreakResult r = lineFrom(0, 4000);
    EXPECT_EQ(r.naturalWidth, 2000);
    EXPECT_EQ(r.finalWidth, 4000);
    EXPECT_EQ(buffer->element(0).spaceAfter, 1000);
    EXPECT_EQ(buffer->element(1).spaceBefore, 1000);
    EXPECT_EQ(buffer->element(0).spaceBefore, 0);
    EXPECT_EQ(buffer->element(1).spaceAfter, 0);
}

TEST_F(LineBreakingTest, BaselinesScaleToTheSizeFromTheReference)
{
    test::OpenedFont font(test::readFile(FONTENGINE_DEJAVU_SANS));
    ASSERT_NE(font.font, nullptr);
    const int32_t size = 20 * 2048;
    const int32_t em = int32_t(font.font->unitsPerEm);
    for (int32_t axis : {0, 1}) {
        int32_t design[6];
        for (int32_t i = 0; i < 6; ++i)
            design[i] = getBaseline(&error, font.font, i, axis);
        int32_t positions[6];
        // Baseline 3 is the reference, so it comes out as 0 and the others as scaled distances
        // from it. With 2048 units per em, a design distance of 100 gives 100 * 40960 / 2048 =
        // 2000; the tolerance of 1 leaves room for rounding.
        baselinePositions(&error, font.font, size, 3, axis, positions);
        EXPECT_EQ(positions[3], 0);
        for (int32_t i = 0; i < 6; ++i) {
            const double expected = (double(design[i]) - design[3]) * size / em;
            EXPECT_NEAR(positions[i], expected, 1.0) << axis << " " << i;
        }
    }
    EXPECT_EQ(error, 0);
}

TEST_F(LineBreakingTest, ErrorOnEntryWritesNothing)
{
    place(u"ab cd");
    // Without the error, a width of 2500 would end the line at 3. With it, breakLine returns the
    // end it was given and leaves result and boundary untouched.
    buffer->recordError(0x0101);
    LineBreakResult r{-1, -1, -1, -1, -1, -1};
    EXPECT_EQ(breakLine(buffer, 0, 5, 2500, true, 0, rules, nullptr, nullptr, nullptr, &r), 5);
    EXPECT_EQ(r.nextLineStart, -1);
    EXPECT_FALSE(buffer->boundary(3) & boundary_bits::kLineStart);
}

} // namespace
} // namespace fontengine
