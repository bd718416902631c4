// The field's geometry: how far it scrolls either way, the lines it shows,
// the caret kept in view, a new layout rectangle, the device matrix its
// display object's transform gives it, and bounds fitted to the text.

#include <gtest/gtest.h>

#include "FieldTestSupport.h"

namespace coreplayer::test {
namespace {

class LayoutTest : public FieldFixture {
protected:
    // The mono font's field of the size (twips) with the record options.
    RichEditField& monoField(int32_t width, int32_t height, const std::string& options, int32_t version = 10)
    {
        // Bounds are written as xmin, xmax, ymin, ymax. The options come last, after multiline, so
        // an empty string leaves a plain editable field.
        return placedField(monoFont() + "edit_text 2 bounds 0 " + std::to_string(width) + " 0 " + std::to_string(height)
                               + " font 1 height 240 outlines multiline " + options,
                           version);
    }
};

TEST_F(LayoutTest, MaxScrollCountsTheLinesBelowTheFirstShown)
{
    struct Case {
        const char* name;
        const char* options;
        std::u16string text;
        int32_t height;
        int32_t maxScroll;
    };
    // Each line is 240 twips high, so a height of 300 shows one. The text a, b and a closing break
    // makes three lines: the editable field scrolls past two of them, while the read-only one
    // counts only two lines and scrolls past one.
    const Case cases[] = {
        {"one line", "", u"a", 100, 0},
        {"read-only, trailing empty line left out", "read_only", u"a\rb\r", 300, 1},
        {"input, trailing empty line counts", "", u"a\rb\r", 300, 2},
        {"all lines fit", "", u"a\rb", 500, 0},
    };
    for (const Case& c : cases) {
        RichEditField& field = monoField(1240, c.height, c.options);
        setText(field, c.text);
        EXPECT_EQ(field.maxScroll(), c.maxScroll) << c.name;
    }
}

// Lines of 240 twips plus their paragraph's leading. From 8 the last line's
// leading is left out and each line counts its own; before 8 the lines below
// count whole and the line itself without its leading.
TEST_F(LayoutTest, MaxScrollWeighsLeadingsByVersion)
{
    struct Case {
        const char* name;
        int32_t leadings[3];
        int32_t height;
        int32_t version;
        int32_t maxScroll;
    };
    // With the tall last leading and 500 twips, version 7 needs 240 + 440 = 680 from the second
    // line on, so only the last line fits; version 8 needs 480 and stops one line earlier. With
    // the tall first leading and 800 twips, version 7 needs 240 + 480 = 720 and all fits, while
    // version 8 needs 440 + 480 = 920.
    const Case cases[] = {
        {"a tall last leading counts before 8", {0, 0, 200}, 500, 7, 2},
        {"a tall last leading is left out from 8", {0, 0, 200}, 500, 8, 1},
        {"a line's own leading is left out before 8", {200, 0, 0}, 800, 7, 0},
        {"a line's own leading counts from 8", {200, 0, 0}, 800, 8, 1},
    };
    for (const Case& c : cases) {
        RichEditField& field = monoField(1240, c.height, "read_only", c.version);
        const std::u16string paragraphs[] = {u"a\r", u"b\r", u"c"};
        int32_t offset = 0;
        for (int32_t i = 0; i < 3; ++i) {
            // The leading must be set before the text is put in, since each paragraph takes the
            // format the field has at that moment.
            field.paraFormat.leading = c.leadings[i];
            putText(field, paragraphs[i], 0, offset);
            offset += int32_t(paragraphs[i].size());
        }
        field.reflow(0, 0);
        ASSERT_EQ(field.lineCount(), 3) << c.name;
        EXPECT_EQ(field.maxScroll(), c.maxScroll) << c.name;
    }
}

TEST_F(LayoutTest, ScrollingIsClampedToItsLimits)
{
    RichEditField& field = monoField(1240, 300, "");
    setText(field, u"a\rb\rc\rd");
    EXPECT_EQ(field.maxScroll(), 3);
    field.setScrollV(9);
    EXPECT_EQ(field.scrollV(), 3);
    // Only three lines lie above the first one shown, so a request for five stops at the top and
    // reports 3.
    EXPECT_EQ(field.scrollBy(-5), 3);
    EXPECT_EQ(field.scrollV(), 0);
    field.setScrollV(2);
    // Two lines of 240 twips are scrolled away above, and the height of 300 has room for one whole
    // line.
    EXPECT_EQ(field.heightAboveScroll(), 480);
    EXPECT_EQ(field.visibleLineCount(), 1);
}

TEST_F(LayoutTest, AtLeastOneLineIsVisible)
{
    RichEditField& field = monoField(1240, 100, "");
    setText(field, u"a");
    EXPECT_EQ(field.visibleLineCount(), 1);
    // 1000 twips hold four whole lines of 240; the fifth would show only in part and is not
    // counted.
    RichEditField& tall = monoField(1240, 1000, "");
    setText(tall, u"a\rb\rc\rd\re");
    EXPECT_EQ(tall.visibleLineCount(), 4);
}

TEST_F(LayoutTest, HorizontalScrollByKindOfField)
{
    RichEditField& input = monoField(1240, 300, "");
    // Twenty cells of 120 twips make 2400, and a quarter of the width 1240 is 310. The narrow
    // field's quarter would be 10, so the minimum of 16 takes its place.
    setText(input, std::u16string(20, u'a'));
    EXPECT_EQ(input.maxScrollH(), 2400 + 310 - 1240) << "an editable field scrolls a quarter width past its text";
    RichEditField& dynamic = monoField(1240, 300, "read_only");
    setText(dynamic, std::u16string(20, u'a'));
    EXPECT_EQ(dynamic.maxScrollH(), 2400 - 1240);
    RichEditField& narrow = monoField(40, 300, "");
    setText(narrow, u"a");
    EXPECT_EQ(narrow.maxScrollH(), 120 + 16 - 40) << "a step is at least 16";

    RichEditField& wrapped = monoField(1240, 300, "word_wrap");
    setText(wrapped, std::u16string(20, u'a'));
    wrapped.setScrollH(100);
    EXPECT_EQ(wrapped.scrollH(), 0);
    // The scroll is tried again with the flag set, because the result must be zero with it and
    // without it.
    wrapped.setFlags(wrapped.flags() | RichEditField::kScrollHSet);
    wrapped.setScrollH(100);
    EXPECT_EQ(wrapped.scrollH(), 0) << "a word-wrapped field has nothing to scroll";
}

TEST_F(LayoutTest, TheCaretIsScrolledIntoViewInWholeSteps)
{
    for (const int32_t align : {EParaFormat::kLeft, EParaFormat::kRight}) {
        RichEditField& field = monoField(1240, 300, "");
        // The alignment is set before the text so that the paragraph is created with it.
        field.paraFormat.align = align;
        setText(field, std::u16string(30, u'a'));
        field.setSelection(30, 30);
        field.scrollCaretIntoView();
        // The caret at 3600: past the edge by 2364 (left, edge 1236), in
        // steps of 310; by exactly 2361 for right alignment (edge 1239).
        EXPECT_EQ(field.scrollH(), align == EParaFormat::kRight ? 2361 : 2480) << align;
        field.setSelection(0, 0);
        field.scrollCaretIntoView();
        EXPECT_EQ(field.scrollH(), 0) << align;
    }
}

TEST_F(LayoutTest, ANewLayoutRectangleRebuildsTheLinesWhenItMust)
{
    for (const int32_t version : {7, 8}) {
        RichEditField& field = monoField(600, 300, "word_wrap", version);
        setText(field, u"aaaa bbbb cccc dddd");
        // Handing the field its own rectangle first settles its state, so that the next call
        // differs from it by the move alone.
        field.setLayoutRect(field.layoutRect());
        SRECT moved = field.layoutRect();
        // Both edges shift by the same 100 twips: the width, and with it every line break, stays
        // as it was.
        moved.xmin += 100;
        moved.xmax += 100;
        EXPECT_EQ(field.setLayoutRect(moved), version < 8) << "a move rebuilds only before 8";
        EXPECT_FALSE(field.setLayoutRect(moved));
    }
    RichEditField& field = monoField(600, 300, "");
    setText(field, u"aaaa bbbb");
    EXPECT_EQ(linesOf(field), "aaaa bbbb");
    // Setting the flag alone does not break the lines anew. The next setLayoutRect does so even
    // though the rectangle is the same; the nine cells need 1080 twips and the field has 600.
    field.setFlags(field.flags() | RichEditField::kWordWrap);
    EXPECT_TRUE(field.setLayoutRect(field.layoutRect())) << "turning word wrap on rebuilds";
    EXPECT_EQ(linesOf(field), "aaaa |bbbb");
}

TEST_F(LayoutTest, WideningAFieldClampsItsScroll)
{
    RichEditField& field = monoField(600, 300, "word_wrap");
    setText(field, u"aaaa bbbb cccc dddd");
    ASSERT_EQ(field.maxScroll(), 3);
    field.setScrollV(3);
    // The text's 19 cells need 2280 twips and now fit on one line, so the old scroll position of 3
    // would point past the last line and has to drop to 0.
    field.setLayoutRect(SRECT{0, 2400, 0, 300});
    EXPECT_EQ(field.lineCount(), 1);
    EXPECT_EQ(field.scrollV(), 0);
}

TEST_F(LayoutTest, AMoveKeepsTheMetricsAndAScaleDropsThem)
{
    RichEditField& field = monoField(1240, 300, "");
    setText(field, u"ab");
    field.setFieldBounds(field.fieldBounds());
    field.updateDeviceMatrix();
    // Measuring the line here makes its metrics valid; without it the check after the move would
    // have nothing to keep.
    field.getLineMetrics(0);
    MATRIX moved;
    MATRIX::setTranslation(400, 0, moved, player);
    lastNode->setMatrix(moved);
    EXPECT_TRUE(field.updateDeviceMatrix());
    EXPECT_TRUE(field.line(0).metricsValid);
    // The display object has not changed since the last update, so a second one reports no change.
    EXPECT_FALSE(field.updateDeviceMatrix());
    const int32_t tallest = field.maxLinePixels();
    // A height of zero would also pass the doubling check below, so it is ruled out first.
    ASSERT_GT(tallest, 0);
    MATRIX scaled;
    // The factors are 16.16 fixed point: 0x20000 is 2.0.
    MATRIX::setScaleFixed(0x20000, 0x20000, scaled);
    lastNode->setMatrix(scaled);
    EXPECT_TRUE(field.updateDeviceMatrix());
    EXPECT_EQ(field.maxLinePixels(), 2 * tallest) << "the line was measured again under the new scale";
}

TEST_F(LayoutTest, AFieldUnder80TwipsWideHasNoLayoutRectangle)
{
    RichEditField& field = monoField(60, 300, "");
    field.setFieldBounds(field.fieldBounds());
    field.updateDeviceMatrix();
    // The layout rectangle lies 40 twips inside each side edge, which leaves nothing of a width of
    // 60; the wide field keeps 40 to 1200.
    EXPECT_TRUE(field.layoutRect().isEmpty());
    RichEditField& wide = monoField(1240, 300, "");
    wide.setFieldBounds(wide.fieldBounds());
    wide.updateDeviceMatrix();
    EXPECT_EQ(wide.layoutRect().xmin, 40);
    EXPECT_EQ(wide.layoutRect().xmax, 1200);
}

TEST_F(LayoutTest, AutoSizeFitsTheBoundsToTheText)
{
    struct Case {
        const char* name;
        const char* options;
        int32_t mode;
        std::u16string text;
        SRECT bounds;
        // Only the odd-width case gives its own value: (1241 - 320) / 2 is 460.5 and becomes 460.
        // The even width puts the same 320 twips at 460 for center and at 1240 - 320 = 920 for
        // right.
        int32_t width = 1240;
    };
    // "ab" is 240 twips wide and 240 high; 40 twips go round it.
    const Case cases[] = {
        {"empty read-only", "read_only", RichEditField::kAutoSizeLeft, u"", SRECT{0, 80, 0, 80}},
        {"empty editable", "", RichEditField::kAutoSizeLeft, u"", SRECT{0, 140, 0, 320}},
        {"left", "read_only", RichEditField::kAutoSizeLeft, u"ab", SRECT{0, 320, 0, 320}},
        {"center", "read_only", RichEditField::kAutoSizeCenter, u"ab", SRECT{460, 780, 0, 320}},
        {"right", "read_only", RichEditField::kAutoSizeRight, u"ab", SRECT{920, 1240, 0, 320}},
        {"word wrap keeps the width", "read_only word_wrap", RichEditField::kAutoSizeLeft, u"ab", SRECT{0, 1240, 0, 320}},
        {"center of an odd width rounds down", "read_only", RichEditField::kAutoSizeCenter, u"ab", SRECT{460, 780, 0, 320}, 1241},
    };
    for (const Case& c : cases) {
        RichEditField& field = monoField(c.width, 2000, c.options);
        // The field starts 2000 twips high, and the fit always keeps its top at 0. Empty read-only
        // text leaves just the two margins of 40, while an empty editable field keeps a full line
        // of 240 and 60 twips of width besides them.
        setText(field, c.text);
        field.setAutoSize(c.mode);
        const SRECT bounds = field.calcAutoSizeBounds();
        EXPECT_EQ(bounds.xmin, c.bounds.xmin) << c.name;
        EXPECT_EQ(bounds.xmax, c.bounds.xmax) << c.name;
        EXPECT_EQ(bounds.ymin, c.bounds.ymin) << c.name;
        EXPECT_EQ(bounds.ymax, c.bounds.ymax) << c.name;
        EXPECT_TRUE(field.boundsChanged()) << c.name;
    }
}

} // namespace
} // namespace coreplayer::test
