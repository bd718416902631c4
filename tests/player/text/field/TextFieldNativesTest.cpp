// The older engine's TextField (class 104) on fields of described movies:
// scroll limits, colours' low bits, auto-size and type names, flags,
// format ranges, the default format, replaceText's order, a field made in a
// clip and removed again, the device font list, and the render settings'
// limits by version.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FieldTestSupport.h"
#include "player/core/legacy/NativeCallInfo.h"
#include "player/core/player/CorePlayer.h"
#include "player/display/DisplayListManager.h"
#include "player/core/legacy/ScriptClipObject.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/util/ZephylString16.h"
#include "player/display/SObjectAuxiliaryData.h"
#include "player/swf/ScriptThread.h"
#include "player/text/TextFormatRecord.h"
#include "player/text/device/EFont.h"
#include "player/text/field/StyleSheetNatives.h"
#include "player/text/field/TextFieldNatives.h"
#include "player/text/field/TextFormatNatives.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer::test {
namespace {

using TF = TextFieldNatives;

// Calls the TextField natives directly: call() fills a NativeCallInfo by hand and passes it to
// TF::dispatch, without a script function in between. A test first calls textField(), which places
// a field and sets the field and movie members that the later steps use. Changes mostly go in
// through setters and are read back through getters, or from the RichEditField itself where the
// stored form matters. Results and most arguments are held in one vector until TearDown.
int g_valueOfCalls = 0;

// A plain function has nowhere to keep state, so the count is global. It answers a usable number,
// so a conversion that did ask it would go through and show up in the count.
void countedValueOf(NativeCallInfo* call)
{
    ++g_valueOfCalls;
    call->result = ScriptAtom::fromInt(3);
}

class TextFieldNativesTest : public FieldFixture {
protected:
    void TearDown() override
    {
        // Held atoms are released while the player still exists, before the base class takes it
        // down.
        for (ScriptAtom& value : held)
            value.clear();
        held.clear();
        // The lister is static, so one left in place would answer in later tests too.
        EFont::installFamilyLister(nullptr);
        FieldFixture::TearDown();
    }

    // An edit text of the mono font placed in a movie of the version, and
    // its script object constructed as a TextField.
    ScriptAtom textField(int32_t version, const std::string& options = "multiline word_wrap")
    {
        // Placing comes first, because lastNode is read right after it to find the movie and the
        // script thread. A second call in the same test points field and movie at the newer field.
        field = &placedField(monoFont() + "edit_text 2 bounds 0 2400 0 600 font 1 height 240 outlines " + options,
                             version);
        movie = lastNode->thread()->movie();
        const ScriptAtom self = keep(ScriptAtom::fromScriptThread(*player, *lastNode->thread()));
        // The getters answer only for an object of the TextField kind, so the node's script object
        // is constructed before any other method is used.
        call(TF::kConstructor, self, {}, true);
        return self;
    }

    ScriptAtom call(uint64_t method, ScriptAtom self, std::vector<ScriptAtom> arguments, bool construct = false)
    {
        // Members not set below start at zero.
        NativeCallInfo info{};
        info.player = player;
        info.movie = movie;
        info.argc = int32_t(arguments.size());
        info.args = arguments.data();
        info.isConstruct = construct;
        // A method that writes no result therefore reads as undefined, which is how the tests
        // recognise a refusal.
        info.result = ScriptAtom::undefined();
        info.thisValue = self;
        info.methodIndex = method;
        TF::dispatch(&info);
        return keep(info.result);
    }
    ScriptAtom get(uint64_t getter, ScriptAtom self) { return call(getter, self, {}); }
    void set(uint64_t setter, ScriptAtom self, ScriptAtom value) { call(setter, self, {value}); }

