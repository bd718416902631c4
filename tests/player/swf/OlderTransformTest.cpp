// The older engine's Transform and clip colour objects on a clip a movie's
// timeline placed: a Transform reads the clip's matrix and colour
// transform through the movie's own geometry classes, a matrix written
// from SWF 9 takes the clip from the timeline while SWF 8 leaves it there,
// constructions without exactly one clip give undefined, and a clip colour
// tints the clip its target names by percent and offset.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "TagTestSupport.h"
#include "player/core/legacy/LegacyCalls.h"
#include "player/core/legacy/NativeCallInfo.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/legacy/display/OlderColorNatives.h"
#include "player/core/player/PlayerSecurityState.h"
#include "player/display/DisplayList.h"
#include "player/display/RenderTransform.h"
#include "player/display/SObject.h"
#include "player/display/SObjectAuxiliaryData.h"
#include "player/net/security/SecurityContext.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/ScriptThread.h"
#include "player/swf/ScriptValueStack.h"
#include "tests/player/core/KeptValues.h"
#include "tests/player/core/legacy/OlderClasses.h"

namespace coreplayer::test {
namespace {

using Colors = OlderColorNatives;

const char* const kSquare = "shape 1\n  fill solid #ff0000\n  move 0 0\n  fill0 1\n  to 40px 0\n  to 40px 40px\n"
                            "  to 0 0\nend\nsprite 2\n  place 1 depth 1\n  frame\nend\n";

class OlderTransformTest : public TagFixture {
protected:
    void SetUp() override
    {
        TagFixture::SetUp();
        kept.emplace(gc);
        list = hold(DisplayList::create(player));
        player->security().currentContext = player->defaultSecurityContext();
        installOlderGeometry(*player, *kept);
    }
    void TearDown() override
    {
        kept.reset();
        player->security().currentContext = nullptr;
        TagFixture::TearDown();
    }

    // The clip "c" at depth 1, which the second frame moves to 20px, 10px.
    SObject* placeClip(int32_t version)
    {
        movie = startOn(list,
                        "movie version " + std::to_string(version) + "\n" + kSquare
                            + "place 2 depth 1 name \"c\" matrix translate 10px 10px\nframe\n"
                              "place depth 1 move matrix translate 20px 10px\nframe\n",
                        false);
        return movie->displayNode()->firstChild();
    }
    ScriptAtom clipOf(SObject* node) { return kept->keep(ScriptAtom::fromScriptThread(*player, *node->thread())); }
    ScriptObject* newObject() { return kept->keep(ScriptAtom::newObject(*player)).asObject(); }

    ScriptAtom call(NativeDispatcher dispatcher, ScriptAtom self, uint64_t method, std::vector<ScriptAtom> arguments,
                    bool construct = false, ScriptAtom* thisAfter = nullptr)
    {
        NativeCallInfo info{};
        info.player = player;
        info.movie = movie;
        info.argc = int32_t(arguments.size());
        info.args = arguments.data();
        info.isConstruct = construct;
        info.result = ScriptAtom::undefined();
        info.thisValue = self;
        info.methodIndex = method;
        dispatcher(&info);
        if (thisAfter)
            *thisAfter = info.thisValue;
        return kept->keep(info.result);
    }
    ScriptAtom transformOf(ScriptAtom clip)
    {
        ScriptObject* transform = newObject();
        call(Colors::dispatchTransform, transform->toAtom(), Colors::kConstruct, {clip}, true);
        return transform->toAtom();
    }
    // The numbers an installed class was constructed with.
    std::string arguments(ScriptAtom made)
    {
        ScriptObject* object = made.asObject();
        if (!object)
            return "(none)";
        std::string out;
        const int32_t count = int32_t(numberOf(object, "count"));
        for (int32_t i = 0; i < count; ++i) {
            char text[32];
            std::snprintf(text, sizeof text, "%g", numberOf(object, ("a" + std::to_string(i)).c_str()));
            out += (i ? " " : "") + std::string(text);
        }
        return out;
    }
    double numberOf(ScriptObject* object, const char* name)
    {
        ScriptVariable* record = object ? object->findVariableByMovie(player->internAtom(name)) : nullptr;
        return record ? record->value.seen().toNumber(*player) : -999;
    }
    ScriptObject* numbersObject(std::initializer_list<std::pair<const char*, double>> members)
    {
        ScriptObject* object = newObject();
        for (const auto& [name, value] : members)
            object->setNumberVariable(name, value);
        return object;
    }
    ScriptAtom colorTransform(std::vector<double> values)
    {
        ScriptObject* object = newObject();
        std::vector<ScriptAtom> arguments;
        for (double value : values)
            arguments.push_back(kept->keep(ScriptAtom::fromDouble(*player, value)));
        call(Colors::dispatchColorTransform, object->toAtom(), Colors::kConstruct, arguments, true);
        return object->toAtom();
    }
    ScriptAtom clipColor(const char* target)
    {
        ScriptObject* object = newObject();
        object->setStringVariable("target", target);
        return object->toAtom();
    }

