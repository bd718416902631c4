// The older engine's TextSnapshot (class 1067) over a clip of a movie's
// static texts: the count, ranges whose end is exclusive except for the run
// information, searching, selecting and the selection colour word, and
// constructions that leave a plain object whose members do nothing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TagTestSupport.h"
#include "player/core/legacy/NativeCallInfo.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/legacy/ScriptVariable.h"
#include "player/core/legacy/text/TextSnapshotNatives.h"
#include "player/core/util/ZephylString16.h"
#include "player/display/DisplayList.h"
#include "player/display/SObject.h"
#include "player/display/SObjectAuxiliaryData.h"
#include "player/display/TextSelection.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/ScriptThread.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer::test {
namespace {

using TS = TextSnapshotNatives;

// Glyphs 0 to 4 are a, b, c, d and x.
const std::string kNativesFont = "font 1 version 2 name \"Plain\" layout ascent 768 descent 256\n  glyph 97 advance 512\n"
                          "  glyph 98 advance 512\n  glyph 99 advance 512\n  glyph 100 advance 512\n  glyph 120 advance 512\nend\n";

// Glyphs are pairs of a font glyph index and an advance in twips, so "2 100 3 100" reads as "cd".
std::string staticText(int32_t id, const std::string& glyphs)
{
    return "text " + std::to_string(id) + " bounds 0 2000 0 400\n  record font 1 height 240 y 12px glyphs " + glyphs
        + "\nend\n";
}

// Runs the natives through their dispatch entry with a hand-filled call record, as script code
// would reach them. Objects, strings and results are held until TearDown.
class TextSnapshotNativesTest : public TagFixture {
protected:
    void SetUp() override
    {
        TagFixture::SetUp();
        list = hold(DisplayList::create(player));
    }

    // The sprite at depth 1 of an SWF 8 movie holding the placements.
    SObject* container(const std::string& definitions, const std::string& placements)
    {
        // Sets shown, which call() passes as the calling movie, so a test builds its container
        // before any call.
        shown = startOn(list, "movie version 8\n" + kNativesFont + definitions + "sprite 9\n" + placements
                                  + "  frame\nend\nplace 9 depth 1\nframe\n",
                        false);
        return shown->displayNode()->firstChild();
    }

    // The method run as a call from the movie's code.
    ScriptAtom call(uint64_t method, ScriptAtom self, std::vector<ScriptAtom> arguments, bool construct = false)
    {
        NativeCallInfo info{};
        info.player = player;
        info.movie = shown;
        info.argc = int32_t(arguments.size());
        // Points into the by-value vector, which lives until this function returns and so outlasts
        // the dispatch.
        info.args = arguments.data();
        info.isConstruct = construct;
        // Preset, so that a method which writes no result reads as undefined; the checks for calls
        // that do nothing rest on this.
        info.result = ScriptAtom::undefined();
        info.thisValue = self;
        info.methodIndex = method;
        TS::dispatch(&info);
        keep(info.result);
        return info.result;
    }

    // A snapshot object constructed over the value.
    ScriptAtom snapshot(ScriptAtom clip)
    {
        const ScriptAtom self = ScriptAtom::newObject(*player);
        keep(self);
        // The constructor works on the object passed as this, so the snapshot is self and the
        // call's own result is ignored.
        call(TS::kConstructor, self, {clip}, true);
        return self;
    }

    ScriptAtom clipOf(SObject* node) { return ScriptAtom::fromScriptThread(*player, *node->thread()); }
    ScriptAtom number(double x) { return ScriptAtom::fromDouble(*player, x); }
    ScriptAtom string(const char* units)
    {
        const ScriptAtom value = ScriptAtom::fromStringChars(ZephylString16::fromCString(*player, units, 8));
        keep(value);
        return value;
    }

    std::string utf8(ScriptAtom value)
    {
        // Keeps undefined apart from an empty string, so a test expecting "" fails when the method
        // did nothing.
        if (value.isUndefined())
            return "(none)";
        char* copy = value.toUtf8Copy();
        std::string out = copy ? copy : "";
        // The copy belongs to the caller and goes back to the system allocator once its characters
        // are in the std::string.
        TVgc::systemFree(copy);
        return out;
    }

    void keep(ScriptAtom value)
    {
        // The slot starts as undefined and gets its value through assign, the counterpart of the
        // clear in TearDown.
        held.push_back(ScriptAtom::undefined());
        held.back().assign(value);
    }

    void TearDown() override
    {
        // The values were made with the fixture's player, so they are released before the base
        // class tears down.
        for (ScriptAtom& value : held)
            value.clear();
        held.clear();
        TagFixture::TearDown();
    }

