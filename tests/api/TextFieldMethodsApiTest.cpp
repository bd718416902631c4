// The methods of a script TextField: formats of ranges and their index
// rules, runs, replacing text without moving the selection, lines and
// their metrics, the selection script asks for, the input method's typed
// text, and the "change" and "scroll" events the field sends.

#include <string>

#include "api/ApiIndices.h"
#include "api/text/TextFieldObject.h"
#include "api/text/TextFormatObject.h"
#include "player/display/DisplayList.h"
#include "player/display/RichEdit.h"
#include "player/display/SObject.h"
#include "player/text/field/RichEditField.h"
#include "tests/api/MessageTexts.h"
#include "tests/api/ScriptProbeFixture.h"
#include "vm/core/Toplevel.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

class TextFieldMethodsApiTest : public ScriptProbeFixture {
protected:
    // The shell installs the field engine for edit texts; the tests do as it does.
    void SetUp() override
    {
        RichEdit::installFactory(RichEditField::createFor);
        ScriptProbeFixture::SetUp();
    }
    void TearDown() override
    {
        ScriptProbeFixture::TearDown();
        RichEdit::installFactory(nullptr);
    }

    // Constructs an object of the given API class without arguments. The assignment inside the
    // closure keeps the atom, since asMovie itself returns text.
    Atom newObject(uint32_t classId)
    {
        Atom made = razuvez::undefinedAtom;
        asMovie([&] {
            Atom argv[1] = {PlayerToplevel::from(toplevel)->apiClass(classId)->toAtom()};
            return made = razuvez::atomObject(argv[0])->construct(0, argv);
        });
        return hold(razuvez::atomObject(made))->toAtom();
    }
    Atom newField(const char* text = "")
    {
        const Atom field = newObject(classes::zephyl_text_TextField);
        set(field, "text", str(text));
        return field;
    }
    // Sets a property without reading it back and drops asMovie's text, so a setter that raises
    // goes unreported. It suits preparation; a test of the setter needs the answer.
    void set(Atom object, const char* name, Atom value)
    {
        asMovie([&] {
            toplevel->setPublicProperty(object, core->internCString(name), value);
            return razuvez::undefinedAtom;
        });
    }
    std::string read(Atom object, const char* name)
    {
        return asMovie([&] { return get(object, name); });
    }
    std::string invoke(Atom object, const char* name, std::initializer_list<Atom> arguments)
    {
        return asMovie([&] { return call(object, name, arguments); });
    }
    Atom i(int32_t value) { return razuvez::intAtom(value); }
    TextFieldObject* object(Atom field) { return static_cast<TextFieldObject*>(razuvez::atomObject(field)); }
    RichEditField& engine(Atom field) { return *object(field)->field(); }
};

