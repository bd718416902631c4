// The older engine's StyleSheet natives (class 113) as script code sees
// them: CSS text into selector objects of string values, names interned as
// written, refusals as null, the version rule of blank blocks, font family
// lists and colours as script values, and the constructor's kind.

#include "../../core/KeptValues.h"
#include "../../core/PlayerFixture.h"

#include <string>
#include <vector>

#include "player/core/legacy/NativeClassIdTable.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/legacy/ScriptVariable.h"
#include "player/core/util/ZephylString16.h"
#include "player/text/field/StyleSheetNatives.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {
namespace {

using SS = StyleSheetNatives;

// Runs each native as script would: call() wraps a method number in a native function object and
// calls it on a receiver, and the tests then read the atom that comes back. SetUp must install the
// class before such a function is called, and setVersion() decides which player rules the parser
// follows. Arguments, functions, receivers and results all pass through kept(), so they outlive
// the calls that use them. The helpers utf8() and properties() turn results into plain strings for
// comparison.
class StyleSheetNativesTest : public PlayerFixture {
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        ASSERT_TRUE(StyleSheetNatives::install());
        setVersion(8);
        m_kept.emplace(gc);
    }

    void TearDown() override
    {
        // The holder was built from the fixture's gc, so it is let go before the base class takes
        // that down.
        m_kept.reset();
        PlayerFixture::TearDown();
        // The dispatcher table is static and outlives the player; a null entry keeps this class
        // from leaking into later tests.
        NativeClassIdTable::installDispatcher(SS::kClassId, nullptr);
    }

    void setVersion(int32_t version)
    {
        movie.version = version;
        // Both movie fields change together: version 8 gives true, version 6 gives false.
        movie.undefinedAsText = version >= 7;
    }

    ScriptAtom kept(ScriptAtom value) { return m_kept->keep(value); }
    ScriptAtom text(const std::string& units)
    {
        return kept(ScriptAtom::fromStringChars(ZephylString16::fromCString(*player, units.c_str(), 7)));
    }

    ScriptAtom call(uint64_t method, std::vector<ScriptAtom> arguments, ScriptAtom receiver = ScriptAtom::undefined(),
                    bool construct = false)
    {
        // An undefined receiver stands for a fresh object, so this helper cannot pass undefined
        // itself as the receiver.
        if (receiver.isUndefined())
            receiver = kept(ScriptAtom::newObject(*player));
        ScriptAtom function = ScriptAtom::undefined();
        NativeClassIdTable::newNativeFunction(*player, SS::kClassId, uint32_t(method), false, function);
        // Held before the call, so that a collection during it cannot take the function.
        kept(function);
        return kept(function.asObject()->call(receiver, arguments.data(), int32_t(arguments.size()), construct));
    }

    static std::string utf8(ScriptAtom value)
    {
        // The copy belongs to the caller and goes back through systemFree. A null copy reads as
        // "", so an empty result here does not prove that the value was a text.
        char* copy = value.toUtf8Copy();
        std::string out = copy ? copy : "";
        TVgc::systemFree(copy);
        return out;
    }

    // A style object's variables as "name=value;" in the order asked.
    std::string properties(ScriptAtom styles, const char* selector, std::vector<const char*> names)
    {
        // Each failure has its own marker, so a mismatch shows whether the selector, its object or
        // a single property was absent.
        ScriptVariable* style = styles.asObject()->getVariableByName(selector);
        if (!style)
            return "(no selector)";
        ScriptObject* object = style->value.asObject();
        if (!object)
            return "(no object)";
        std::string out;
        for (const char* name : names) {
            ScriptVariable* property = object->getVariableByName(name);
            out += std::string(name) + "=" + (property ? utf8(property->value) : "(none)") + ";";
        }
        return out;
    }

private:
    std::optional<KeptValues> m_kept;
};

