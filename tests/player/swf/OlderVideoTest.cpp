// The older engine's Video on a video a movie's timeline placed: the
// constructor's kind and accessors, the deblocking level clamped into its
// three bits, and smoothing that can be switched off and on again.

#include <gtest/gtest.h>

#include <string>

#include "OlderClipFixture.h"
#include "player/core/legacy/display/OlderVideoNatives.h"
#include "player/display/SCharacter.h"

namespace coreplayer::test {
namespace {

using Videos = OlderVideoNatives;

// Places one 32 by 24 video named "v" in a version 8 movie and keeps both its node and its script
// object, so a test can write through the script side and look at the character's flags.
class OlderVideoTest : public OlderClipFixture {
protected:
    void SetUp() override
    {
        OlderClipFixture::SetUp();
        startMovie(8, "video 5 frames 1 width 32 height 24 codec 2\nplace 5 depth 1 name \"v\"\nframe\n");
        node = movie->displayNode()->firstChild();
        // A fatal failure in SetUp keeps the test body from running, so the tests use node and
        // video without checking them again.
        ASSERT_TRUE(node && node->thread());
        video = clipOf(node);
    }
    ScriptAtom run(uint64_t method, std::vector<ScriptAtom> arguments = {})
    {
        return call(Videos::dispatch, video, method, std::move(arguments));
    }

    SObject* node = nullptr;
    ScriptAtom video = ScriptAtom::undefined();
};

TEST_F(OlderVideoTest, TheConstructorInstallsTheAccessorsOncePerPrototype)
{
    ScriptObject* prototype = newObject();
    for (int32_t i = 0; i < 2; ++i) {
        ScriptObject* object = newObject();
        object->setPrototype(prototype->toAtom(), 0);
        call(Videos::dispatch, object->toAtom(), Videos::kConstruct, {}, true);
        EXPECT_EQ(object->kind(), Videos::kVideoKind);
    }
    // Two objects were constructed on the same prototype, and it still holds four members: the
    // second construction found the accessors there and added nothing.
    EXPECT_EQ(prototype->liveCount(), 4u);
    for (const char* name : {"width", "height", "smoothing", "deblocking"})
        EXPECT_NE(prototype->getVariableByName(name), nullptr) << name;
}

TEST_F(OlderVideoTest, DeblockingIsClampedIntoItsThreeBits)
{
    // Out of range values go to the nearest end of 0 to 7, a fraction is cut off (2.9 gives 2),
    // and NaN counts as 0.
    const struct {
        double given;
        const char* read;
    } cases[] = {{12, "7"}, {-3, "0"}, {2.9, "2"}, {NAN, "0"}};
    for (const auto& c : cases) {
        run(Videos::kDeblockingWrite, {number(c.given)});
        EXPECT_EQ(shown(run(Videos::kDeblockingRead)), c.read) << c.given;
    }
    run(Videos::kSmoothingWrite, {ScriptAtom::fromBool(true)});
    run(Videos::kDeblockingWrite, {number(5)});
    // Smoothing is bit 0 and the deblocking level fills the three bits above it. Level 5 shifted
    // by one is 0xa, and with smoothing on the four bits read 0xb.
    EXPECT_EQ(node->character()->video.videoFlags & 0xf, 0xbu) << "the smoothing bit stays";
}

TEST_F(OlderVideoTest, SmoothingWrittenOffCanBeWrittenOnAgain)
{
    run(Videos::kSmoothingWrite, {ScriptAtom::fromBool(false)});
    EXPECT_EQ(shown(run(Videos::kSmoothingRead)), "false");
    run(Videos::kSmoothingWrite, {ScriptAtom::fromBool(true)});
    EXPECT_EQ(shown(run(Videos::kSmoothingRead)), "true");
    // An object that is no video answers undefined, which a script can tell from the false of a
    // video without smoothing.
    EXPECT_TRUE(call(Videos::dispatch, newObject()->toAtom(), Videos::kSmoothingRead).isUndefined()) << "no video";
}

} // namespace
} // namespace coreplayer::test
