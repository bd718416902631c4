/*
 * Checks the calls between a player and the installed sound mixer in both directions, and how a
 * streaming sound decides the number of frames a tick advances. The fixture installs a mixer that
 * writes each request into the journal shared with the recording player, and the tests compare
 * only the lines that begin with "sound ". Channel ends go in through channelCompleted and come
 * back out as finish lines during doPlay or a reset. The pacing test builds real channels and
 * timelines instead, and reads its result from the frame clock.
 */
#include "RecordingPlayer.h"

#include "player/core/player/PlayerSoundMixer.h"
#include "player/media/CSoundChannel.h"
#include "player/media/sound/SoundData.h"
#include "player/media/sound/SoundMix.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/ScriptThread.h"
#include "player/swf/StreamSoundState.h"

#include <algorithm>
#include <string>

namespace coreplayer {
namespace {

// Writes what the player asks of the mixer to the journal; the channels it
// is handed are the test's own markers, never read.
class JournalSoundMixer : public PlayerSoundMixer {
public:
    explicit JournalSoundMixer(Journal& journal) : journal(journal) {}
    bool tick(CorePlayer&, int32_t now) override
    {
        journal.push_back("sound tick " + std::to_string(now));
        // The answer tells the player whether the mixer is playing. With the default false, the
        // frame timer paces the movie whatever the timelines hold.
        return plays;
    }
    void collectCompleted() override { journal.push_back("sound collect"); }
    void finishCompleted(CSoundChannel* channel, bool notify) override
    {
        // The pointer is really the address of one of the fixture's characters, so reading it back
        // yields the name to print. A genuine channel must not come this way, as its first byte
        // would be printed instead.
        journal.push_back(std::string("sound finish ") + *reinterpret_cast<const char*>(channel) + (notify ? " told" : " untold"));
    }
    void stopChannelsOfPlayer(CorePlayer&) override { journal.push_back("sound stop"); }
    void suspendForPlayer(CorePlayer&) override { journal.push_back("sound suspend"); }
    void resumeForPlayer(CorePlayer&) override { journal.push_back("sound resume"); }
    void detachTimeline(const ScriptThread*) override {}
    Journal& journal;
    bool plays = false;
};

class SoundWiringTest : public RecordingPlayerFixture {
protected:
    void SetUp() override
    {
        RecordingPlayerFixture::SetUp();
        PlayerSoundMixer::install(&mixer);
        player->frameTimer().setMovieFrameInterval(1000.0 / 60);
        player->frameTimer().movieRunning = true;
        player->frameClock().start(player->getTimer());
    }
    void TearDown() override
    {
        // The mixer is a member of this fixture, so it is uninstalled before the fixture goes away
        // and leaves the installed pointer dangling. Doing it first also means that the base
        // teardown runs with no mixer installed.
        PlayerSoundMixer::install(nullptr);
        RecordingPlayerFixture::TearDown();
    }
    // The cast drops const only to change the type. The address of a, b or c serves as the
    // identity, and no channel member may be touched through it.
    CSoundChannel* marker(const char& name) { return reinterpret_cast<CSoundChannel*>(const_cast<char*>(&name)); }
    Journal soundLines() const
    {
        Journal lines;
        // rfind with start position 0 can match only at the beginning, which makes it a prefix
        // test.
        std::copy_if(journal.begin(), journal.end(), std::back_inserter(lines),
                     [](const std::string& line) { return line.rfind("sound ", 0) == 0; });
        return lines;
    }

    // Gives each pacing case a player of its own, so that frame counts and drift samples from one
    // case cannot reach the next.
    RecordingPlayer* startedPlayer()
    {
        RecordingPlayer* started = makePlayer();
        started->setRootMovie(&rootInfo);
        started->frameTimer().setMovieFrameInterval(1000.0 / 60);
        started->frameTimer().movieRunning = true;
        started->frameClock().start(started->getTimer());
        return started;
    }

