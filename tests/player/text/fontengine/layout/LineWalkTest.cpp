/*
 * Walks short laid-out lines and compares the calls that a sink receives with expected text. place
 * builds a buffer whose elements pass for placed glyphs, walk sends the line straight to a logging
 * sink, and replay sends it through a recording first, so that the two logs can be compared. The
 * fixture holds one buffer at a time, and a test that places a second line has to destroy the
 * first one itself. The last tests look at the recording's glyph codes and at the error codes left
 * in the buffer.
 */
#include "player/text/fontengine/layout/LineWalk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/text/fontengine/font/unicode/Utf16.h"
#include "player/text/fontengine/layout/LayoutBuffer.h"
#include "player/text/fontengine/layout/LineRecording.h"
#include "player/text/fontengine/layout/TextAnalysis.h"
#include "tests/player/text/fontengine/FontEngineTestClient.h"
#include "tests/player/text/fontengine/FontTestSupport.h"

namespace fontengine {
namespace {

constexpr int32_t kLwAdvance = 1000;

// Writes every call as a line of text, so sequences compare as strings.
struct LwCallLog : LineSink {
    std::vector<std::string> calls;

    // The callbacks get a plain LineSink pointer; the cast holds because each sink in these tests
    // is an LwCallLog.
    static LwCallLog& of(LineSink* s) { return *static_cast<LwCallLog*>(s); }
    static void add(LineSink* s, std::string line) { of(s).calls.push_back(std::move(line)); }

    static LwCallLog full()
    {
        LwCallLog log;
        // Assigning the base part fills the callback slots and leaves calls alone. The slots point
        // to static functions that find the log through the sink pointer, so a log can be passed
        // by value.
        static_cast<LineSink&>(log) = LineSink{&glyphCall, &objectCall, &groupBeginCall,
                                               &groupEndCall, &markCall, &atomCall};
        return log;
    }
    static LwCallLog glyphsOnly()
    {
        LwCallLog log;
        // The null slots make walk and replay run with a sink that takes no calls but glyphs.
        static_cast<LineSink&>(log) = LineSink{&glyphCall, nullptr, nullptr, nullptr, nullptr, nullptr};
        return log;
    }

    static void glyphCall(LineSink* s, FontObject*, uint32_t glyph, int32_t size, const uint8_t* area, int32_t x,
                          int32_t y, int32_t rotation)
    {
        // An area prints as its first byte, or as -1 when there is none.
        add(s, "G " + std::to_string(glyph) + " s" + std::to_string(size) + " a" + std::to_string(area ? area[0] : -1) +
                   " " + std::to_string(x) + "," + std::to_string(y) + " r" + std::to_string(rotation));
    }
    static void objectCall(LineSink* s, uint32_t code, const uint8_t*, int32_t x, int32_t y, int32_t)
    {
        add(s, "O " + std::to_string(code) + " " + std::to_string(x) + "," + std::to_string(y));
    }
    static void groupBeginCall(LineSink* s, int32_t, int32_t x, int32_t y, int32_t, int32_t, int32_t)
    {
        add(s, "[ " + std::to_string(x) + "," + std::to_string(y));
    }
    static void groupEndCall(LineSink* s) { add(s, "]"); }
    static void markCall(LineSink* s, int32_t flag) { add(s, std::string("M").append(std::to_string(flag))); }
    static void atomCall(LineSink* s, int32_t l, int32_t m, int32_t r, int32_t ob, int32_t oa, int32_t wb, int32_t wa,
                         int32_t level)
    {
        add(s, "A " + std::to_string(l) + " " + std::to_string(m) + " " + std::to_string(r) + " o" + std::to_string(ob) +
                   "-" + std::to_string(oa) + " w" + std::to_string(wb) + std::to_string(wa) + " L" +
                   std::to_string(level));
    }
};

std::vector<std::string> lwGlyphs(const std::vector<std::string>& calls)
{
    std::vector<std::string> glyphs;
    for (const std::string& c : calls)
        if (c[0] == 'G')
            glyphs.push_back(c);
    return glyphs;
}

class LineWalkTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The buffer may be null here, when a test has destroyed its last one itself.
        destroyLayoutBuffer(buffer);
        EXPECT_EQ(client.liveBlocks(), 0u);
    }