TEST_F(StyleSheetNativesTest, ParsedRulesBecomeSelectorObjectsOfStrings)
{
    const ScriptAtom styles = call(SS::kParseCss, {text("H1, .note { font-size: 12px; color :#00ff00}")});
    ASSERT_NE(styles.asObject(), nullptr);
    // "font-size" loses its hyphen and becomes fontSize, and the blank before 12px is dropped, but
    // the blank before the colon stays part of the name "color ".
    EXPECT_EQ(properties(styles, "H1", {"fontSize", "color "}), "fontSize=12px;color =#00ff00;");
    EXPECT_EQ(properties(styles, ".note", {"fontSize"}), "fontSize=12px;");
    ScriptVariable* style = styles.asObject()->getVariableByName("H1");
    ASSERT_NE(style, nullptr);
    ScriptVariable* size = style->value.asObject()->getVariableByName("fontSize");
    ASSERT_NE(size, nullptr);
    // utf8() would hide a conversion, so the type of the value is checked apart from its
    // characters.
    EXPECT_TRUE(size->value.isText()) << "values stay texts";

    // A later rule of the same selector replaces the earlier one's object.
    const ScriptAtom twice = call(SS::kParseCss, {text("p{a:1}p{b:2}")});
    EXPECT_EQ(properties(twice, "p", {"a", "b"}), "a=(none);b=2;");
    // A text ending right after '{' gives the selectors without properties.
    const ScriptAtom open = call(SS::kParseCss, {text("x{")});
    ASSERT_NE(open.asObject(), nullptr);
    EXPECT_NE(open.asObject()->getVariableByName("x"), nullptr);
}

TEST_F(StyleSheetNativesTest, RefusalsAndVersionsGiveNull)
{
    // Null comes from no argument, a property without a colon and a value whose block never
    // closes. A blank block passes at version 8 and is refused at 7, while an empty text is valid.
    const struct Case {
        int32_t version;
        std::vector<ScriptAtom> arguments;
        bool isNull;
    } cases[] = {
        {8, {}, true},
        {8, {text("a{b}")}, true},
        {8, {text("a{b:1")}, true},
        {8, {text("a{ }")}, false},
        {7, {text("a{ }")}, true},
        {8, {text("")}, false},
    };
    for (const Case& c : cases) {
        setVersion(c.version);
        const ScriptAtom result = call(SS::kParseCss, c.arguments);
        EXPECT_EQ(result == ScriptAtom::null(), c.isNull) << c.version << " " << c.arguments.size();
        // An undefined result would satisfy the cases that expect no null, so it is ruled out
        // separately.
        EXPECT_FALSE(result.isUndefined());
    }
}

TEST_F(StyleSheetNativesTest, FontListsAndColoursAsScriptValues)
{
    // The order is kept, the blank after the comma goes, and the generic sans-serif becomes _sans.
    EXPECT_EQ(utf8(call(SS::kMapFontFamilies, {text("Arial, sans-serif")})), "Arial,_sans");
    const ScriptAtom empty = call(SS::kMapFontFamilies, {text(" , ")});
    // A list of nothing but blanks and commas is an empty text; null is kept for a missing
    // argument.
    EXPECT_TRUE(empty.isText());
    EXPECT_EQ(utf8(empty), "");
    EXPECT_EQ(call(SS::kMapFontFamilies, {}), ScriptAtom::null());

    // 0x00ff00 is 255 * 256 = 65280.
    EXPECT_EQ(call(SS::kParseColor, {text("#00ff00")}).toNumber(*player), 65280);
    // One digit short, no leading '#', and a trailing blank: the form must match from end to end.
    for (const char* refused : {"#00ff0", "00ff00", "#00ff00 "})
        EXPECT_EQ(call(SS::kParseColor, {text(refused)}), ScriptAtom::null()) << refused;
    EXPECT_EQ(call(SS::kParseColor, {}), ScriptAtom::null());
}

TEST_F(StyleSheetNativesTest, TheConstructorMarksAPlainObjectOnly)
{
    const ScriptAtom sheet = kept(ScriptAtom::newObject(*player));
    // The same object is used twice, so the change of kind after the second call can only come
    // from the construct flag.
    call(SS::kConstructor, {}, sheet, false);
    EXPECT_EQ(sheet.asObject()->kind(), ScriptObject::kObjectKind) << "not as a constructor";
    call(SS::kConstructor, {}, sheet, true);
    EXPECT_EQ(sheet.asObject()->kind(), SS::kStyleSheetKind);
    const ScriptAtom list = kept(ScriptAtom::newArray(*player));
    call(SS::kConstructor, {}, list, true);
    // Even when constructing, an array keeps its own kind.
    EXPECT_EQ(list.asObject()->kind(), ScriptObject::kArrayKind);
}

} // namespace
} // namespace coreplayer
