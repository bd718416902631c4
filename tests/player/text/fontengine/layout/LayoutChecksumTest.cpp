// The whole road of a text block (appendText, analyzeText, analyzeBreaks,
// placeGlyphs, breakLine per line, recordLine replayed) over ten fonts, five
// paragraphs, both paragraph directions and both rule sets, folded into one
// checksum per font. Work on the layout's speed must leave every value as it
// was: a changed checksum means a changed layout, to be explained and only
// then pinned again (the failure prints the new values).

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "player/text/fontengine/font/unicode/LanguageRecords.h"
#include "player/text/fontengine/font/unicode/Utf16.h"
#include "player/text/fontengine/layout/BreakAnalysis.h"
#include "player/text/fontengine/layout/JustifierRules.h"
#include "player/text/fontengine/layout/LayoutBuffer.h"
#include "player/text/fontengine/layout/LineBreaking.h"
#include "player/text/fontengine/layout/LineRecording.h"
#include "player/text/fontengine/layout/LineWalk.h"
#include "player/text/fontengine/layout/TextAnalysis.h"
#include "player/text/fontengine/layout/shaping/GlyphPlacement.h"
#include "tests/player/text/fontengine/FontTestSupport.h"

namespace fontengine {
namespace {

// Hashes in the manner of FNV-1a, xor first and then multiply, so the order of the values counts
// as well. A new start value or multiplier would change every pinned checksum.
struct LcFold {
    uint64_t hash = 1469598103934665603ull;
    void add(int64_t value)
    {
        // Feeds all eight bytes, lowest first, so the host's byte order has no effect.
        for (int k = 0; k < 8; ++k) {
            hash ^= uint64_t(value >> (8 * k)) & 0xFF;
            hash *= 1099511628211ull;
        }
    }
};

// Folds every call of a replayed line; the font counts only as the block's own
// or another.
struct LcFoldingSink : LineSink {
    LcFold* fold;
    FontObject* blockFont;

