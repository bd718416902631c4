// The home theme the main timeline starts and stops: fades on the player's
// frame clock, seen through the channel's sound transform, the sound played
// into a WAV file's sink.

#include <string>

#include "api/media/SoundChannelObject.h"
#include "player/media/CSoundChannel.h"
#include "tests/game/GameFixture.h"

namespace vyr::game::test {
namespace {

using razuvez::Atom;

class MainTimelineMusicTest : public GameFixture {
protected:
    double volume() { return number("musicChannel1.soundTransform.volume"); }

    // Where the mixer starts the theme's channel and how often it plays it.
    std::string startAndLoops()
    {
        const Atom channel = value("musicChannel1");
        if (!razuvez::isObjectAtom(channel) || razuvez::isNull(channel))
            return "no channel";
        const coreplayer::CSoundChannel* playing =
            static_cast<coreplayer::api::SoundChannelObject*>(razuvez::atomObject(channel))->channel();
        if (!playing)
            return "silent";
        return std::to_string(playing->inPoint) + " x" + std::to_string(playing->loops);
    }

    // Seconds of the frame clock at 60 frames a second.
    void runSeconds(double seconds) { runFrames(int64_t(seconds * 60 + 0.5)); }
};

TEST_F(MainTimelineMusicTest, TheThemeFadesInAndOutAndAFadeOutEndsWithTheChannel)
{
    ASSERT_NO_FATAL_FAILURE(startGame());
    const Atom silent = value("musicChannel1");
    EXPECT_EQ(startAndLoops(), "silent");
    EXPECT_EQ(call("playMusic"), "undefined");
    EXPECT_EQ(get("musicIsPlaying"), "true");
    EXPECT_NE(value("musicChannel1"), silent) << "the theme's own channel";
    EXPECT_EQ(startAndLoops(), "0 x9999");
    // The theme's channel starts silent and the default ease, a quadratic
    // out, brings it three quarters of the way up by half the second.
    EXPECT_DOUBLE_EQ(volume(), 0);
    runSeconds(0.5);
    EXPECT_NEAR(volume(), 0.75, 0.02);
    runSeconds(1);
    EXPECT_DOUBLE_EQ(volume(), 1);

    EXPECT_EQ(call("stopMusic"), "undefined");
    EXPECT_EQ(get("musicIsPlaying"), "false") << "at once";
    EXPECT_EQ(call("stopMusic"), "undefined") << "no second fade";
    runSeconds(1);
    // The default ease, a quadratic out: a quarter of the way left at half time.
    EXPECT_NEAR(volume(), 0.25, 0.02);
    runSeconds(1.5);
    EXPECT_DOUBLE_EQ(volume(), 0);
}

TEST_F(MainTimelineMusicTest, StartingAgainDuringTheFadeOutCancelsItAndRestartsTheTheme)
{
    ASSERT_NO_FATAL_FAILURE(startGame());
    EXPECT_EQ(call("playMusic"), "undefined");
    runSeconds(1.5);
    const Atom first = value("musicChannel1");
    EXPECT_EQ(call("stopMusic"), "undefined");
    runSeconds(1);
    EXPECT_EQ(call("playMusic"), "undefined");
    EXPECT_NE(value("musicChannel1"), first);
    EXPECT_EQ(startAndLoops(), "0 x9999") << "from the start again";
    EXPECT_EQ(get("musicIsPlaying"), "true");
    runSeconds(3);
    EXPECT_DOUBLE_EQ(volume(), 1) << "the cancelled fade leaves the new channel alone";
    EXPECT_EQ(get("musicIsPlaying"), "true");
}

TEST_F(MainTimelineMusicTest, NothingPlaysOnTheWeaponStagesOrWithTheMusicOff)
{
    ASSERT_NO_FATAL_FAILURE(startGame());
    const struct {
        const char* label;  // null: stay on the start-up frame
        Atom choice;
    } cases[] = {
        {"weapon01", razuvez::intAtom(1)},
        {"weapon06", razuvez::intAtom(1)},
        {nullptr, razuvez::intAtom(2)},
        {nullptr, razuvez::undefinedAtom},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label ? c.label : text(c.choice));
        if (c.label)
            EXPECT_EQ(call("gotoAndStop", {string(c.label)}), "undefined");
        set("playHomeMusic", c.choice);
        const Atom channel = value("musicChannel1");
        EXPECT_EQ(call("playMusic"), "undefined");
        EXPECT_EQ(get("musicIsPlaying"), "false");
        EXPECT_EQ(value("musicChannel1"), channel);
    }
}

// Without audio the theme gets no channel: the silent one stays and the
// music does not count as playing, so that starting again still works.
TEST_F(MainTimelineMusicTest, WithoutAudioTheSilentChannelStays)
{
    ASSERT_NO_FATAL_FAILURE(startGame());
    coreplayer::SoundMix::shutdownProcessMixer();
    coreplayer::SoundMix::installOutputFactory(nullptr);
    const Atom silent = value("musicChannel1");
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_EQ(call("playMusic"), "undefined") << attempt;
        EXPECT_EQ(get("musicIsPlaying"), "false");
        EXPECT_EQ(value("musicChannel1"), silent);
        EXPECT_EQ(call("stopMusic"), "undefined");
        runSeconds(0.5);
    }
    EXPECT_EQ(takeTraces().find("Error"), std::string::npos);
}

} // namespace
} // namespace vyr::game::test
