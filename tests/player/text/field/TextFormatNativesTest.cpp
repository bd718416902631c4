// The older engine's TextFormat objects (class 110) as script code sees
// them: the class installed into the native class table from above, the
// accessors of the two name lists, what the constructor's arguments set,
// each setter's conversion by version, null clearing a property, and
// receivers that are not text formats.

#include "../../core/PlayerFixture.h"
#include "../../core/KeptValues.h"

#include <optional>
#include <string>
#include <vector>

#include "player/core/legacy/NativeClassIdTable.h"
#include "player/core/legacy/PropertyEntry.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/util/NumberText15.h"
#include "player/core/util/ZephylString16.h"
#include "player/text/TextFormatRecord.h"
#include "player/text/field/TextFormatNatives.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {
namespace {

// Builds text formats on plain objects and works them through the accessors that the constructor
// leaves on their prototype. The constructor runs through call, which wraps a method index in a
// native function; get and set then find a name's accessor and call it with the format as
// receiver, and shown turns the result into text that the tables can compare. The movie's version
// decides the conversions as well as which accessors exist, so setVersion has to come before made.
// This list's order matters, since method indices are worked out from it.
const char* const kNames[] = {"font",   "size",       "color",       "url",    "target",      "bold",     "italic",
                              "underline", "align",   "leftMargin",  "rightMargin", "indent", "leading",
                              "blockIndent", "tabStops", "bullet",    "display", "kerning", "letterSpacing"};

class TextFormatNativesTest : public PlayerFixture {
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        ASSERT_TRUE(TextFormatNatives::install());
        setVersion(8);
        // Built after the base set-up, because it works on the inherited gc.
        m_kept.emplace(gc);
    }

    void TearDown() override
    {
        // The kept values are let go while the fixture still stands. The row is emptied last so
        // that the next SetUp can install into it again, since a row that has its class can refuse
        // another, as Object's does below.
        m_kept.reset();
        PlayerFixture::TearDown();
        NativeClassIdTable::installDispatcher(TextFormatNatives::kClassId, nullptr);
    }

    void setVersion(int32_t version)
    {
        movie.version = version;
        // Kept in step with the version, so a test that changes versions midway also gets the
        // matching treatment of undefined as text.
        movie.undefinedAsText = version >= 7;
    }

    // Held for the test, and rooted for the collections it runs.
    ScriptAtom kept(ScriptAtom value)
    {
        return m_kept->keep(value);
    }

    ScriptAtom text(const std::string& units) { return ScriptAtom::fromStringChars(ZephylString16::fromCString(*player, units.c_str(), 7)); }
    ScriptAtom number(double x) { return ScriptAtom::fromDouble(*player, x); }

    ScriptAtom array(std::vector<ScriptAtom> elements)
    {
        // The list is held before anything is pushed, so it stays rooted while it grows.
        const ScriptAtom list = kept(ScriptAtom::newArray(*player));
        for (const ScriptAtom e : elements)
            list.asObject()->push(e, 0);
        return list;
    }

    // Makes a function of the text format class for the method index and calls it as script code
    // would, with any receiver, even undefined. Both the function and the result are kept, so a
    // later collection in the same test cannot take them.
    ScriptAtom call(uint64_t method, ScriptAtom receiver, std::vector<ScriptAtom> arguments, bool construct = false)
    {
        ScriptAtom function = ScriptAtom::undefined();
        NativeClassIdTable::newNativeFunction(*player, TextFormatNatives::kClassId, uint32_t(method), false, function);
        kept(function);
        return kept(function.asObject()->call(receiver, arguments.data(), int32_t(arguments.size()), construct));
    }

    // A new TextFormat(arguments) on an object with a prototype of its own.
    ScriptAtom made(std::vector<ScriptAtom> arguments = {})
    {
        // The constructor puts its accessors on the prototype, so each format needs its own. With
        // a shared one, a version 7 format would find the kerning accessor left there by a version
        // 8 one.
        const ScriptAtom prototype = kept(ScriptAtom::newObject(*player));
        const ScriptAtom object = kept(ScriptAtom::newObject(*player));
        object.asObject()->setPrototype(prototype, 0);
        // The construct flag is needed: the same method called as a plain function makes no
        // format.
        call(TextFormatNatives::kConstructor, object, std::move(arguments), true);
        return object;
    }

    // Starts at the object's prototype, not at the object. It answers null both without a
    // prototype and for an absent name; get shows that as "(no accessor)", and set reports it as a
    // failure.
    PropertyEntry* accessor(ScriptAtom object, const char* name)
    {
        ScriptObject* prototype = object.asObject()->proto();
        return prototype ? prototype->findPropertyEntry(player->internAtom(name)) : nullptr;
    }

