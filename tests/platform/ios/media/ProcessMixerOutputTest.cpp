/*
 * Plays a constant stereo sound through the process's mixer and the device output into a queue
 * that the tests drain by hand. The fixture installs the queue factory, session and output factory
 * before anything asks for the mixer, and shuts the mixer down before removing them. The tests
 * follow the output from its opening, through a refused reopening, to its shutdown.
 */
#include "platform/ios/media/CTSoundOutput.h"

#include "AudioOutputDoubles.h"
#include "player/media/sound/SoundData.h"
#include "player/media/sound/SoundMix.h"
#include "player/media/sound/SoundMixClient.h"
#include "vm/gc/HeapFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace vyr {
namespace {

using coreplayer::CSoundChannel;
using coreplayer::SoundMix;

// Never paused, never muted and with a default transform, so the mix should carry the sound's own
// sample values.
class MixerPlayerDouble : public coreplayer::SoundMixClient {
public:
    bool soundPaused() const override { return false; }
    bool soundMuted() const override { return false; }
    coreplayer::SoundXform globalSoundTransform() const override { return {}; }
    int32_t soundClock() const override { return 0; }
    void soundOutputActive(bool) override {}
    void channelCompleted(CSoundChannel* channel) override { channel->release(); }
};

// The process's mixer playing through the device output on a queue the test
// advances by hand.
class ProcessMixerOutput : public TVgc::HeapFixture {
protected:
    void SetUp() override
    {
        HeapFixture::SetUp();
        host::AudioQueueFactory::install(&factory);
        host::AudioSession::install(&session);
        SoundMix::installOutputFactory(CTSoundOutput::make);
        // One frame is four bytes, left then right. The two differ in size and sign, so swapped or
        // merged channels would show.
        for (size_t i = 0; i < pcm.size(); i += 4) {
            const int16_t left = 1000, right = -2000;
            std::memcpy(&pcm[i], &left, 2);
            std::memcpy(&pcm[i + 2], &right, 2);
        }
        sound.format = 0x0f;
        sound.data = pcm.data();
        sound.dataLength = static_cast<int32_t>(pcm.size());
        // Counts stereo frames, not single values: 176400 / 4 = 44100.
        sound.sampleCount = sound.dataLength / 4;
        sound.complete = 1;
    }
    void TearDown() override
    {
        SoundMix::shutdownProcessMixer();
        SoundMix::installOutputFactory(nullptr);
        host::AudioSession::install(nullptr);
        host::AudioQueueFactory::install(nullptr);
        HeapFixture::TearDown();
    }
    bool start()
    {
        auto* channel = new CSoundChannel;
        channel->player = &player;
        channel->sound = &sound;
        // This reference keeps the channel alive through startChannel even when the start is
        // refused; the release below gives it up either way.
        channel->addRef();
        const bool started = SoundMix::ensureAudioOutput().startChannel(channel, 10);
        channel->release();
        return started;
    }
    // The cast holds because SetUp made CTSoundOutput::make the mixer's output factory.
    CTSoundOutput& output() { return *static_cast<CTSoundOutput*>(SoundMix::ensureAudioOutput().output()); }

    mediatest::ManualQueueFactory factory;
    host::AudioSession session;
    MixerPlayerDouble player;
    std::vector<uint8_t> pcm = std::vector<uint8_t>(4 * 44100);
    coreplayer::SoundData sound;
};

TEST_F(ProcessMixerOutput, AStartOpensTheQueueWithTwoSilentBuffersThenPlaysTheMix)
{
    ASSERT_TRUE(start());
    host::AudioQueue* queue = output().queue();
    ASSERT_NE(queue, nullptr);
    EXPECT_EQ(queue->queuedBuffers(), 2u);
    // These 4224 bytes of silence must be pulled first; the mix begins right after them.
    EXPECT_EQ(queue->queuedBytes(), 4096u + 128u);
    const std::vector<uint8_t> primed = hosttest::pullFrom(*queue, queue->queuedBytes());
    EXPECT_EQ(primed, std::vector<uint8_t>(primed.size(), 0));
    const std::vector<uint8_t> mixed = hosttest::pullFrom(*queue, 4096);
    int16_t frame[2];
    std::memcpy(frame, mixed.data() + 4 * 100, 4);
    EXPECT_EQ(frame[0], 1000);
    EXPECT_EQ(frame[1], -2000);
}

TEST_F(ProcessMixerOutput, AQueueThatCannotBeMadeRefusesTheStartAndStopsWhatPlays)
{
    ASSERT_TRUE(start());
    SoundMix& mixer = SoundMix::ensureAudioOutput();
    // With the output closed, the next start has to ask the factory for a new queue and meets the
    // refusal. The channel from the first start must then be gone too.
    mixer.closeOutput();
    factory.refusals = 1;
    EXPECT_FALSE(start());
    EXPECT_EQ(output().openError(), host::kAudioQueueInvalidDevice);
    EXPECT_EQ(mixer.channels(), nullptr);
    EXPECT_FALSE(mixer.isOutputOpen());
}

TEST_F(ProcessMixerOutput, ItsShutdownClosesTheQueue)
{
    ASSERT_TRUE(start());
    // Taken beforehand, so that only stops made by the shutdown count.
    const int32_t stops = factory.counts.stops;
    // TearDown shuts the mixer down again, so a second shutdown with no mixer left has to be
    // harmless.
    SoundMix::shutdownProcessMixer();
    EXPECT_EQ(SoundMix::processMixer(), nullptr);
    EXPECT_GT(factory.counts.stops, stops);
}

} // namespace
} // namespace vyr