    ScriptAtom keep(ScriptAtom value)
    {
        // The slot is made first and then filled with assign(), the counterpart of the clear() in
        // TearDown.
        held.push_back(ScriptAtom::undefined());
        held.back().assign(value);
        return value;
    }
    ScriptAtom number(double x) { return ScriptAtom::fromDouble(*player, x); }
    ScriptAtom string(const char* units)
    {
        return keep(ScriptAtom::fromStringChars(ZephylString16::fromCString(*player, units, 8)));
    }
    // Undefined and null get their own markers, so neither can pass for an empty text.
    std::string utf8(ScriptAtom value)
    {
        if (value.isUndefined())
            return "(undefined)";
        if (value == ScriptAtom::null())
            return "(null)";
        char* copy = value.toUtf8Copy();
        std::string out = copy ? copy : "";
        TVgc::systemFree(copy);
        return out;
    }
    double numberOf(ScriptAtom value) { return value.toNumber(*player); }

    // A TextFormat object whose record sets bold.
    ScriptAtom boldFormat()
    {
        TextFormatRecord* record = nullptr;
        const ScriptAtom format = keep(TextFormatNatives::newObject(*player, record));
        record->bold = true;
        // The mask says which properties a format specifies; without this bit the bold value would
        // not count as set.
        record->setMask |= TextFormatRecord::kBold;
        return format;
    }
    // Gives the live record, not a copy, so writing through it changes the format object. The atom
    // must hold a TextFormat, as the pointer is not checked.
    static TextFormatRecord& recordOf(ScriptAtom format) { return *TextFormatNatives::recordOf(format.asObject()); }

