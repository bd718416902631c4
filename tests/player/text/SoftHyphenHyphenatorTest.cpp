#include "player/text/SoftHyphenHyphenator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/text/fontengine/font/unicode/LanguageRecords.h"
#include "player/text/fontengine/font/unicode/Utf16.h"
#include "player/text/fontengine/layout/BreakAnalysis.h"
#include "player/text/fontengine/layout/JustifierRules.h"
#include "player/text/fontengine/layout/LayoutBuffer.h"
#include "player/text/fontengine/layout/TextAnalysis.h"
#include "tests/player/text/fontengine/FontEngineTestClient.h"

namespace coreplayer {
namespace soft_hyphen_hyphenator_test {

using namespace fontengine;

// The block's pipeline with glyphs of equal advance standing in for shaping.
struct ShPipeline : HyphenationPipeline {
    FontEngineClientCallbacks* client;
    const JustifierRules* rules;
    ShPipeline(FontEngineClientCallbacks* c, const JustifierRules* r) : HyphenationPipeline{&build}, client(c), rules(r) {}

    static LayoutBuffer* build(HyphenationPipeline* p, int32_t* error, const uint16_t* text, int32_t start, int32_t end)
    {
        // The cast holds because this function is handed to the base by ShPipeline's own
        // constructor.
        auto* self = static_cast<ShPipeline*>(p);
        LayoutBuffer* buffer = createLayoutBuffer(self->client, error, 0);
        if (!buffer)
            return nullptr;
        buffer->appendText(text, start, end, decodeUtf16, start);
        analyzeText(buffer, 0, buffer->count());
        analyzeBreaks(buffer, 0, buffer->count(), self->rules);
        for (int32_t i = 0; i < buffer->count(); ++i) {
            LayoutElement& e = buffer->element(i);
            // Done after the analyses, since it replaces the kind of each element and keeps its
            // other flags. Spaces and hyphens become glyphs too, so a width of 7500 has room for
            // seven elements of 1000.
            e.flags = (e.flags & ~element_flags::kKindMask) | kElementGlyph;
            e.advance = 1000;
            e.rightExtent = 1000;
            e.fontSize = 1000;
        }
        return buffer;
    }
};

class SoftHyphenHyphenatorTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The rules came from the client, so they go before its blocks are counted; a buffer or
        // iterator left over by a test body would show up in that count.
        destroyJustifierRules(rules);
        EXPECT_EQ(client.liveBlocks(), 0u);
    }

    const uint16_t* units(const std::u16string& s) { return reinterpret_cast<const uint16_t*>(s.data()); }

    // Members are initialised in this order: the rules need the client and error, and the pipeline
    // needs the rules.
    test::TestClient client;
    int32_t error = 0;
    JustifierRules* rules = createSpaceJustifierRules(&client, &error, parseLanguageTag("en", 2));
    ShPipeline pipeline{&client, rules};
};

TEST_F(SoftHyphenHyphenatorTest, OffersEachSoftHyphenInsideTheWord)
{
    // The soft hyphens are at units 0, 3, 6, 9 and 11 of twelve.
    const std::u16string text = u"\u00ADab\u00ADcd\u00ADef\u00ADg\u00AD";
    SoftHyphenHyphenator hyphenator(&client, units(text), int32_t(text.size()), &pipeline);
    HyphenationIterator* it = hyphenator.beginHyphenation(&hyphenator, &error, 0, int32_t(text.size()));
    ASSERT_NE(it, nullptr);
    std::vector<int32_t> hyphenAt;
    while (it->hasNextHyphenation(it, &error)) {
        it->nextHyphenation(it, &error);
        int32_t start = -1, end = -1;
        LayoutBuffer* form = it->hyphenatedForm(it, &error, &start, &end);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(start, 0);
        EXPECT_EQ(end, int32_t(text.size()));
        // The text has no '-' of its own, so one found in a form marks the break being offered,
        // and its boundary gives the text offset.
        for (int32_t i = 0; i < form->count(); ++i)
            if (form->element(i).code == '-')
                hyphenAt.push_back(int32_t(form->boundary(i) & boundary_bits::kTextOffsetMask));
        it->releaseHyphenatedForm(it, &error, form);
    }
    hyphenator.endHyphenation(&hyphenator, &error, it);
    // Neither the first unit nor the last is offered.
    EXPECT_EQ(hyphenAt, (std::vector<int32_t>{3, 6, 9}));
    EXPECT_EQ(error, 0);

    // Units 4 and 5 are "cd" with no soft hyphen between them, so there is no iterator, and
    // nothing to end.
    EXPECT_EQ(hyphenator.beginHyphenation(&hyphenator, &error, 4, 6), nullptr);
}

TEST_F(SoftHyphenHyphenatorTest, BreakLineKeepsTheHyphenatedFormThatFits)
{
    // The soft hyphen is unit 6. "xx abc" and a hyphen make seven elements, 7000 wide, which fits
    // in 7500; the next line then starts at 'd', unit 7.
    const std::u16string text = u"xx abc\u00ADdef";
    SoftHyphenHyphenator hyphenator(&client, units(text), int32_t(text.size()), &pipeline);
    LayoutBuffer* buffer = ShPipeline::build(&pipeline, &error, units(text), 0, int32_t(text.size()));
    LineBreakResult r{};
    EXPECT_EQ(breakLine(buffer, 0, 10, 7500, false, 0, rules, nullptr, nullptr, &hyphenator, &r), 10);
    EXPECT_EQ(r.hyphenated, 1);
    EXPECT_EQ(r.nextLineStart, 7);
    EXPECT_EQ(buffer->element(6).code, uint32_t('-'));
    EXPECT_EQ(buffer->error(), 0);
    destroyLayoutBuffer(buffer);
}

} // namespace soft_hyphen_hyphenator_test
} // namespace coreplayer
