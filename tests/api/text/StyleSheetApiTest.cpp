// A StyleSheet reached as script reaches it: CSS text merged by selector
// name or refused whole, styles kept as copies under lower-case names, each
// made into the TextFormat the attached fields look up, and the readers of
// colours and font family lists.

#include <algorithm>
#include <string>
#include <vector>

#include "api/ApiIndices.h"
#include "api/library/ApiScriptSupport.h"
#include "api/text/StyleSheetObject.h"
#include "player/text/TextFormatRecord.h"
#include "tests/api/MessageTexts.h"
#include "tests/api/ScriptProbeFixture.h"
#include "vm/core/Toplevel.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

// Drives a style sheet through its script methods and compares the results as text. Calls run
// inside asMovie, which answers with the result or the raised error as a string, so one comparison
// covers both outcomes. Objects that a test needs afterwards are carried out through captured
// variables. Styles and name lists are sorted before they are joined, which keeps the expected
// strings independent of enumeration order. The tests follow a style from CSS text to stored
// object to TextFormat, and look at the native lookup as well as the script side.
class StyleSheetApiTest : public ScriptProbeFixture {
protected:
    // The constructor runs as script, and the new object leaves the lambda through made because
    // asMovie itself gives back only text. The class text is compared first, so a constructor that
    // raised shows its error there.
    StyleSheetObject* newSheet()
    {
        Atom made = razuvez::undefinedAtom;
        const std::string answer = asMovie([&] {
            Atom argv[1] = {PlayerToplevel::from(toplevel)->apiClass(classes::zephyl_text_StyleSheet)->toAtom()};
            made = razuvez::atomObject(argv[0])->construct(0, argv);
            return made;
        });
        EXPECT_EQ(answer, "[object StyleSheet]");
        return static_cast<StyleSheetObject*>(hold(razuvez::atomObject(made)));
    }

    std::string invoke(StyleSheetObject* sheet, const char* name, std::initializer_list<Atom> arguments)
    {
        return asMovie([&] { return call(sheet->toAtom(), name, arguments); });
    }

    // A private method of the class called on the sheet.
    std::string invokePrivate(StyleSheetObject* sheet, uint32_t method, std::initializer_list<Atom> arguments)
    {
        // Binding by method index reaches a method that has no public name to call it by. As in a
        // normal call, argv[0] is the receiver and argc counts only what follows, which leaves
        // room for three arguments.
        return asMovie([&] {
            razuvez::VmObject* bound = boundMethod(toplevel, classes::zephyl_text_StyleSheet, method, sheet->toAtom());
            Atom argv[4] = {sheet->toAtom()};
            int32_t argc = 0;
            for (Atom argument : arguments)
                argv[++argc] = argument;
            return bound->call(argc, argv);
        });
    }

    Atom newObject(std::initializer_list<std::pair<const char*, Atom>> properties)
    {
        razuvez::VmObject* objectClass = toplevel->builtinClass(razuvez::Toplevel::kObjectClassId);
        Atom argv[1] = {objectClass->toAtom()};
        const Atom made = hold(razuvez::atomObject(objectClass->construct(0, argv)))->toAtom();
        for (const auto& [name, value] : properties)
            toplevel->setPublicProperty(made, core->internCString(name), value);
        return made;
    }

    // "name=value;" for each property of the object, by name.
    std::string described(Atom object)
    {
        // Null and plain values have no properties to walk, so their own text is returned; this is
        // how a missing style comes to read "null" in the tests.
        if (!razuvez::isObjectAtom(object) || !razuvez::atomObject(object))
            return text(object);
        razuvez::VmObject* from = razuvez::atomObject(object);
        std::vector<std::string> pairs;
        // Index 0 both starts the walk and ends it: nextIndex(0) gives the first property, and a
        // returned 0 means there are no more.
        for (int32_t i = from->nextIndex(0); i != 0; i = from->nextIndex(i))
            pairs.push_back(text(from->nameAtIndex(i)) + "=" + text(from->valueAtIndex(i)) + ";");
        // Sorting the finished pairs means { fontSize: 20, color: "#0000FF" } reads
        // "color=#0000FF;fontSize=20;" whichever property was set first.
        std::sort(pairs.begin(), pairs.end());
        std::string out;
        for (const std::string& pair : pairs)
            out += pair;
        return out;
    }

