#include "platform/ios/media/CTSoundOutput.h"

#include "AudioOutputDoubles.h"
#include "vm/gc/HeapFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vyr {
namespace {

using coreplayer::SoundOutputMixer;
using host::AudioSession;
using host::AudioSessionCategory;
using mediatest::RecordingMixer;

class CTSoundOutputTest : public TVgc::HeapFixture {
protected:
    void SetUp() override
    {
        HeapFixture::SetUp();
        host::AudioQueueFactory::install(&factory);
        AudioSession::install(&session);
        mixer.attach(&output);
        int32_t format = 0x20, count = 4, bytes = 8192;
        output.getFormat(&format, &count, &bytes);
    }

    void TearDown() override
    {
        if (output.queue())
            output.queue()->waitForCallbacks();
        output.shutdownOutput();
        output.resumeOutput();
        AudioSession::install(nullptr);
        host::AudioQueueFactory::install(nullptr);
        host::MachClock::install(nullptr);
        HeapFixture::TearDown();
    }

    // Plays everything queued now, as a device would, and lets the refills run.
    std::vector<uint8_t> playQueued()
    {
        return hosttest::pullFrom(*output.queue(), output.queue()->queuedBytes());
    }

    int32_t mixedFillsOf(int32_t index) const
    {
        return static_cast<int32_t>(std::count(mixer.fills.begin(), mixer.fills.end(), RecordingMixer::Fill{index, false}));
    }

