// A TextField given a StyleSheet by script: the field refuses edits while
// the sheet is attached, the methods a sheet forbids raise 2009, and a
// sheet's new styles format again every field that uses it.

#include <string>

#include "api/ApiIndices.h"
#include "api/text/StyleSheetObject.h"
#include "host/clipboard/Clipboard.h"
#include "player/core/player/CorePlayer.h"
#include "player/display/DisplayList.h"
#include "player/display/DisplayListManager.h"
#include "player/display/SObject.h"
#include "tests/api/text/TextFieldScriptFixture.h"
#include "vm/core/Toplevel.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

class TextFieldStyleSheetApiTest : public TextFieldScriptFixture {
protected:
    // The property's value after the assignment, or the assignment's error.
    std::string assign(Atom object, const char* name, Atom value)
    {
        // The assignment and the read back share one asMovie call: an error in the assignment
        // skips the read, and its text becomes the answer.
        return asMovie([&] {
            toplevel->setPublicProperty(object, core->internCString(name), value);
            return get(object, name);
        });
    }
};

TEST_F(TextFieldStyleSheetApiTest, ASheetMakesAnInputFieldRefuseTypingAndPastingUntilItIsDetached)
{
    // The clipboard is a local that is installed by pointer, so it must be uninstalled before the
    // test returns.
    host::InProcessClipboard clipboard;
    host::Clipboard::install(&clipboard);
    clipboard.setPlainText("q", 10);
    const Atom field = newObject(classes::zephyl_text_TextField);
    const Atom sheet = newObject(classes::zephyl_text_StyleSheet);
    assign(field, "type", str("input"));
    assign(field, "text", str("ab"));
    // This one reference serves the whole test, across the sheet being attached and detached.
    RichEditField& shown = engine(field);

    EXPECT_EQ(assign(field, "styleSheet", sheet), "[object StyleSheet]");
    // Any style sheet reads as "[object StyleSheet]", so the atoms are compared to show that it is
    // this very sheet.
    EXPECT_EQ(asMovie([&] { return razuvez::booleanAtom(get(field, "styleSheet") == sheet); }), "true");
    shown.setSelection(2, 2);
    // typeChar gives no answer that is checked here; the unchanged "ab" read below is what shows
    // that the x was refused.
    shown.typeChar('x');
    EXPECT_FALSE(shown.performEditCommand("Paste"));
    EXPECT_EQ(read(field, "text"), "ab");

    EXPECT_EQ(assign(field, "styleSheet", razuvez::nullObjectAtom), "null");
    EXPECT_EQ(read(field, "text"), "ab") << "detaching leaves the text";
    // With the caret at 2, after "ab", the typed x gives "abx" and moves the caret on, so the
    // pasted q ends up last: "abxq".
    shown.setSelection(2, 2);
    shown.typeChar('x');
    EXPECT_TRUE(shown.performEditCommand("Paste"));
    EXPECT_EQ(read(field, "text"), "abxq");
    host::Clipboard::install(nullptr);
}

TEST_F(TextFieldStyleSheetApiTest, WhatASheetFormsMayNotBeChangedAroundIt)
{
    const Atom field = newObject(classes::zephyl_text_TextField);
    // The text goes in while the field has no sheet, so the "ab" read at the end is text from
    // before the sheet was attached.
    assign(field, "htmlText", str("<p>ab</p>"));
    assign(field, "styleSheet", newObject(classes::zephyl_text_StyleSheet));
    const Atom format = newObject(classes::zephyl_text_TextFormat);
    const std::string refused = "Error: Error #2009";
    EXPECT_EQ(assign(field, "defaultTextFormat", format), refused);
    struct Case {
        const char* method;
        // The braces in the declaration of cases keep the lists' arrays alive as long as cases
        // itself. A Case given its arguments by a later assignment would point at an array already
        // gone.
        std::initializer_list<Atom> arguments;
    };
    const Case cases[] = {
        {"appendText", {str("c")}},
        {"replaceText", {i(0), i(1), str("c")}},
        {"replaceSelectedText", {str("c")}},
        {"setTextFormat", {format}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(invoke(field, c.method, c.arguments), refused) << c.method;
    // One read after all the refused calls is enough: had one of them changed the text, it would
    // no longer be "ab".
    EXPECT_EQ(read(field, "text"), "ab");
}

TEST_F(TextFieldStyleSheetApiTest, NewStylesFormatEveryFieldUsingTheSheetAgain)
{
    // The movie's display list is registered only for this test; the remove at the end must stay
    // paired with this add.
    player->displayLists().add(movie->displayList());
    const Atom root = static_cast<razuvez::VmObject*>(movie->displayNode()->getScriptObject())->toAtom();
    const Atom sheet = newObject(classes::zephyl_text_StyleSheet);
    const Atom other = newObject(classes::zephyl_text_StyleSheet);
    const Atom fields[] = {newObject(classes::zephyl_text_TextField), newObject(classes::zephyl_text_TextField),
                           newObject(classes::zephyl_text_TextField)};
    // The first two fields share a sheet and the third has another, so the third shows that new
    // styles stay with the fields of their own sheet.
    const Atom sheets[] = {sheet, sheet, other};
    for (int i = 0; i < 3; ++i) {
        invoke(root, "addChild", {fields[i]});
        // The sheet is attached before the HTML is set and has no styles yet, so the colour seen
        // later can only come from parseCSS.
        assign(fields[i], "styleSheet", sheets[i]);
        assign(fields[i], "htmlText", str("<p>ab</p>"));
    }

    invoke(sheet, "parseCSS", {str("p { color: #FF0000 }")});
    // #FF0000 is 0xFF0000, which script reads as the number 16711680; the third field keeps 0.
    const char* colours[] = {"16711680", "16711680", "0"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(asMovie([&] { return get(call(fields[i], "getTextFormat", {}), "color"); }), colours[i]) << i;
        EXPECT_EQ(read(fields[i], "htmlText"), "<p>ab</p>") << "the HTML reads as it was set";
    }
    player->displayLists().remove(movie->displayList());
}

} // namespace
} // namespace coreplayer::api