    DisplayList* list = nullptr;
    ScriptPlayer* movie = nullptr;
    std::optional<KeptValues> kept;
};

TEST_F(OlderTransformTest, ATransformReadsTheClipThroughTheMoviesClasses)
{
    SObject* clip = placeClip(8);
    const ScriptAtom transform = transformOf(clipOf(clip));
    EXPECT_EQ(transform.asObject()->kind(), Colors::kTransformKind);
    EXPECT_EQ(arguments(call(Colors::dispatchTransform, transform, Colors::kMatrixRead, {})), "1 0 0 1 10 10");
    EXPECT_EQ(arguments(call(Colors::dispatchTransform, transform, Colors::kColorTransformRead, {})),
              "1 1 1 1 0 0 0 0");
    // In the display list's device pixels, which a list without a view keeps at one per twip.
    const PixelRect pixels = clip->pixelBounds();
    EXPECT_EQ(arguments(call(Colors::dispatchTransform, transform, Colors::kPixelBoundsRead, {})),
              std::to_string(pixels.x) + " " + std::to_string(pixels.y) + " " + std::to_string(pixels.width) + " "
                  + std::to_string(pixels.height));
    EXPECT_GT(pixels.width, 0);
    EXPECT_TRUE(call(Colors::dispatchTransform, transform, 104, {}).isUndefined());

    const ScriptAtom tint = colorTransform({0.5, 1, 1, 1, 10, 0, 0, 0});
    call(Colors::dispatchTransform, transform, Colors::kColorTransformWrite, {tint});
    EXPECT_EQ(clip->aux().colorTransform.red.multiplier, 128);
    EXPECT_EQ(clip->aux().colorTransform.red.offset, 10);
    EXPECT_EQ(arguments(call(Colors::dispatchTransform, transform, Colors::kConcatenatedColorTransformRead, {})),
              "0.5 1 1 1 10 0 0 0");
}

TEST_F(OlderTransformTest, AMatrixWrittenFromSwf9TakesTheClipFromTheTimeline)
{
    for (const int32_t version : {8, 9}) {
        SObject* clip = placeClip(version);
        const ScriptAtom transform = transformOf(clipOf(clip));
        ScriptObject* matrix = numbersObject({{"a", 2}, {"b", 0}, {"c", 0}, {"d", 1}, {"tx", 5}, {"ty", 6}});
        call(Colors::dispatchTransform, transform, Colors::kMatrixWrite, {matrix->toAtom()});
        EXPECT_EQ(clip->matrix().tx, 100) << version;
        EXPECT_EQ(clip->matrix().ty, 120) << version;
        EXPECT_EQ(arguments(call(Colors::dispatchTransform, transform, Colors::kMatrixRead, {})), "2 0 0 1 5 6");
        movie->advanceFrame(1);
        EXPECT_EQ(clip->matrix().tx, version >= 9 ? 100 : 400) << "SWF " << version;
    }
}

TEST_F(OlderTransformTest, AMatrixWithoutAllSixMembersChangesNothing)
{
    SObject* clip = placeClip(9);
    const ScriptAtom transform = transformOf(clipOf(clip));
    ScriptObject* partial = numbersObject({{"a", 2}, {"b", 0}, {"c", 0}, {"d", 1}, {"tx", 5}});
    call(Colors::dispatchTransform, transform, Colors::kMatrixWrite, {partial->toAtom()});
    EXPECT_EQ(clip->matrix().tx, 200);
    EXPECT_FALSE(clip->hasFlags(SObject::kScriptControlled));
}

TEST_F(OlderTransformTest, ATransformNeedsOneClipAndAConstruction)
{
    SObject* clip = placeClip(8);
    ScriptAtom after = ScriptAtom::undefined();
    ScriptObject* none = newObject();
    call(Colors::dispatchTransform, none->toAtom(), Colors::kConstruct, {}, true, &after);
    EXPECT_TRUE(after.isUndefined()) << "no argument";
    ScriptObject* called = newObject();
    call(Colors::dispatchTransform, called->toAtom(), Colors::kConstruct, {clipOf(clip)}, false, &after);
    EXPECT_TRUE(after.isUndefined()) << "without new";
    EXPECT_EQ(called->kind(), 0);
    ScriptObject* plain = newObject();
    call(Colors::dispatchTransform, plain->toAtom(), Colors::kConstruct, {newObject()->toAtom()}, true, &after);
    EXPECT_TRUE(after.isUndefined()) << "not a clip";

    // Through the engine's construction, "new Transform()" is undefined.
    ScriptObject* classObject = installOlderClass(*player, *kept, "geom", "Transform", Colors::dispatchTransform);
    ASSERT_NE(classObject, nullptr);
    ScriptValueStack& stack = player->actionLists().contexts.values();
    const int32_t below = stack.used();
    LegacyCalls::callFunction(*player, nullptr, player->internAtom("zephyl.geom.Transform"), 0, true, nullptr);
    ASSERT_EQ(stack.used(), below + 1);
    EXPECT_TRUE(stack.fromTop(0).isUndefined());
    stack.release(1);
}

TEST_F(OlderTransformTest, AClipColourTintsTheClipItsTargetNames)
{
    SObject* clip = placeClip(8);
    const ScriptAtom colour = clipColor("c");
    call(Colors::dispatchClipColor, colour, Colors::kSetRgb, {ScriptAtom::fromInt(0x336699)});
    EXPECT_EQ(clip->aux().colorTransform.red.multiplier, 0);
    EXPECT_EQ(clip->aux().colorTransform.blue.offset, 0x99);
    EXPECT_EQ(clip->aux().colorTransform.alpha.multiplier, 256) << "alpha untouched";
    EXPECT_TRUE(clip->hasFlags(SObject::kScriptControlled)) << "whatever the version";
    EXPECT_EQ(call(Colors::dispatchClipColor, colour, Colors::kGetRgb, {}).toNumber(*player), 0x336699);

    ScriptObject* percent = numbersObject({{"ra", 50}});
    call(Colors::dispatchClipColor, colour, Colors::kSetTransform, {percent->toAtom()});
    EXPECT_EQ(clip->aux().colorTransform.red.multiplier, 128);
    EXPECT_EQ(clip->aux().colorTransform.red.offset, 0x33) << "the other values stay";
    EXPECT_EQ(clip->aux().colorTransform.green.multiplier, 0);

    const ScriptAtom read = call(Colors::dispatchClipColor, colour, Colors::kGetTransform, {});
    EXPECT_EQ(numberOf(read.asObject(), "ra"), 50);
    EXPECT_EQ(numberOf(read.asObject(), "bb"), 0x99);
    EXPECT_EQ(numberOf(read.asObject(), "aa"), 100);

    const ScriptAtom lost = clipColor("nothing");
    call(Colors::dispatchClipColor, lost, Colors::kSetRgb, {ScriptAtom::fromInt(0)});
    EXPECT_TRUE(call(Colors::dispatchClipColor, lost, Colors::kGetTransform, {}).isUndefined());
    EXPECT_EQ(clip->aux().colorTransform.blue.offset, 0x99);
}

} // namespace
} // namespace coreplayer::test