    JournalSoundMixer mixer{journal};
    const char a = 'a', b = 'b', c = 'c';
    // The mixer a stream's channel plays in; its timelines' states stop
    // their channels in it when the collector frees them.
    SoundMix streamMixer;
    SoundData streamSound;
};

TEST_F(SoundWiringTest, EachTickServesTheMixerAndAFrameTellsTheEndsInTheirOrder)
{
    // Reporting an end writes nothing to the journal yet. The finish lines appear only in doPlay,
    // after the tick and the collect, and in the order the ends were reported.
    player->channelCompleted(marker(a));
    player->channelCompleted(marker(b));
    const int32_t now = player->getTimer();
    player->doPlay(true);
    EXPECT_EQ(soundLines(), (Journal{"sound tick " + std::to_string(now), "sound collect", "sound finish a told",
                                     "sound finish b told"}));
    journal.clear();
    // Five milliseconds is short of the 16.7 ms frame interval, yet the mixer is still ticked and
    // collected. Both ends were told before, so neither is told twice.
    clock.advanceMs(5);
    player->doPlay(true);
    EXPECT_EQ(soundLines(), (Journal{"sound tick " + std::to_string(now + 5), "sound collect"}))
        << "a tick between frames tells the ends too";
}

TEST_F(SoundWiringTest, PausingResumingResettingAndTearingDownReachTheMixer)
{
    struct Case {
        const char* name;
        void (*act)(CorePlayer&);
        Journal lines;
    };
    // The cases run in order on one player and depend on it: the first resume undoes the pause,
    // and the second finds the player running and must ask nothing.
    const Case cases[] = {
        {"pause", [](CorePlayer& p) { p.pause(); }, {"sound suspend"}},
        {"resume", [](CorePlayer& p) { p.resume(); }, {"sound resume"}},
        {"resume when running", [](CorePlayer& p) { p.resume(); }, {}},
        {"reset", [](CorePlayer& p) { p.resetPlayer(false); }, {"sound stop", "sound finish c untold"}},
    };
    for (const Case& k : cases) {
        journal.clear();
        // An end still waiting when the reset comes is finished after the stop and without
        // notification, hence "untold".
        if (std::string(k.name) == "reset")
            player->channelCompleted(marker(c));
        k.act(*player);
        EXPECT_EQ(soundLines(), k.lines) << k.name;
    }
    journal.clear();
    // The fixture has to let go of the player before it is deleted here, or its teardown would
    // still hold the dead pointer.
    forget(player);
    delete player;
    EXPECT_EQ(soundLines(), (Journal{"sound stop"})) << "no channel outlives its player";
}

TEST_F(SoundWiringTest, TheMixersQuestionsAreAnsweredFromThePlayer)
{
    const SoundXform quiet{50, 100, 0, 0, 100};
    player->setGlobalSoundTransform(quiet);
    EXPECT_EQ(player->globalSoundTransform().volume, 50);
    EXPECT_EQ(player->soundClock(), player->getTimer());
    // Active sound output holds one idle block on the player, and going inactive gives it back.
    player->soundOutputActive(true);
    EXPECT_EQ(player->holds().idleBlockCount, 1);
    player->soundOutputActive(false);
    EXPECT_EQ(player->holds().idleBlockCount, 0);
}

TEST_F(SoundWiringTest, AHeardStreamingSoundPacesTheFramesInPlaceOfTheTimer)
{
    // While the sound is heard, the frames due are its lead over timeline frame 4, never below
    // zero: 7 gives 3, and 2 gives 0 rather than -2. If any condition for hearing it fails, the
    // timer's single frame is the answer.
    struct Case {
        const char* name;
        bool mixerPlays;
        bool timelinePlays;
        bool channelStops;
        bool muted;
        int32_t samplesPerBlock;
        int32_t soundFrame;
        int32_t frames;
    };
    // The timeline is at frame 4 and the timer says a frame is due.
    const Case cases[] = {
        {"sound ahead", true, true, false, false, 735, 7, 3},
        {"sound level", true, true, false, false, 735, 4, 0},
        {"sound behind", true, true, false, false, 735, 2, 0},
        {"mixer silent", false, true, false, false, 735, 7, 1},
        {"timeline stopped", true, false, false, false, 735, 7, 1},
        {"channel stopping", true, true, true, false, 735, 7, 1},
        {"sound muted", true, true, false, true, 735, 7, 1},
        {"no blocks", true, true, false, false, 0, 7, 1},
    };
    streamSound.format = 0x0f;
    for (const Case& k : cases) {
        RecordingPlayer* paced = startedPlayer();
        mixer.plays = k.mixerPlays;
        streamSound.samplesPerBlock = k.samplesPerBlock;
        auto* timeline = hold(new (gc, ScriptPlayer::kAllocFlags) ScriptThread);
        timeline->setFlags(k.timelinePlays ? static_cast<uint32_t>(ScriptThread::kPlaying) : 0u);
        timeline->setCurrentFrame(4);
        auto* channel = new CSoundChannel;
        channel->addRef();
        channel->mixer = &streamMixer;
        channel->sound = &streamSound;
        channel->stopRequested = k.channelStops;
        // Heard up to the last buffer alone, whatever the clock says.
        channel->starved = true;
        // One movie frame is 735 samples at 44100 Hz and 60 fps, so sound frame 7 means 5145
        // samples played. The "no blocks" case plays as many, but has no block size to turn them
        // into frames.
        channel->playedFrames = k.soundFrame * 735;
        timeline->streamSoundState()->channel = channel;
        paced->streamSoundTimelines().add(timeline);
        paced->sound().muted = k.muted;

        // The wait spans about six frame intervals, yet the timer alone advances one frame, so an
        // advance of 3 can only come from the sound.
        clock.advanceMs(100);
        const int32_t before = paced->frameClock().advanceCount();
        paced->doPlay(true);
        EXPECT_EQ(paced->frameClock().advanceCount() - before, k.frames) << k.name;
        // The timeline leaves its player before the next case rewrites the streamSound that all
        // the channels share.
        paced->streamSoundTimelines().remove(timeline);
    }
}

TEST_F(SoundWiringTest, WithoutAMixerNothingIsAsked)
{
    // The journaling mixer still exists and would record any call that reached it, so an empty
    // list shows that the player checks for an installed mixer.
    PlayerSoundMixer::install(nullptr);
    player->pause();
    player->resume();
    player->doPlay(true);
    player->resetPlayer(false);
    EXPECT_EQ(soundLines(), Journal{});
}

} // namespace
} // namespace coreplayer
