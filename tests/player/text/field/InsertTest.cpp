// Insertion: typed characters through the script's text-input event,
// maxChars, the restrict set and the embedded font's glyphs by case,
// line breaks splitting lines, empty insertions by version, overwrite
// mode and the re-breaking of wrapped paragraphs.

#include <gtest/gtest.h>

#include "FieldEditDoubles.h"
#include "FieldTestSupport.h"

namespace coreplayer::test {
namespace {

class InsertTest : public FieldFixture {
protected:
    // The default width of 4000 twips holds 33 cells of 120, so the short texts here break only
    // where they carry a line break; the wrapping test passes its own width. A caller giving
    // options replaces the default and must name multiline again.
    RichEditField& monoInput(int32_t version = 10, const std::string& options = "multiline", int32_t width = 4000)
    {
        return placedField(monoFont() + "edit_text 2 bounds 0 " + std::to_string(width) + " 0 2000 font 1 height 240 outlines "
                               + options,
                           version);
    }

    // Each UTF-16 unit goes through typeChar on its own, as a single key press, and the results
    // are dropped; tests that need the return value call typeChar directly.
    static void type(RichEditField& field, const std::u16string& keys)
    {
        for (const char16_t key : keys)
            field.typeChar(uint16_t(key));
    }
};

TEST_F(InsertTest, TypingStopsAtMaxCharsButPastingDoesNot)
{
    RichEditField& field = monoInput();
    field.setMaxChars(5);
    type(field, u"abcdefg");
    EXPECT_EQ(linesOf(field), "abcde");
    // The second argument false marks the text as not typed, so the full field still takes it: the
    // five typed characters plus three put the caret at 8.
    field.insertText(u"xyz", false);
    EXPECT_EQ(linesOf(field), "abcdexyz");
    EXPECT_EQ(field.selEnd(), 8);
}

TEST_F(InsertTest, TypingMeetsTheRestrictSetByCase)
{
    RichEditField& field = monoInput();
    const std::u16string smallLetters = u"a-z";
    field.setRestrict(&smallLetters);
    // H lies outside a-z but h lies inside, so it goes in as h; 1 has no other case to try.
    type(field, u"H1i");
    EXPECT_EQ(linesOf(field), "hi") << "a capital passes as its small letter, a digit is dropped";
    field.insertText(u"A1", false);
    EXPECT_EQ(linesOf(field), "hiA1") << "untyped text ignores the restrict set";
}

TEST_F(InsertTest, AnEmptiedPatternRestrictsTypingAsTheWholeTextCheckDoes)
{
    // From version 9 an empty pattern lets only line breaks in; before, a
    // pattern emptied by script allows everything, typed or checked.
    struct Case {
        int32_t version;
        std::string cells;
    };
    for (const Case& c : {Case{9, "\\r|"}, Case{8, "a1\\r|"}}) {
        RichEditField& field = monoInput(c.version);
        const std::u16string pattern = u"a-z";
        const std::u16string empty;
        field.setRestrict(&pattern);
        // The pattern is set before it is emptied because the version 8 rule concerns a pattern
        // emptied by script. The field must still count as restricted afterwards, which the ASSERT
        // makes sure of before anything is typed.
        field.setRestrict(&empty);
        ASSERT_TRUE(field.hasRestrict()) << c.version;
        // Passing true sends the whole string through the typing rules at once. In version 9 only
        // the break survives, giving a broken line and an empty one after it; in version 8 all
        // three characters stay.
        field.insertText(u"a1\r", true);
        EXPECT_EQ(linesOf(field), c.cells) << c.version;
    }
}

TEST_F(InsertTest, TypedLettersFollowTheGlyphsOfTheEmbeddedFont)
{
    struct Case {
        const char* name;
        int32_t version;
        bool typed;
        std::u16string text;
        std::string cells;
    };
    // The font has glyphs for A, B and C alone. Typing tries the capital of a glyphless small
    // letter, so ab becomes AB, while version 5 text that is set gets no such second try: the a of
    // a#B is dropped along with the #.
    const Case cases[] = {
        {"SmallLetterWithoutGlyphTypesItsCapital", 10, true, u"ab", "AB"},
        {"GlyphlessCharacterIsDroppedWhenTyped", 10, true, u"A#", "A"},
        {"GlyphlessCharacterStaysWhenSetIn6", 6, false, u"a#", "a#"},
        {"GlyphlessCharacterIsDroppedWhenSetIn5", 5, false, u"a#B", "B"},
        {"LineBreaksPassWithoutGlyphs", 10, true, u"A\rB", "A\\r|B"},
    };
    for (const Case& c : cases) {
        RichEditField& field = placedField(dejaVuFont(3, "ABC") + "edit_text 2 bounds 0 4000 0 2000 font 1 height 240 outlines multiline",
                                           c.version);
        field.insertText(c.text, c.typed);
        EXPECT_EQ(linesOf(field), c.cells) << c.name;
    }
}

TEST_F(InsertTest, ALineBreakSplitsTheLineAtTheCaret)
{
    for (const std::u16string brk : {u"\r", u"\n"}) {
        RichEditField& field = monoInput();
        field.insertText(u"abcd", false);
        field.setSelection(2, 2);
        field.insertText(brk, false);
        EXPECT_EQ(linesOf(field), brk == u"\r" ? "ab\\r|cd" : "ab\\n|cd");
        EXPECT_EQ(field.selEnd(), 3);
        // The text is now five units long, the break included, so 5 is its end. Adding four more
        // units gives the length of 9, and their two breaks turn two lines into four.
        field.setSelection(5, 5);
        field.insertText(u"e\rf\r", false);
        EXPECT_EQ(field.lineCount(), 4) << "text ending with a break gets an empty last line";
        EXPECT_EQ(field.textLength(), 9);
    }
}

TEST_F(InsertTest, AnEmptyInsertionDeletesTheSelectionFrom8)
{
    for (const int32_t version : {7, 8}) {
        RichEditField& field = monoInput(version);
        field.insertText(u"abcd", false);
        // The selection covers bc. Version 7 ignores the empty insertion and keeps both letters;
        // version 8 replaces them with nothing.
        field.setSelection(1, 3);
        field.insertText(u"", false);
        EXPECT_EQ(linesOf(field), version >= 8 ? "ad" : "abcd") << version;
    }
}

TEST_F(InsertTest, ACancelledTextInputLeavesTheText)
{
    RichEditField& field = monoInput();
    RecordingScriptEvents script;
    field.setScriptEvents(&script);
    EXPECT_TRUE(field.typeChar('a'));
    // From here the script cancels each text event. The refused key is still heard, which is why
    // two events are recorded though only one letter is in the text.
    script.refuseText = true;
    EXPECT_FALSE(field.typeChar('b'));
    EXPECT_EQ(linesOf(field), "a");
    ASSERT_EQ(script.heard.size(), 2u);
    EXPECT_EQ(script.heard[1].type, "textInput");
    EXPECT_EQ(script.heard[1].text, u"b");
    EXPECT_TRUE(script.heard[1].cancelable);
}

TEST_F(InsertTest, OlderContentTypesWithoutTheEvent)
{
    RichEditField& field = monoInput(5);
    RecordingScriptEvents script;
    // Refusal is switched on so that an event sent by mistake would show twice: in the recorded
    // list and in the missing letter.
    script.refuseText = true;
    field.setScriptEvents(&script);
    EXPECT_TRUE(field.typeChar('a'));
    EXPECT_EQ(linesOf(field), "a");
    EXPECT_TRUE(script.heard.empty());
}

TEST_F(InsertTest, AReadOnlyFieldTakesNoTyping)
{
    RichEditField& field = monoInput(10, "multiline read_only");
    // The result tells whether the script let the key through, not whether text went in: it is
    // true here although the field stays empty.
    EXPECT_TRUE(field.typeChar('a'));
    EXPECT_EQ(field.textLength(), 0);
}

TEST_F(InsertTest, OverwriteReplacesASurrogatePairAsOneCharacter)
{
    RichEditField& field = monoInput();
    TestWindow window;
    window.toggleInsertMode();
    field.setInputHost(&window);
    // The emoji takes two UTF-16 units, so the text starts with five. Typing x at 1 replaces both
    // halves and leaves four units; y then overwrites the single unit b, and the length stays 4.
    field.insertText(u"a\U0001F600bc", false);
    field.setSelection(1, 1);
    field.typeChar('x');
    EXPECT_EQ(linesOf(field), "axbc");
    field.typeChar('y');
    EXPECT_EQ(linesOf(field), "axyc");
    EXPECT_EQ(field.textLength(), 4);
}

TEST_F(InsertTest, WrappedParagraphsBreakAgainFromTheLineBefore)
{
    // Ten cells fit a line: a space typed into the second line's word lets
    // its head rise to the first line, through the line before the edit from
    // version 7 on and through the version 6 editing rule before.
    struct Case {
        int32_t version;
        std::string lines;
    };
    for (const Case& c : {Case{10, "aaaaa bb |bbbbbb"}, Case{7, "aaaaa bb |bbbbbb"}, Case{6, "aaaaa bb |bbbbbb"}}) {
        RichEditField& field = monoInput(c.version, "multiline word_wrap", 1280);
        field.insertText(u"aaaaa bbbbbbbb", false);
        ASSERT_EQ(linesOf(field), "aaaaa |bbbbbbbb") << c.version;
        // Offset 8 lies after the second b. The space makes a short word of bb, and aaaaa, bb and
        // their two spaces fill nine cells of the first line; the six letters left do not fit
        // behind them.
        field.setSelection(8, 8);
        field.typeChar(' ');
        EXPECT_EQ(linesOf(field), c.lines) << c.version;
    }
}

} // namespace
} // namespace coreplayer::test
