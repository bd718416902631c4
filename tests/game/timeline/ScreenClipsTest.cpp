// The screens' clips of the game's movie, made by name and placed on the
// main timeline: the clips with one script rest on their first frame, and
// the selection screen's pictures halt on every weapon's frame with the
// picture listening for its release.

#include <string>
#include <vector>

#include "tests/game/GameFixture.h"

namespace vyr::game::test {
namespace {

using razuvez::Atom;

class ScreenClipsTest : public GameFixture {
protected:
    // A new clip of the class, placed on the main timeline so that it plays.
    Atom placed(const char* name)
    {
        const Atom clip = construct(name);
        EXPECT_EQ(callOn("", "addChild", {clip}).substr(0, 8), "[object ") << name;
        return clip;
    }

    std::string of(Atom clip, const std::string& property)
    {
        std::string answer;
        EXPECT_TRUE(inCore([&] {
            Atom found = clip;
            size_t start = 0;
            while (start <= property.size()) {
                const size_t end = std::min(property.find('.', start), property.size());
                found = read(found, property.substr(start, end - start).c_str());
                start = end + 1;
            }
            answer = text(found);
        })) << property << ": " << raisedText;
        return answer;
    }
};

constexpr const char* kRestingClips[] = {
    "TrelbowCuriovaApple_doc::barrel_Smoke_V2_163",   "TrelbowCuriovaApple_doc::flintlock_Patch_252",
    "TrelbowCuriovaApple_doc::settingsCheckBoxAllBox_13", "TrelbowCuriovaApple_doc::settingsCheckBoxAll_9",
    "TrelbowCuriovaApple_doc::settingsCheckBoxScaleWide_108", "TrelbowCuriovaApple_doc::warningSign01_118",
    "TrelbowCuriovaApple_doc::warningSign02_113",     "TrelbowCuriovaApple_doc::warningSign03_114",
    "TrelbowCuriovaApple_doc::warningSign04_101",     "TrelbowCuriovaApple_doc::warningSign10_100",
    "TrelbowCuriovaApple_doc::warningSign11_99",      "TrelbowCuriovaApple_doc::warningSign12_102",
    "TrelbowCuriovaApple_doc::warningSign13_121",     "TrelbowCuriovaApple_doc::warningSign14_120",
    "TrelbowCuriovaApple_doc::weaponMsgAll_87",       "TrelbowCuriovaApple_doc::selectionWeaponsAll_78",
};

TEST_F(ScreenClipsTest, TheClipsWithOneScriptAndTheWeaponPicturesRestOnTheirFirstFrame)
{
    ASSERT_NO_FATAL_FAILURE(startGame());
    std::vector<Atom> clips;
    for (const char* name : kRestingClips)
        clips.push_back(placed(name));
    runFrames(40);
    for (size_t i = 0; i < clips.size(); ++i) {
        SCOPED_TRACE(kRestingClips[i]);
        EXPECT_EQ(of(clips[i], "currentFrame"), "1");
    }
    EXPECT_EQ(takeTraces().find("Error"), std::string::npos);
}

TEST_F(ScreenClipsTest, EveryWeaponsPictureHaltsOnItsFrameAndListensForItsRelease)
{
    ASSERT_NO_FATAL_FAILURE(startGame());
    const Atom pictures = placed("TrelbowCuriovaApple_doc::selectionWeaponsAll_78");
    runFrames(1);
    EXPECT_EQ(of(pictures, "currentLabel"), "firstFrame");
    for (int32_t weapon : {6, 1, 2, 3, 4, 5}) {
        SCOPED_TRACE(weapon);
        EXPECT_EQ(invoke(pictures, "gotoAndPlay", {razuvez::intAtom(weapon)}), "undefined");
        runFrames(3);
        EXPECT_EQ(of(pictures, "currentFrame"), std::to_string(weapon));
        const Atom picture = propertyOf(pictures, "weaponImg");
        EXPECT_EQ(invoke(picture, "hasEventListener", {string("mouseUp")}), "true");
    }
}

} // namespace
} // namespace vyr::game::test