    // The sheet's style names, sorted and joined by ",".
    std::string names(StyleSheetObject* sheet)
    {
        std::string out;
        asMovie([&] {
            const Atom list = get(sheet->toAtom(), "styleNames");
            std::vector<std::string> each;
            const uint32_t count = uint32_t(razuvez::atomObject(list)->getLengthProperty());
            for (uint32_t i = 0; i < count; ++i)
                each.push_back(text(razuvez::atomObject(list)->getByIndex(i)));
            std::sort(each.begin(), each.end());
            for (const std::string& name : each)
                out += (out.empty() ? "" : ",") + name;
            return razuvez::undefinedAtom;
        });
        return out;
    }

    // If getStyle raises, copy is still undefined and the error text in answer is returned
    // instead. An empty style gives an empty string, which differs from the "null" of a style that
    // does not exist.
    std::string style(StyleSheetObject* sheet, const char* name)
    {
        Atom copy = razuvez::undefinedAtom;
        const std::string answer = asMovie([&] { return copy = call(sheet->toAtom(), "getStyle", {str(name)}); });
        return razuvez::isObjectAtom(copy) ? described(copy) : answer;
    }

    Atom num(double value) { return core->atomFromDouble(value); }
};

// Builds one rule with count selectors: 3 gives "s0, s1, s2 { color: #000000 }". It is used to
// probe the largest group the parser takes.
std::string selectorGroup(int32_t count)
{
    std::string text;
    for (int32_t i = 0; i < count; ++i)
        text += (i ? ", s" : "s") + std::to_string(i);
    return text + " { color: #000000 }";
}

TEST_F(StyleSheetApiTest, ParsedCssIsMergedByNameOrChangesNothing)
{
    struct Case {
        std::string css;
        const char* names;
        const char* name; // a style to read back, or null
        const char* style;
    };
    // Values keep the blank before a closing brace but not the text after a semicolon, so
    // "margin-left: 3;" gives "3" while "bold }" gives "bold ". A blank before the colon stays in
    // the property name, as in "fontSize ". Text that ends after a selector list, or just after
    // its opening brace, still yields empty styles, whereas text that ends inside a declaration is
    // refused. Sixteen selectors in a group are accepted and seventeen are not; the names sort as
    // text, so s10 comes right after s1.
    const Case cases[] = {
        {"P { color: #FF0000 }", "p", "p", "color=#FF0000 ;"},
        {"a:hover{text-decoration:underline}", "a:hover", "A:HOVER", "textDecoration=underline;"},
        {"h1 em { color: #FF0000 }", "", nullptr, nullptr},
        {"p { color }", "", nullptr, nullptr},
        {"p { color: #FF0000", "", nullptr, nullptr},
        {"p { font-size : 12px }", "p", "p", "fontSize =12px ;"},
        {"p, q {", "p,q", "q", ""},
        {"p, q,", "p,q", "p", ""},
        {"h1, h2 { margin-left: 3; font-weight: bold }", "h1,h2", "h2", "fontWeight=bold ;marginLeft=3;"},
        {selectorGroup(17), "", nullptr, nullptr},
        {selectorGroup(16), "s0,s1,s10,s11,s12,s13,s14,s15,s2,s3,s4,s5,s6,s7,s8,s9", "s15", "color=#000000 ;"},
    };
    for (const Case& c : cases) {
        // A new sheet for each case, so the names show what this text alone added. parseCSS
        // answers undefined for accepted and refused text alike, and only the names tell the two
        // apart.
        StyleSheetObject* sheet = newSheet();
        EXPECT_EQ(invoke(sheet, "parseCSS", {str(c.css.c_str())}), "undefined") << c.css;
        EXPECT_EQ(names(sheet), c.names) << c.css;
        if (c.name)
            EXPECT_EQ(style(sheet, c.name), c.style) << c.css;
    }
}

