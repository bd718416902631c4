// Keys, edit commands and the clipboard of a focused field: the binding
// and command tables, the permission tests, paste's line breaks by version
// and field kind, and what the phone's clipboard allows.

#include <gtest/gtest.h>

#include "FieldEditDoubles.h"
#include "FieldTestSupport.h"
#include "host/clipboard/Clipboard.h"
#include "player/core/player/ZephylKey.h"
#include "player/text/field/EditCommandTable.h"

namespace coreplayer::test {
namespace {

// Sets flags[0], which tells a special key's id from a character's code, then shift, control, alt
// and command in flags 1 to 4. That order is not the order of the bits in the binding mask.
ZephylKey specialKey(uint32_t id, bool shift = false, bool control = false, bool alt = false, bool command = false)
{
    ZephylKey key;
    key.code = id;
    key.flags[0] = true;
    key.flags[1] = shift;
    key.flags[2] = control;
    key.flags[3] = alt;
    key.flags[4] = command;
    return key;
}

// Here the code is the typed UTF-16 unit itself, and command is the one modifier that can be set.
ZephylKey characterKey(char16_t unit, bool command = false)
{
    ZephylKey key;
    key.code = unit;
    key.flags[4] = command;
    return key;
}

class EditCommandsTest : public FieldFixture {
protected:
    void TearDown() override
    {
        // The installed clipboard is a local of the test and the install is global, so it is taken
        // out here even when an ASSERT leaves the test early. Otherwise the next test would start
        // with a pointer to a clipboard that no longer exists.
        host::Clipboard::install(nullptr);
        FieldFixture::TearDown();
    }

    // The options go at the end of the edit_text record, so an empty string makes a plain
    // single-line input field. The version is that of the content, on which paste depends.
    RichEditField& textField(const std::string& options = "multiline", int32_t version = 10, const std::u16string& text = u"")
    {
        RichEditField& field = placedField("edit_text 2 bounds 0 4000 0 4000 " + options, version);
        if (!text.empty())
            setText(field, text);
        return field;
    }

