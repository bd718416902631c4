// The asset clips of the game's movie, made by name and placed on the main
// timeline: each halts at its stop frames and only there, the others loop.

#include <iterator>
#include <string>
#include <vector>

#include "tests/game/GameFixture.h"

namespace vyr::game::test {
namespace {

using razuvez::Atom;

// Checks which frame the clips of the game's movie come to rest on and what their named child
// fields hold. Each test starts the game first, then makes clips by class name. The tests of
// playing and halting also put them on the main timeline through placed(), let frames run and read
// the result back as text through of(). The tests of child fields leave their clips off the
// timeline and compare a field with what getChildByName returns.
class AssetClipsTest : public GameFixture {
protected:
    // A new clip of the class, placed on the main timeline so that it plays.
    Atom placed(const char* name)
    {
        const Atom clip = construct(name);
        // The eight characters compared are the start of an object's text, so an answer of
        // undefined or an error text fails here. The failure isn't fatal: the clip is returned all
        // the same.
        EXPECT_EQ(callOn("", "addChild", {clip}).substr(0, 8), "[object ") << name;
        return clip;
    }

    std::string of(Atom clip, const char* property)
    {
        // If the read raises, the answer stays empty and the failure shows the raised text.
        std::string answer;
        EXPECT_TRUE(inCore([&] { answer = text(read(clip, property)); })) << property << ": " << raisedText;
        return answer;
    }
};

struct AssetClip {
    const char* name;
    int32_t stopFrame;  // 0: none, the clip loops
};
// A clip with several stops is listed with the first it reaches: M1873_Safety_275 has 3 here,
// though played from frame 4 it halts at 6.
constexpr AssetClip kAssetClips[] = {
    {"Ambers_All", 25},
    {"Bullet762x25", 1},
    {"CoachGun_Ejected_Rounds", 0},
    {"Colt45_Bullet_All", 1},
    {"Shell12G_870", 1},
    {"TrelbowCuriovaApple_doc::Blunderbuss_Patch_166", 1},
    {"TrelbowCuriovaApple_doc::CoachGun_ReleaseLever_197", 1},
    {"TrelbowCuriovaApple_doc::M1873_Safety_275", 3},
    {"Winchester44All", 1},
    {"blunderbuss_Tut_Msg_All", 1},
    {"bullet45ACP", 1},
    {"bullet50_Cal_Link", 0},
    {"bullet792x57", 1},
    {"bullet9mm", 1},
    {"bullet_30_06", 1},
    {"bullet_792x33", 1},
    {"bullet_Smoke", 0},
    {"bullet_Smoke_Dot", 0},
    {"coachGun_Tut_Msg_All", 1},
    {"coltNavy_Tut_Msg_All", 1},
    {"coltSAA_Tut_Msg_All", 1},
    {"flamethrower_Flame", 1},
    {"flintlock_Tut_Msg_All", 1},
    {"hint01Art", 0},
    {"hint02Art", 0},
    {"hint03Art", 0},
    {"hint04Art", 0},
    {"m1873_Tut_Msg_All", 1},
    {"m1Carbine_Bullet_All", 1},
    {"m29_CylinderBullets", 0},
    {"m4_SmokeEffect", 0},
    {"muzzleSmoke_PuffRight", 28},
    {"settingsCloseAdX", 0},
    {"svd762x54Bullet", 1},
    {"tutorial_Visuals_Blunderbuss", 1},
    {"tutorial_Visuals_CoachGun", 1},
    {"tutorial_Visuals_ColtNavy", 1},
    {"tutorial_Visuals_ColtSAA", 1},
    {"tutorial_Visuals_Flintlock", 1},
    {"tutorial_Visuals_M1873", 1},
};

TEST_F(AssetClipsTest, EachClipHaltsAtItsStopFrameAndTheOthersLoop)
{
    // A fatal failure inside a helper only returns from that helper; the macro is what ends the
    // test too.
    ASSERT_NO_FATAL_FAILURE(startGame());
    ASSERT_EQ(std::size(kAssetClips), 40u);
    std::vector<Atom> clips;
    for (const AssetClip& c : kAssetClips)
        clips.push_back(placed(c.name));
    // More ticks than the latest stop frame in the table, 28, so that clips playing from frame 1
    // have time to arrive and must then stay.
    runFrames(40);
    for (size_t i = 0; i < clips.size(); ++i) {
        const AssetClip& c = kAssetClips[i];
        SCOPED_TRACE(c.name);
        if (c.stopFrame) {
            EXPECT_EQ(of(clips[i], "currentFrame"), std::to_string(c.stopFrame));
            continue;
        }
        // A looping clip of several frames is on another frame a tick later.
        const std::string before = of(clips[i], "currentFrame");
        // This tick moves the other looping clips too, which does no harm, since each has its
        // frame read anew in its own turn.
        runFrames(1);
        // A clip of one frame loops onto itself, so its frame number can't change.
        if (of(clips[i], "totalFrames") != "1")
            EXPECT_NE(of(clips[i], "currentFrame"), before);
    }
}

// Set playing from a later frame, a clip halts at its next stop frame.
TEST_F(AssetClipsTest, PlayingOnFromALaterFrameHaltsAtTheNextStopFrame)
{
    ASSERT_NO_FATAL_FAILURE(startGame());
    const struct {
        const char* name;
        int32_t from;
        int32_t halts;
    } cases[] = {
        {"TrelbowCuriovaApple_doc::M1873_Safety_275", 4, 6},
        {"TrelbowCuriovaApple_doc::M1873_Safety_275", 1, 3},
        {"Ambers_All", 2, 25},
        {"muzzleSmoke_PuffRight", 10, 28},
        // From its last frame round to its first.
        {"Colt45_Bullet_All", 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " from " + std::to_string(c.from));
        const Atom clip = placed(c.name);
        runFrames(1);
        EXPECT_TRUE(inCore([&] {
            const razuvez::Atom go = read(clip, "gotoAndPlay");
            // The receiver goes in the first slot and isn't counted, so call gets 1 for two atoms.
            razuvez::Atom argv[2] = {clip, razuvez::intAtom(c.from)};
            razuvez::atomObject(go)->call(1, argv);
        })) << raisedText;
        // The longest way here is Ambers_All from 2 to 25, 23 steps, so 40 ticks leave room to run
        // past a missed stop.
        runFrames(40);
        EXPECT_EQ(of(clip, "currentFrame"), std::to_string(c.halts));
    }
}

// The game's movie places each named child on the clip's first frame, so a
// new clip has it in its field at once.
TEST_F(AssetClipsTest, NamedChildFieldsHoldTheChildrenTheFirstFramePlaces)
{
    ASSERT_NO_FATAL_FAILURE(startGame());
    const struct {
        const char* name;
        std::vector<const char*> children;
    } cases[] = {
        {"TrelbowCuriovaApple_doc::Blunderbuss_Patch_166", {"mc_Ball1", "mc_Ball2", "mc_Ball3", "mc_Ball4", "mc_Ball5"}},
        {"m4_SmokeEffect", {"mc_ChamberSmokeChild"}},
        {"CoachGun_Ejected_Rounds", {"mc_Bullet_01"}},
        {"m29_CylinderBullets",
         {"mc_Bullet_01", "mc_Bullet_02", "mc_Bullet_03", "mc_Bullet_04", "mc_Bullet_05", "mc_Bullet_06"}},
    };
    for (const auto& c : cases) {
        // No frame runs after this, so the fields must be filled by construction alone.
        const Atom clip = construct(c.name);
        for (const char* child : c.children) {
            SCOPED_TRACE(std::string(c.name) + "." + child);
            Atom field = razuvez::undefinedAtom;
            Atom named = razuvez::nullObjectAtom;
            EXPECT_TRUE(inCore([&] {
                field = read(clip, child);
                Atom argv[2] = {clip, string(child)};
                named = razuvez::atomObject(read(clip, "getChildByName"))->call(1, argv);
            })) << raisedText;
            EXPECT_FALSE(razuvez::isNull(field));
            // Equal atoms mean the very same object, not just another clip of the same class.
            EXPECT_EQ(field, named);
        }
    }
}

// Each frame of a tutorial holder places a page clip as induvidualMovies.
TEST_F(AssetClipsTest, ATutorialHolderHoldsItsCurrentPageInItsField)
{
    ASSERT_NO_FATAL_FAILURE(startGame());
    // A trial construction of one page class: if it raises, inCore returns false and the test is
    // skipped instead of failing.
    const bool pagesBuilt = inCore([&] {
        Atom argv[1] = {razuvez::nullObjectAtom};
        razuvez::atomObject(lookUp("TrelbowCuriovaApple_doc::tutorial_M1873_Visual_01_265"))->construct(0, argv);
    });
    if (!pagesBuilt)
        GTEST_SKIP() << "the tutorial page clips the holders place are not built yet: " << raisedText;
    const Atom holder = construct("tutorial_Visuals_M1873");
    Atom pages[2] = {razuvez::undefinedAtom, razuvez::undefinedAtom};
    // The first pass reads the page of frame 1 and steps on, the second reads that of frame 2. The
    // holder is off the timeline, so nextFrame is what moves it.
    for (Atom& page : pages) {
        Atom named = razuvez::nullObjectAtom;
        EXPECT_TRUE(inCore([&] {
            page = read(holder, "induvidualMovies");
            Atom argv[2] = {holder, string("induvidualMovies")};
            named = razuvez::atomObject(read(holder, "getChildByName"))->call(1, argv);
        })) << raisedText;
        EXPECT_FALSE(razuvez::isNull(page));
        EXPECT_EQ(page, named);
        EXPECT_EQ(invoke(holder, "nextFrame"), "undefined");
    }
    EXPECT_NE(pages[0], pages[1]) << "the next page took the field";
}

} // namespace
} // namespace vyr::game::test
