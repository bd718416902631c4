// The older engine's Selection (class 600) over a movie's display list: the
// focused field's selection in order and its caret, -1 without a focused
// field, moving and clearing the focus by clip and by path, the version
// rules that choose what takes the focus, and the focus read back as a path.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FieldTestSupport.h"
#include "player/core/legacy/NativeCallInfo.h"
#include "player/core/legacy/ScriptClipObject.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/util/ZephylString16.h"
#include "player/display/SCharacter.h"
#include "player/swf/ScriptThread.h"
#include "player/text/field/SelectionNatives.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer::test {
namespace {

using SN = SelectionNatives;

// A 20 px button, character 5.
const std::string kSelectionButton = "shape 1\n  fill solid #ff0000\n  move 0 0\n  fill0 1\n  to 20px 0\n  to 20px 20px\n"
                                     "  to 0 20px\n  to 0 0\nend\nbutton 5 version 2\n  record 1 depth 1 up over down hit\nend\n";

class SelectionNativesTest : public FieldFixture {
protected:
    void TearDown() override
    {
        for (ScriptAtom& value : held)
            value.clear();
        held.clear();
        FieldFixture::TearDown();
    }

    ScriptAtom call(SN::Method method, std::vector<ScriptAtom> arguments = {})
    {
        NativeCallInfo info{};
        info.player = player;
        info.movie = shown;
        info.argc = int32_t(arguments.size());
        info.args = arguments.data();
        info.result = ScriptAtom::undefined();
        info.thisValue = ScriptAtom::undefined();
        info.methodIndex = method;
        SN::dispatch(&info);
        held.push_back(ScriptAtom::undefined());
        held.back().assign(info.result);
        return info.result;
    }
    double number(SN::Method method) { return call(method).toNumber(*player); }
    ScriptAtom numberValue(double x) { return ScriptAtom::fromDouble(*player, x); }
    ScriptAtom clipOf(SObject* node) { return ScriptAtom::fromScriptThread(*player, *node->thread()); }
    ScriptAtom string(const char* units)
    {
        const ScriptAtom value = ScriptAtom::fromStringChars(ZephylString16::fromCString(*player, units, 8));
        held.push_back(ScriptAtom::undefined());
        held.back().assign(value);
        return value;
    }
    std::string utf8(ScriptAtom value)
    {
        if (value == ScriptAtom::null())
            return "(null)";
        char* copy = value.toUtf8Copy();
        std::string out = copy ? copy : "";
        TVgc::systemFree(copy);
        return out;
    }

    // A movie of the version (the fixture shows it as level 1) with a named
    // field at depth 1 and, inside sprite 9 at depth 2 ("holder"), the
    // placements given.
    void start(int32_t version, const std::string& inside, const std::string& fieldOptions = "")
    {
        field = &placedField(monoFont() + kSelectionButton + "edit_text 2 bounds 0 2400 0 600 font 1 height 240 outlines "
                                 + fieldOptions + "\n"
                                 + "sprite 9\n" + inside + "  frame\nend\n",
                             version, false, "place 2 depth 1 name \"entry\"\nplace 9 depth 2 name \"holder\"");
        shown = lastNode->thread() ? lastNode->thread()->movie() : nullptr;
        fieldNode = lastNode;
        holder = fieldNode->nextSibling();
    }