    // A line of placed glyphs, one per character, whose ids are the
    // characters' codes.
    void place(const std::u16string& text, int32_t paragraphLevel = 0)
    {
        // Replaces the pointer without freeing the old buffer, so an earlier one has to be
        // destroyed before this call.
        buffer = createLayoutBuffer(&client, &error, paragraphLevel);
        buffer->appendText(reinterpret_cast<const uint16_t*>(text.data()), 0, int32_t(text.size()), decodeUtf16, 0);
        analyzeText(buffer, 0, buffer->count());
        for (int32_t i = 0; i < buffer->count(); ++i) {
            LayoutElement& e = buffer->element(i);
            // Swaps the kind bits alone and keeps the flags that the analysis set. The code is
            // still the character's and so serves as the glyph id.
            e.flags = (e.flags & ~element_flags::kKindMask) | kElementGlyph;
            e.advance = kLwAdvance;
            e.rightExtent = kLwAdvance;
            // 12 * 2048 = 24576, the s24576 in the expected lines.
            e.fontSize = 12 * 2048;
            // Neighbours share a value in pairs, so a recording has to reproduce both a repeated
            // and a changed area.
            e.clientArea[0] = uint8_t(i / 2);
        }
        // A failure here returns from place, not from the test that called it.
        ASSERT_EQ(buffer->error(), 0);
    }

    std::vector<std::string> walk(LwCallLog log, int32_t visibleEnd = -1)
    {
        const int32_t n = buffer->count();
        // Elements from visibleEnd up to n form the invisible end of the line; a negative
        // visibleEnd makes the whole line visible.
        walkLine(buffer, 0, visibleEnd < 0 ? n : visibleEnd, n, &log);
        return log.calls;
    }

    std::vector<std::string> replay(LwCallLog log, int32_t visibleEnd = -1)
    {
        const int32_t n = buffer->count();
        const int32_t values[2] = {7, 8};
        LineRecording* recording = recordLine(buffer, 0, visibleEnd < 0 ? n : visibleEnd, n, values);
        EXPECT_NE(recording, nullptr);
        if (!recording)
            return {};
        EXPECT_EQ(recording->callerValues[0], 7);
        // Replaying takes no buffer: the calls come from the recording alone, which is then
        // released through the client that the buffer was created with.
        replayLine(recording, &log);
        freeRecording(&client, recording);
        return log.calls;
    }

    test::TestClient client;
    int32_t error = 0;
    LayoutBuffer* buffer = nullptr;
};

TEST_F(LineWalkTest, EmptyLineDeliversNothing)
{
    place(u"ab");
    LwCallLog log = LwCallLog::full();
    walkLine(buffer, 1, 1, 1, &log);
    EXPECT_TRUE(log.calls.empty());
}

TEST_F(LineWalkTest, LatinLineWithTouchingClusters)
{
    place(u"ab");
    buffer->element(0).rightExtent = 1200; // the ink of a reaches into b
    // The ink of a ends at 1200 and b starts at 1000, so their atoms meet halfway, at 1100. The
    // middles, 600 and 1500, come from each cluster's own extent and not from the shared edge. The
    // atom of a follows the glyph of b because its right edge depends on b.
    const std::vector<std::string> expected = {
        "M0", "G 97 s24576 a0 0,0 r0", "M0", "G 98 s24576 a0 1000,0 r0", "A 0 600 1100 o0-1 w10 L0",
        "M0", "A 1100 1500 2000 o1-2 w01 L0",
    };
    EXPECT_EQ(walk(LwCallLog::full()), expected);
}

TEST_F(LineWalkTest, VisualOrderOfRightToLeftText)
{
    place(u"\u05D0\u05D1  ", 1);
    std::vector<std::string> glyphs = lwGlyphs(walk(LwCallLog::full(), 2));
    // x = 0 is where the visible part starts, so at paragraph level 1 the two trailing spaces lie
    // to the left of it, at -2000 and -1000, and the letters follow with the last one first.
    const std::vector<std::string> trailingFirst = {"G 32 s24576 a1 -2000,0 r0", "G 32 s24576 a1 -1000,0 r0",
                                                    "G 1489 s24576 a0 0,0 r0", "G 1488 s24576 a0 1000,0 r0"};
    EXPECT_EQ(glyphs, trailingFirst);
    destroyLayoutBuffer(buffer);

    place(u"abc \u05D0\u05D1\u05D2");
    glyphs = lwGlyphs(walk(LwCallLog::full()));
    ASSERT_EQ(glyphs.size(), 7u);
    // The line runs from left to right but its Hebrew run is reversed: after a, b, c and the space
    // comes the third letter, 1490, and the first, 1488, ends the line.
    EXPECT_EQ(glyphs[4].substr(0, 7), "G 1490 ");
    EXPECT_EQ(glyphs[6].substr(0, 7), "G 1488 ");
}

