// A TextField made by script shows a dynamic, selectable, empty field of
// 100 by 100 pixels that takes HTML; every property reads back what its
// setter stores, refuses null and unknown names with the script errors,
// and keeps the engine's flags, colours, scroll and render settings in step.

#include <string>
#include <vector>

#include "api/ApiIndices.h"
#include "api/text/TextFieldObject.h"
#include "player/core/player/CorePlayer.h"
#include "player/display/DisplayList.h"
#include "player/display/PlatformView.h"
#include "player/display/SCharacter.h"
#include "player/display/RichEdit.h"
#include "player/display/SObject.h"
#include "player/text/field/RichEditField.h"
#include "tests/api/MessageTexts.h"
#include "tests/api/ScriptProbeFixture.h"
#include "vm/core/Toplevel.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

// A window's view whose text input script turns on and off.
class TextInputView final : public PlatformView {
public:
    PlatformBitmap* platformBitmap() override { return nullptr; }
    bool textInputEnabled() const override { return enabled; }
    // Counts calls, not transitions: setting the same value twice adds two. A count of 0 therefore
    // proves that the setter was never reached, which the enabled flag alone could not show.
    void setTextInputEnabled(bool on) override
    {
        enabled = on;
        ++changes;
    }
    bool enabled = false;
    int32_t changes = 0;
};

class TextFieldApiTest : public ScriptProbeFixture {
protected:
    // The shell installs the field engine for edit texts; the tests do as it does.
    void SetUp() override
    {
        // Installed before the base fixture is set up and removed after it is torn down, so the
        // factory is in place for as long as the base fixture's player state exists.
        RichEdit::installFactory(RichEditField::createFor);
        ScriptProbeFixture::SetUp();
    }
    void TearDown() override
    {
        ScriptProbeFixture::TearDown();
        RichEdit::installFactory(nullptr);
    }

    // Constructs a TextField in the movie's context and returns its atom. asMovie hands back only
    // text, either the result's string or the raised error, so the atom itself leaves the closure
    // through the captured variable.
    Atom newField()
    {
        Atom made = razuvez::undefinedAtom;
        const std::string answer = asMovie([&] {
            // The class sits in slot 0 as receiver; the count passed to construct covers only real
            // arguments, here none.
            Atom argv[1] = {PlayerToplevel::from(toplevel)->apiClass(classes::zephyl_text_TextField)->toAtom()};
            made = razuvez::atomObject(argv[0])->construct(0, argv);
            return made;
        });
        EXPECT_EQ(answer, "[object TextField]");
        return hold(razuvez::atomObject(made))->toAtom();
    }

    TextFieldObject* object(Atom field) { return static_cast<TextFieldObject*>(razuvez::atomObject(field)); }
    // Gives the live engine behind the script object, so a test can check flags and formats that
    // script cannot read. The atom must be a TextField that already has its field, since neither
    // step is checked.
    RichEditField& engine(Atom field) { return *object(field)->field(); }

    // Sets a property and reads it back inside one asMovie call. If the setter raises, the read is
    // skipped and the answer is the error's text, so a single string comparison covers stored,
    // adjusted and refused values.
    std::string assigned(Atom field, const char* name, Atom value)
    {
        return asMovie([&] {
            toplevel->setPublicProperty(field, core->internCString(name), value);
            return get(field, name);
        });
    }
    std::string read(Atom field, const char* name)
    {
        return asMovie([&] { return get(field, name); });
    }
    std::string invoke(Atom field, const char* name, std::initializer_list<Atom> arguments)
    {
        return asMovie([&] { return call(field, name, arguments); });
    }
    Atom num(double value) { return core->atomFromDouble(value); }
    Atom yes() { return razuvez::trueAtom; }
    Atom no() { return razuvez::falseAtom; }
};