TEST_F(StyleSheetApiTest, ALaterTextReplacesAStyleWholeAndKeepsTheOthers)
{
    StyleSheetObject* sheet = newSheet();
    invoke(sheet, "parseCSS", {str("p { color: #FF0000; font-weight: bold } q { color: #00FF00 }")});
    // The second text names only p, and its single declaration replaces both earlier ones: color
    // and font-weight are gone, not merged. The third is refused, so q keeps the colour from the
    // first.
    invoke(sheet, "parseCSS", {str("p { font-style: italic }")});
    invoke(sheet, "parseCSS", {str("q { broken")});
    EXPECT_EQ(names(sheet), "p,q");
    EXPECT_EQ(style(sheet, "p"), "fontStyle=italic ;");
    EXPECT_EQ(style(sheet, "q"), "color=#00FF00 ;");
}

// The TextFormat a style makes, as the fields look it up.
TEST_F(StyleSheetApiTest, TransformMapsStylePropertiesOntoAFormat)
{
    const MessageTexts messages(core);
    struct Case {
        std::vector<std::pair<const char*, Atom>> style;
        const char* property;
        const char* reads;
    };
    const Atom null = razuvez::nullObjectAtom;
    // Each row sets one style property and reads one format property, not always the matching one.
    // Kerning reads false even when the style gives only a colour, because the format has it set
    // regardless. A colour must be text: "#FF0000 " gives 16711680, but the number 16711680 gives
    // 0. Sizes need a positive number, with the unit ignored, so "12px" is 12 while "0" and "-3"
    // give null. Alignment is case-sensitive and raises on other text, while an unknown decoration
    // or display just reads null. The name "fontSize " with its trailing blank is not recognised.
    const Case cases[] = {
        {{{"color", str("#FF0000 ")}}, "color", "16711680"},
        {{{"color", str("#FF0000 ")}}, "kerning", "false"},
        {{{"color", num(16711680)}}, "color", "0"},
        {{{"fontSize", str("12px")}}, "size", "12"},
        {{{"fontSize", str("0")}}, "size", "null"},
        {{{"fontSize", str("-3")}}, "size", "null"},
        {{{"textAlign", str("center")}}, "align", "center"},
        {{{"textAlign", str("Center")}}, "align",
         "ArgumentError: Error #2008: Parameter align must be one of the accepted values."},
        {{{"textDecoration", str("underline")}}, "underline", "true"},
        {{{"textDecoration", str("none")}}, "underline", "false"},
        {{{"textDecoration", str("blink")}}, "underline", "null"},
        {{{"marginLeft", str("0x10")}}, "leftMargin", "16"},
        {{{"marginRight", str("7pt")}}, "rightMargin", "7"},
        {{{"leading", str("2")}}, "leading", "2"},
        {{{"textIndent", str("-4")}}, "indent", "-4"},
        {{{"kerning", str("true")}}, "kerning", "true"},
        {{{"kerning", str("2")}}, "kerning", "true"},
        {{{"kerning", str("yes")}}, "kerning", "false"},
        {{{"letterSpacing", str("1.5")}}, "letterSpacing", "1.5"},
        {{{"fontFamily", str("Arial, \"Times New Roman\", sans-serif")}}, "font", "Arial,Times New Roman,_sans"},
        {{{"display", str("inline")}}, "display", "inline"},
        {{{"display", str("table")}}, "display", "null"},
        {{{"fontWeight", str("bold")}}, "bold", "true"},
        {{{"fontWeight", str("normal")}}, "bold", "false"},
        {{{"fontStyle", str("italic")}}, "italic", "true"},
        {{{"fontSize ", str("12px")}}, "size", "null"},
        {{{"color", null}}, "color", "null"},
    };
    StyleSheetObject* sheet = newSheet();
    for (const Case& c : cases) {
        const Atom styleObject = newObject({});
        for (const auto& [name, value] : c.style)
            toplevel->setPublicProperty(styleObject, core->internCString(name), value);
        const std::string answer = asMovie([&] {
            const Atom format = call(sheet->toAtom(), "transform", {styleObject});
            return get(format, c.property);
        });
        EXPECT_EQ(answer, c.reads) << c.style.front().first << " to " << c.property;
    }
    EXPECT_EQ(invoke(sheet, "transform", {null}), "null");
}