TEST_F(LineWalkTest, ZeroWidthClusterIsDeliveredAtTheNextEdge)
{
    place(u"a\u200Bb");
    buffer->element(1).advance = 0;
    buffer->element(1).rightExtent = 0;
    std::vector<std::string> atoms;
    for (const std::string& c : walk(LwCallLog::full()))
        if (c[0] == 'A')
            atoms.push_back(c);
    // The empty cluster gets an atom of its own, with all three positions at 1000, and it comes
    // between its neighbours, in text order.
    const std::vector<std::string> expected = {"A 0 500 1000 o0-1 w11 L0", "A 1000 1000 1000 o1-2 w11 L0",
                                               "A 1000 1500 2000 o2-3 w11 L0"};
    EXPECT_EQ(atoms, expected);
}

// The ligature "x" (three characters at offsets 0 to 2) with its inner boundaries.
void lwMakeLigature(test::TestClient& client, LayoutBuffer* buffer)
{
    buffer->element(0).advance = 3000;
    buffer->element(0).rightExtent = 3000;
    // Moves the next boundary to text offset 3 and keeps its flag bits, so that one element spans
    // three characters.
    buffer->boundary(1) = (buffer->boundary(1) & ~boundary_bits::kTextOffsetMask) | 3;
    // The placement takes this block over. No test frees it, so the check for live blocks in
    // TearDown passes only if destroying the buffer releases it.
    auto* inner = static_cast<int32_t*>(client.allocate(&client, 6 * sizeof(int32_t)));
    // The two values with kClusterStart carry the inner text offsets 1 and 2; together with the
    // outer 0 and 3 they bound three atoms.
    const int32_t list[6] = {2, 1, int32_t(boundary_bits::kClusterStart | 1), 1,
                             int32_t(boundary_bits::kClusterStart | 2), 1};
    std::copy(std::begin(list), std::end(list), inner);
    buffer->makePlacementPrivate(0)->innerBoundaries = inner;
}

TEST_F(LineWalkTest, LigatureCaretsComeFromTheFont)
{
    test::OpenedFont font(test::readFile(std::string(FONTENGINE_LAYOUT_FIXTURE_DIR) + "/lookups.ttf"));
    ASSERT_NE(font.font, nullptr);
    place(u"x");
    lwMakeLigature(client, buffer);
    buffer->element(0).code = 14; // f_f_i, carets at 300 and 600 units
    buffer->element(0).fontOrGroupBox = font.font;
    // A size equal to the units per em makes one font unit one layout unit, so the carets stay at
    // 300 and 600. The last atom runs on to the advance of 3000, which puts its middle at 1800.
    buffer->element(0).fontSize = int32_t(font.font->unitsPerEm);
    std::vector<std::string> atoms;
    for (const std::string& c : walk(LwCallLog::full()))
        if (c[0] == 'A')
            atoms.push_back(c);
    const std::vector<std::string> expected = {"A 0 150 300 o0-1 w10 L0", "A 300 450 600 o1-2 w00 L0",
                                               "A 600 1800 3000 o2-3 w01 L0"};
    EXPECT_EQ(atoms, expected);
}

TEST_F(LineWalkTest, LigatureWithoutCaretsSplitsIntoEqualAtoms)
{
    place(u"x");
    lwMakeLigature(client, buffer);
    // Without carets the advance of 3000 is cut into three equal parts of 1000. The mark before
    // each of the first two atoms is 1, and before the last it is 0.
    const std::vector<std::string> expected = {
        "M0", "G 120 s24576 a0 0,0 r0", "M1", "A 0 500 1000 o0-1 w10 L0", "M1",
        "A 1000 1500 2000 o1-2 w00 L0", "M0", "A 2000 2500 3000 o2-3 w01 L0",
    };
    EXPECT_EQ(walk(LwCallLog::full()), expected);
    EXPECT_EQ(replay(LwCallLog::full()), expected);
}