    RichEditField* field = nullptr;
    SObject* fieldNode = nullptr;
    SObject* holder = nullptr;
    ScriptPlayer* shown = nullptr;
    std::vector<ScriptAtom> held;
};

TEST_F(SelectionNativesTest, TheFocusedFieldsSelectionInOrderAndItsCaret)
{
    start(8, "");
    ASSERT_NE(shown, nullptr);
    for (const SN::Method method : {SN::kGetBeginIndex, SN::kGetEndIndex, SN::kGetCaretIndex})
        EXPECT_EQ(number(method), -1) << "no field has the focus";

    setText(*field, u"abcdefgh");
    EXPECT_EQ(call(SN::kSetFocus, {clipOf(fieldNode)}), ScriptAtom::fromBool(true));
    EXPECT_EQ(list->textFocusNode(), fieldNode);
    call(SN::kSetSelection, {numberValue(5), numberValue(2)});
    EXPECT_EQ(number(SN::kGetBeginIndex), 2);
    EXPECT_EQ(number(SN::kGetEndIndex), 5);
    EXPECT_EQ(number(SN::kGetCaretIndex), 2);
    call(SN::kSetSelection, {numberValue(-4), numberValue(99)});
    EXPECT_EQ(number(SN::kGetBeginIndex), 0);
    EXPECT_EQ(number(SN::kGetEndIndex), 8) << "clamped to the text";
    EXPECT_EQ(utf8(call(SN::kGetFocus)), "_level1.entry");

    EXPECT_EQ(call(SN::kSetFocus, {ScriptAtom::null()}), ScriptAtom::fromBool(true));
    EXPECT_EQ(list->focusNode(), nullptr);
    EXPECT_EQ(call(SN::kGetFocus), ScriptAtom::null());
    EXPECT_EQ(number(SN::kGetCaretIndex), -1);
    // Exactly one argument.
    EXPECT_EQ(call(SN::kSetFocus, {}), ScriptAtom::fromBool(false));
    EXPECT_EQ(call(SN::kSetFocus, {string("entry")}), ScriptAtom::fromBool(true)) << "by path";
    EXPECT_EQ(list->focusNode(), fieldNode);
}

TEST_F(SelectionNativesTest, BelowSwf6AClipGivesItsFirstButton)
{
    start(5, "  place 5 depth 1\n");
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(call(SN::kSetFocus, {clipOf(holder)}), ScriptAtom::fromBool(true));
    ASSERT_NE(list->focusNode(), nullptr);
    EXPECT_EQ(list->focusNode()->character()->kind, SCharacter::kButton);
}

// Below SWF 6 a field has no timeline of its own (its clip reference is
// its movie's): focused by the pointer, it reads as the path of the
// variable it shows.
TEST_F(SelectionNativesTest, BelowSwf6AFocusedFieldReadsAsItsVariablesPath)
{
    start(5, "", "variable \"entered\"");
    list->setFocus(fieldNode, DisplayList::kFocusByPointer, 0);
    ASSERT_EQ(list->focusNode(), fieldNode);
    EXPECT_EQ(utf8(call(SN::kGetFocus)), "_level1.entered");
}

// A path that names no clip may name a bound field's variable.
TEST_F(SelectionNativesTest, AVariablePathFocusesTheFieldBoundToIt)
{
    start(5, "", "variable \"entered\"");
    EXPECT_EQ(call(SN::kSetFocus, {string("entered")}), ScriptAtom::fromBool(true));
    EXPECT_EQ(list->focusNode(), fieldNode);
    EXPECT_EQ(call(SN::kSetFocus, {string("elsewhere")}), ScriptAtom::fromBool(false));
}

TEST_F(SelectionNativesTest, BelowSwf6AClipWithoutButtonsIsRefused)
{
    start(5, "");
    EXPECT_EQ(call(SN::kSetFocus, {clipOf(holder)}), ScriptAtom::fromBool(false));
    EXPECT_EQ(list->focusNode(), nullptr);
}

TEST_F(SelectionNativesTest, FromSwf6APlainClipNeedsFocusEnabled)
{
    start(8, "  place 5 depth 1\n");
    EXPECT_EQ(call(SN::kSetFocus, {clipOf(holder)}), ScriptAtom::fromBool(false));
    ScriptClipObject::forThread(*player, *holder->thread())
        ->setVariable(player->internAtom("focusEnabled"), ScriptAtom::fromBool(true), 0);
    EXPECT_EQ(call(SN::kSetFocus, {clipOf(holder)}), ScriptAtom::fromBool(true));
    EXPECT_EQ(list->focusNode(), holder);
    EXPECT_EQ(utf8(call(SN::kGetFocus)), "_level1.holder");
}

// The platform learns of a focus change a script made only while it
// tracks the focus, and only when the change succeeded.
TEST_F(SelectionNativesTest, AScriptFocusChangeIsFlaggedWhileFocusIsTracked)
{
    start(8, "");
    struct Case {
        const char* what;
        uint8_t flagsBefore;
        bool toField;
        bool succeeds;
        uint8_t flagsAfter;
    } const cases[] = {
        {"tracked, moved", CorePlayer::kFocusTracking, true, true,
         CorePlayer::kFocusTracking | CorePlayer::kFocusChangedByScript},
        {"tracked, refused", CorePlayer::kFocusTracking, false, false, CorePlayer::kFocusTracking},
        {"not tracked, moved", 0, true, true, 0},
    };
    for (const Case& c : cases) {
        player->setFocusFlags(c.flagsBefore);
        const ScriptAtom target = c.toField ? clipOf(fieldNode) : clipOf(holder);
        EXPECT_EQ(call(SN::kSetFocus, {target}), ScriptAtom::fromBool(c.succeeds)) << c.what;
        EXPECT_EQ(player->focusFlags(), c.flagsAfter) << c.what;
    }
    player->setFocusFlags(CorePlayer::kFocusTracking);
    EXPECT_EQ(call(SN::kSetFocus, {ScriptAtom::null()}), ScriptAtom::fromBool(true));
    EXPECT_EQ(player->focusFlags(), CorePlayer::kFocusTracking | CorePlayer::kFocusChangedByScript)
        << "clearing the focus is a change too";
}

} // namespace
} // namespace coreplayer::test
