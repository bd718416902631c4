// A TextField given a StyleSheet by script: the field refuses edits while
// the sheet is attached, the methods a sheet forbids raise 2009, and a
// sheet's new styles format again every field that uses it.

#include <string>

#include "api/ApiIndices.h"
#include "api/text/StyleSheetObject.h"
#include "api/text/TextFieldObject.h"
#include "platform/host/clipboard/Clipboard.h"
#include "player/core/player/CorePlayer.h"
#include "player/display/DisplayList.h"
#include "player/display/DisplayListManager.h"
#include "player/display/RichEdit.h"
#include "player/display/SObject.h"
#include "player/text/field/RichEditField.h"
#include "tests/api/ScriptProbeFixture.h"
#include "vm/core/Toplevel.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

class TextFieldStyleSheetApiTest : public ScriptProbeFixture {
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

    Atom made(uint32_t classId)
    {
        Atom object = razuvez::undefinedAtom;
        asMovie([&] {
            Atom argv[1] = {PlayerToplevel::from(toplevel)->apiClass(classId)->toAtom()};
            return object = razuvez::atomObject(argv[0])->construct(0, argv);
        });
        return hold(razuvez::atomObject(object))->toAtom();
    }

    std::string assign(Atom object, const char* name, Atom value)
    {
        return asMovie([&] {
            toplevel->setPublicProperty(object, core->internCString(name), value);
            return get(object, name);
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
    RichEditField& engine(Atom field) { return *static_cast<TextFieldObject*>(razuvez::atomObject(field))->field(); }
};

TEST_F(TextFieldStyleSheetApiTest, ASheetMakesAnInputFieldRefuseTypingAndPastingUntilItIsDetached)
{
    host::InProcessClipboard clipboard;
    host::Clipboard::install(&clipboard);
    clipboard.setPlainText("q", 10);
    const Atom field = made(classes::zephyl_text_TextField);
    const Atom sheet = made(classes::zephyl_text_StyleSheet);
    assign(field, "type", str("input"));
    assign(field, "text", str("ab"));
    RichEditField& shown = engine(field);

    EXPECT_EQ(assign(field, "styleSheet", sheet), "[object StyleSheet]");
    EXPECT_EQ(asMovie([&] { return razuvez::booleanAtom(get(field, "styleSheet") == sheet); }), "true");
    shown.setSelection(2, 2);
    shown.typeChar('x');
    EXPECT_FALSE(shown.performEditCommand("Paste"));
    EXPECT_EQ(read(field, "text"), "ab");

    EXPECT_EQ(assign(field, "styleSheet", razuvez::nullObjectAtom), "null");
    EXPECT_EQ(read(field, "text"), "ab") << "detaching leaves the text";
    shown.setSelection(2, 2);
    shown.typeChar('x');
    EXPECT_TRUE(shown.performEditCommand("Paste"));
    EXPECT_EQ(read(field, "text"), "abxq");
    host::Clipboard::install(nullptr);
}

TEST_F(TextFieldStyleSheetApiTest, WhatASheetFormsMayNotBeChangedAroundIt)
{
    const Atom field = made(classes::zephyl_text_TextField);
    assign(field, "htmlText", str("<p>ab</p>"));
    assign(field, "styleSheet", made(classes::zephyl_text_StyleSheet));
    const Atom format = made(classes::zephyl_text_TextFormat);
    const std::string refused = "Error: Error #2009";
    EXPECT_EQ(assign(field, "defaultTextFormat", format), refused);
    struct Case {
        const char* method;
        std::initializer_list<Atom> arguments;
    };
    const Case cases[] = {
        {"appendText", {str("c")}},
        {"replaceText", {razuvez::intAtom(0), razuvez::intAtom(1), str("c")}},
        {"replaceSelectedText", {str("c")}},
        {"setTextFormat", {format}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(invoke(field, c.method, c.arguments), refused) << c.method;
    EXPECT_EQ(read(field, "text"), "ab");
}

TEST_F(TextFieldStyleSheetApiTest, NewStylesFormatEveryFieldUsingTheSheetAgain)
{
    player->displayLists().add(movie->displayList());
    const Atom root = static_cast<razuvez::VmObject*>(movie->displayNode()->getScriptObject())->toAtom();
    const Atom sheet = made(classes::zephyl_text_StyleSheet);
    const Atom other = made(classes::zephyl_text_StyleSheet);
    const Atom fields[] = {made(classes::zephyl_text_TextField), made(classes::zephyl_text_TextField),
                           made(classes::zephyl_text_TextField)};
    const Atom sheets[] = {sheet, sheet, other};
    for (int i = 0; i < 3; ++i) {
        invoke(root, "addChild", {fields[i]});
        assign(fields[i], "styleSheet", sheets[i]);
        assign(fields[i], "htmlText", str("<p>ab</p>"));
    }

    invoke(sheet, "parseCSS", {str("p { color: #FF0000 }")});
    const char* colours[] = {"16711680", "16711680", "0"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(asMovie([&] { return get(call(fields[i], "getTextFormat", {}), "color"); }), colours[i]) << i;
        EXPECT_EQ(read(fields[i], "htmlText"), "<p>ab</p>") << "the HTML reads as it was set";
    }
    player->displayLists().remove(movie->displayList());
}

} // namespace
} // namespace coreplayer::api