TEST_F(StyleSheetApiTest, StylesAreKeptAsCopiesUnderLowerCaseNames)
{
    StyleSheetObject* sheet = newSheet();
    const Atom title = newObject({{"color", str("#0000FF")}, {"fontSize", str("20")}});
    EXPECT_EQ(invoke(sheet, "setStyle", {str("Title"), title}), "undefined");
    // Changes the caller's object after it was stored; the sheet must still answer with the blue
    // it was given.
    toplevel->setPublicProperty(title, core->internCString("color"), str("#FF0000"));
    EXPECT_EQ(names(sheet), "title");
    EXPECT_EQ(style(sheet, "TITLE"), "color=#0000FF;fontSize=20;") << "the sheet kept a copy";
    // The comparison is by identity: two calls for the same name must give two different objects.
    // The write to the first one must not reach the sheet either, which the next check confirms.
    const std::string sameCopy = asMovie([&] {
        const Atom first = call(sheet->toAtom(), "getStyle", {str("title")});
        toplevel->setPublicProperty(first, core->internCString("color"), str("#00FF00"));
        return razuvez::booleanAtom(first == call(sheet->toAtom(), "getStyle", {str("title")}));
    });
    EXPECT_EQ(sameCopy, "false");
    EXPECT_EQ(style(sheet, "title"), "color=#0000FF;fontSize=20;");
    // The native lookup folds the case of the name just as getStyle does, and finds the format
    // made from the stored style.
    const TextFormatRecord* format = sheet->lookupStyleFormat("TiTlE");
    ASSERT_NE(format, nullptr);
    // Only the low 24 bits hold the red, green and blue compared here; the mask drops whatever the
    // top byte carries.
    EXPECT_EQ(format->color & 0xffffff, 0x0000ffu);
    EXPECT_EQ(format->size, 20);

    EXPECT_EQ(style(sheet, "missing"), "null");
    EXPECT_EQ(sheet->lookupStyleFormat("missing"), nullptr);
    // Text in place of a style object leaves no format to look up, whereas a null style, stored
    // next, does get one. That format has only the kerning bit set, so it fixes no colour, size or
    // font.
    invoke(sheet, "setStyle", {str("plain"), str("not a style")});
    EXPECT_EQ(sheet->lookupStyleFormat("plain"), nullptr);
    invoke(sheet, "setStyle", {str("empty"), razuvez::nullObjectAtom});
    const TextFormatRecord* empty = sheet->lookupStyleFormat("empty");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->setMask, uint32_t(TextFormatRecord::kKerning));

    // The first 22 characters hold the error class and number, which leaves the message wording
    // out of the comparison.
    EXPECT_EQ(invoke(sheet, "getStyle", {razuvez::nullObjectAtom}).substr(0, 22), "TypeError: Error #1009");
    EXPECT_EQ(invoke(sheet, "setStyle", {razuvez::nullObjectAtom, title}).substr(0, 22), "TypeError: Error #1009");
    // Clearing must empty both sides, the names script reads and the formats the native lookup
    // finds.
    invoke(sheet, "clear", {});
    EXPECT_EQ(names(sheet), "");
    EXPECT_EQ(sheet->lookupStyleFormat("title"), nullptr);
}

