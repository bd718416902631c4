// The older engine's Button on buttons a movie's timeline placed: the
// constructor's kind and its one "tabIndex" per prototype, the tab index,
// depths below the script range, the scale-9 grid in twips, and blend
// modes by name and number.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OlderClipFixture.h"
#include "player/core/legacy/display/OlderButtonNatives.h"
#include "player/display/SObjectAuxiliaryData.h"

namespace coreplayer::test {
namespace {

using Buttons = OlderButtonNatives;

// One button placed twice, at depth 1 and at 16384, so the same character can be read on both
// sides of the point that scripts count as depth 0.
const char* const kButtons = "shape 1\n  fill solid #ff0000\n  move 0 0\n  fill0 1\n  to 40px 0\n  to 40px 40px\n"
                             "  to 0 0\nend\nbutton 4 version 2\n  record 1 depth 1 up hit\nend\n"
                             "place 4 depth 1 name \"low\"\nplace 4 depth 16384 name \"first\"\nframe\n";

class OlderButtonTest : public OlderClipFixture {
protected:
    void SetUp() override
    {
        OlderClipFixture::SetUp();
        startMovie(8, kButtons);
    }
    // Searches the direct children of the movie's node and returns null when none has that depth.
    SObject* atDepth(int32_t depth)
    {
        for (SObject* child = movie->displayNode()->firstChild(); child; child = child->nextSibling())
            if (child->depth() == depth)
                return child;
        return nullptr;
    }
    // The depth must hold a placed button with a script thread, because clipOf() goes through that
    // thread to make the value.
    ScriptAtom buttonAt(int32_t depth)
    {
        SObject* node = atDepth(depth);
        EXPECT_TRUE(node && node->thread());
        return clipOf(node);
    }
    ScriptAtom call(ScriptAtom self, uint64_t method, std::vector<ScriptAtom> arguments = {}, bool construct = false)
    {
        return OlderClipFixture::call(Buttons::dispatch, self, method, std::move(arguments), construct);
    }
};

TEST_F(OlderButtonTest, TheConstructorInstallsTheTabIndexOncePerPrototype)
{
    ScriptObject* prototype = newObject();
    // Both objects share one prototype, so the second construction finds "tabIndex" already there.
    // The live count of 1 further down shows it added nothing more.
    for (int32_t i = 0; i < 2; ++i) {
        ScriptObject* button = newObject();
        button->setPrototype(prototype->toAtom(), 0);
        call(button->toAtom(), Buttons::kConstruct, {}, true);
        EXPECT_EQ(button->kind(), Buttons::kButtonKind);
    }
    ScriptVariable* record = prototype->getVariableByName("tabIndex");
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->flags() & ScriptVariable::kHasAccessor);
    EXPECT_EQ(prototype->liveCount(), 1u) << "once";
    // The same method run with the construct flag off must leave the object's kind at 0.
    ScriptObject* called = newObject();
    call(called->toAtom(), Buttons::kConstruct);
    EXPECT_EQ(called->kind(), 0) << "without new";
}

TEST_F(OlderButtonTest, TabIndexAndDepth)
{
    const ScriptAtom button = buttonAt(16384);
    EXPECT_TRUE(call(button, Buttons::kTabIndexRead).isUndefined());
    call(button, Buttons::kTabIndexWrite, {number(4)});
    EXPECT_EQ(shown(call(button, Buttons::kTabIndexRead)), "4");
    // Writing undefined takes the index away again, so the next read gives undefined as it did
    // before the first write.
    call(button, Buttons::kTabIndexWrite, {ScriptAtom::undefined()});
    EXPECT_TRUE(call(button, Buttons::kTabIndexRead).isUndefined());
    EXPECT_EQ(shown(call(button, Buttons::kDepthRead)), "0");
    // Script depth is the placed depth less 16384: 16384 gives 0, and 1 gives 1 - 16384 = -16383.
    EXPECT_EQ(shown(call(buttonAt(1), Buttons::kDepthRead)), "-16383");
    EXPECT_TRUE(call(newObject()->toAtom(), Buttons::kDepthRead).isUndefined()) << "no button";
}

TEST_F(OlderButtonTest, TheScale9GridIsKeptInTwips)
{
    const ScriptAtom button = buttonAt(1);
    EXPECT_TRUE(call(button, Buttons::kScale9GridRead).isUndefined()) << "no grid";
    // The members are the left, right, top and bottom edges in twips, 20 to a pixel. Left 1 and
    // top 19 both come to 0 whole pixels. The sizes are subtracted before dividing: 39 - 1 = 38
    // gives 1, and 41 - 19 = 22 gives 1. Dividing the edges first would make the height 2.
    atDepth(1)->setScale9Grid(SRECT{1, 39, 19, 41});
    EXPECT_EQ(arguments(call(button, Buttons::kScale9GridRead)), "0 0 1 1");

    ScriptObject* grid = newObject();
    for (const auto& [name, value] : {std::pair{"x", 5}, {"y", 5}, {"width", 20}, {"height", 20}})
        grid->setNumberVariable(name, value);
    call(button, Buttons::kScale9GridWrite, {grid->toAtom()});
    // The right edge is kept rather than the width: (5 + 20) pixels * 20 = 500 twips.
    EXPECT_EQ(atDepth(1)->aux().scale9Grid.xmax, 500);
    EXPECT_EQ(arguments(call(button, Buttons::kScale9GridRead)), "5 5 20 20");
    // The extra argument makes the write answer false, but it is not without effect: the grid
    // stored before is lost.
    EXPECT_EQ(shown(call(button, Buttons::kScale9GridWrite, {grid->toAtom(), number(1)})), "false");
    EXPECT_TRUE(call(button, Buttons::kScale9GridRead).isUndefined()) << "two arguments store an empty grid";
}

TEST_F(OlderButtonTest, BlendModesCompareWithCase)
{
    const ScriptAtom button = buttonAt(1);
    struct Case {
        ScriptAtom given;
        int32_t code;
        const char* read;
    };
    // The rows run in order on one button, and some depend on the row before. "Multiply" matches
    // no name, so it leaves the 3 that "multiply" stored. "opaque" and the number 0 both store 0,
    // which reads as undefined, while null stores 1, "normal". The number 15 is stored as given.
    const Case cases[] = {
        {text("multiply"), 3, "multiply"}, {text("Multiply"), 3, "multiply"}, {number(5), 5, "lighten"},
        {number(3), 3, "multiply"},        {text("opaque"), 0, "(undefined)"}, {number(0), 0, "(undefined)"},
        {ScriptAtom::null(), 1, "normal"}, {number(15), 15, ""},
    };
    for (const Case& c : cases) {
        call(button, Buttons::kBlendModeWrite, {c.given});
        EXPECT_EQ(atDepth(1)->aux().blendMode, c.code) << shown(c.given);
        EXPECT_EQ(shown(call(button, Buttons::kBlendModeRead)), c.read) << shown(c.given);
    }
}

} // namespace
} // namespace coreplayer::test