TEST_F(TextFieldApiTest, AFieldMadeByScriptStartsDynamicSelectableEmptyAndOneHundredPixelsSquare)
{
    const Atom field = newField();
    // The values are the texts script would print: 16777215 is 0xffffff, white, and "null" is a
    // null restrict rather than a word. Vertical scrolling counts from 1 and horizontal scrolling
    // from 0, which is why the two defaults differ.
    const std::vector<std::pair<const char*, const char*>> expected = {
        {"width", "100"},     {"height", "100"},       {"type", "dynamic"},  {"selectable", "true"},
        {"text", ""},         {"htmlText", ""},        {"length", "0"},      {"multiline", "false"},
        {"wordWrap", "false"}, {"border", "false"},    {"background", "false"}, {"borderColor", "0"},
        {"backgroundColor", "16777215"}, {"autoSize", "none"}, {"maxChars", "0"}, {"restrict", "null"},
        {"scrollV", "1"},     {"scrollH", "0"},        {"mouseWheelEnabled", "false"},
        {"textInteractionMode", "normal"}, {"useRichTextClipboard", "false"}, {"displayAsPassword", "false"},
        {"embedFonts", "false"}, {"condenseWhite", "false"}, {"alwaysShowSelection", "false"},
        {"thickness", "0"},   {"sharpness", "0"},      {"selectedText", ""}, {"caretIndex", "0"}};
    for (const auto& [name, reads] : expected)
        EXPECT_EQ(read(field, name), reads) << name;
    // What script reads does not show how the engine is set up: a new field already takes HTML and
    // is read-only, in line with its dynamic type.
    RichEditField& shown = engine(field);
    EXPECT_TRUE(shown.flags() & RichEditField::kHtml);
    EXPECT_TRUE(shown.isReadOnly());
    EXPECT_FALSE(object(field)->isInputText());
    const SCharacter* record = object(field)->displayNode()->character();
    // Fatal on failure, because the next check dereferences the record.
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->id, SCharacter::kScriptTextId);
    const Atom second = newField();
    // Compares addresses, not contents: both fields must point at one shared record.
    EXPECT_EQ(object(second)->displayNode()->character(), record) << "the record is made once";
}

TEST_F(TextFieldApiTest, EveryPropertyReadsBackWhatItsSetterStoresOrRaises)
{
    struct Case {
        const char* property;
        Atom value;
        const char* reads;
    };
    const Atom null = razuvez::nullObjectAtom;
    // Colours lose their top byte, so 0x80123456 reads 0x123456, which is 1193046. Sharpness and
    // thickness are clamped, -1000 to -400 and 500 to 200, while a negative maxChars is kept.
    // Unknown names split two ways: antiAliasType and gridFitType fall back to "normal" and
    // "none", but autoSize and type raise. Names are case-sensitive, so "Center" and "Pixel" count
    // as unknown. A new, empty field still reads mouseWheelEnabled as false after it was set to
    // true.
    const Case cases[] = {
        {"alwaysShowSelection", yes(), "true"},
        {"antiAliasType", str("advanced"), "advanced"},
        {"antiAliasType", str("sharp"), "normal"},
        {"antiAliasType", null, "TypeError: Error #2007: Parameter antiAliasType must be non-null."},
        {"autoSize", str("center"), "center"},
        {"autoSize", str("Center"), "ArgumentError: Error #2008: Parameter autoSize must be one of the accepted values."},
        {"autoSize", null, "TypeError: Error #2007: Parameter autoSize must be non-null."},
        {"background", yes(), "true"},
        {"backgroundColor", num(0x80123456), "1193046"},
        {"border", yes(), "true"},
        {"borderColor", num(0xff00ff00), "65280"},
        {"condenseWhite", yes(), "true"},
        {"defaultTextFormat", null, "TypeError: Error #2007: Parameter format must be non-null."},
        {"displayAsPassword", yes(), "true"},
        {"embedFonts", yes(), "true"},
        {"gridFitType", str("subpixel"), "subpixel"},
        {"gridFitType", str("Pixel"), "none"},
        {"gridFitType", null, "TypeError: Error #2007: Parameter gridFitType must be non-null."},
        {"htmlText", null, "TypeError: Error #2007: Parameter text must be non-null."},
        {"maxChars", razuvez::intAtom(-3), "-3"},
        {"mouseWheelEnabled", yes(), "false"},
        {"multiline", yes(), "true"},
        {"restrict", str("a-z"), "a-z"},
        {"restrict", null, "null"},
        {"selectable", no(), "false"},
        {"sharpness", num(-1000), "-400"},
        {"sharpness", num(123.5), "123.5"},
        {"text", null, "TypeError: Error #2007: Parameter text must be non-null."},
        {"textColor", num(0xff336699), "3368601"},
        {"thickness", num(500), "200"},
        {"thickness", num(-7.25), "-7.25"},
        {"type", str("input"), "input"},
        {"type", str("Input"), "ArgumentError: Error #2008: Parameter type must be one of the accepted values."},
        {"type", null, "TypeError: Error #2007: Parameter type must be non-null."},
        {"useRichTextClipboard", yes(), "true"},
        {"wordWrap", yes(), "true"},
    };
    // The table expects whole error sentences with the parameter's name; tests without this object
    // compare only the part up to the error number.
    const MessageTexts messages(core);
    // A new field for each case keeps an earlier assignment from hiding a setter that stores
    // nothing.
    for (const Case& c : cases)
        EXPECT_EQ(assigned(newField(), c.property, c.value), c.reads) << c.property;
    const Atom field = newField();
    // NaN is neither below nor above a limit, so the clamp that turns -1000 into -400 has to let
    // it through.
    EXPECT_EQ(assigned(field, "sharpness", num(NAN)), "NaN") << "NaN is stored as given";
}