    RichEditField* field = nullptr;
    ScriptPlayer* movie = nullptr;
    std::vector<ScriptAtom> held;
};

TEST_F(TextFieldNativesTest, ScrollIsLimitedAndColoursKeepTheirLowBits)
{
    const ScriptAtom self = textField(8);
    // Ten lines of height 240 in a box 600 high: about two fit, so there is room to scroll.
    setText(*field, u"a\rb\rc\rd\re\rf\rg\rh\ri\rj");
    // With nothing to scroll, the upper limit tested below would equal the lower one and prove
    // nothing.
    ASSERT_GT(numberOf(get(TF::kGetMaxScroll, self)), 1);
    set(TF::kSetScroll, self, number(0));
    // Scroll positions count from 1, so 0 is raised to 1.
    EXPECT_EQ(numberOf(get(TF::kGetScroll, self)), 1);
    set(TF::kSetScroll, self, number(999));
    EXPECT_EQ(numberOf(get(TF::kGetScroll, self)), numberOf(get(TF::kGetMaxScroll, self)));

    set(TF::kSetBorderColor, self, number(0x12345678));
    // The top byte 0x12 is dropped, leaving 0x345678.
    EXPECT_EQ(numberOf(get(TF::kGetBorderColor, self)), 0x345678);
    // The field itself stores the colour with full alpha, 0xff, in the top byte.
    EXPECT_EQ(field->borderColor, 0xff345678u);
    call(TF::kSetBorderColor, self, {});
    EXPECT_EQ(field->borderColor, 0u) << "no argument: black and transparent";
    set(TF::kSetTextColor, self, number(0xff0000));
    EXPECT_EQ(numberOf(get(TF::kGetTextColor, self)), 0xff0000);
}

TEST_F(TextFieldNativesTest, NamesOfAutoSizeAndTypeAndTheFlags)
{
    const ScriptAtom self = textField(8);
    // True means left and false means none. Names match whatever their case, and an unknown name
    // such as "middle" falls back to none.
    const struct {
        ScriptAtom value;
        const char* reads;
    } sizes[] = {
        {ScriptAtom::fromBool(true), "left"}, {string("CENTER"), "center"}, {string("right"), "right"},
        {string("middle"), "none"},          {ScriptAtom::fromBool(false), "none"},
    };
    for (const auto& c : sizes) {
        set(TF::kSetAutoSize, self, c.value);
        EXPECT_EQ(utf8(get(TF::kGetAutoSize, self)), c.reads);
    }

    // The field is made read-only first, so that the switch to input has a flag to clear.
    field->setFlags(field->flags() | RichEditField::kReadOnly);
    set(TF::kSetType, self, string("Input"));
    EXPECT_FALSE(field->isReadOnly());
    EXPECT_EQ(utf8(get(TF::kGetType, self)), "input");
    set(TF::kSetType, self, string("static"));
    EXPECT_FALSE(field->isReadOnly()) << "an unknown type changes nothing";
    set(TF::kSetType, self, string("DYNAMIC"));
    EXPECT_EQ(utf8(get(TF::kGetType, self)), "dynamic");

    set(TF::kSetSelectable, self, ScriptAtom::fromBool(false));
    // The stored flag is the opposite of the script property: selectable false sets kNoSelect.
    EXPECT_TRUE(field->flags() & RichEditField::kNoSelect);
    EXPECT_EQ(get(TF::kGetSelectable, self), ScriptAtom::fromBool(false));
    // Methods 39 and 40 are the getter and setter of one property.
    EXPECT_EQ(get(39, self), ScriptAtom::fromBool(false)) << "password";
    set(40, self, ScriptAtom::fromBool(true));
    EXPECT_TRUE(field->flags() & RichEditField::kPassword);

    // Without a limit the answer is null, not 0; the variable and restrict properties below do the
    // same when unset.
    EXPECT_EQ(get(TF::kGetMaxChars, self), ScriptAtom::null());
    set(TF::kSetMaxChars, self, number(4));
    EXPECT_EQ(numberOf(get(TF::kGetMaxChars, self)), 4);
    EXPECT_EQ(get(TF::kGetVariable, self), ScriptAtom::null());
    EXPECT_EQ(get(TF::kGetRestrict, self), ScriptAtom::null());
    set(TF::kSetRestrict, self, string("a-z"));
    EXPECT_EQ(utf8(get(TF::kGetRestrict, self)), "a-z");
    // Unlike those three, a tab index that was not set reads as undefined.
    EXPECT_TRUE(get(TF::kGetTabIndex, self).isUndefined());
    set(TF::kSetTabIndex, self, number(7));
    EXPECT_EQ(numberOf(get(TF::kGetTabIndex, self)), 7);

    set(TF::kSetText, self, string("abc"));
    EXPECT_EQ(utf8(get(TF::kGetText, self)), "abc");
    EXPECT_EQ(numberOf(get(TF::kGetLength, self)), 3);
    // An object of another kind is no TextField.
    const ScriptAtom plain = keep(ScriptAtom::newObject(*player));
    EXPECT_TRUE(get(TF::kGetText, plain).isUndefined());
}

// Text that leaves embedded outlines for device fonts is drawn at the
// device matrix, so clearing embedFonts marks the field's display list;
// setting it, or clearing another flag, leaves the list alone.
TEST_F(TextFieldNativesTest, ClearingEmbedFontsMarksTheDisplayListsDeviceMatrix)
{
    const ScriptAtom self = textField(8);
    // The marks are read from list, so the field's node must really report to that one.
    ASSERT_EQ(lastNode->getTargetDisplayList(), list);
    set(38, self, ScriptAtom::fromBool(false)); // wordWrap
    set(TF::kSetEmbedFonts, self, ScriptAtom::fromBool(true));
    // Checked before embedFonts is cleared, to show that neither earlier setter caused the mark.
    EXPECT_FALSE(list->deviceMatrixChanged());
    set(TF::kSetEmbedFonts, self, ScriptAtom::fromBool(false));
    EXPECT_FALSE(field->usesOutlines());
    EXPECT_TRUE(list->deviceMatrixChanged());
}

TEST_F(TextFieldNativesTest, FormatRangesAndTheDefaultFormat)
{
    const ScriptAtom self = textField(8);
    set(TF::kSetText, self, string("abcdefgh"));
    // The end is exclusive: 5 to 6 covers only the 'f' of "abcdefgh".
    call(TF::kSetTextFormat, self, {number(5), number(6), boldFormat()});

    const ScriptAtom whole = call(TF::kGetTextFormat, self, {});
    // A property that differs within the range loses its mask bit, so the mask has to be looked at
    // before the value.
    EXPECT_FALSE(recordOf(whole).setMask & TextFormatRecord::kBold) << "the characters disagree";
    // A single number asks about that one character, here the bold 'f'.
    const ScriptAtom fifth = call(TF::kGetTextFormat, self, {number(5)});
    ASSERT_TRUE(recordOf(fifth).setMask & TextFormatRecord::kBold);
    EXPECT_TRUE(recordOf(fifth).bold);
    const ScriptAtom first = call(TF::kGetTextFormat, self, {number(0), number(2)});
    EXPECT_FALSE(recordOf(first).bold);

    // Method 105 with one format sets the default format only.
    call(TF::kSetNewTextFormat, self, {boldFormat()});
    EXPECT_TRUE(recordOf(call(TF::kGetNewTextFormat, self, {})).bold);
    // The default format leaves characters already in the text as they were.
    EXPECT_FALSE(recordOf(call(TF::kGetTextFormat, self, {number(0)})).bold);
    // setTextFormat with one format covers the whole text.
    call(TF::kSetTextFormat, self, {boldFormat()});
    // All eight characters are now bold, so the whole text agrees where it did not before.
    EXPECT_TRUE(recordOf(call(TF::kGetTextFormat, self, {})).bold);
    // No format object: nothing.
    call(TF::kSetTextFormat, self, {number(0), number(1), number(3)});
}

TEST_F(TextFieldNativesTest, ReplaceTextKeepsOrderAndRefusesBackwardRanges)
{
    const ScriptAtom self = textField(8);
    set(TF::kSetText, self, string("abcdefgh"));
    // The selection is given backwards on purpose, from 6 to 3.
    field->setSelection(6, 3);
    call(TF::kReplaceText, self, {number(5), number(2), string("XY")});
    EXPECT_EQ(utf8(get(TF::kGetText, self)), "abcdefgh") << "end before begin";
    call(TF::kReplaceText, self, {number(-1), number(2), string("XY")});
    // A negative begin is refused outright, not raised to 0.
    EXPECT_EQ(utf8(get(TF::kGetText, self)), "abcdefgh");
    call(TF::kReplaceText, self, {number(0), number(2), string("XYZ")});
    // Three characters replace the two at 0 to 2, so the text grows from eight to nine.
    EXPECT_EQ(utf8(get(TF::kGetText, self)), "XYZcdefgh");
    // The old offsets 3 and 6 come back unchanged; they are not moved along by the extra
    // character.
    EXPECT_EQ(field->selStart(), 3);
    EXPECT_EQ(field->selEnd(), 6) << "restored in ascending order";
    call(TF::kReplaceText, self, {number(0), number(3), string("")});
    // This takes out the "XYZ" put in above.
    EXPECT_EQ(utf8(get(TF::kGetText, self)), "cdefgh") << "an empty text deletes the range";

    // A field with a style sheet is read-only for both replacements.
    const ScriptAtom sheet = keep(ScriptAtom::newObject(*player));
    set(TF::kSetStyleSheet, self, sheet);
    EXPECT_EQ(get(TF::kGetStyleSheet, self), sheet);
    // Read again after the sheet is set, so that the comparison concerns the replacements alone
    // and not what setting the sheet does.
    const std::string styled = utf8(get(TF::kGetText, self));
    call(TF::kReplaceText, self, {number(0), number(1), string("Q")});
    call(TF::kReplaceSel, self, {string("Q")});
    EXPECT_EQ(utf8(get(TF::kGetText, self)), styled);
    set(TF::kSetStyleSheet, self, number(1));
    // A value that is no object takes the sheet off the field.
    EXPECT_TRUE(get(TF::kGetStyleSheet, self).isUndefined());
}

// A sheet's style is the TextFormat its "_styles" holds under the element's
// name; the sheet's restyle re-imports every field that holds it.
TEST_F(TextFieldNativesTest, AStyleSheetFormatsItsFieldsAndRestylesThem)
{
    const ScriptAtom self = textField(8, "multiline html");
    const ScriptAtom sheet = keep(ScriptAtom::newObject(*player));
    // The kind is set by hand, so this test does not depend on the StyleSheet constructor.
    sheet.asObject()->setKind(StyleSheetNatives::kStyleSheetKind);
    const ScriptAtom styles = keep(ScriptAtom::newObject(*player));
    sheet.asObject()->setVariable(player->internAtom("_styles"), styles, 0);
    const ScriptAtom bold = boldFormat();
    styles.asObject()->setVariable(player->internAtom("p"), bold, 0);

    set(TF::kSetHtmlText, self, string("<p>ab</p>"));
    set(TF::kSetStyleSheet, self, sheet);
    // The HTML was set before the sheet, so bold shows that attaching a sheet formats the text
    // already there.
    EXPECT_TRUE(recordOf(call(TF::kGetTextFormat, self, {number(0)})).bold);

    // Changes the record the sheet already holds. The mask bit stays set, so the style now states
    // explicitly that the text is not bold.
    recordOf(bold).bold = false;
    // Built here because call() dispatches to the TextField class, while restyling belongs to the
    // StyleSheet class.
    NativeCallInfo restyle{};
    restyle.player = player;
    restyle.thisValue = sheet;
    restyle.result = ScriptAtom::undefined();
    restyle.methodIndex = StyleSheetNatives::kRestyleFields;
    // The list is registered with the player only around the restyle and taken out straight after,
    // so the player does not keep it.
    player->displayLists().add(list);
    StyleSheetNatives::dispatch(&restyle);
    player->displayLists().remove(list);
    EXPECT_FALSE(recordOf(call(TF::kGetTextFormat, self, {number(0)})).bold);
}

TEST_F(TextFieldNativesTest, AFieldMadeInAClipAndRemovedAgain)
{
    // This field only supplies the movie; the new one is made in the movie's own clip.
    textField(8);
    SObject* root = movie->displayNode();
    const ScriptAtom clip = keep(ScriptAtom::fromScriptThread(*player, *movie));
    // After the name and depth come x, y, width and height in pixels. The field stores twentieths
    // of a pixel: x 10 becomes 200, y 20 becomes 400, width 100 becomes 2000 and height 50 becomes
    // 1000.
    const ScriptAtom made =
        call(TF::kCreateTextField, clip, {string("made"), number(3), number(10), number(20), number(100), number(50)});
    SObject* node = nullptr;
    // The node is found by its internal depth: script depth 3 is stored as 0x4000 + 3.
    for (SObject* child = root->firstChild(); child; child = child->nextSibling())
        if (child->depth() == 0x4003)
            node = child;
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->matrix().tx, 200);
    EXPECT_EQ(node->matrix().ty, 400);
    auto* shown = static_cast<RichEditField*>(node->aux().textField);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->box().xmax - shown->box().xmin, 2000);
    EXPECT_EQ(shown->box().ymax - shown->box().ymin, 1000);
    // A field made by script starts out read-only.
    EXPECT_TRUE(shown->isReadOnly());
    ASSERT_FALSE(made.isUndefined()) << "SWF 8 answers the field";

    // The answered object is constructed before its methods are used, as textField() does for a
    // placed field.
    call(TF::kConstructor, made, {}, true);
    // getDepth takes the offset off again, so script reads back the 3 it passed.
    EXPECT_EQ(numberOf(call(TF::kGetDepth, made, {})), 3);
    call(TF::kRemoveTextField, made, {});
    // The children are walked afresh, because node and shown may no longer be valid after the
    // removal.
    for (SObject* child = root->firstChild(); child; child = child->nextSibling())
        EXPECT_NE(child->depth(), 0x4003);
    // Fewer than six arguments make nothing.
    EXPECT_TRUE(call(TF::kCreateTextField, clip, {string("x"), number(4)}).isUndefined());
    // An object names no field, and its valueOf is never asked.
    ScriptObject* name = ScriptObject::create(*player, 0);
    keep(name->toAtom());
    ScriptObject* valueOf = ScriptObject::create(*player, 0);
    valueOf->setCallHandler(countedValueOf);
    name->setVariable(player->internAtom("valueOf"), valueOf->toAtom(), 0);
    // The counter is global and keeps its value between tests, so it starts from zero here.
    g_valueOfCalls = 0;
    EXPECT_TRUE(call(TF::kCreateTextField, clip,
                     {name->toAtom(), number(5), number(0), number(0), number(10), number(10)})
                    .isUndefined());
    EXPECT_EQ(g_valueOfCalls, 0);
}

