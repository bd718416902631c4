// The field as its display object sees it: made when the edit-text record is
// placed and owned by the node, its box the node's bounds, fitted to the text
// when the field sizes itself, and laid out again when the node is resized.

#include <gtest/gtest.h>

#include "FieldTestSupport.h"

namespace coreplayer::test {
namespace {

const std::string kMonoField = monoFont() + "edit_text 2 bounds 0 1240 0 2000 font 1 height 240 outlines read_only ";

TEST_F(FieldFixture, APlacedEditTextNodeOwnsAFieldReadFromItsRecord)
{
    RichEditField& field = placedField(kMonoField + "max_length 7 variable \"v\"");
    ASSERT_NE(lastNode, nullptr);
    EXPECT_EQ(lastNode->aux().textField, static_cast<RichEdit*>(&field));
    EXPECT_TRUE(field.isReadOnly());
    EXPECT_EQ(field.maxChars(), 7);
    EXPECT_EQ(field.variableName(), "v");
    const SRECT box = field.box();
    EXPECT_EQ(box.xmax, 1240);
    EXPECT_EQ(box.ymax, 2000);
}

TEST_F(FieldFixture, APlacedFieldShowsItsRecordsTextAsHtmlOnlyInAnHtmlField)
{
    struct Case {
        const char* options;
        const char* shown;
    };
    const Case cases[] = {
        {"html text \"<b>ab</b>\"", "ab"},
        {"html text \"<p>a</p><p>b</p>\"", "a\\n|b\\n|"},
        {"text \"<b>ab</b>\"", "<b>ab</b>"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        RichEditField& field = placedField(monoFont() + "edit_text 2 bounds 0 4000 0 2000 font 1 height 240 outlines "
                                           "multiline read_only " + c.options);
        EXPECT_EQ(linesOf(field), c.shown);
    }
    RichEditField& bold = placedField(monoFont() + "edit_text 2 bounds 0 4000 0 2000 font 1 height 240 outlines read_only "
                                      "html text \"a<b>b</b>\"");
    ASSERT_EQ(linesOf(bold), "ab");
    const ELine& line = bold.line(0);
    EXPECT_NE(line.chars()[0].charFormat, line.chars()[1].charFormat) << "the bold run has its own format";
}

TEST_F(FieldFixture, TheNodesBoundsFollowAFieldThatSizesItself)
{
    RichEditField& field = placedField(kMonoField + "auto_size");
    setText(field, u"ab");
    SRECT local;
    lastNode->getLocalBounds(true, local);
    // "ab" is 240 twips wide and high; 40 twips go round it.
    EXPECT_EQ(local.xmin, 0);
    EXPECT_EQ(local.xmax, 320);
    EXPECT_EQ(local.ymax, 320);

    RichEditField& fixed = placedField(kMonoField);
    setText(fixed, u"ab");
    lastNode->getLocalBounds(true, local);
    EXPECT_EQ(local.xmax, 1240) << "without auto-size the record's box stays";
    EXPECT_EQ(local.ymax, 2000);
}

TEST_F(FieldFixture, ANewBoxLaysTheTextOutAgain)
{
    RichEditField& field = placedField(monoFont() + "edit_text 2 bounds 0 1240 0 2000 font 1 height 240 outlines multiline word_wrap");
    setText(field, u"aaaa bbbb");
    field.requestLayout();
    EXPECT_EQ(linesOf(field), "aaaa bbbb");
    field.setBox(SRECT{0, 680, 0, 2000});
    field.requestLayout();
    EXPECT_EQ(field.layoutRect().xmax - field.layoutRect().xmin, 600) << "the box less its gutter";
    EXPECT_EQ(linesOf(field), "aaaa |bbbb");
}

} // namespace
} // namespace coreplayer::test