    std::string get(ScriptAtom object, const char* name)
    {
        PropertyEntry* entry = accessor(object, name);
        if (!entry)
            return "(no accessor)";
        return shown(kept(entry->getter.asObject()->call(object, nullptr, 0, false)));
    }

    void set(ScriptAtom object, const char* name, ScriptAtom value)
    {
        PropertyEntry* entry = accessor(object, name);
        // The assertion leaves only set, so the calling test goes on and fails again at its next
        // get.
        ASSERT_NE(entry, nullptr) << name;
        entry->setter.asObject()->call(object, &value, 1, false);
    }

    // Undefined, null, booleans, text and objects are each taken out before the number form at the
    // end, which would otherwise convert them. Text is put in quotes, so that the string "null"
    // cannot pass for a null value.
    std::string shown(ScriptAtom value)
    {
        value = value.seen();
        if (value.isUndefined())
            return "undefined";
        if (value == ScriptAtom::null())
            return "null";
        if (value.valueKind() == ScriptAtom::kBooleanKind)
            return value == ScriptAtom::fromBool(true) ? "true" : "false";
        if (value.isText()) {
            // The copy belongs to the caller and goes back through systemFree, after std::string
            // has taken its own copy.
            char* copy = value.toUtf8Copy();
            std::string out = copy ? copy : "";
            TVgc::systemFree(copy);
            return "\"" + out + "\"";
        }
        // An object is shown by its length and elements, calling shown again for each, so nested
        // lists work and one without elements gives "[]".
        if (ScriptObject* list = value.asObject()) {
            std::string out = "[";
            for (int32_t i = 0; i < list->getLength(); ++i)
                out += (i ? "," : "") + shown(list->getAt(i));
            return out + "]";
        }
        char digits[kNumberText15Size];
        return formatNumber15(value.toNumber(*player), digits);
    }

private:
    std::optional<KeptValues> m_kept;
};

TEST_F(TextFormatNativesTest, TheClassIsInstalledIntoItsRowOnly)
{
    // SetUp has already filled the row, so it is emptied to see how a waiting row behaves: a
    // function can still be made for it, but constructing with it leaves the object's kind at 0.
    NativeClassIdTable::installDispatcher(TextFormatNatives::kClassId, nullptr);
    ScriptAtom before = ScriptAtom::undefined();
    NativeClassIdTable::newNativeFunction(*player, TextFormatNatives::kClassId, 0, false, before);
    kept(before);
    const ScriptAtom object = kept(ScriptAtom::newObject(*player));
    before.asObject()->call(object, nullptr, 0, true);
    EXPECT_EQ(object.asObject()->kind(), 0) << "a row waiting for its class answers nothing";

    EXPECT_TRUE(TextFormatNatives::install());
    EXPECT_FALSE(NativeClassIdTable::installDispatcher(101, TextFormatNatives::dispatch)) << "Object has its class";
    EXPECT_FALSE(NativeClassIdTable::installDispatcher(7, TextFormatNatives::dispatch)) << "no such row";
    const int32_t row = NativeClassIdTable::scan(TextFormatNatives::kClassId);
    EXPECT_EQ(NativeClassIdTable::dispatcherOf(row), &TextFormatNatives::dispatch);
    // The refused installs must have left class 101 with the dispatcher that row 0 holds.
    EXPECT_EQ(NativeClassIdTable::dispatcherOf(NativeClassIdTable::scan(101)), NativeClassIdTable::row(0).dispatcher);
}

TEST_F(TextFormatNativesTest, ANewFormatHasEveryPropertyNullButDisplay)
{
    for (const int32_t version : {7, 8}) {
        setVersion(version);
        const ScriptAtom format = made();
        EXPECT_EQ(format.asObject()->kind(), TextFormatNatives::kTextFormatKind);
        ScriptVariable* extent = format.asObject()->getVariableByName("getTextExtent");
        ASSERT_NE(extent, nullptr);
        EXPECT_EQ(extent->flags(), 0u) << "stored with no attribute bits";
        EXPECT_TRUE(extent->value.seen().asObject()->isFunction());
        for (const char* name : kNames) {
            // These two accessors exist from version 8 on; in version 7 looking them up finds
            // nothing, which differs from a property that is there and null.
            const bool late = std::string(name) == "kerning" || std::string(name) == "letterSpacing";
            const std::string expected = late && version < 8 ? "(no accessor)"
                                         : std::string(name) == "display" ? "\"block\""
                                                                          : "null";
            EXPECT_EQ(get(format, name), expected) << name << " in SWF " << version;
        }
    }
}

