/*
 * Checks the samples that mixBuffer writes, comparing them with values worked out in each test for
 * rate conversion, looping, gain, envelopes, peaks, loading sounds and streams. PcmSound and
 * stereo16 build the input, start() hands it to the shared mixer, and mix() returns one buffer of
 * interleaved left and right samples. Because a channel carries its position from one buffer to
 * the next, the order of the mix() calls is part of what is tested. The concat test stands apart
 * and needs no mixer.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "player/media/sound/SoundDecoder.h"
#include "player/media/sound/SoundMix.h"
#include "player/media/sound/SoundMixClient.h"
#include "SoundOutputDouble.h"

namespace {

using namespace coreplayer;

constexpr int32_t kFrames = SoundMix::kBufferFrames;
constexpr int32_t kStereo16At44k = 0x0f;
constexpr int32_t kMono8At22k = 0x08;

class MixClientDouble : public SoundMixClient {
public:
    bool soundPaused() const override { return false; }
    bool soundMuted() const override { return false; }
    SoundXform globalSoundTransform() const override { return global; }
    int32_t soundClock() const override { return 0; }
    void soundOutputActive(bool) override {}
    void channelCompleted(CSoundChannel* channel) override
    {
        // The pointer is kept only to count completions, as the release may end the channel's
        // life.
        completed.push_back(channel);
        channel->release();
    }
    SoundXform global;
    std::vector<CSoundChannel*> completed;
};

// A raw PCM sound of the given format and bytes.
struct PcmSound {
    // The record points into bytes, so the vector must not be resized and the object has to
    // outlive the channel that plays it. For 16-bit stereo, 4 bytes make one frame.
    PcmSound(int32_t format, std::vector<uint8_t> pcm) : bytes(std::move(pcm))
    {
        record.format = format;
        record.data = bytes.data();
        record.dataLength = static_cast<int32_t>(bytes.size());
        record.sampleCount = record.dataLength / soundBytesPerFrame(format);
        record.complete = 1;
    }
    std::vector<uint8_t> bytes;
    SoundData record;
};

std::vector<uint8_t> stereo16(int32_t frames, int16_t left, int16_t right)
{
    std::vector<uint8_t> bytes(size_t(frames) * 4);
    for (int32_t i = 0; i < frames; ++i) {
        std::memcpy(&bytes[size_t(i) * 4], &left, 2);
        std::memcpy(&bytes[size_t(i) * 4 + 2], &right, 2);
    }
    return bytes;
}

class SoundMixTest : public ::testing::Test {
protected:
    ~SoundMixTest() override { mixer.stopAll(); }

    // Returns null when the mixer refuses the channel, but keeps it in the list either way so that
    // TearDown can release it.
    CSoundChannel* start(SoundData& sound, int32_t version = 10, bool script = false)
    {
        auto* channel = new CSoundChannel;
        channel->player = &client;
        channel->sound = &sound;
        channel->scriptStarted = script;
        channel->addRef();
        const bool started = mixer.startChannel(channel, version);
        channels.push_back(channel);
        return started ? channel : nullptr;
    }
    std::vector<int16_t> mix(int32_t index = 0)
    {
        // The filler is not silence, so a sample the mixer failed to write shows up in the
        // comparisons with zero.
        std::vector<int16_t> out(kFrames * 2, 0x5555);
        mixer.mixBuffer(index, out.data());
        return out;
    }
    void TearDown() override
    {
        mixer.stopAll();
        for (CSoundChannel* channel : channels)
            channel->release();
    }

    MixClientDouble client;
    SoundMix mixer{soundtest::SoundOutputDouble::make};
    std::vector<CSoundChannel*> channels;
};

TEST_F(SoundMixTest, MonoEightBitAt22kDoublesEachFrameWithTheAverageBeforeIt)
{
    // 1024 source frames become 2048 output frames, exactly two buffers. Frame 512 opens the
    // second buffer and needs frame 511 for its average, so the mixer must remember the last frame
    // across calls.
    std::vector<uint8_t> pcm(2 * kFrames / 2);
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<uint8_t>(i * 37 % 256);
    PcmSound sound(kMono8At22k, pcm);
    ASSERT_TRUE(start(sound.record));
    std::vector<int16_t> heard;
    for (int buffer = 0; buffer < 2; ++buffer) {
        const std::vector<int16_t> out = mix(buffer);
        heard.insert(heard.end(), out.begin(), out.end());
    }
    const auto wide = [](int value) { return int16_t((value - 128) * 256); };
    for (size_t k = 0; k < pcm.size(); ++k) {
        // The first frame has no predecessor and is averaged with itself. For k = 1 the bytes are
        // 0 and 37: the average 18 becomes (18 - 128) * 256 = -28160, followed by 37 itself as
        // -23296, each written to both sides.
        const int before = k == 0 ? pcm[0] : pcm[k - 1];
        const int16_t average = wide((before + pcm[k]) >> 1);
        ASSERT_EQ(heard[4 * k], average) << k;
        ASSERT_EQ(heard[4 * k + 1], average) << k;
        ASSERT_EQ(heard[4 * k + 2], wide(pcm[k])) << k;
        ASSERT_EQ(heard[4 * k + 3], wide(pcm[k])) << k;
    }
}

TEST_F(SoundMixTest, LoopsPlayTheSoundAgainAndNewerContentRestartsThePosition)
{
    struct Case {
        int32_t version;
        int32_t framesCounted;
    };
    // Three passes of 300 frames fill 900 of the 1024 frames and leave the rest silent. Both
    // versions sound the same; they differ in bufferFrames, which is 900 for version 9 but 300 for
    // version 10, where each pass starts the count anew.
    for (const Case c : {Case{9, 900}, Case{10, 300}}) {
        std::vector<uint8_t> pcm;
        for (int16_t i = 0; i < 300; ++i) {
            const std::vector<uint8_t> frame = stereo16(1, i, int16_t(-i));
            pcm.insert(pcm.end(), frame.begin(), frame.end());
        }
        PcmSound sound(kStereo16At44k, pcm);
        CSoundChannel* channel = new CSoundChannel;
        channel->player = &client;
        channel->sound = &sound.record;
        channel->scriptStarted = true;
        channel->loops = 3;
        channel->addRef();
        channels.push_back(channel);
        ASSERT_TRUE(mixer.startChannel(channel, c.version));
        const std::vector<int16_t> out = mix();
        for (int32_t f = 0; f < kFrames; ++f)
            ASSERT_EQ(out[2 * size_t(f)], f < 900 ? f % 300 : 0) << f;
        EXPECT_EQ(channel->bufferFrames[0], c.framesCounted);
        EXPECT_TRUE(channel->stopRequested);
        // Reports the completion and drops the channel while its sound, local to this iteration,
        // still exists.
        mixer.removeStoppedChannels();
    }
    EXPECT_EQ(client.completed.size(), 2u);
}

TEST_F(SoundMixTest, SourcesSumWithSaturationAndTransformsScale)
{
    struct Case {
        int16_t sample;
        int32_t sources;
        int32_t volume;
        int16_t expected;
    };
    // Volume is a percentage and the result is cut toward zero: 1001 at 50 gives 500 and -1001
    // gives -500. Sums clamp, so 3 * 20000 gives 32767. Large volumes must not wrap: 3 at 1048576
    // percent is 31457, and 100 at two billion percent clamps.
    const Case cases[] = {
        {32767, 2, 100, 32767},   {-32768, 2, 100, -32768}, {20000, 3, 100, 32767},
        {-1000, 3, 100, -3000},   {1001, 1, 50, 500},       {-1001, 1, 50, -500},
        {1234, 1, 100, 1234},     {3, 1, 1 << 20, 31457},   {100, 1, 2000000000, 32767},
    };
    for (const Case& c : cases) {
        PcmSound sound(kStereo16At44k, stereo16(kFrames, c.sample, c.sample));
        client.global.volume = c.volume;
        for (int32_t s = 0; s < c.sources; ++s)
            ASSERT_TRUE(start(sound.record));
        const std::vector<int16_t> out = mix();
        EXPECT_EQ(out[0], c.expected) << c.sample << " x" << c.sources << " at " << c.volume;
        EXPECT_EQ(out.back(), c.expected);
        // Leftover sources would add to the next case's sum.
        mixer.stopAll();
    }
}

TEST_F(SoundMixTest, EnvelopeRampsAcrossBuffersThenHoldsFullLevel)
{
    // 50 buffers of sound outlast the 45 that are mixed, so the end of the sound never disturbs
    // the levels.
    PcmSound sound(kStereo16At44k, stereo16(50 * kFrames, 16384, -16384));
    auto* channel = new CSoundChannel;
    channel->player = &client;
    channel->sound = &sound.record;
    channel->envelopePointCount = 2;
    // Full level, 32768, is reached at frame 44100. The ramp up to it is expected to start from
    // zero at frame 0.
    channel->envelope[1] = {44100, 32768, 32768};
    channel->addRef();
    channels.push_back(channel);
    ASSERT_TRUE(mixer.startChannel(channel, 10));
    // The slope has 15 fractional bits and is truncated to 24347. Halfway, at frame 22050, the
    // level comes to 16383, so 16384 turns into 8191 and -16384 into -8192, because the shift
    // rounds down.
    const int64_t slope = (int64_t{32768} << 15) / 44100;
    for (int32_t buffer = 0; buffer < 45; ++buffer) {
        // Buffer indexes wrap at eight while the position runs on, which shows that the ramp
        // follows the frames played and not the index. The ramp ends inside the buffer numbered
        // 43.
        const std::vector<int16_t> out = mix(buffer % 8);
        for (int32_t f = 0; f < kFrames; f += 97) {
            const int64_t position = int64_t{buffer} * kFrames + f;
            const int64_t level = position < 44100 ? (slope * position) >> 15 : 32768;
            ASSERT_EQ(out[2 * size_t(f)], int16_t(16384 * level >> 15)) << position;
            ASSERT_EQ(out[2 * size_t(f) + 1], int16_t(-16384 * level >> 15)) << position;
        }
    }
}

TEST_F(SoundMixTest, PeaksAreTheSpanOfEachSide)
{
    std::vector<uint8_t> pcm = stereo16(kFrames, 0, 0);
    const std::vector<uint8_t> loud = stereo16(1, 3000, -200);
    const std::vector<uint8_t> low = stereo16(1, -1000, 700);
    // Byte offsets 40 and 400 are frames 10 and 100, both within the one buffer mixed.
    std::memcpy(&pcm[40], loud.data(), 4);
    std::memcpy(&pcm[400], low.data(), 4);
    PcmSound sound(kStereo16At44k, pcm);
    CSoundChannel* channel = start(sound.record);
    ASSERT_TRUE(channel);
    channel->peaksRequested = true;
    mix();
    // Highest minus lowest, not the largest magnitude: 3000 - (-1000) = 4000 on the left and 700 -
    // (-200) = 900 on the right.
    EXPECT_EQ(channel->leftPeak, 4000);
    EXPECT_EQ(channel->rightPeak, 900);
}

// A script sound still loading: past the bytes that have arrived it is
// silence and waits, even when more arrive, until its loader says enough
// are there; then it goes on from the frame where it stopped.
TEST_F(SoundMixTest, ALoadingSoundPlaysSilenceThenResumesWhereItStopped)
{
    // 1500 frames: one whole buffer and 476 frames of the next.
    constexpr int32_t kArrived = kFrames + 476;
    std::vector<uint8_t> pcm;
    for (int32_t k = 0; k < 4 * kFrames; ++k) {
        const std::vector<uint8_t> frame = stereo16(1, int16_t(k), int16_t(-k));
        pcm.insert(pcm.end(), frame.begin(), frame.end());
    }
    PcmSound sound(kStereo16At44k, pcm);
    sound.record.complete = 0;
    // Only the arrived length shrinks; sampleCount keeps the full 4096 frames, so running out of
    // bytes is not taken for the end of the sound.
    sound.record.dataLength = kArrived * 4;
    CSoundChannel* channel = start(sound.record, 10, true);
    ASSERT_TRUE(channel);
    const auto left = [](const std::vector<int16_t>& out, int32_t frame) { return out[2 * size_t(frame)]; };

    const std::vector<int16_t> first = mix(0);
    EXPECT_EQ(left(first, kFrames - 1), kFrames - 1);
    // Frames 1024 to 1499 are heard, then 548 frames of silence. The mixer sets buffering itself
    // and counts only the 476 real frames.
    const std::vector<int16_t> second = mix(1);
    EXPECT_EQ(left(second, kArrived - kFrames - 1), kArrived - 1);
    EXPECT_EQ(std::vector<int16_t>(second.begin() + 2 * (kArrived - kFrames), second.end()),
              std::vector<int16_t>(2 * size_t(2 * kFrames - kArrived), 0));
    EXPECT_TRUE(sound.record.buffering);
    EXPECT_EQ(channel->bufferFrames[1], kArrived - kFrames);

    // The data now reaches frame 3071, but buffering is still set, so the channel stays silent and
    // its count for this buffer is 0.
    sound.record.dataLength = 3 * kFrames * 4;
    EXPECT_EQ(mix(2), std::vector<int16_t>(2 * kFrames, 0)) << "still buffering";
    EXPECT_EQ(channel->bufferFrames[2], 0);

    sound.record.buffering = 0;
    const std::vector<int16_t> resumed = mix(3);
    // Frame 1500 comes first, so the silent frames in between did not move the position.
    EXPECT_EQ(left(resumed, 0), kArrived);
    EXPECT_EQ(resumed[1], -kArrived);
    EXPECT_FALSE(channel->stopRequested);
}

// The snapshot holds the first half of the mixed buffer, its left samples
// then its right ones; a buffer with nothing heard clears it.
TEST_F(SoundMixTest, TheSnapshotHoldsTheBuffersFirstFramesLeftThenRight)
{
    std::vector<uint8_t> pcm;
    for (int32_t k = 0; k < kFrames; ++k) {
        const std::vector<uint8_t> frame = stereo16(1, int16_t(3 * k), int16_t(-5 * k));
        pcm.insert(pcm.end(), frame.begin(), frame.end());
    }
    PcmSound sound(kStereo16At44k, pcm);
    mixer.enableSnapshot();
    ASSERT_TRUE(start(sound.record));
    mix(0);
    // The pointer is read again after the second mix, so it relies on the mixer writing its
    // snapshot in place.
    const int16_t* snapshot = mixer.snapshot();
    for (int32_t i = 0; i < SoundMix::kSnapshotFrames; ++i) {
        ASSERT_EQ(snapshot[i], 3 * i) << i;
        ASSERT_EQ(snapshot[SoundMix::kSnapshotFrames + i], -5 * i) << i;
    }
    mixer.stopAll();
    mix(1);
    EXPECT_EQ(std::vector<int16_t>(snapshot, snapshot + 2 * SoundMix::kSnapshotFrames),
              std::vector<int16_t>(2 * SoundMix::kSnapshotFrames, 0));
}

// Decodes a number of frames, then fails with status 3.
class FailingDecoder : public SoundDecoder {
public:
    explicit FailingDecoder(int32_t frames) : m_left(frames) {}
    int32_t decode(void* destination, int32_t frames, int32_t) override
    {
        const int32_t n = std::min(frames, m_left);
        // Fills the whole request even when fewer frames are returned, so a mixer that ignored the
        // returned count would play 0x1111 instead of silence. A null destination still uses up
        // frames.
        if (destination)
            std::memset(destination, 0x11, size_t(frames) * 4);
        m_left -= n;
        return n;
    }
    // Turns to 3 as soon as the last frame is handed out, not on the call after it.
    int32_t status() const override { return m_left == 0 ? 3 : 0; }

protected:
    void initFromRecord(SoundData*, bool) override {}

private:
    int32_t m_left;
};

TEST_F(SoundMixTest, ADecoderFailingMidBufferLeavesSilenceNotTheLastBuffer)
{
    PcmSound sound(kStereo16At44k, stereo16(3 * kFrames, 0, 0));
    sound.record.complete = 0;
    auto* channel = new CSoundChannel;
    channel->player = &client;
    channel->sound = &sound.record;
    channel->scriptStarted = true;
    channel->decoder = std::make_unique<FailingDecoder>(kFrames);
    channel->addRef();
    channels.push_back(channel);
    ASSERT_TRUE(mixer.startChannel(channel, 10));
    // The whole first buffer is heard although the decoder has nothing left after it. The second
    // call gets 0 frames and must yield zeros.
    EXPECT_EQ(mix(0)[2 * kFrames - 1], 0x1111);
    EXPECT_EQ(mix(1), std::vector<int16_t>(2 * kFrames, 0));
}

TEST(SoundXformConcat, MultipliesTheGainMatricesTruncating)
{
    struct Case {
        SoundXform first, second, expected;
    };
    // Gains are percentages: 50 * 33 / 100 = 16.5 gives 16, and 16.5 + 67 = 83.5 gives 83.
    // Swapping the sides twice restores them. -7 * 3 / 100 gives 0 and not -1, so the cut is
    // toward zero, and a volume product beyond 32 bits clamps to INT32_MAX.
    const Case cases[] = {
        {{}, {}, {}},
        {{50, 100, 0, 0, 100}, {33, 100, 0, 0, 100}, {16, 100, 0, 0, 100}},
        {{100, 50, 50, 0, 100}, {100, 100, 0, 33, 67}, {100, 50, 50, 16, 83}},
        {{100, 0, 100, 100, 0}, {100, 0, 100, 100, 0}, {100, 100, 0, 0, 100}},
        {{-7, 100, 0, 0, 100}, {3, 100, 0, 0, 100}, {0, 100, 0, 0, 100}},
        {{2000000000, 100, 0, 0, 100}, {2000000000, 100, 0, 0, 100}, {INT32_MAX, 100, 0, 0, 100}},
    };
    for (const Case& c : cases) {
        const SoundXform r = SoundXform::concat(c.first, c.second);
        EXPECT_EQ(r.volume, c.expected.volume);
        EXPECT_EQ(r.leftToLeft, c.expected.leftToLeft);
        EXPECT_EQ(r.rightToLeft, c.expected.rightToLeft);
        EXPECT_EQ(r.leftToRight, c.expected.leftToRight);
        EXPECT_EQ(r.rightToRight, c.expected.rightToRight);
    }
}

} // namespace

namespace {

// A stream's source: hands out a number of one-block records, then has none.
struct StreamSourceDouble {
    // Hands out the same record each time, so the decoder has to be reopened to read it from the
    // start again. blockAvailable then tells the mixer how many frames it may take, and false
    // means that no block is ready.
    static bool fetch(CSoundChannel* channel)
    {
        auto* source = static_cast<StreamSourceDouble*>(channel->streamOwner);
        if (source->blocksLeft == 0)
            return false;
        --source->blocksLeft;
        channel->decoder->open(channel->sound, true, false);
        channel->blockAvailable = channel->sound->samplesPerBlock;
        return true;
    }
    int32_t blocksLeft = 0;
};

TEST_F(SoundMixTest, AStreamFadesInOverItsFirstBufferAndStarvesIntoIdleSilence)
{
    PcmSound sound(kStereo16At44k, stereo16(735, 16384, 16384));
    sound.record.samplesPerBlock = 735;
    // Two blocks of 735 give 1470 frames: the first buffer takes 1024 and the second the last 446.
    StreamSourceDouble source{2};
    auto* channel = new CSoundChannel;
    channel->player = &client;
    channel->sound = &sound.record;
    channel->fetchBlock = StreamSourceDouble::fetch;
    channel->streamOwner = &source;
    channel->addRef();
    channels.push_back(channel);
    ASSERT_TRUE(mixer.startChannel(channel, 10));

    const std::vector<int16_t> first = mix(0);
    // The fade-in is linear over the 1024 frames, so frame f has 16384 * f / 1024 = 16 * f. The
    // next buffer is at full level from its first sample.
    for (int32_t f = 0; f < kFrames; f += 31)
        ASSERT_EQ(first[2 * size_t(f)], 16 * f) << f;
    mixer.bufferPlayed(0, 10);
    const std::vector<int16_t> second = mix(1);
    EXPECT_EQ(second[0], 16384);
    // Sample 891 is the last one of frame 445, and sample 892 opens the silence after the blocks
    // ran out.
    EXPECT_EQ(second[2 * (2 * 735 - kFrames) - 1], 16384);
    EXPECT_EQ(second[2 * (2 * 735 - kFrames)], 0);
    EXPECT_EQ(channel->bufferFrames[1], 2 * 735 - kFrames);
    mixer.bufferPlayed(1, 20);
    EXPECT_EQ(mixer.idleBuffers(), 0);
    EXPECT_EQ(mix(2), std::vector<int16_t>(2 * kFrames, 0));
    mixer.bufferPlayed(2, 30);
    EXPECT_TRUE(channel->waitingForData);
    // Buffers 2 and 3 are both silent, yet idleBuffers ends at 1, so a stream that has just run
    // dry does not count as idle at once.
    mix(3);
    EXPECT_EQ(mixer.idleBuffers(), 1);
}

} // namespace