    std::u16string textOf(const RichEditField& field) { return field.copyText(0, field.textLength(), std::nullopt); }
};

TEST_F(EditCommandsTest, TablesHoldEveryCommandAndBinding)
{
    // The counts pin the size of both tables, so adding or removing an entry means changing them
    // here too.
    EXPECT_EQ(EditCommandTable::commands().size(), 45u);
    EXPECT_EQ(EditCommandTable::bindings().size(), 53u);
    for (const KeyBinding& binding : EditCommandTable::bindings())
        EXPECT_NE(EditCommandTable::instance().find(binding.command), nullptr) << binding.command;
    // The address is compared and not only the name, so two commands under one name would fail:
    // find can return just one of them.
    for (const EditCommand& command : EditCommandTable::commands())
        EXPECT_EQ(EditCommandTable::instance().find(command.name), &command) << command.name;
    // The hash ignores case but the lookup does not: "copy" has the same hash as "Copy" and still
    // must not find it.
    EXPECT_EQ(EditCommandTable::hashName("copy"), EditCommandTable::hashName("Copy"));
    EXPECT_EQ(EditCommandTable::instance().find("copy"), nullptr);
}

TEST_F(EditCommandsTest, SpecialKeysByBinding)
{
    struct Case {
        const char* name;
        ZephylKey key;
        const char* command;
    };
    // Shift makes no difference to the space bar, with or without alt. With the arrows and end it
    // picks the command that extends the selection.
    const Case cases[] = {
        {"space", specialKey(32), "InsertSpace"},
        {"shift space", specialKey(32, true), "InsertSpace"},
        {"alt space", specialKey(32, false, false, true), "InsertNonBreakingSpace"},
        {"alt shift space", specialKey(32, true, false, true), "InsertNonBreakingSpace"},
        {"command up", specialKey(14, false, false, false, true), "MoveToBeginningOfDocument"},
        {"home", specialKey(3), "MoveToBeginningOfDocument"},
        {"control left", specialKey(1, false, true), "MoveToBeginningOfLine"},
        {"alt shift up", specialKey(14, true, false, true), "MoveToBeginningOfParagraphAndModifySelection"},
        {"alt up", specialKey(14, false, false, true), "MoveBackwardAndToBeginningOfParagraph"},
        {"shift end", specialKey(4, true), "MoveToEndOfDocumentAndModifySelection"},
        {"control shift alt left is unbound", specialKey(1, true, true, true), nullptr},
    };
    for (const Case& c : cases) {
        // The mask has control as 1, alt as 2, shift as 4 and command as 8. Alt shift space is
        // therefore 2 + 4 = 6, and control shift alt left is 7, which has no binding.
        uint32_t mask = (c.key.flags[2] ? 1 : 0) | (c.key.flags[3] ? 2 : 0) | (c.key.flags[1] ? 4 : 0) | (c.key.flags[4] ? 8 : 0);
        const char* command = EditCommandTable::commandForKey(c.key.code, mask);
        // A null command is a valid expectation here, since EXPECT_STREQ takes two null pointers
        // as equal.
        EXPECT_STREQ(command, c.command) << c.name;
    }
}

TEST_F(EditCommandsTest, KeysTypeMoveAndRefuse)
{
    RichEditField& field = textField("multiline", 10, u"ab\ncd");
    // The line break counts as one position, so 5 is the end of the text. The non-breaking space
    // typed next makes the end 6.
    field.setSelection(5, 5);
    EXPECT_TRUE(field.handleKeyDown(specialKey(32, true, false, true)));
    EXPECT_EQ(textOf(field), u"ab\ncd\u00a0");
    EXPECT_TRUE(field.handleKeyDown(specialKey(14, false, false, false, true)));
    EXPECT_EQ(field.selEnd(), 0);
    field.setSelection(6, 6);
    EXPECT_TRUE(field.handleKeyDown(specialKey(3)));
    EXPECT_EQ(field.selEnd(), 0);
    // The refused key must leave the text alone as well: the check after the next key finds one x
    // and not two.
    EXPECT_FALSE(field.handleKeyDown(characterKey(u'x', true))) << "a character with command";
    EXPECT_TRUE(field.handleKeyDown(characterKey(u'x')));
    EXPECT_EQ(textOf(field), u"xab\ncd\u00a0");
    EXPECT_FALSE(field.handleKeyDown(specialKey(1, true, true, true))) << "unbound";

    RichEditField& single = textField("", 10, u"ab");
    single.setSelection(2, 2);
    EXPECT_FALSE(single.handleKeyDown(specialKey(13))) << "enter in a single line";
    EXPECT_EQ(textOf(single), u"ab");

    // A read-only field still takes keys that move the selection and refuses those that type.
    RichEditField& dynamic = textField("read_only", 10, u"abc");
    dynamic.setSelection(2, 2);
    EXPECT_TRUE(dynamic.handleKeyDown(specialKey(1, true)));
    // Extending moves only the end of the selection and leaves its start where it was, so the end
    // can be less than the start, here 1 against 2.
    EXPECT_EQ(dynamic.selStart(), 2);
    EXPECT_EQ(dynamic.selEnd(), 1);
    EXPECT_FALSE(dynamic.handleKeyDown(characterKey(u'z')));
    EXPECT_EQ(textOf(dynamic), u"abc");
}

TEST_F(EditCommandsTest, PermissionsByFieldAndClipboard)
{
    struct Case {
        const char* name;
        const char* options;
        bool inProcess;
        bool canCopy, canCut, canClear, canPaste;
    };
    // With no clipboard installed the field works against the phone's, which lets it copy but
    // neither cut nor paste, while clearing needs no clipboard. A password field keeps its text
    // from being copied or cut but can be cleared and pasted into.
    const Case cases[] = {
        {"phone clipboard, input field", "multiline", false, true, false, true, false},
        {"in-process clipboard, input field", "multiline", true, true, true, true, true},
        {"password field", "password", true, false, false, true, true},
        {"read-only field", "read_only", true, true, false, false, false},
    };
    for (const Case& c : cases) {
        host::InProcessClipboard clipboard;
        host::Clipboard::install(c.inProcess ? &clipboard : nullptr);
        // Gives the in-process rows something to paste, so that a refusal comes from the field and
        // not from an empty clipboard.
        clipboard.setPlainText("q", 10);
        RichEditField& field = textField(c.options, 10, u"abc");
        field.setSelection(0, 2);
        EXPECT_EQ(field.canCopy(), c.canCopy) << c.name;
        EXPECT_EQ(field.canCut(), c.canCut) << c.name;
        EXPECT_EQ(field.canClear(), c.canClear) << c.name;
        EXPECT_EQ(field.canPaste(), c.canPaste) << c.name;
        // This comes last because a paste that succeeds replaces the selection the other checks
        // rely on.
        EXPECT_EQ(field.performEditCommand("Paste"), c.canPaste) << c.name;
        // The clipboard ends with this pass of the loop, so it must be taken out before then.
        host::Clipboard::install(nullptr);
    }
    RichEditField& field = textField("multiline", 10, u"abc");
    field.setSelection(1, 1);
    EXPECT_FALSE(field.canCopy()) << "an empty selection";
}

TEST_F(EditCommandsTest, CutKeepsTheTextWhereTheClipboardStoresNothing)
{
    RichEditField& field = textField("multiline", 10, u"abc");
    field.setSelection(0, 2);
    // No clipboard is installed yet. Cut must fail before it removes anything, or the text would
    // be lost with no copy of it.
    EXPECT_FALSE(field.performEditCommand("Cut"));
    EXPECT_EQ(textOf(field), u"abc");

    host::InProcessClipboard clipboard;
    host::Clipboard::install(&clipboard);
    // The selection is still 0 to 2, because the refused cut left it in place, so this one takes
    // "ab" and leaves "c".
    EXPECT_TRUE(field.performEditCommand("Cut"));
    EXPECT_EQ(textOf(field), u"c");
    EXPECT_EQ(clipboard.plainText(10), "ab");
    field.setSelection(1, 1);
    EXPECT_TRUE(field.performEditCommand("Paste"));
    EXPECT_EQ(textOf(field), u"cab");
}

TEST_F(EditCommandsTest, PasteTakesLineBreaksByVersionAndFieldKind)
{
    struct Case {
        const char* name;
        const char* options;
        int32_t version;
        const char* cells;
    };
    // The pasted text has all three kinds of break: CR LF, a lone CR and a lone LF. From 13 only
    // the lone CR changes, version 10 keeps them all, and a single line drops them and joins the
    // letters.
    const Case cases[] = {
        {"multiline from 13: lone CR to LF", "multiline", 13, "a\\r\\nb\\nc\\nd"},
        {"multiline in 10: as it is", "multiline", 10, "a\\r\\nb\\rc\\nd"},
        {"single line: no breaks", "", 13, "abcd"},
    };
    for (const Case& c : cases) {
        host::InProcessClipboard clipboard;
        host::Clipboard::install(&clipboard);
        clipboard.setPlainText("a\r\nb\rc\nd", c.version);
        RichEditField& field = textField(c.options, c.version);
        EXPECT_TRUE(field.paste()) << c.name;
        std::string cells;
        // The codes are read from the cells of the laid-out lines, where CR and LF can be told
        // apart.
        for (int32_t i = 0; i < field.lineCount(); ++i) {
            for (int32_t j = 0; j < field.line(i).charCount(); ++j) {
                const uint16_t code = field.line(i).chars()[j].code;
                cells += code == 13 ? "\\r" : code == 10 ? "\\n" : std::string(1, char(code));
            }
        }
        EXPECT_EQ(cells, c.cells) << c.name;
        host::Clipboard::install(nullptr);
    }
}

TEST_F(EditCommandsTest, PasteIsTypedAndACancelledTextInputStopsIt)
{
    host::InProcessClipboard clipboard;
    host::Clipboard::install(&clipboard);
    clipboard.setPlainText("HELLO world", 10);
    RichEditField& field = textField("multiline max_length 5", 10);
    RecordingScriptEvents events;
    field.setScriptEvents(&events);
    const std::u16string restrict = u"a-z";
    field.setRestrict(&restrict);
    EXPECT_TRUE(field.paste());
    // Restrict turns the capitals into the small letters it allows, and the limit of 5 ends the
    // text after "hello".
    EXPECT_EQ(textOf(field), u"hello") << "restrict and maxChars apply";
    // One event is sent for the whole paste and carries the clipboard's text as it was, before
    // restrict and max_length change it.
    ASSERT_EQ(events.heard.size(), 1u);
    EXPECT_EQ(events.heard[0].type, "textInput");
    EXPECT_EQ(events.heard[0].text, u"HELLO world");
    events.refuseText = true;
    // Selecting all five characters makes room under max_length 5, so only the listener's refusal
    // can stop this paste.
    field.setSelection(0, 5);
    EXPECT_FALSE(field.paste());
    EXPECT_EQ(textOf(field), u"hello");
    // The listener is a local of the test, while the field lives until the fixture is torn down,
    // so the field must let go of it here.
    field.setScriptEvents(nullptr);
}

TEST_F(EditCommandsTest, CopyAndSelectAll)
{
    host::InProcessClipboard clipboard;
    host::Clipboard::install(&clipboard);
    RichEditField& field = textField("multiline", 10, u"ab\ncd");
    field.setScrollH(0);
    EXPECT_TRUE(field.performEditCommand("SelectAll"));
    EXPECT_EQ(field.selStart(), 0);
    EXPECT_EQ(field.selEnd(), 5);
    EXPECT_TRUE(field.performEditCommand("Copy"));
    // The field holds its line break as LF, and the copied text has CR in its place.
    EXPECT_EQ(clipboard.plainText(10), "ab\rcd");
    RichEditField& password = textField("password", 10, u"secret");
    // With text selected, the copy can fail only because this is a password field.
    password.setSelection(0, 6);
    EXPECT_FALSE(password.performEditCommand("Copy"));
    RichEditField& unselectable = textField("no_select", 10, u"ab");
    EXPECT_FALSE(unselectable.performEditCommand("SelectAll"));
}

} // namespace
} // namespace coreplayer::test