TEST_F(TextFieldMethodsApiTest, FormatIndexesFollowTheRangeRules)
{
    const MessageTexts messages(core);
    const Atom empty = newField();
    // Without arguments even an empty field has a format to give, but naming index 0 asks for a
    // character that does not exist.
    EXPECT_EQ(invoke(empty, "getTextFormat", {}), "[object TextFormat]");
    EXPECT_EQ(invoke(empty, "getTextFormat", {i(0)}), "RangeError: Error #2006: The supplied index is out of bounds.");
    const Atom field = newField("abcdef");
    struct Case {
        int32_t begin;
        int32_t end;
        const char* outcome;
    };
    // With six characters, -1 stands for an index that was not given, while -2 is out of bounds. A
    // lone begin must name a character, so 5 passes and 6 fails. The end is exclusive, so 0 to 6
    // covers the whole text, 0 to 7 runs past it, and 0 to 0 is refused because it holds nothing.
    const Case cases[] = {
        {-1, -1, "[object TextFormat]"}, {0, 6, "[object TextFormat]"}, {5, -1, "[object TextFormat]"},
        {-2, -1, "RangeError: Error #2006: The supplied index is out of bounds."},
        {6, -1, "RangeError: Error #2006: The supplied index is out of bounds."},
        {0, 0, "RangeError: Error #2006: The supplied index is out of bounds."},
        {0, 7, "RangeError: Error #2006: The supplied index is out of bounds."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(invoke(field, "getTextFormat", {i(c.begin), i(c.end)}), c.outcome) << c.begin << ".." << c.end;
}

TEST_F(TextFieldMethodsApiTest, SetTextFormatWithOneIndexFormatsOneCharacter)
{
    const Atom field = newField("abcdef");
    const Atom format = newObject(classes::zephyl_text_TextFormat);
    set(format, "bold", razuvez::trueAtom);
    set(format, "size", i(30));
    // One index, 3, means the range 3 to 4, so only the "d" becomes bold and 30 in size.
    EXPECT_EQ(invoke(field, "setTextFormat", {format, i(3)}), "undefined");
    // Asks for one character at a time, since a longer range with mixed values would answer null
    // and hide which character changed.
    for (int32_t index = 0; index < 6; ++index) {
        const std::string bold = asMovie([&] { return get(call(field, "getTextFormat", {i(index), i(index + 1)}), "bold"); });
        EXPECT_EQ(bold, index == 3 ? "true" : "false") << index;
    }
    EXPECT_EQ(asMovie([&] { return get(call(field, "getTextFormat", {}), "bold"); }), "null") << "the range disagrees";
    EXPECT_EQ(asMovie([&] { return get(call(field, "getTextFormat", {i(3), i(4)}), "size"); }), "30");
    // Formatting the middle character splits the text into three runs: "abc", "d" and "ef".
    EXPECT_EQ(asMovie([&] { return get(call(field, "getTextRuns", {}), "length"); }), "3");
}

TEST_F(TextFieldMethodsApiTest, TextRunsRefuseAReversedRangeAndAreEmptyForNoText)
{
    const MessageTexts messages(core);
    // A begin of 5 after an end of 2 raises here, whereas replaceText quietly ignores a reversed
    // range.
    EXPECT_EQ(invoke(newField("abcdef"), "getTextRuns", {i(5), i(2)}),
              "ArgumentError: Error #2005: Parameter 0 is of the incorrect type. Should be type TextField.");
    EXPECT_EQ(asMovie([&] { return get(call(newField(), "getTextRuns", {}), "length"); }), "0");
    // The run's end is exclusive, so a single run over "ab" ends at 2, the length of the text.
    const std::string endIndex =
        asMovie([&] { return get(razuvez::atomObject(call(newField("ab"), "getTextRuns", {}))->getByIndex(0), "endIndex"); });
    EXPECT_EQ(endIndex, "2");
}

TEST_F(TextFieldMethodsApiTest, ReplaceTextKeepsTheSelectionNumbers)
{
    const Atom field = newField("abcdef");
    engine(field).setSelection(2, 4, true);
    // A reversed range and a negative begin are ignored: the call answers undefined and the text
    // stays as it was.
    EXPECT_EQ(invoke(field, "replaceText", {i(5), i(2), str("x")}), "undefined");
    EXPECT_EQ(invoke(field, "replaceText", {i(-1), i(2), str("x")}), "undefined");
    EXPECT_EQ(read(field, "text"), "abcdef");
    // Inserting in front moves the text but not the selection's numbers. The range 2 to 4 covered
    // "cd" before and covers "bc" afterwards.
    invoke(field, "replaceText", {i(0), i(0), str("x")});
    EXPECT_EQ(read(field, "text"), "xabcdef");
    EXPECT_EQ(engine(field).selStart(), 2);
    EXPECT_EQ(engine(field).selEnd(), 4);
    // The end is exclusive, so 1 to 3 removes "ab" from "xabcdef" and keeps the "c".
    invoke(field, "replaceText", {i(1), i(3), str("")});
    EXPECT_EQ(read(field, "text"), "xcdef");
    invoke(field, "appendText", {str("!")});
    EXPECT_EQ(read(field, "text"), "xcdef!");
    const MessageTexts messages(core);
    EXPECT_EQ(invoke(field, "replaceText", {i(0), i(0), razuvez::nullObjectAtom}),
              "TypeError: Error #2007: Parameter text must be non-null.");
}

TEST_F(TextFieldMethodsApiTest, LinesComeBackWithTheirBreakAndMetrics)
{
    const MessageTexts messages(core);
    const Atom field = newField("one\ntwo");
    EXPECT_EQ(invoke(field, "getLineText", {i(0)}), "one\r");
    EXPECT_EQ(invoke(field, "getLineText", {i(1)}), "two");
    EXPECT_EQ(invoke(field, "getLineText", {i(2)}), "RangeError: Error #2006: The supplied index is out of bounds.");
    EXPECT_EQ(invoke(field, "getLineLength", {i(0)}), "4");
    EXPECT_EQ(invoke(field, "getLineOffset", {i(1)}), "4");
    EXPECT_EQ(invoke(field, "getLineIndexOfChar", {i(5)}), "1");
    // Index 7 equals the length of the text, so no character is there. This lookup answers -1,
    // while asking for a line that does not exist raises.
    EXPECT_EQ(invoke(field, "getLineIndexOfChar", {i(7)}), "-1");
    EXPECT_EQ(invoke(field, "getFirstCharInParagraph", {i(6)}), "4");
    // The argument is a character index, not a paragraph number: character 1 lies in "one" with
    // its break, hence 4. The second paragraph, "two", would give 3.
    EXPECT_EQ(invoke(field, "getParagraphLength", {i(1)}), "4");
    EXPECT_EQ(invoke(field, "getLineMetrics", {i(0)}), "[object TextLineMetrics]");
    EXPECT_EQ(invoke(field, "getLineMetrics", {i(-1)}), "RangeError: Error #2006: The supplied index is out of bounds.");
}

TEST_F(TextFieldMethodsApiTest, AnUnfocusedFieldRemembersTheSelectionScriptAsksFor)
{
    const Atom field = newField("abcdef");
    // The field is on no display list and has no focus, so these reads must give back what script
    // asked for. The range 1 to 3 excludes its end, giving "bc".
    invoke(field, "setSelection", {i(1), i(3)});
    EXPECT_EQ(read(field, "selectionBeginIndex"), "1");
    EXPECT_EQ(read(field, "selectionEndIndex"), "3");
    EXPECT_EQ(read(field, "selectedText"), "bc");
    invoke(field, "setSelection", {i(2), i(2)});
    EXPECT_EQ(read(field, "caretIndex"), "2") << "an empty selection is remembered too";
}

TEST_F(TextFieldMethodsApiTest, TypedTextOfTheInputMethodInsertsAndSendsChange)
{
    const Atom field = newField("ab");
    set(field, "type", str("input"));
    EXPECT_EQ(invoke(atomOf(root), "addChild", {field}), "[object TextField]");
    DisplayList* list = root->getTargetDisplayList();
    // Typing needs all of the set-up above: an input type, a place on the display list and the
    // focus. The caret is then put behind "ab", which is where the typed letter must appear.
    list->applyFocus(object(field)->displayNode(), true);
    engine(field).setSelection(2, 2, true);
    add(field, "change", listener("change"));
    EXPECT_TRUE(object(field)->imeDispatchTextInput(u"c"));
    EXPECT_EQ(read(field, "text"), "abc");
    // Fatal on failure, because back() on an empty journal is undefined.
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ(journal.back().substr(0, 6), "change");
    set(field, "type", str("dynamic"));
    // The field still has the focus here, so the change of type alone makes it refuse the text,
    // and the return value tells the caller so.
    EXPECT_FALSE(object(field)->imeDispatchTextInput(u"d")) << "a dynamic field takes no typing";
}

} // namespace
} // namespace coreplayer::api