    DisplayList* list = nullptr;
    ScriptPlayer* shown = nullptr;
    // Counted, so that no reap frees what the test reads.
    std::vector<ScriptAtom> held;
};

TEST_F(TextSnapshotNativesTest, CountTextSearchAndRunsOfAClipsStaticText)
{
    // The two texts form "abcd", with indexes 0 to 3 running across both.
    SObject* sprite = container(staticText(2, "0 100 1 100") + staticText(3, "2 100 3 100"),
                                "  place 2 depth 1\n  place 3 depth 2\n");
    const ScriptAtom shot = snapshot(clipOf(sprite));
    // Construction turned the plain object into a snapshot; its kind is what shows success.
    ASSERT_EQ(shot.asObject()->kind(), TS::kTextSnapshotKind);

    EXPECT_EQ(call(TS::kCharCount, shot, {}).toNumber(*player), 4);
    EXPECT_EQ(utf8(call(TS::kGetText, shot, {number(0), number(1)})), "a") << "the end is exclusive";
    // From 1 up to but not including 4 crosses from the first text into the second; with the flag
    // false no line end is put between them.
    EXPECT_EQ(utf8(call(TS::kGetText, shot, {number(1), number(4), ScriptAtom::fromBool(false)})), "bcd");
    // Ignoring case, "C" matches the c at index 2; with case it does not. The x is in the font but
    // in neither text, so it gives -1.
    EXPECT_EQ(call(TS::kFindText, shot, {number(0), string("C"), ScriptAtom::fromBool(false)}).toNumber(*player), 2);
    EXPECT_EQ(call(TS::kFindText, shot, {number(0), string("C"), ScriptAtom::fromBool(true)}).toNumber(*player), -1);
    EXPECT_EQ(call(TS::kFindText, shot, {number(0), string("x"), ScriptAtom::fromBool(false)}).toNumber(*player), -1);

    // The run information's end is inclusive: two objects for 0 to 1.
    const ScriptAtom runs = call(TS::kGetTextRunInfo, shot, {number(0), number(1)});
    ASSERT_NE(runs.asObject(), nullptr);
    ASSERT_EQ(runs.asObject()->getLength(), 2);
    // The second entry describes the b, whose place within the run of "ab" is 1.
    ScriptObject* second = runs.asObject()->getAt(1).asObject();
    ASSERT_NE(second, nullptr);
    ScriptVariable* index = second->getVariableByName("indexInRun");
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(index->value.toNumber(*player), 1);
    EXPECT_NE(second->getVariableByName("matrix_tx"), nullptr);

    // The end is exclusive, so this selects indexes 1 and 2, the b of one text and the c of the
    // other.
    call(TS::kSetSelected, shot, {number(1), number(3), ScriptAtom::fromBool(true)});
    EXPECT_EQ(call(TS::kGetSelected, shot, {number(1), number(3)}), ScriptAtom::fromBool(true));
    // Covers index 0 alone, the unselected a; the selected b at 1 lies outside the range.
    EXPECT_EQ(call(TS::kGetSelected, shot, {number(0), number(1)}), ScriptAtom::fromBool(false));
    EXPECT_EQ(utf8(call(TS::kGetSelectedText, shot, {})), "bc");

    call(TS::kSetSelectColor, shot, {number(0x2200FF00)});
    // The colour is read from the first text itself, where the native left it: the argument's top
    // byte 0x22 has become 0xFF.
    TextSelection* selection = sprite->firstChild()->aux().textSelection;
    ASSERT_NE(selection, nullptr);
    EXPECT_EQ(selection->color, 0xFF00FF00u) << "opaque, the argument's colour bits only";

    // Other argument counts do nothing.
    EXPECT_TRUE(call(TS::kGetText, shot, {number(0)}).isUndefined());
    // Two arguments are one too few here, and the answer is undefined, not the -1 of a failed
    // search.
    EXPECT_TRUE(call(TS::kFindText, shot, {number(0), string("a")}).isUndefined());
}

TEST_F(TextSnapshotNativesTest, AClipWithoutStaticTextGivesEmptyAnswers)
{
    SObject* sprite = container("", "");
    const ScriptAtom shot = snapshot(clipOf(sprite));
    EXPECT_EQ(call(TS::kCharCount, shot, {}).toNumber(*player), 0);
    // A range past the end of an empty text gives an empty string, not undefined.
    EXPECT_EQ(utf8(call(TS::kGetText, shot, {number(0), number(5)})), "");
    EXPECT_EQ(call(TS::kFindText, shot, {number(0), string("a"), ScriptAtom::fromBool(false)}).toNumber(*player), -1);
    EXPECT_EQ(call(TS::kHitTestTextNearPos, shot, {number(0), number(0), number(50)}).toNumber(*player), -1);
}

TEST_F(TextSnapshotNativesTest, ANumberOrAStringMakesNoSnapshot)
{
    // The clip does hold text, so the last case below fails only for want of construction.
    // Building it also sets the movie that call() needs.
    SObject* sprite = container(staticText(2, "0 100"), "  place 2 depth 1\n");
    // Even a string spelling a movie path is not resolved to a clip.
    for (const ScriptAtom notAClip : {number(1), string("_level0")}) {
        const ScriptAtom shot = snapshot(notAClip);
        // The object keeps its ordinary kind, and the methods called on it leave their result
        // undefined.
        EXPECT_EQ(shot.asObject()->kind(), ScriptObject::kObjectKind);
        EXPECT_TRUE(call(TS::kCharCount, shot, {}).isUndefined());
        EXPECT_TRUE(call(TS::kGetText, shot, {number(0), number(1)}).isUndefined());
    }
    // Called, not constructed, it makes none either.
    const ScriptAtom self = ScriptAtom::newObject(*player);
    keep(self);
    // The same clip argument that makes a snapshot elsewhere; only the construct flag differs.
    call(TS::kConstructor, self, {clipOf(sprite)}, false);
    EXPECT_EQ(self.asObject()->kind(), ScriptObject::kObjectKind);
}

} // namespace
} // namespace coreplayer::test
