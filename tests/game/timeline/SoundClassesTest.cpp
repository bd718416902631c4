// The game's sound classes played as their users play them: one object per
// sound, each play a new channel stored over the last one.

#include <string>
#include <string_view>
#include <vector>

#include "api/media/SoundChannelObject.h"
#include "player/media/CSoundChannel.h"
#include "tests/game/GameFixture.h"
#include "tests/game/movie/GameMovieNames.h"

namespace vyr::game::test {
namespace {

using razuvez::Atom;

// The channels' positions are what the sound sink pulled: the fixture's
// sink takes what the virtual clock made due at each turn of the loop.
class SoundClassesTest : public GameFixture {
protected:
    const coreplayer::CSoundChannel* mixerChannel(Atom channel)
    {
        return static_cast<coreplayer::api::SoundChannelObject*>(razuvez::atomObject(channel))->channel();
    }
};

// Each class, the three that no game code plays among them, makes a sound
// of its own asset that plays on a channel of the mixer.
TEST_F(SoundClassesTest, EveryClassPlaysItsAssetOnAChannelOfItsOwn)
{
    ASSERT_NO_FATAL_FAILURE(startGame());
    ASSERT_EQ(::game::movie::kSoundClasses.size(), 81u);
    for (std::string_view name : ::game::movie::kSoundClasses) {
        const std::string qualified(name);
        SCOPED_TRACE(qualified);
        const Atom sound = construct(qualified.c_str());
        EXPECT_GT(core->convertToNumber(propertyOf(sound, "length")), 0);
        const Atom channel = callOnValue(sound, "play");
        ASSERT_TRUE(razuvez::isObjectAtom(channel) && !razuvez::isNull(channel));
        EXPECT_NE(mixerChannel(channel), nullptr);
        EXPECT_EQ(sounds.take(), std::vector<std::string>{qualified});
        // The mixer plays at most 32 channels at once.
        EXPECT_EQ(invoke(channel, "stop"), "undefined");
    }
}

// A sound played again before it ends: the second channel takes the field
// and the first plays on to its end beside it.
TEST_F(SoundClassesTest, TwoQuickPlaysOfOneSoundOverlapAndTheFirstPlaysToItsEnd)
{
    ASSERT_NO_FATAL_FAILURE(startGame());
    runFrames(2);
    const Atom sound = construct("CoachGun_Fire");
    const double length = core->convertToNumber(propertyOf(sound, "length"));
    const Atom first = callOnValue(sound, "play");
    set("SoundChannel1", first);
    runFrames(6);
    const Atom second = callOnValue(sound, "play");
    set("SoundChannel1", second);
    EXPECT_EQ(value("SoundChannel1"), second);
    EXPECT_NE(mixerChannel(first), mixerChannel(second));
    runFrames(6);
    const double firstAt = number("SoundChannel1.position") + 100;
    // Positions move by the mixer's buffers of 2,048 samples at 44.1 kHz.
    constexpr double kBufferMs = 2048 * 1000.0 / 44100;
    EXPECT_NEAR(core->convertToNumber(propertyOf(first, "position")), firstAt, kBufferMs) << "both play, 0.1 s apart";
    // Past the first's end, while the second still plays.
    runFrames(int64_t((length - firstAt) * 60 / 1000) + 2);
    EXPECT_DOUBLE_EQ(core->convertToNumber(propertyOf(first, "position")), length);
    EXPECT_LT(number("SoundChannel1.position"), length);
}

} // namespace
} // namespace vyr::game::test