TEST_F(TextFormatNativesTest, AccessorsTakeTheIndicesOfTheirNames)
{
    const ScriptAtom format = made();
    // Indices come in pairs by position in kNames: font at 0 has getter 1 and setter 2,
    // letterSpacing at 18 has 37 and 38. A name moved or inserted in the list shifts the numbers
    // expected of those after it.
    for (uint32_t k = 0; k < std::size(kNames); ++k) {
        PropertyEntry* entry = accessor(format, kNames[k]);
        ASSERT_NE(entry, nullptr) << kNames[k];
        EXPECT_EQ(uintptr_t(entry->getter.asObject()->nativeData()), 2 * k + 1) << kNames[k];
        EXPECT_EQ(uintptr_t(entry->setter.asObject()->nativeData()), 2 * k + 2) << kNames[k];
    }
}

TEST_F(TextFormatNativesTest, SettersConvertByVersion)
{
    struct Case {
        int32_t version;
        const char* name;
        // Set one after another and read once at the end, so a case can show what the last value
        // does to the one before. For align, null or an unknown word leaves "right" in place,
        // while display falls back to "block". An empty array gives "[]" over earlier tab stops
        // but null on a fresh format.
        std::vector<ScriptAtom> values;
        std::string expected;
    };
    // Longer than the 64 characters a font name keeps. A font name also ends at the first < or
    // double quote, so "Ar<ial" becomes "Ar", while a url keeps all 72 characters, brackets
    // included.
    const std::string seventy(70, 'a');
    // Version 8 rounds and version 7 cuts off: a size of 12.6 gives 13 and 12. A half does not
    // round up here, as 12.5 gives 12 and 4.5 gives 4. A negative indent is kept in version 8 and
    // becomes 0 in version 7, whereas a negative leftMargin becomes 0 in both.
    const Case cases[] = {
        {8, "size", {number(12.5)}, "12"},
        {8, "size", {number(12.6)}, "13"},
        {7, "size", {number(12.6)}, "12"},
        {8, "size", {number(500)}, "500"},
        {8, "size", {number(12), ScriptAtom::null()}, "null"},
        {8, "size", {number(12), ScriptAtom::undefined()}, "null"},
        {8, "color", {number(0xff0000)}, "16711680"},
        {8, "font", {text("Ar<ial")}, "\"Ar\""},
        {8, "font", {text("Sans\"Serif")}, "\"Sans\""},
        {8, "font", {text(seventy)}, "\"" + std::string(64, 'a') + "\""},
        {8, "url", {text(seventy + "<>")}, "\"" + seventy + "<>\""},
        {8, "bold", {number(1)}, "true"},
        {8, "italic", {text("")}, "false"},
        {8, "align", {text("CENTER")}, "\"center\""},
        {8, "align", {text("right"), ScriptAtom::null()}, "\"right\""},
        {8, "align", {text("right"), text("middle")}, "\"right\""},
        {8, "align", {text("middle")}, "null"},
        {8, "indent", {number(-5)}, "-5"},
        {7, "indent", {number(-5)}, "0"},
        {8, "leading", {number(-2.6)}, "-3"},
        {8, "leftMargin", {number(-5)}, "0"},
        {7, "leftMargin", {number(-5)}, "0"},
        {8, "rightMargin", {number(4.5)}, "4"},
        {8, "blockIndent", {number(3)}, "3"},
        {8, "display", {text("inline")}, "\"inline\""},
        {8, "display", {text("none")}, "\"none\""},
        {8, "display", {text("none"), text("INLINE")}, "\"block\""},
        {8, "display", {text("none"), ScriptAtom::null()}, "\"block\""},
        {8, "tabStops", {array({number(10.6), number(20)})}, "[11,20]"},
        {7, "tabStops", {array({number(10.6), number(20)})}, "[10,20]"},
        {8, "tabStops", {array({number(10)}), array({})}, "[]"},
        {8, "tabStops", {array({})}, "null"},
        {8, "tabStops", {array({number(10)}), ScriptAtom::null()}, "null"},
        {8, "kerning", {ScriptAtom::fromBool(true)}, "true"},
        {8, "letterSpacing", {number(1.25)}, "1.25"},
        {8, "bullet", {number(0)}, "false"},
    };
    for (const Case& c : cases) {
        // Comes before made, because a version 7 format would have no accessor for the kerning and
        // letterSpacing cases.
        setVersion(c.version);
        const ScriptAtom format = made();
        for (const ScriptAtom value : c.values)
            set(format, c.name, value);
        EXPECT_EQ(get(format, c.name), c.expected) << c.name << " in SWF " << c.version << " after "
                                                   << c.values.size() << " values";
    }
}

