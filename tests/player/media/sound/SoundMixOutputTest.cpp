/*
 * Checks when the mixer opens, feeds, closes and reopens its output, using SoundOutputDouble as
 * the device. The first start opens it and queues silence; after that each playNext() plays the
 * oldest buffer, has it mixed again and reports to the channels what was heard. A refused open, a
 * departing player or a long idle spell ends the output, and a returning player or a new start
 * brings it back. The last two tests build their own mixers to cover the process-wide one and one
 * without an output.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "SoundOutputDouble.h"
#include "player/media/sound/SoundData.h"
#include "player/media/sound/SoundMix.h"
#include "player/media/sound/SoundMixClient.h"

namespace {

using namespace coreplayer;
using soundtest::SoundOutputDouble;

class OutputClientDouble : public SoundMixClient {
public:
    bool soundPaused() const override { return false; }
    bool soundMuted() const override { return false; }
    SoundXform globalSoundTransform() const override { return {}; }
    int32_t soundClock() const override { return clock; }
    // A net count: each activation adds one and each release takes one away.
    void soundOutputActive(bool active) override { holds += active ? 1 : -1; }
    void channelCompleted(CSoundChannel* channel) override { channel->release(); }
    int32_t clock = 1000;
    int32_t holds = 0;
};

class SoundMixOutput : public ::testing::Test {
protected:
    SoundMixOutput()
    {
        std::vector<uint8_t> frames(4 * 44100);
        // Sets the low byte of each 16-bit sample, making it 0x40, so mixed sound can be told from
        // primed silence. The 44100 frames outlast the few buffers played here.
        for (size_t i = 0; i < frames.size(); i += 2)
            frames[i] = 0x40;
        pcm = frames;
        sound.format = 0x0f;
        sound.data = pcm.data();
        sound.dataLength = static_cast<int32_t>(pcm.size());
        sound.sampleCount = sound.dataLength / 4;
        sound.complete = 1;
    }
    void TearDown() override
    {
        mixer.stopAll();
        for (CSoundChannel* channel : made)
            channel->release();
    }
    CSoundChannel* channel(OutputClientDouble& owner)
    {
        auto* c = new CSoundChannel;
        c->player = &owner;
        c->sound = &sound;
        c->addRef();
        made.push_back(c);
        return c;
    }
    bool start(OutputClientDouble& owner) { return mixer.startChannel(channel(owner), 10); }
    // The output object exists before it is opened, so tests can set its latency or refusal ahead
    // of the first start.
    SoundOutputDouble& output() { return SoundOutputDouble::of(mixer.output()); }
    // Counts every listed channel, including any that were asked to stop.
    int playing() const
    {
        int count = 0;
        for (const CSoundChannel* c = mixer.channels(); c; c = c->next)
            ++count;
        return count;
    }

    std::vector<uint8_t> pcm;
    SoundData sound;
    OutputClientDouble client, other;
    SoundMix mixer{SoundOutputDouble::make};
    std::vector<CSoundChannel*> made;
};

TEST_F(SoundMixOutput, TheFirstStartOpensTheOutputPrimedWithItsTwoBuffersOfSilence)
{
    EXPECT_FALSE(mixer.isOutputOpen());
    ASSERT_TRUE(start(client));
    EXPECT_TRUE(mixer.isOutputOpen());
    EXPECT_EQ(mixer.bufferCount(), 2);
    ASSERT_EQ(output().queued.size(), 2u);
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(output().queued[size_t(i)].index, i);
        EXPECT_EQ(output().queued[size_t(i)].samples, std::vector<int16_t>(2 * SoundMix::kBufferFrames, 0));
    }
    // A second channel reuses the open output, yet the client is told of activity once per start:
    // one open, two holds.
    ASSERT_TRUE(start(client));
    EXPECT_EQ(output().opens, 1);
    EXPECT_EQ(client.holds, 2);
}

TEST_F(SoundMixOutput, PlayedBuffersAreMixedAgainAndReportedHeardAtTheirTime)
{
    output().latencyMs = 20;
    ASSERT_TRUE(start(client));
    CSoundChannel* c = made.back();
    // The first buffer played is priming silence, so nothing counts as heard. The same buffer is
    // then mixed with sound and queued again, holding kBufferFrames of the channel.
    const std::vector<int16_t> silence = output().playNext();
    EXPECT_EQ(silence[0], 0);
    EXPECT_EQ(c->playedFrames, 0);
    EXPECT_EQ(output().queued.back().samples[0], 0x40);
    EXPECT_EQ(c->bufferFrames[0], SoundMix::kBufferFrames);
    // Buffer 0 was mixed at clock 1000 and buffer 1 will be mixed at 1500. When buffer 0 is heard,
    // after the clock has moved, the time reported is still 1000 + 20 = 1020. The time thus
    // belongs to the mixing plus the latency, and buffer 1 reports 1520.
    client.clock = 1500;
    output().playNext();
    output().playNext();
    EXPECT_EQ(c->playedFrames, SoundMix::kBufferFrames);
    EXPECT_EQ(c->lastBufferTime, 1020);
    output().playNext();
    EXPECT_EQ(c->lastBufferTime, 1520);
}

TEST_F(SoundMixOutput, AnOutputThatCannotOpenStopsEveryChannel)
{
    ASSERT_TRUE(start(client));
    ASSERT_TRUE(start(other));
    mixer.closeOutput();
    output().refuseOpen = true;
    // The failed open also takes down the channels that were already there, those of the other
    // player included. A later start may try the output again.
    EXPECT_FALSE(start(client));
    EXPECT_EQ(playing(), 0);
    EXPECT_FALSE(mixer.isOutputOpen());
    output().refuseOpen = false;
    EXPECT_TRUE(start(client));
}

TEST_F(SoundMixOutput, APlayerLeavingClosesTheOutputOnlyWhenAllChannelsAreItsOwn)
{
    struct Case {
        bool otherPlays;
        bool closes;
    };
    for (const Case& c : {Case{false, true}, Case{true, false}}) {
        // Clears the channels of the previous case, since a leftover one would change who owns
        // them all.
        mixer.stopAll();
        ASSERT_TRUE(start(client));
        if (c.otherPlays)
            ASSERT_TRUE(start(other));
        mixer.suspendForPlayer(&client);
        EXPECT_EQ(mixer.isOutputOpen(), !c.closes) << c.otherPlays;
    }
    // The output stayed open for the other player, so resuming leaves it as it is.
    mixer.resumeForPlayer(&other);
    EXPECT_TRUE(mixer.isOutputOpen());
}

TEST_F(SoundMixOutput, AReturningPlayerReopensTheOutputFadingItsChannelIn)
{
    ASSERT_TRUE(start(client));
    CSoundChannel* c = made.back();
    // Both fields get values that the suspend and resume must visibly change.
    c->fadeIn = false;
    c->lastBufferTime = 77;
    mixer.suspendForPlayer(&client);
    ASSERT_FALSE(mixer.isOutputOpen());
    EXPECT_EQ(c->lastBufferTime, 0);
    // A player without channels here does not reopen the output; only the return of the one that
    // owns the channel does.
    mixer.resumeForPlayer(&other);
    EXPECT_FALSE(mixer.isOutputOpen());
    mixer.resumeForPlayer(&client);
    EXPECT_TRUE(mixer.isOutputOpen());
    EXPECT_TRUE(c->fadeIn);
    EXPECT_EQ(output().opens, 2);
}

// The idle spell is the same for both closeIfIdle calls, so closesWhenIdle alone decides the
// outcome. One buffer fewer would give 430 * 1024 = 440320 frames, short of the 441000 in ten
// seconds.
TEST_F(SoundMixOutput, IdleBuffersCloseTheOutputOnlyWhereThePlatformAllowsIt)
{
    ASSERT_TRUE(start(client));
    mixer.stopAll();
    std::vector<int16_t> out(2 * SoundMix::kBufferFrames);
    // 431 buffers of 1024 frames are just over ten seconds.
    for (int i = 0; i < 431; ++i)
        mixer.mixBuffer(0, out.data());
    mixer.closeIfIdle();
    EXPECT_TRUE(mixer.isOutputOpen());
    output().closesWhenIdle = true;
    mixer.closeIfIdle();
    EXPECT_FALSE(mixer.isOutputOpen());
}

TEST_F(SoundMixOutput, BuffersGrowAndShrinkWithinEight)
{
    ASSERT_TRUE(start(client));
    EXPECT_TRUE(mixer.isBufferFree(5));
    // Adding an index twice counts once, and dropping index 6, which was never added, changes
    // nothing: 2, then 3, then 2 again.
    mixer.addBuffer(5);
    mixer.addBuffer(5);
    EXPECT_EQ(mixer.bufferCount(), 3);
    mixer.dropBuffer(5);
    mixer.dropBuffer(6);
    EXPECT_EQ(mixer.bufferCount(), 2);
    // The range runs one past each end. Indexes -1 and kMaxBuffers are ignored, and those already
    // in use are not counted again.
    for (int32_t i = -1; i <= SoundOutputMixer::kMaxBuffers; ++i)
        mixer.addBuffer(i);
    EXPECT_EQ(mixer.bufferCount(), SoundOutputMixer::kMaxBuffers);
    EXPECT_FALSE(mixer.isBufferFree(SoundOutputMixer::kMaxBuffers));
}

TEST_F(SoundMixOutput, APlaybackModeIsAppliedWhenItChanges)
{
    // Mode 0 is already in force and the second 2 is a repeat, so only 2 and 1 reach the output.
    for (int32_t mode : {0, 2, 2, 1})
        mixer.setPlaybackMode(mode);
    EXPECT_EQ(output().appliedModes, (std::vector<int32_t>{2, 1}));
    EXPECT_EQ(mixer.playbackMode(), 1);
}

TEST(SoundMixProcess, MadeOnFirstUseWithTheInstalledOutputAndEndedByItsShutdown)
{
    SoundMix::installOutputFactory(SoundOutputDouble::make);
    EXPECT_EQ(SoundMix::processMixer(), nullptr);
    SoundMix& mixer = SoundMix::ensureAudioOutput();
    EXPECT_EQ(&SoundMix::ensureAudioOutput(), &mixer);
    EXPECT_EQ(SoundMix::processMixer(), &mixer);
    ASSERT_NE(mixer.output(), nullptr);
    // The counter is static and carries over from other tests, so only its growth by one is
    // checked.
    const int32_t destroyed = SoundOutputDouble::s_destroyed;
    SoundMix::shutdownProcessMixer();
    EXPECT_EQ(SoundMix::processMixer(), nullptr);
    EXPECT_EQ(SoundOutputDouble::s_destroyed, destroyed + 1);
    // With no factory installed the next mixer is made without an output. Shutting it down again
    // leaves no process mixer behind for later tests.
    SoundMix::installOutputFactory(nullptr);
    SoundMix& bare = SoundMix::ensureAudioOutput();
    EXPECT_EQ(bare.output(), nullptr);
    SoundMix::shutdownProcessMixer();
}

TEST(SoundMixProcess, WithoutAnOutputNothingStarts)
{
    SoundMix mixer;
    SoundData sound;
    sound.format = 0x0f;
    sound.sampleCount = 10;
    auto* c = new CSoundChannel;
    c->sound = &sound;
    // Keeps the channel alive through the refused start, so that the release below is the test's
    // own.
    c->addRef();
    EXPECT_FALSE(mixer.startChannel(c, 10));
    c->release();
}

} // namespace