TEST_F(LineWalkTest, ReplayGivesTheWalkedCalls)
{
    const std::u16string paragraphs[] = {
        u"The quick brown fox, jumps.",
        u"\u0627\u0644\u0633\u0644\u0627\u0645 \u0639\u0644\u064A\u0643\u0645",
        u"abc \u05E9\u05DC\u05D5\u05DD 123 def",
        u"\u65E5\u672C\u8A9E\u306E\u6587\u7AE0\u3002\u3000",
    };
    // Element i reshaped, so that atoms do not end where the next glyph
    // starts, have no width, or glyph ids need an operand of their own.
    using Reshape = void (*)(LayoutElement&, int32_t);
    // The second shape lets the ink of every third element run 200 past its advance. The fourth
    // gives the ids 230, 233, 236, 239 and so on, which crosses the limit between 236 and 237
    // where glyph codes start to need an operand.
    const Reshape shapes[] = {
        [](LayoutElement&, int32_t) {},
        [](LayoutElement& e, int32_t i) { e.rightExtent = i % 3 ? kLwAdvance : kLwAdvance + 200; },
        [](LayoutElement& e, int32_t i) { e.advance = e.rightExtent = i % 4 == 1 ? 0 : kLwAdvance; },
        [](LayoutElement& e, int32_t i) { e.code = 230 + uint32_t(i) * 3; },
        [](LayoutElement& e, int32_t i) { e.spaceAfter = i % 2 ? 300 : 0; },
    };
    for (const std::u16string& text : paragraphs) {
        for (int32_t level : {0, 1}) {
            for (Reshape reshape : shapes) {
                place(text, level);
                for (int32_t i = 0; i < buffer->count(); ++i)
                    reshape(buffer->element(i), i);
                // Leaves the last element out of the visible part, so that both paths also handle
                // a trailing element.
                const int32_t visibleEnd = buffer->count() - 1;
                // C++ leaves open which argument runs first, so recording and walking must each
                // leave the buffer fit for the other.
                EXPECT_EQ(replay(LwCallLog::full(), visibleEnd), walk(LwCallLog::full(), visibleEnd));
                EXPECT_EQ(replay(LwCallLog::glyphsOnly(), visibleEnd), walk(LwCallLog::glyphsOnly(), visibleEnd));
                destroyLayoutBuffer(buffer);
                buffer = nullptr;
            }
        }
    }
}

TEST_F(LineWalkTest, GlyphIdsAboveTheCodeByteTakeAnOperand)
{
    place(u"ab");
    buffer->element(0).code = 236;
    buffer->element(1).code = 237;
    const int32_t values[2] = {0, 0};
    LineRecording* recording = recordLine(buffer, 0, 2, 2, values);
    ASSERT_NE(recording, nullptr);
    std::vector<int> glyphCodes;
    // The codes end with a zero byte. From 19 on, a code holds the glyph id itself: 19 + 236 = 255
    // is the most a byte can take, so 237 gets code 18 and an operand.
    for (const uint8_t* c = recording->codes; *c; ++c)
        if (*c == 18 || *c >= 19)
            glyphCodes.push_back(*c);
    EXPECT_EQ(glyphCodes, (std::vector<int>{255, 18}));
    LwCallLog log = LwCallLog::glyphsOnly();
    replayLine(recording, &log);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"G 236 s24576 a0 0,0 r0", "G 237 s24576 a0 1000,0 r0"}));
    freeRecording(&client, recording);
}

TEST_F(LineWalkTest, ErrorsReachTheBuffer)
{
    place(u"ab");
    buffer->element(1).flags &= ~element_flags::kKindMask; // never mapped
    walk(LwCallLog::full());
    EXPECT_EQ(buffer->error(), 0x01EA2203);
    destroyLayoutBuffer(buffer);

    struct Case {
        int64_t failAt; // after the recording's own request
        int32_t code;
    };
    // With failAt 0 the first request inside recordLine fails, with 1 to 3 a later one. place
    // allocates as well, so requests() has to be read after it.
    for (const Case& c : {Case{0, 0x04962201}, Case{1, 0x03742201}, Case{2, 0x03A02201}, Case{3, 0x03D32201}}) {
        place(u"abcd");
        client.failRequest(client.requests() + 1 + c.failAt);
        const int32_t values[2] = {0, 0};
        LineRecording* recording = recordLine(buffer, 0, 4, 4, values);
        EXPECT_EQ(buffer->error(), c.code) << c.failAt;
        // Some failures may still yield a recording; it has to be replayable, and it needs freeing
        // despite the error.
        if (recording) {
            LwCallLog log = LwCallLog::full();
            replayLine(recording, &log);
            freeRecording(&client, recording);
        }
        destroyLayoutBuffer(buffer);
        buffer = nullptr;
    }

    place(u"a\u200Bb");
    buffer->element(1).advance = 0;
    buffer->element(1).rightExtent = 0;
    // Walking a line with a zero-width cluster makes a request of its own, and this is the one
    // that fails.
    client.failRequest(client.requests() + 1);
    walk(LwCallLog::full());
    EXPECT_EQ(buffer->error(), 0x01122201);
}

} // namespace
} // namespace fontengine