TEST_F(TextFormatNativesTest, ASetterWithoutArgumentChangesNothing)
{
    const ScriptAtom format = made({text("Sans"), number(12)});
    PropertyEntry* size = accessor(format, "size");
    // No argument is not the same as undefined: passing undefined clears the size to null, as the
    // conversion table shows, while a call without arguments leaves it at 12.
    size->setter.asObject()->call(format, nullptr, 0, false);
    EXPECT_EQ(get(format, "size"), "12");
}

TEST_F(TextFormatNativesTest, TheConstructorSetsWhatItsArgumentsGive)
{
    // The constructor does not convert as the setters do. In version 8 it cuts a size of 12.7 to
    // 12, where the setter makes 12.6 into 13, and it keeps a leftMargin of -1, where the setter
    // stores 0. The font name is still cut at <, and align is matched whatever its case. The null
    // given for underline leaves that property null.
    const ScriptAtom format = made({text("Sans<x"), number(12.7), number(0xff), ScriptAtom::fromBool(true),
                                    ScriptAtom::fromBool(false), ScriptAtom::null(), text("http://a"), text("_blank"),
                                    text("Justify"), number(-1), number(2), number(-3), number(4), number(1.5),
                                    ScriptAtom::fromBool(true)});
    const std::pair<const char*, std::string> expected[] = {
        {"font", "\"Sans\""}, {"size", "12"},           {"color", "255"},       {"bold", "true"},
        {"italic", "false"},  {"underline", "null"},    {"url", "\"http://a\""}, {"target", "\"_blank\""},
        {"align", "\"justify\""}, {"leftMargin", "-1"}, {"rightMargin", "2"},   {"indent", "-3"},
        {"leading", "4"},     {"letterSpacing", "1.5"}, {"kerning", "true"},    {"blockIndent", "null"},
        {"tabStops", "null"}, {"bullet", "null"},       {"display", "\"block\""},
    };
    for (const auto& [name, value] : expected)
        EXPECT_EQ(get(format, name), value) << name;

    // Eight undefined arguments lead up to align, the ninth. They also show that undefined leaves
    // the font null and does not become a name, even though this version treats undefined as text.
    const ScriptAtom unknownAlign = made({ScriptAtom::undefined(), ScriptAtom::undefined(), ScriptAtom::undefined(),
                                          ScriptAtom::undefined(), ScriptAtom::undefined(), ScriptAtom::undefined(),
                                          ScriptAtom::undefined(), ScriptAtom::undefined(), text("middle")});
    EXPECT_EQ(get(unknownAlign, "align"), "null");
    EXPECT_EQ(get(unknownAlign, "font"), "null");
}

TEST_F(TextFormatNativesTest, OtherReceiversGetNothing)
{
    const ScriptAtom format = made({text("Sans")});
    const ScriptAtom plain = kept(ScriptAtom::newObject(*player));
    EXPECT_EQ(shown(call(TextFormatNatives::kGetFont, plain, {})), "undefined");
    // The setter must not turn a plain object into a format, so its kind has to stay 0.
    call(TextFormatNatives::kSetFont, plain, {text("Other")});
    EXPECT_EQ(plain.asObject()->kind(), 0);
    EXPECT_EQ(shown(call(TextFormatNatives::kGetFont, ScriptAtom::undefined(), {})), "undefined");
    // Called as a function, or on an object already a format, it makes nothing new.
    call(TextFormatNatives::kConstructor, plain, {}, false);
    EXPECT_EQ(TextFormatNatives::recordOf(plain.asObject()), nullptr);
    // The record's address is remembered so that a second construction can be seen to keep the
    // same record. Its font argument is dropped with it, and the format still answers "Sans".
    TextFormatRecord* record = TextFormatNatives::recordOf(format.asObject());
    call(TextFormatNatives::kConstructor, format, {text("Other")}, true);
    EXPECT_EQ(TextFormatNatives::recordOf(format.asObject()), record);
    EXPECT_EQ(get(format, "font"), "\"Sans\"");
}

TEST_F(TextFormatNativesTest, TheFormatOutlivesACollection)
{
    // The test does not keep the font and url strings itself, so after the collection the format
    // has to be what holds them. The undefined arguments only lead up to url, the seventh.
    const ScriptAtom format = made({text("Sans"), ScriptAtom::undefined(), ScriptAtom::undefined(),
                                    ScriptAtom::undefined(), ScriptAtom::undefined(), ScriptAtom::undefined(),
                                    text("http://example.invalid/page")});
    set(format, "tabStops", array({number(5), number(9)}));
    collectNow();
    EXPECT_EQ(get(format, "font"), "\"Sans\"");
    EXPECT_EQ(get(format, "url"), "\"http://example.invalid/page\"");
    EXPECT_EQ(get(format, "tabStops"), "[5,9]");
}

} // namespace
} // namespace coreplayer