// The internal depth is 32 bits: the largest script depth wraps round
// past the offset rather than overflowing.
TEST_F(TextFieldNativesTest, TheLargestDepthWrapsRound)
{
    textField(8);
    const ScriptAtom clip = keep(ScriptAtom::fromScriptThread(*player, *movie));
    call(TF::kCreateTextField, clip, {string("far"), number(INT32_MAX), number(0), number(0), number(10), number(10)});
    // Counted up from INT32_MIN so that the test's own sum cannot overflow. With an offset of
    // 0x4000, 0x7fffffff + 0x4000 wraps to 0x80003fff.
    const int32_t wrapped = INT32_MIN + TF::kDepthOffset - 1;
    bool found = false;
    for (SObject* child = movie->displayNode()->firstChild(); child; child = child->nextSibling())
        found = found || child->depth() == wrapped;
    EXPECT_TRUE(found);
}

TEST_F(TextFieldNativesTest, TheDeviceFontListIsSortedWithoutDotNames)
{
    // The list is asked for without a receiver; the field is placed because it gives call() its
    // movie.
    textField(8);
    // Stands in for the system's fonts, so the result does not depend on the machine. The names
    // are out of order and of mixed case on purpose.
    EFont::installFamilyLister([](std::vector<std::string>& names) {
        names = {"Zeta", ".Hidden", "alpha", "Beta"};
    });
    const ScriptAtom list = call(TF::kGetFontList, ScriptAtom::undefined(), {});
    ScriptObject* array = list.asObject();
    ASSERT_NE(array, nullptr);
    std::string joined;
    for (int32_t i = 0; i < array->getLength(); ++i)
        joined += (i ? "," : "") + utf8(array->getAt(i));
    // Sorting ignores case: by character code, "alpha" would come after "Zeta".
    EXPECT_EQ(joined, "alpha,Beta,Zeta");
}

