// Deleting, moving the caret, composing through an input method and
// focus: surrogate pairs kept whole, word moves over runs of spaces and
// hyphens, vertical moves that keep their first x, and which entry
// points are typed input.

#include <gtest/gtest.h>

#include <functional>

#include "FieldEditDoubles.h"
#include "FieldTestSupport.h"

namespace coreplayer::test {
namespace {

// Each test edits a field made by monoText and reads it back with linesOf, which joins lines with
// "|" and spells a carriage return as "\r". Caret positions count UTF-16 units, and a carriage
// return takes one.
class EditingTest : public FieldFixture {
protected:
    RichEditField& monoText(const std::u16string& text, int32_t version = 10, const std::string& options = "multiline",
                            int32_t height = 2000)
    {
        RichEditField& field = placedField(monoFont() + "edit_text 2 bounds 0 4000 0 " + std::to_string(height)
                                               + " font 1 height 240 outlines " + options,
                                           version);
        // The false marks this as text set by code, not typed, so it fills even a read_only field,
        // which a test below relies on.
        field.insertText(text, false);
        return field;
    }
};

TEST_F(EditingTest, DeletionKeepsSurrogatePairsWhole)
{
    RichEditField& field = monoText(u"a\U0001F600b");
    // The text is four units: a at 0, the pair at 1 and 2, b at 3. Position 3 is just behind the
    // pair, so one backward delete has to take two units and leave the caret at 1.
    field.setSelection(3, 3);
    field.backwardDelete();
    EXPECT_EQ(linesOf(field), "ab");
    EXPECT_EQ(field.selEnd(), 1);
    field.insertText(u"\U0001F600", false);
    field.setSelection(1, 1);
    field.forwardDelete();
    EXPECT_EQ(linesOf(field), "ab");
}

TEST_F(EditingTest, DeletionAcrossLinesJoinsThem)
{
    for (const int32_t version : {10, 6}) {
        RichEditField& field = monoText(u"ab\rcd\ref", version);
        // The range 1 to 4 covers b, the carriage return and c, so the first two lines become
        // "ad".
        field.setSelection(1, 4);
        field.backwardDelete();
        EXPECT_EQ(linesOf(field), "ad\\r|ef") << version;
        EXPECT_EQ(field.selEnd(), 1) << version;
        field.deleteRange(2, 2);
        EXPECT_EQ(linesOf(field), "ad\\r|ef") << "deleting nothing changes nothing";
    }
}

TEST_F(EditingTest, AReadOnlyFieldDeletesNothing)
{
    RichEditField& field = monoText(u"abc", 10, "multiline read_only");
    // With the caret behind the text, both deletions would have something to remove if the field
    // allowed it.
    field.setSelection(3, 3);
    field.backwardDelete();
    field.deleteWordBackward();
    EXPECT_EQ(linesOf(field), "abc");
}

TEST_F(EditingTest, WordMovesTreatSpacesAndHyphensAsPartOfTheBreak)
{
    // Positions: ab 0, spaces 2 and 3, hyphens 4 and 5, cd 6, space 8, ef 9, end 11. The first
    // move right passes ab and both spaces to 4, the next passes the hyphens, cd and the space to
    // 9. Going left, the step from 6 crosses hyphens, spaces and ab at once.
    RichEditField& field = monoText(u"ab  --cd ef");
    field.setSelection(0, 0);
    std::vector<int64_t> right;
    for (int i = 0; i < 4; ++i) {
        field.moveRight(true, false);
        right.push_back(field.selEnd());
    }
    EXPECT_EQ(right, (std::vector<int64_t>{4, 9, 11, 11}));
    std::vector<int64_t> left;
    for (int i = 0; i < 4; ++i) {
        field.moveLeft(true, false);
        left.push_back(field.selEnd());
    }
    EXPECT_EQ(left, (std::vector<int64_t>{9, 6, 0, 0}));
    field.setSelection(11, 11);
    field.deleteWordBackward();
    EXPECT_EQ(linesOf(field), "ab  --cd ");
    field.setSelection(0, 0);
    // Forward deletion stops at the end of the word, so both spaces stay, although moveRight from
    // 0 goes on to 4.
    field.deleteWordForward();
    EXPECT_EQ(linesOf(field), "  --cd ");
}

TEST_F(EditingTest, CharacterMovesCollapseOrExtend)
{
    RichEditField& field = monoText(u"abcdef");
    field.setSelection(2, 4);
    // Without extending, the move only collapses the selection and takes no further step, so the
    // result is 2 and not 1 or 3.
    field.moveLeft(false, false);
    EXPECT_EQ(field.selStart(), 2);
    EXPECT_EQ(field.selEnd(), 2) << "a selection collapses to its left end";
    field.moveRight(false, true);
    field.moveRight(false, true);
    EXPECT_EQ(field.selStart(), 2);
    EXPECT_EQ(field.selEnd(), 4);
    field.moveToLineEnd(false);
    EXPECT_EQ(field.selEnd(), 6);
    // The caret goes from 6 to 0 while the anchor stays, so selStart may be greater than selEnd.
    field.moveToLineStart(true);
    EXPECT_EQ(field.selStart(), 6);
    EXPECT_EQ(field.selEnd(), 0);
}

TEST_F(EditingTest, VerticalMovesKeepTheirFirstX)
{
    RichEditField& field = monoText(u"abcdef\rab\rabcdef");
    // The lines start at 0, 7 and 10. Column 5 does not exist in the short line, so the caret
    // stops at 9, its end. The next move down returns to column 5, which is 10 + 5 = 15; had 9 set
    // a new x, it would be 12.
    field.setSelection(5, 5);
    field.moveUp(false);
    EXPECT_EQ(field.selEnd(), 5) << "up from the first line stays";
    field.moveDown(false);
    EXPECT_EQ(field.selEnd(), 9) << "the end of the short line";
    field.moveDown(false);
    EXPECT_EQ(field.selEnd(), 15) << "back at the first x";
    field.moveUp(true);
    EXPECT_EQ(field.selStart(), 15);
    EXPECT_EQ(field.selEnd(), 9);
}

TEST_F(EditingTest, PageMoves)
{
    std::u16string text;
    for (int i = 0; i < 10; ++i)
        text += i ? u"\rline" : u"line";
    RichEditField& field = monoText(text, 10, "multiline", 600);
    const int32_t visible = field.visibleLineCount();
    ASSERT_GE(visible, 1);
    // Each line takes five units with its carriage return, so 41 is the second position of the
    // ninth line. Paging twice gets to the end even if a page is a single line.
    field.setSelection(5 * 8 + 1, 5 * 8 + 1);
    field.pageDown(false);
    field.pageDown(false);
    EXPECT_EQ(field.selEnd(), field.textLength()) << "the last page ends at the last line's end";
    field.setSelection(2, 2);
    field.pageUp(false);
    EXPECT_EQ(field.selEnd(), 0);
    EXPECT_EQ(field.scrollV(), 0);
}

TEST_F(EditingTest, ParagraphMoves)
{
    RichEditField& field = monoText(u"ab\rcde\rf");
    // The second paragraph holds positions 3 to 6. Its end is 6, in front of the carriage return,
    // not 7.
    field.setSelection(4, 4);
    field.moveToParagraphEnd();
    EXPECT_EQ(field.selEnd(), 6);
    field.moveToParagraphStart();
    EXPECT_EQ(field.selEnd(), 3);
    // This selection runs backwards. Extending to the end moves only selEnd, and extending to the
    // start moves only selStart.
    field.setSelection(5, 4);
    field.extendToParagraphEnd();
    EXPECT_EQ(field.selStart(), 5);
    EXPECT_EQ(field.selEnd(), 6);
    field.extendToParagraphStart();
    EXPECT_EQ(field.selStart(), 3);
}

TEST_F(EditingTest, CompositionIsSetEndedAndCommitted)
{
    RichEditField& field = monoText(u"ab");
    RecordingScriptEvents script;
    // Attached after the text was set, so the script records only what the composition causes.
    field.setScriptEvents(&script);
    field.setSelection(2, 2);
    // The two numbers count from the start of the composition: 2 + 1 puts the caret at 3.
    field.setComposition(u"xy", 1, 1);
    EXPECT_EQ(linesOf(field), "abxy");
    int64_t start = 0;
    int64_t end = 0;
    field.getComposition(start, end);
    EXPECT_EQ(start, 2);
    EXPECT_EQ(end, 4);
    EXPECT_EQ(field.selEnd(), 3);
    field.setComposition(u"xyz", 3, 3);
    EXPECT_EQ(linesOf(field), "abxyz");
    field.commitComposition(u"q");
    EXPECT_EQ(linesOf(field), "abq");
    // Neither setComposition call reports anything; the commit alone sends both events.
    EXPECT_EQ(script.types(), (std::vector<std::string>{"textInput", "change"}));
    field.getComposition(start, end);
    EXPECT_EQ(start, end);
}

TEST_F(EditingTest, ACancelledCommitRemovesTheComposedText)
{
    for (const int32_t version : {10, 7}) {
        RichEditField& field = monoText(u"ab", version);
        RecordingScriptEvents script;
        // The script cancels textInput. The composed text was already in the field, so it has to
        // be taken out again, and no change follows.
        script.refuseText = true;
        field.setScriptEvents(&script);
        field.setSelection(2, 2);
        field.setComposition(u"xy", 2, 2);
        field.commitComposition(u"xy");
        EXPECT_EQ(linesOf(field), "ab") << version;
        EXPECT_EQ(script.types(), (std::vector<std::string>{"textInput"})) << version;
    }
}

TEST_F(EditingTest, RestrictAndMaxCharsApplyToTypedInputOnly)
{
    // One way for text to enter a field, with the content expected afterwards.
    struct Case {
        const char* name;
        std::function<void(RichEditField&)> enter;
        std::string cells;
    };
    const std::u16string text = u"ABCD1";
    const Case cases[] = {
        {"Typing", [&](RichEditField& f) { for (const char16_t key : text) f.typeChar(key); }, "abc"},
        {"TypedInsertion", [&](RichEditField& f) { f.insertText(text, true); }, "abc"},
        {"CompositionEnd", [&](RichEditField& f) { f.endComposition(text); }, "abc"},
        {"CompositionCommit",
         [&](RichEditField& f) {
             // The composed q is replaced by the commit and must not use up one of the three
             // characters, or only "ab" would fit.
             f.setComposition(u"q", 1, 1);
             f.commitComposition(text);
         },
         "abc"},
        {"SetText", [&](RichEditField& f) { f.insertText(text, false); }, "ABCD1"},
        {"CompositionInProgress", [&](RichEditField& f) { f.setComposition(text, 0, 0); }, "ABCD1"},
    };
    const std::u16string smallLetters = u"a-z";
    for (const Case& c : cases) {
        RichEditField& field = monoText(u"");
        // The restriction turns capitals into small letters, and the limit of three then cuts
        // "abcd" to "abc". Both are set on an empty field before the text enters.
        field.setRestrict(&smallLetters);
        field.setMaxChars(3);
        c.enter(field);
        EXPECT_EQ(linesOf(field), c.cells) << c.name;
    }
}

TEST_F(EditingTest, FocusLossRemembersAndCollapsesTheSelection)
{
    for (const bool alwaysShow : {false, true}) {
        RichEditField& field = monoText(u"abcd");
        RecordingScriptEvents script;
        field.setScriptEvents(&script);
        field.setAlwaysShowSelection(alwaysShow);
        field.setSelection(1, 3);
        field.setFocus(false);
        // The old range is remembered whether or not the selection stays shown, so
        // restoreSelection gives 1 to 3 in both rounds.
        EXPECT_EQ(field.lastSelStart(), 1);
        EXPECT_EQ(field.lastSelEnd(), 3);
        EXPECT_EQ(field.selEnd(), alwaysShow ? 3 : 0) << alwaysShow;
        field.restoreSelection();
        EXPECT_EQ(field.selStart(), 1);
        EXPECT_EQ(field.selEnd(), 3);
    }
}

TEST_F(EditingTest, TheCaretIsRevealedOnlyWhileNativeInputIsActive)
{
    RichEditField& field = monoText(u"abcd");
    TestWindow window;
    field.setInputHost(&window);
    list->setFocusNode(lastNode);
    field.setSelection(2, 2);
    EXPECT_TRUE(window.revealed.empty());
    window.nativeInput = true;
    field.setSelection(3, 3);
    ASSERT_EQ(window.revealed.size(), 1u);
    EXPECT_EQ(window.revealed[0].xmin, window.revealed[0].xmax) << "a caret is a line";
    // Native input is still active here, so the missing focus alone must keep the count at one.
    list->setFocusNode(nullptr);
    field.setSelection(1, 1);
    EXPECT_EQ(window.revealed.size(), 1u) << "not for a field without the focus";
}

} // namespace
} // namespace coreplayer::test
