// Where the weapon clips' sounds go: every sound a clip starts replaces the
// channel in its first field, and the second and third channels the clips
// other than the coach gun make at set-up never carry one.

#include "api/media/SoundChannelObject.h"
#include "tests/game/weapons/CoachGunFixture.h"

namespace vyr::game::test {
namespace {

using razuvez::Atom;

class WeaponSoundChannelsTest : public CoachGunFixture {
protected:
    static bool carriesASound(Atom channel)
    {
        return static_cast<coreplayer::api::SoundChannelObject*>(razuvez::atomObject(channel))->channel() != nullptr;
    }
};

TEST_F(WeaponSoundChannelsTest, OnlyTheFirstChannelCarriesTheClipsSounds)
{
    const struct {
        const char* label;
        const char* field;
        const char* handler;  // plays a sound on the clip as it stands after set-up
        bool spareChannels;
    } weapons[] = {
        {"weapon06", "stage_CoachGun", "pullTrigger", false},
        {"weapon05", "stage_Flintlock", "zl_TriggerBegin", true},
        {"weapon04", "stage_M1873", "zl_EngageSafeSetTrue", true},
        {"weapon03", "stage_SAA", "zl_TriggerBegin", true},
        {"weapon02", "stage_ColtNavy", "zl_TriggerBegin", true},
        {"weapon01", "stage_blunderbuss", "zl_TriggerBegin", true},
    };
    for (const auto& w : weapons) {
        SCOPED_TRACE(w.label);
        gunField = w.field;
        ASSERT_NO_FATAL_FAILURE(startGame());
        runFrames(2);
        set("delayFunctionActive", razuvez::falseAtom);
        EXPECT_EQ(call("gotoAndStop", {string(w.label)}), "undefined");
        runSeconds(0.5);
        const Atom clip = value(w.field);
        const Atom first = propertyOf(clip, "SoundChannel1");
        std::vector<Atom> spare;
        if (w.spareChannels) {
            for (const char* name : {"SoundChannel2", "SoundChannel3"})
                spare.push_back(propertyOf(clip, name));
        } else {
            for (const char* name : {"SoundChannel2", "SoundChannel3"})
                EXPECT_EQ(invoke(clip, "hasOwnProperty", {string(name)}), "false") << name;
        }
        sounds.played.clear();
        EXPECT_EQ(gunCall(w.handler, {touchEvent("touchBegin", 0, 0)}), "undefined");
        EXPECT_FALSE(sounds.played.empty());
        const Atom played = propertyOf(clip, "SoundChannel1");
        EXPECT_NE(played, first);
        EXPECT_TRUE(carriesASound(played));
        for (size_t i = 0; i < spare.size(); ++i) {
            SCOPED_TRACE(i + 2);
            EXPECT_EQ(propertyOf(clip, i ? "SoundChannel3" : "SoundChannel2"), spare[i]) << "made at set-up";
            EXPECT_FALSE(carriesASound(spare[i]));
        }
        TearDown();
        SetUp();
    }
}

} // namespace
} // namespace vyr::game::test