    mediatest::ManualQueueFactory factory;
    AudioSession session;
    RecordingMixer mixer;
    CTSoundOutput output{mixer};
};

TEST_F(CTSoundOutputTest, FormatIsStereoSixteenBitAt44100OnTwoBuffersOf4096Bytes)
{
    int32_t format = 0x120, count = 4, bytes = 8192;
    output.getFormat(&format, &count, &bytes);
    EXPECT_EQ(format, 0x12f);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(bytes, 4096);
    EXPECT_EQ(output.volume(), -1.0f);
    EXPECT_FALSE(output.isOpen());
}

TEST_F(CTSoundOutputTest, OpenQueuesExactlyTwoSilentBuffersTheSecondCarrying128Bytes)
{
    ASSERT_TRUE(output.open());
    EXPECT_TRUE(output.isOpen());
    EXPECT_EQ(mixer.scratchAllocations, 1);
    ASSERT_EQ(factory.formats.size(), 1u);
    EXPECT_EQ(factory.formats[0].sampleRate, 44100.0);
    EXPECT_EQ(factory.formats[0].channelsPerFrame, 2u);
    EXPECT_EQ(factory.formats[0].bitsPerChannel, 16u);
    EXPECT_EQ(factory.counts.starts, 1);
    EXPECT_EQ(output.volume(), 1.0f);

    EXPECT_EQ(output.queue()->queuedBuffers(), 2u);
    EXPECT_EQ(output.queue()->queuedBytes(), 4096u + 128u);
    for (int32_t i = 0; i < SoundOutputMixer::kMaxBuffers; ++i)
        EXPECT_EQ(mixer.fills[i], (RecordingMixer::Fill{i, true}));
    std::vector<uint8_t> played = playQueued();
    EXPECT_TRUE(std::all_of(played.begin(), played.end(), [](uint8_t byte) { return byte == 0; }));

    // Each played buffer comes back as a mixed one, now at full size.
    EXPECT_EQ(mixedFillsOf(0), 1);
    EXPECT_EQ(mixedFillsOf(1), 1);
    EXPECT_EQ(output.queue()->queuedBytes(), 2u * 4096u);
    EXPECT_EQ(AudioSession::current().category(), AudioSessionCategory::kPlayback);
}

TEST_F(CTSoundOutputTest, ResigningKeepsUpToEightMixedBuffersAndBecomingActiveReturnsToTwo)
{
    ASSERT_TRUE(output.open());
    output.suspendOutput();
    EXPECT_TRUE(CTSoundOutput::keepsExtraBuffers());
    EXPECT_EQ(output.queue()->queuedBuffers(), 8u);
    EXPECT_EQ(mixer.bufferCount(), 8);
    // The six queue buffers used for the first time carry 128 bytes each.
    EXPECT_EQ(output.queue()->queuedBytes(), 4096u + 128u + 6u * 128u);
    playQueued();
    EXPECT_EQ(output.queue()->queuedBuffers(), 8u);

    output.resumeOutput();
    EXPECT_FALSE(CTSoundOutput::keepsExtraBuffers());
    for (int round = 0; round < 3; ++round)
        playQueued();
    EXPECT_EQ(output.queue()->queuedBuffers(), 2u);
    EXPECT_EQ(mixer.bufferCount(), 2);
}

TEST_F(CTSoundOutputTest, InterruptionEndRestartsARunningQueueAndReactivatesTheSession)
{
    struct Case {
        const char* name;
        bool began;
        bool queueRunning;
        host::AudioQueueStatus startStatus;
        int32_t activations;
        int32_t starts;
        bool open;
    } cases[] = {
        {"end", false, true, host::kAudioQueueOk, 1, 2, true},
        {"begin", true, true, host::kAudioQueueOk, 0, 1, true},
        {"end of a stopped queue", false, false, host::kAudioQueueOk, 0, 1, true},
        {"end, restart refused", false, true, host::kAudioQueueCannotStart, 1, 2, false},
    };
    for (const Case& c : cases) {
        AudioSession fresh;
        AudioSession::install(&fresh);
        factory.counts = {};
        ASSERT_TRUE(output.open()) << c.name;
        if (!c.queueRunning)
            output.queue()->stop();
        factory.counts.nextStart = c.startStatus;
        fresh.interrupt(c.began);
        EXPECT_EQ(fresh.activations(), c.activations) << c.name;
        EXPECT_EQ(factory.counts.starts, c.starts) << c.name;
        EXPECT_EQ(output.isOpen(), c.open) << c.name;
        if (output.queue())
            output.queue()->waitForCallbacks();
        output.close();
        fresh.interrupt(false);
        EXPECT_EQ(factory.counts.starts, c.starts) << c.name << ": a closed output no longer listens";
    }
    AudioSession::install(&session);
}

TEST_F(CTSoundOutputTest, QueueThatCannotBeCreatedSetsOpenErrorAndTheClockPlaysByTime)
{
    mediatest::SteppedMachClock clock;
    host::MachClock::install(&clock);
    factory.refusals = 1;
    EXPECT_FALSE(output.open());
    EXPECT_EQ(output.openError(), host::kAudioQueueInvalidDevice);
    EXPECT_FALSE(output.isOpen());
    output.pump();
    EXPECT_TRUE(mixer.fills.empty());

    // Opened again after the failure, the clock paces the mixer.
    ASSERT_TRUE(output.open());
    EXPECT_EQ(output.openError(), host::kAudioQueueInvalidDevice);
    EXPECT_EQ(mixer.fills, (std::vector<RecordingMixer::Fill>{{0, true}}));
    EXPECT_EQ(output.queue()->queuedBuffers(), 0u);

    // A 1024-frame buffer lasts 23.2 ms: refills follow the clock.
    struct Step {
        int32_t elapsedMs;
        int32_t refills;
    } steps[] = {{0, 0}, {10, 0}, {20, 0}, {30, 1}, {40, 1}, {50, 2}, {70, 3}, {100, 4}};
    uint64_t start = clock.now;
    for (const Step& step : steps) {
        clock.now = start + static_cast<uint64_t>(step.elapsedMs) * 1000000;
        output.pump();
        EXPECT_EQ(mixedFillsOf(0), step.refills) << step.elapsedMs << " ms";
    }
    for (const RecordingMixer::Submission& submission : mixer.submissions)
        EXPECT_EQ(submission.latencyMs, 0);
}

TEST_F(CTSoundOutputTest, PlaybackModesChooseTheSessionsCategory)
{
    struct Case {
        int32_t mode;
        int32_t speakerphone;
        AudioSessionCategory category;
        bool speakerOverride;
    } cases[] = {
        {SoundOutputMixer::kVoice, 1, AudioSessionCategory::kPlayAndRecord, true},
        {SoundOutputMixer::kVoice, 0, AudioSessionCategory::kPlayAndRecord, false},
        {SoundOutputMixer::kAmbient, 1, AudioSessionCategory::kAmbient, false},
        {7, 1, AudioSessionCategory::kAmbient, false},
        {SoundOutputMixer::kMedia, 1, AudioSessionCategory::kPlayback, false},
    };
    for (const Case& c : cases) {
        mixer.mode = c.mode;
        mixer.speaker = c.speakerphone;
        output.applyPlaybackMode();
        EXPECT_EQ(session.category(), c.category) << c.mode;
        EXPECT_EQ(session.speakerOverride(), c.speakerOverride) << c.mode;
    }
    session.changeRoute(AudioSession::kBuiltInReceiver);
    output.applyPlaybackMode();
    EXPECT_TRUE(session.speakerOverride());
}

TEST_F(CTSoundOutputTest, SpeakerphoneReachesTheMixerAndTheOverrideInVoiceMode)
{
    mixer.mode = SoundOutputMixer::kVoice;
    output.applyPlaybackMode();
    EXPECT_FALSE(session.speakerOverride());
    output.setSpeakerphone(1);
    EXPECT_EQ(output.speakerphone(), 1);
    EXPECT_TRUE(session.speakerOverride());
}

} // namespace
} // namespace vyr
