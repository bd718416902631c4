// Measuring lines: metrics of empty and filled lines, positions with each
// alignment by content version, tab stops, the binary search for x, text
// width and height, leadings reported in pixels, and lengths in device
// units.

#include <gtest/gtest.h>

#include "FieldTestSupport.h"

namespace coreplayer::test {
namespace {

// A field 1240 twips wide (ten cells of the mono font and a pixel spare), of
// the version, with the record options given.
class MeasureTest : public FieldFixture {
protected:
    RichEditField& monoField(int32_t version, const std::string& options = "")
    {
        return placedField(monoFont() + "edit_text 2 bounds 0 1240 0 2000 font 1 height 240 outlines multiline " + options, version);
    }
};

TEST_F(MeasureTest, AnEmptyLineTakesTheFieldsFormat)
{
    RichEditField& field = monoField(10);
    field.getLineMetrics(0);
    EXPECT_EQ(field.line(0).ascent, 192);
    EXPECT_EQ(field.line(0).descent, 48);
    EXPECT_EQ(field.line(0).height, 240);
}

TEST_F(MeasureTest, LinesAlignByVersion)
{
    struct Case {
        const char* name;
        int32_t version;
        int32_t align;
        std::u16string text;
        int32_t index;
        double x;
        int32_t right;
    };
    // "ab " is 360 twips wide, its last space 120; the room is 1240.
    const Case cases[] = {
        {"right, trailing space left out", 8, EParaFormat::kRight, u"ab ", 2, 1240 - 1 - 240 + 240, 1240 - 1 + 120},
        {"right, trailing space counts", 6, EParaFormat::kRight, u"ab ", 2, 1240 - 1 - 360 + 240, 1240 - 1},
        {"center", 8, EParaFormat::kCenter, u"ab", 0, (1240 - 240) / 2, (1240 - 240) / 2 + 240},
        {"center, trailing space left out", 8, EParaFormat::kCenter, u"ab ", 0, (1240 - 240) / 2, (1240 - 240) / 2 + 360},
        {"center, trailing space counts", 6, EParaFormat::kCenter, u"ab ", 0, (1240 - 360) / 2, (1240 - 360) / 2 + 360},
        {"left", 8, EParaFormat::kLeft, u"ab ", 3, 360, 360},
        {"justify, last line unstretched", 8, EParaFormat::kJustify, u"a b", 2, 240, 360},
        {"justify before 8", 7, EParaFormat::kJustify, u"a b", 2, 240, 360},
    };
    for (const Case& c : cases) {
        RichEditField& field = monoField(c.version);
        field.paraFormat.align = c.align;
        putText(field, c.text);
        int32_t right = 0;
        EXPECT_EQ(field.charX(0, c.index, &right, false), c.x) << c.name;
        EXPECT_EQ(right, c.right) << c.name;
    }
}

TEST_F(MeasureTest, JustifiedLinesStretchTheirInnerSpacesFrom8)
{
    RichEditField& field = monoField(8);
    field.paraFormat.align = EParaFormat::kJustify;
    putText(field, u"a b c");
    ASSERT_TRUE(field.insertLine(1));
    putText(field, u"d", 1);
    // Free width 1240 - 600 = 640 shared by two spaces.
    EXPECT_EQ(field.charX(0, 2, nullptr, false), 240 + 320);
    EXPECT_EQ(field.charX(0, 4, nullptr, false), 480 + 640);
    EXPECT_EQ(field.charX(0, 4, nullptr, true), 480);

    // A trailing space is neither stretched nor measured: the one inner
    // space takes all of 1240 - 360.
    RichEditField& trailing = monoField(8);
    trailing.paraFormat.align = EParaFormat::kJustify;
    putText(trailing, u"a b ");
    ASSERT_TRUE(trailing.insertLine(1));
    putText(trailing, u"d", 1);
    EXPECT_EQ(trailing.charX(0, 2, nullptr, false), 240 + 880);
}

TEST_F(MeasureTest, TabsGoToTheNextMultipleOrStop)
{
    RichEditField& field = monoField(10);
    putText(field, u"a\tb");
    // Four half extents of 120: the next multiple of 480 after 120.
    EXPECT_EQ(field.charX(0, 2, nullptr, false), 480);
    RichEditField& stops = monoField(10);
    stops.paraFormat.tabStops = {5, 10};
    putText(stops, u"a\tb");
    EXPECT_EQ(stops.charX(0, 2, nullptr, false), 200) << "a stop of 5 pixels lies before the pen; 10 pixels is 200 twips";
    RichEditField& beyond = monoField(10);
    beyond.paraFormat.tabStops = {5, 10};
    putText(beyond, u"abc\tb");
    EXPECT_EQ(beyond.charX(0, 4, nullptr, false), 360) << "a pen beyond every stop stays";
}

TEST_F(MeasureTest, CharAtXFindsTheCellAtOrAfterAPosition)
{
    RichEditField& field = monoField(10);
    putText(field, u"abcd");
    for (const auto& [x, offset] : std::vector<std::pair<double, int32_t>>{{0, 0}, {120, 1}, {130, 2}, {479, 4}, {480, 4}, {9999, 5}})
        EXPECT_EQ(field.charAtX(0, x, false), offset) << x;
    EXPECT_EQ(field.charAtX(7, 10, false), 0);
}

TEST_F(MeasureTest, TextHeightLeavesTheLastLeadingOutFrom8)
{
    for (const int32_t version : {7, 8}) {
        RichEditField& field = monoField(version);
        field.paraFormat.leading = 60;
        putText(field, u"a\r");
        ASSERT_TRUE(field.insertLine(1));
        putText(field, u"b", 1);
        EXPECT_EQ(field.textHeight(), version >= 8 ? 300 + 240 : 600) << version;
        EXPECT_EQ(field.textWidth(), 120);
    }
}

TEST_F(MeasureTest, AReadOnlyFieldsTrailingEmptyLineHasNoHeight)
{
    RichEditField& field = monoField(10, "read_only");
    setText(field, u"a\r");
    EXPECT_EQ(field.lineCount(), 2);
    EXPECT_EQ(field.textHeight(), 240);
    RichEditField& input = monoField(10);
    setText(input, u"a\r");
    EXPECT_EQ(input.textHeight(), 480);
}

TEST_F(MeasureTest, ANegativeLeadingReadsNegatedFrom10)
{
    for (const int32_t version : {9, 10}) {
        RichEditField& field = monoField(version, "layout 0 0 0 0 -40");
        RichEditField::LinePixels pixels;
        ASSERT_TRUE(field.lineMetricsPixels(0, pixels));
        EXPECT_EQ(pixels.leading, version >= 10 ? -2 : 2);
        EXPECT_EQ(pixels.ascent, 9.6);
        EXPECT_FALSE(field.lineMetricsPixels(3, pixels));
    }
}

// Device fonts scale through the device matrix of a field made by script
// (a twentieth): 16.16 before version 8 and in floats after; lengths of
// 32768 twips and more keep their sign (their low 16 bits alone would make
// 40000 twips -1276).
TEST_F(MeasureTest, TwipsBecomeDeviceUnitsByVersion)
{
    struct Case {
        int32_t version;
        int32_t twips;
        int32_t device;
    };
    for (const Case& c : {Case{7, 20, 0}, Case{7, 40000, 1999}, Case{7, 65534, 3275}, Case{7, -40, -2}, Case{10, 20, 1},
                          Case{10, 40000, 2000}, Case{7, 0, 0}}) {
        movie.version = c.version;
        RichEditField field(newMovie(), ECharFormat());
        EXPECT_EQ(field.twipsToDevice(c.twips, false), c.device) << c.version << " " << c.twips;
    }
}

} // namespace
} // namespace coreplayer::test