    // LineSink is a table of function pointers, filled here in field order. The static handlers
    // receive the base pointer and cast it back, so the sink they are called with must be an
    // LcFoldingSink.
    LcFoldingSink(LcFold* f, FontObject* font)
        : LineSink{&glyph, &inlineObject, &groupBegin, &groupEnd, &boundaryMark, &atom}, fold(f), blockFont(font)
    {
    }
    static LcFold& of(LineSink* s) { return *static_cast<LcFoldingSink*>(s)->fold; }
    // Each handler leads with its own number, 1 to 6, so different calls with equal arguments hash
    // apart. The font goes in as equal or not, because its address can differ from run to run; the
    // byte pointer is left out.
    static void glyph(LineSink* s, FontObject* font, uint32_t id, int32_t size, const uint8_t*, int32_t x, int32_t y,
                      int32_t rotation)
    {
        for (int64_t v : {int64_t(1), int64_t(font == static_cast<LcFoldingSink*>(s)->blockFont), int64_t(id),
                          int64_t(size), int64_t(x), int64_t(y), int64_t(rotation)})
            of(s).add(v);
    }
    static void inlineObject(LineSink* s, uint32_t code, const uint8_t*, int32_t x, int32_t y, int32_t rotation)
    {
        for (int64_t v : {int64_t(2), int64_t(code), int64_t(x), int64_t(y), int64_t(rotation)})
            of(s).add(v);
    }
    static void groupBegin(LineSink* s, int32_t first, int32_t x, int32_t y, int32_t rotation, int32_t seventh,
                           int32_t eighth)
    {
        for (int64_t v : {int64_t(3), int64_t(first), int64_t(x), int64_t(y), int64_t(rotation), int64_t(seventh),
                          int64_t(eighth)})
            of(s).add(v);
    }
    // The number alone is enough, as its place among the other calls records where the group
    // closed.
    static void groupEnd(LineSink* s) { of(s).add(4); }
    static void boundaryMark(LineSink* s, int32_t flag)
    {
        of(s).add(5);
        of(s).add(flag);
    }
    static void atom(LineSink* s, int32_t left, int32_t middle, int32_t right, int32_t offsetBefore,
                     int32_t offsetAfter, int32_t wordStartBefore, int32_t wordStartAfter, int32_t level)
    {
        for (int64_t v : {int64_t(6), int64_t(left), int64_t(middle), int64_t(right), int64_t(offsetBefore),
                          int64_t(offsetAfter), int64_t(wordStartBefore), int64_t(wordStartAfter), int64_t(level)})
            of(s).add(v);
    }
};

// Folds the state in which line breaking leaves the buffer, error included, so a failed layout
// shows in the checksum. Placements are read through their accessor and no addresses are folded,
// so it makes no difference whether a placement is shared or private.
void lcFoldElements(LcFold& fold, const LayoutBuffer* buffer)
{
    fold.add(buffer->count());
    fold.add(buffer->error());
    for (int32_t i = 0; i < buffer->count(); ++i) {
        const LayoutElement& e = buffer->element(i);
        const ElementPlacement& p = buffer->placement(i);
        for (int64_t v : {int64_t(e.code), int64_t(e.flags), int64_t(e.advance), int64_t(e.rightExtent),
                          int64_t(e.spaceAfter), int64_t(e.attributes), int64_t(p.xOffset), int64_t(p.yOffset),
                          int64_t(p.yAdvance), int64_t(p.leftExtent), int64_t(e.spaceBefore),
                          int64_t(p.ligatureComponent), int64_t(p.componentCount), int64_t(p.featureBits),
                          int64_t(buffer->boundary(i))})
            fold.add(v);
    }
    fold.add(int64_t(buffer->boundary(buffer->count())));
}

const std::vector<std::u16string>& lcParagraphs()
{
    static const std::vector<std::u16string> list = [] {
        // The texts bring in Latin ligature candidates, joined right-to-left letters with a vowel
        // mark, Devanagari conjuncts, Japanese brackets with an ideographic space, and one mix of
        // five scripts.
        const std::u16string words[] = {
            u"The quick brown fox jumps over the lazy dog; office waffles, \u00ABfine\u00BB 1,234.50! ",
            u"\u0627\u0644\u0633\u0644\u0627\u0645 \u0639\u0644\u064A\u0643\u0645 \u0628\u064E\u0628 "
            u"\u0643\u062A\u0627\u0628 \u0627\u0644\u0639\u0631\u0628\u064A\u0629 (12) ",
            u"\u0928\u092E\u0938\u094D\u0924\u0947 \u0926\u0941\u0928\u093F\u092F\u093E "
            u"\u0930\u094D\u0915\u093F \u0915\u094D\u0937 \u0915\u093F\u0924\u093E\u092C ",
            u"\u65E5\u672C\u8A9E\u306E\u6587\u7AE0\u3092\u89E3\u6790\u3057\u307E\u3059\u3002"
            u"\u30AB\u30BF\u30AB\u30CA\u3082\u300C\u5F15\u7528\u300D\u3001ABC\u3000\u6F22\u5B57\u3002",
            u"Mixed \u05E9\u05B8\u05C1\u05DC\u05D5\u05B9\u05DD text, \u0E01\u0E48\u0E33\u0E44\u0E17\u0E22 "
            u"\u0995\u09CD\u09AF \u0995\u09BF and \u0644\u0627 done. ",
        };
        std::vector<std::u16string> made;
        for (const std::u16string& word : words) {
            std::u16string text;
            // Six copies give the breaker far more text than one line of 150 units holds.
            for (int k = 0; k < 6; ++k)
                text += word;
            made.push_back(text);
        }
        return made;
    }();
    return list;
}

// Takes one text through every stage, each working on what the one before left in the buffer. It
// returns void because the fatal ASSERT macros need that.
void lcFoldLayout(LcFold& fold, test::TestClient& client, FontObject* font, const std::u16string& text, int32_t level,
                const JustifierRules* rules)
{
    int32_t error = 0;
    LayoutBuffer* buffer = createLayoutBuffer(&client, &error, level);
    ASSERT_NE(buffer, nullptr);
    buffer->appendText(reinterpret_cast<const uint16_t*>(text.data()), 0, int32_t(text.size()), decodeUtf16, 0);
    analyzeText(buffer, 0, buffer->count());
    for (int32_t i = 0; i < buffer->count(); ++i) {
        buffer->element(i).fontOrGroupBox = font;
        buffer->element(i).fontSize = 12 * kLayoutUnit;
    }
    analyzeBreaks(buffer, 0, buffer->count(), rules);
    // The returned end, not the count before placement, limits the lines below.
    int32_t end = placeGlyphs(buffer, 0, buffer->count(), nullptr, 0);
    fold.add(end);
    const int32_t values[2] = {7, 9};
    LcFoldingSink sink(&fold, font);
    // A recorded error ends the loop early; lcFoldElements still folds it afterwards.
    for (int32_t start = 0; start < end && buffer->error() == 0;) {
        LineBreakResult line{};
        // The returned end limits the next call. The cast is needed because breakLine takes
        // non-const rules, and the same rules serve the following layouts.
        end = breakLine(buffer, start, end, 150 * kLayoutUnit, true, 0, const_cast<JustifierRules*>(rules), nullptr,
                        nullptr, nullptr, &line);
        for (int64_t v : {int64_t(end), int64_t(line.contentEnd), int64_t(line.nextLineStart),
                          int64_t(line.naturalWidth), int64_t(line.finalWidth), int64_t(line.hasTab),
                          int64_t(line.hyphenated)})
            fold.add(v);
        // Without progress the loop would never finish; this line's result is already folded.
        if (line.nextLineStart == start)
            break;
        // Content end and next start are passed separately, since trailing spaces can lie between
        // them. The recording is replayed at once and freed before the next line.
        LineRecording* recording = recordLine(buffer, start, line.contentEnd, line.nextLineStart, values);
        ASSERT_NE(recording, nullptr);
        replayLine(recording, &sink);
        freeRecording(&client, recording);
        start = line.nextLineStart;
    }
    lcFoldElements(fold, buffer);
    destroyLayoutBuffer(buffer);
}

struct LcFontCase {
    const char* path;
    uint64_t checksum;
};

// Each font folds 5 texts x 2 levels x 2 rule sets = 20 layouts into one running hash, so the
// order of the loops is part of the checksum. Mismatches are gathered and reported at the end,
// which lets one run print the values of all ten fonts.
TEST(LayoutChecksumTest, WholeRoadKeepsItsChecksumPerFont)
{
    const LcFontCase fonts[] = {
        {FONTENGINE_DEJAVU_SANS, 0x5ece0e87d58ead1bull},
        {FONTENGINE_LIBERATION_SANS, 0xdf46e6acacd93958ull},
        {FONTENGINE_LIBERATION_SERIF, 0xaa768f4153d352dfull},
        {FONTENGINE_FREESANS, 0x3816f0b25340a62eull},
        {FONTENGINE_NOTO_CJK, 0x53a1537a74f7da57ull},
        {FONTENGINE_NOTO_NASKHARABIC, 0xb3ba51d7aba88cbaull},
        {FONTENGINE_NOTO_SANSHEBREW, 0x72c3344d2b29ab53ull},
        {FONTENGINE_NOTO_SANSTHAI, 0xe11bd61e295da9c7ull},
        {FONTENGINE_NOTO_SANSDEVANAGARI, 0x3cc1843e1f2a68a4ull},
        {FONTENGINE_NOTO_SANSBENGALI, 0x767e4229813b4f2full},
    };
    std::string table;
    bool same = true;
    for (const LcFontCase& c : fonts) {
        test::OpenedFont opened(test::readFile(c.path));
        ASSERT_NE(opened.font, nullptr) << c.path;
        int32_t error = 0;
        JustifierRules* space = createSpaceJustifierRules(&opened.client, &error, parseLanguageTag("en", 2));
        JustifierRules* eastAsian = createEastAsianJustifierRules(&opened.client, &error, parseLanguageTag("ja", 2));
        ASSERT_TRUE(space && eastAsian);
        LcFold fold;
        for (const std::u16string& text : lcParagraphs()) {
            for (int32_t level : {0, 1}) {
                for (const JustifierRules* rules : {space, eastAsian})
                    lcFoldLayout(fold, opened.client, opened.font, text, level, rules);
            }
        }
        // The rules were made with the client inside opened, so they go before it leaves scope.
        destroyJustifierRules(space);
        destroyJustifierRules(eastAsian);
        char line[160];
        // Printed as a C++ literal that can be copied into the table; the cast matches %llx where
        // uint64_t is an unsigned long.
        std::snprintf(line, sizeof line, "  %s: 0x%016llxull\n", c.path, static_cast<unsigned long long>(fold.hash));
        table += line;
        same = same && fold.hash == c.checksum;
    }
    EXPECT_TRUE(same) << "checksums now:\n" << table;
}

} // namespace
} // namespace fontengine
