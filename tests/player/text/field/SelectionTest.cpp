// Selections set by script and the geometric queries: clamping, the
// formats taken from the caret, the remembered selection, the point
// conversions of each kind of field and the rectangles of cells.

#include <gtest/gtest.h>

#include "FieldTestSupport.h"

namespace coreplayer::test {
namespace {

// Cells of the monospaced font are 120 twips wide and lines 240 high,
// from the field's top left corner.
class SelectionTest : public FieldFixture {
protected:
    RichEditField& monoText(const std::u16string& text, int32_t version = 10, int32_t height = 2000)
    {
        RichEditField& field = placedField(
            monoFont() + "edit_text 2 bounds 0 4000 0 " + std::to_string(height) + " font 1 height 240 outlines multiline", version);
        field.insertText(text, false);
        field.setSelection(0, 0);
        return field;
    }
};

TEST_F(SelectionTest, EachEndIsClampedOnItsOwn)
{
    RichEditField& field = monoText(u"abc");
    EXPECT_TRUE(field.setSelection(5, 2));
    EXPECT_EQ(field.selStart(), 3);
    EXPECT_EQ(field.selEnd(), 2);
    EXPECT_TRUE(field.setSelection(-4, 1));
    EXPECT_EQ(field.selStart(), 0);
}

TEST_F(SelectionTest, TheSameSelectionAgainTakesFormatsOnlyWhenAsked)
{
    RichEditField& field = monoText(u"abc");
    ASSERT_TRUE(field.setSelection(1, 1, false, false, true));
    EXPECT_TRUE(field.formatFromSelection());
    const int32_t cellSize = field.charFormat.size;
    field.charFormat.size = cellSize + 20;
    EXPECT_FALSE(field.setSelection(1, 1, false, false, true));
    EXPECT_EQ(field.charFormat.size, cellSize + 20) << "an unchanged selection does nothing";
    EXPECT_FALSE(field.setSelection(1, 1, false, false, true, true));
    EXPECT_EQ(field.charFormat.size, cellSize) << "evenIfUnchanged takes the caret's format again";
    EXPECT_EQ(field.savedCharFormat.size, cellSize) << "the formats before the first take-over are saved";
}

TEST_F(SelectionTest, ACollapseAtZeroIsRememberedOnlyWhenForced)
{
    RichEditField& field = monoText(u"abcd");
    field.setSelection(1, 3);
    field.setSelection(0, 0);
    EXPECT_EQ(field.lastSelStart(), 1);
    EXPECT_EQ(field.lastSelEnd(), 3);
    field.setSelection(1, 1);
    field.setSelection(0, 0, false, true);
    EXPECT_EQ(field.lastSelStart(), 0);
    EXPECT_EQ(field.lastSelEnd(), 0);
}

TEST_F(SelectionTest, PointQueries)
{
    struct Case {
        const char* name;
        double x, y;
        int64_t atPoint, nearest;
        int32_t line;
    };
    // Points in pixels, moved by (1, -1) for a record field of version 10:
    // x pixel 3 is 80 twips (cell 0), 20 is 420 (past "ab", cell 3 of
    // "abcdef"); y pixel 5 is line 0, 15 line 1, 80 below the lines but
    // inside the field.
    const Case cases[] = {
        {"FirstCell", 3, 5, 0, 0, 0},
        {"RightOfAShortLine", 20, 5, -1, 2, 0},
        {"InsideTheLongLine", 20, 15, 6, 6, 1},
        {"BelowTheLastLine", 3, 80, 3, 9, 1},
        {"LeftOfTheField", -5, 5, -1, 0, -1},
        {"AboveTheField", 3, -5, -1, 0, -1},
    };
    RichEditField& field = monoText(u"ab\rabcdef");
    for (const Case& c : cases) {
        EXPECT_EQ(field.getCharIndexAtPoint(c.x, c.y), c.atPoint) << c.name;
        EXPECT_EQ(field.getCharIndexNearestPoint(c.x, c.y), c.nearest) << c.name;
        EXPECT_EQ(field.getLineIndexAtPoint(c.x, c.y), c.line) << c.name;
    }
}

TEST_F(SelectionTest, PointConversionAndCornersByVersion)
{
    // x pixel 5 lands on cell 1's left edge (120) with (x + 1) and in cell 0
    // (80) with (x - 1); record fields from version 9 add 40 twips to the
    // corners of a cell.
    struct Case {
        int32_t version;
        int64_t atPoint;
        int32_t left, top;
    };
    for (const Case& c : {Case{10, 1, 160, 40}, Case{9, 1, 160, 40}, Case{8, 0, 120, 0}}) {
        RichEditField& field = monoText(u"abc", c.version);
        EXPECT_EQ(field.getCharIndexAtPoint(5, 5), c.atPoint) << c.version;
        SRECT cell;
        ASSERT_TRUE(field.getCharBoundaries(1, cell, false)) << c.version;
        EXPECT_EQ(cell.xmin, c.left) << c.version;
        EXPECT_EQ(cell.xmax, c.left + 120) << c.version;
        EXPECT_EQ(cell.ymin, c.top) << c.version;
        EXPECT_EQ(cell.ymax, c.top + 240) << c.version;
    }
}

TEST_F(SelectionTest, CharBoundaries)
{
    RichEditField& field = monoText(u"a\rb\rc\rd\re\rf", 10, 600);
    SRECT cell;
    EXPECT_FALSE(field.getCharBoundaries(-1, cell, false));
    EXPECT_FALSE(field.getCharBoundaries(11, cell, false)) << "the end has a caret but no cell";
    EXPECT_FALSE(field.getCharBoundaries(11, cell, true)) << "the last line is below the view";
    field.setScrollV(3);
    ASSERT_EQ(field.scrollV(), 3);
    EXPECT_FALSE(field.getCharBoundaries(0, cell, false)) << "a line scrolled out of view";
    EXPECT_TRUE(field.getCharBoundaries(6, cell, false));
    EXPECT_TRUE(field.getCharBoundaries(11, cell, true));
    EXPECT_EQ(cell.xmin, cell.xmax);
}

TEST_F(SelectionTest, ParagraphQueries)
{
    RichEditField& field = monoText(u"ab\rcde\r\rf");
    struct Case {
        int64_t index, first, end, length;
        int32_t line;
    };
    const Case cases[] = {{0, 0, 2, 3, 0}, {2, 0, 2, 3, 0}, {4, 3, 6, 4, 1}, {7, 7, 7, 1, 2}, {8, 8, 9, 1, 3},
                          {9, 8, 9, 1, -1}, {10, -1, -1, -1, -1}, {-1, -1, -1, -1, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(field.getFirstCharInParagraph(c.index), c.first) << c.index;
        EXPECT_EQ(field.paragraphEndOf(c.index), c.end) << c.index;
        EXPECT_EQ(field.getParagraphLength(c.index), c.length) << c.index;
        EXPECT_EQ(field.getLineIndexOfChar(c.index), c.line) << c.index;
    }
}

} // namespace
} // namespace coreplayer::test