TEST_F(TextFieldNativesTest, RenderSettingsAreLimitedFromSwf9)
{
    // Each round places a new field, since the limits follow the version of the movie it sits in.
    // Thickness 500 is cut to 200 at version 9 and kept at 8.
    for (const auto& [version, thickness] : {std::pair{9, 200.0}, std::pair{8, 500.0}}) {
        const ScriptAtom self = textField(version);
        set(TF::kSetThickness, self, number(500));
        EXPECT_EQ(numberOf(get(TF::kGetThickness, self)), thickness) << version;
        set(TF::kSetSharpness, self, number(-900));
        // Sharpness has a lower limit of -400 from version 9; at 8 the -900 is stored as given.
        EXPECT_EQ(numberOf(get(TF::kGetSharpness, self)), version >= 9 ? -400 : -900) << version;
        set(TF::kSetGridFitType, self, string("subpixel"));
        EXPECT_EQ(utf8(get(TF::kGetGridFitType, self)), "subpixel");
        set(TF::kSetGridFitType, self, string("Pixel"));
        // A name that does not match leaves the earlier value in place, and case counts here,
        // unlike for the auto-size and type names.
        EXPECT_EQ(utf8(get(TF::kGetGridFitType, self)), "subpixel") << "names match exactly";
        set(TF::kSetAntiAliasType, self, string("advanced"));
        EXPECT_EQ(utf8(get(TF::kGetAntiAliasType, self)), "advanced");
    }
}

} // namespace
} // namespace coreplayer::test