// A style that is no TextFormat reaches the text engine as none, and the
// error is the sheet's uncaught one.
TEST_F(StyleSheetApiTest, ALookupOfAStyleThatIsNoFormatAnswersNoneAndReportsTheError)
{
    StyleSheetObject* sheet = newSheet();
    // Writing into the sheet's own table goes around setStyle, which is the way to put a plain
    // object where a TextFormat is expected. The key is lower case because the lookup of "P"
    // searches for "p".
    const Atom styles = StyleSheetObject::getStyles(sheet, nullptr);
    toplevel->setPublicProperty(styles, core->internCString("p"), newObject({}));
    // The lookup must return normally: raised sees no error, and the message is found in the
    // console text instead.
    const RaisedError error = raised([&] { EXPECT_EQ(sheet->lookupStyleFormat("P"), nullptr); });
    EXPECT_FALSE(error.raised) << error.text;
    EXPECT_NE(console.find("ArgumentError: Error #2005"), std::string::npos) << console;
    EXPECT_EQ(invokePrivate(sheet, methods::zephyl_text_StyleSheet_private__styles_set, {razuvez::nullObjectAtom})
                  .substr(0, 26),
              "ArgumentError: Error #2005");
}

TEST_F(StyleSheetApiTest, TheReadersOfTheScriptHalfTakeNullAndText)
{
    StyleSheetObject* sheet = newSheet();
    const Atom null = razuvez::nullObjectAtom;
    struct Case {
        uint32_t method;
        Atom argument;
        const char* answer;
    };
    // Short colours are not widened: "#F80" is read as the hexadecimal number F80, 15 * 256 + 8 *
    // 16 = 3968. Text without a readable colour gives 0, the same as null. For the CSS parser null
    // means refused, while empty text is accepted and gives an object without styles. In a family
    // list, sans-serif becomes _sans, and letters after a closing quote refuse the whole list.
    const Case cases[] = {
        {methods::zephyl_text_StyleSheet_private__parseCSSFontFamily, str("Arial, \"Times New Roman\", sans-serif"),
         "Arial,Times New Roman,_sans"},
        {methods::zephyl_text_StyleSheet_private__parseCSSFontFamily, str("\"Times\" Roman"), "null"},
        {methods::zephyl_text_StyleSheet_private__parseCSSFontFamily, null, "null"},
        {methods::zephyl_text_StyleSheet_private__parseColor, str("#F80"), "3968"},
        {methods::zephyl_text_StyleSheet_private__parseColor, str("red"), "0"},
        {methods::zephyl_text_StyleSheet_private__parseColor, null, "0"},
        {methods::zephyl_text_StyleSheet_private__parseCSSInternal, null, "null"},
        {methods::zephyl_text_StyleSheet_private__parseCSSInternal, str("p{a:1"), "null"},
        {methods::zephyl_text_StyleSheet_private__parseCSSInternal, str(""), "[object Object]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(invokePrivate(sheet, c.method, {c.argument}), c.answer) << text(c.argument);
    // Calls the bound method directly, because invokePrivate would give back only the text
    // "[object Object]" and the two styles inside are needed.
    Atom parsed = razuvez::undefinedAtom;
    asMovie([&] {
        razuvez::VmObject* bound = boundMethod(toplevel, classes::zephyl_text_StyleSheet,
                                               methods::zephyl_text_StyleSheet_private__parseCSSInternal,
                                               sheet->toAtom());
        Atom argv[2] = {sheet->toAtom(), str("p, q { font-size: 9 }")};
        return parsed = bound->call(1, argv);
    });
    EXPECT_EQ(described(get(parsed, "p")), "fontSize=9 ;");
    EXPECT_EQ(described(get(parsed, "q")), "fontSize=9 ;");
    // Both selectors come from one rule and read the same, so only comparing the objects
    // themselves shows that a change to one style would not alter the other.
    EXPECT_NE(get(parsed, "p"), get(parsed, "q")) << "each selector has a style object of its own";
}

} // namespace
} // namespace coreplayer::api