// The main movie's TextRenderer.antiAliasType wins over what each field
// asks for, until it is "default" again.
TEST_F(TextFieldApiTest, TheMoviesAntiAliasingOverrideDecidesWhatFieldsReport)
{
    // The override belongs to the movie on the player's main display list, so that list and its
    // root movie are set up before the renderer class is touched.
    DisplayList* shown = movie->displayList();
    shown->setRootMovie(movie);
    player->setMainDisplayList(shown);
    const Atom rendererClass = PlayerToplevel::from(toplevel)->apiClass(classes::zephyl_text_TextRenderer)->toAtom();
    const Atom advanced = newField();
    const Atom normal = newField();
    assigned(advanced, "antiAliasType", str("advanced"));
    assigned(normal, "antiAliasType", str("normal"));
    struct Case {
        const char* override;
        const char* advancedReads;
        const char* normalReads;
    };
    // "off" and "on" force both fields to one answer. "default" comes last because it shows that
    // the override never replaced what the fields stored: they differ again, advanced and normal,
    // without being assigned anew.
    const Case cases[] = {{"off", "normal", "normal"}, {"on", "advanced", "advanced"}, {"default", "advanced", "normal"}};
    for (const Case& c : cases) {
        // The property is static, so it is set on the class atom, not on an instance.
        asMovie([&] {
            toplevel->setPublicProperty(rendererClass, core->internCString("antiAliasType"), str(c.override));
            return razuvez::undefinedAtom;
        });
        EXPECT_EQ(read(advanced, "antiAliasType"), c.advancedReads) << c.override;
        EXPECT_EQ(read(normal, "antiAliasType"), c.normalReads) << c.override;
    }
    // Undoes the set-up above, so the player no longer refers to this list when the fixture is
    // torn down.
    player->setMainDisplayList(nullptr);
}

TEST_F(TextFieldApiTest, TextGivesCarriageReturnsAndRawTextLineFeeds)
{
    const Atom field = newField();
    // The two line feeds come back as carriage returns through text, yet getRawText below still
    // gives line feeds for the same content. Two breaks make three lines.
    EXPECT_EQ(assigned(field, "text", str("one\ntwo\nthree")), "one\rtwo\rthree");
    EXPECT_EQ(invoke(field, "getRawText", {}), "one\ntwo\nthree");
    EXPECT_EQ(read(field, "numLines"), "3");
}

TEST_F(TextFieldApiTest, ScrollVStartsAtOneAndClampsToMaxScrollV)
{
    const Atom field = newField();
    std::string lines;
    for (int32_t i = 0; i < 40; ++i)
        lines += "line\n";
    assigned(field, "text", str(lines.c_str()));
    const std::string most = read(field, "maxScrollV");
    EXPECT_EQ(assigned(field, "scrollV", razuvez::intAtom(1000)), most);
    EXPECT_EQ(assigned(field, "scrollV", razuvez::intAtom(0)), "1");
    EXPECT_EQ(std::stoi(read(field, "bottomScrollV")), engine(field).visibleLineCount()) << "counted from the top line";
}

TEST_F(TextFieldApiTest, ScrollHIsSetOnAWrappedOrUnselectableField)
{
    // Both conditions are switched on together, wrapping and no selection. The check is on the
    // engine's flag that a horizontal scroll was set, not on the offset that results.
    const Atom field = newField();
    assigned(field, "wordWrap", yes());
    assigned(field, "selectable", no());
    assigned(field, "scrollH", razuvez::intAtom(5));
    EXPECT_TRUE(engine(field).flags() & RichEditField::kScrollHSet);
}

TEST_F(TextFieldApiTest, TextColorRecoloursEveryRun)
{
    const Atom field = newField();
    // Two font tags give two runs of different colours, so a setter that changed only the first
    // run would fail in the loop below.
    assigned(field, "htmlText", str("<font color='#ff0000'>red</font><font color='#00ff00'>green</font>"));
    assigned(field, "textColor", num(0x0000ff));
    RichEditField& shown = engine(field);
    // charFormat on a character is an index that charFormatAt resolves. The engine keeps colours
    // with an alpha byte, so script's 0x0000ff is expected as the opaque 0xff0000ff.
    for (int64_t i = 0; i < shown.textLength(); ++i)
        EXPECT_EQ(shown.charFormatAt(shown.charAt(i)->charFormat).color, 0xff0000ffu) << i;
}

TEST_F(TextFieldApiTest, WordWrapMarksTheBoundsOnlyWhenItChanges)
{
    const Atom field = newField();
    RichEditField& shown = engine(field);
    assigned(field, "wordWrap", no());
    shown.calcAutoSizeBounds();
    // The flag is remembered, not assumed to be false, after the bounds have been computed.
    // Assigning the value the field already has must leave it as it was, and the later change to
    // true must leave it set.
    const bool before = shown.boundsChanged();
    assigned(field, "wordWrap", no());
    EXPECT_EQ(shown.boundsChanged(), before);
    assigned(field, "wordWrap", yes());
    EXPECT_TRUE(shown.boundsChanged());
}

// Only a field on a display list marks it when embedFonts is cleared.
TEST_F(TextFieldApiTest, ClearingEmbedFontsMarksTheDisplayListItIsShownOn)
{
    // The order of the steps matters: nothing in this test resets the flag, so the cases that must
    // not set it, a field off the list and switching embedFonts on, are checked before the one
    // that does.
    DisplayList* list = root->getTargetDisplayList();
    ASSERT_NE(list, nullptr);
    const Atom loose = newField();
    assigned(loose, "embedFonts", no());
    EXPECT_FALSE(list->deviceMatrixChanged()) << "not on the list";
    const Atom shown = newField();
    EXPECT_EQ(invoke(atomOf(root), "addChild", {shown}), "[object TextField]");
    assigned(shown, "embedFonts", yes());
    EXPECT_FALSE(list->deviceMatrixChanged());
    assigned(shown, "embedFonts", no());
    EXPECT_TRUE(list->deviceMatrixChanged());
}

TEST_F(TextFieldApiTest, TypeInputTurnsTheViewsTextInputOnOnlyForTheFocusedField)
{
    TextInputView view;
    DisplayList* list = root->getTargetDisplayList();
    ASSERT_NE(list, nullptr);
    // The list is given the address of a local variable, so the view is detached again at the end
    // of the test, before it goes out of scope.
    list->attachView(&view);
    const Atom focused = newField();
    const Atom other = newField();
    EXPECT_EQ(invoke(atomOf(root), "addChild", {focused}), "[object TextField]");
    EXPECT_EQ(invoke(atomOf(root), "addChild", {other}), "[object TextField]");
    // Focus is applied while both fields are still dynamic, so the changes of type that follow are
    // what reaches the view, not the arrival of focus.
    list->applyFocus(object(focused)->displayNode(), true);
    ASSERT_EQ(list->focusNode(), object(focused)->displayNode());
    EXPECT_EQ(assigned(other, "type", str("input")), "input");
    EXPECT_EQ(view.changes, 0) << "an unfocused field only changes its flags";
    EXPECT_TRUE(object(other)->isInputText());
    EXPECT_EQ(assigned(focused, "type", str("input")), "input");
    EXPECT_TRUE(view.enabled);
    EXPECT_EQ(assigned(focused, "type", str("dynamic")), "dynamic");
    EXPECT_FALSE(view.enabled);
    EXPECT_FALSE(object(focused)->isInputText());
    list->attachView(nullptr);
}

TEST_F(TextFieldApiTest, AnUnfocusedFieldReportsItsRememberedSelection)
{
    const Atom field = newField();
    assigned(field, "text", str("abcdef"));
    RichEditField& shown = engine(field);
    // The selection runs backwards, from 4 to 1, then is saved, and the live one is moved to 0.
    // Script still reads 1 and 4 in ascending order and the text "bcd", while the caret is 1, the
    // end set last. Answers taken from the live selection would be 0 and empty.
    shown.setSelection(4, 1, true);
    shown.saveSelection();
    shown.setSelection(0, 0, true);
    EXPECT_EQ(read(field, "selectionBeginIndex"), "1");
    EXPECT_EQ(read(field, "selectionEndIndex"), "4");
    EXPECT_EQ(read(field, "selectedText"), "bcd");
    EXPECT_EQ(read(field, "caretIndex"), "1");
}

TEST_F(TextFieldApiTest, ConstructionWhileThePlayerAbortsRaisesInvalidSwf)
{
    // newField is not used here because it expects construction to succeed. The flag is cleared
    // before the check, so the tear-down runs with a player that is no longer aborting.
    player->setAborting(true);
    const std::string answer = asMovie([&] {
        Atom argv[1] = {PlayerToplevel::from(toplevel)->apiClass(classes::zephyl_text_TextField)->toAtom()};
        return razuvez::atomObject(argv[0])->construct(0, argv);
    });
    player->setAborting(false);
    EXPECT_EQ(answer.substr(0, 28), "InvalidSWFError: Error #2136");
}

} // namespace
} // namespace coreplayer::api
