// The mixer's pull of a stream's decoded audio and the clock it keeps:
// the advance by the data's rate, the one-step drift correction, the
// hourly wrap that keeps the time continuous, the underrun that makes the
// stream buffer again, and the volume the pipeline is given.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "player/net/stream/StreamAudioPull.h"

namespace pulltest {
namespace {

using coreplayer::StreamAudioPull;

class PcmPipeline final : public coreplayer::AudioPullPipeline {
public:
    uint32_t pullPcm(uint8_t* destination, uint32_t maximum, uint32_t& time) override
    {
        const uint32_t bytes = std::min(maximum, available);
        std::memset(destination, 0x11, bytes);
        available -= bytes;
        time = bytes ? dataTime : 0;
        return bytes;
    }
    bool drained() override { return isDrained; }
    void setVolume(int32_t level) override { levels.push_back(level); }

    uint32_t available = 1 << 30;
    uint32_t dataTime = 0;
    bool isDrained = false;
    std::vector<int32_t> levels;
};

class PullOwner final : public coreplayer::AudioPullOwner {
public:
    bool paused() const override { return isPaused; }
    bool audioFormatPending() const override { return formatPending; }
    bool resyncPending() const override { return resync; }
    void requestResync() override { resync = true; }
    uint32_t bufferTimeMs() const override { return 1000; }
    uint32_t bufferLengthMs() override { return bufferLength; }
    bool endOfStream() override { return false; }
    bool resyncMarkerQueued() const override { return false; }
    void enterBuffering() override { ++rebuffers; }
    uint32_t lastAudioFed() const override { return 7000; }
    uint32_t nowMs() const override { return 123; }

    bool isPaused = false;
    bool formatPending = false;
    bool resync = false;
    uint32_t bufferLength = 1000;
    int32_t rebuffers = 0;
};

struct PullFixture {
    PcmPipeline pipeline;
    PullOwner owner;
    StreamAudioPull pull{owner};
    std::vector<uint8_t> buffer = std::vector<uint8_t>(1 << 16);

    explicit PullFixture(int32_t soundByte)
    {
        pull.setPipeline(&pipeline);
        pull.channel().active = true;
        pull.channel().soundByte = soundByte;
    }
    int32_t pull_(int32_t frames) { return pull.pullAudio(buffer.data(), frames); }
};

TEST(StreamAudioPullTest, ThePositionAdvancesInUnitsOf44kHzByTheDataRate)
{
    struct Case {
        int32_t soundByte;
        uint32_t unitsPerFrame;
        int32_t frameBytes;
    };
    // 44 kHz 16-bit stereo, 22 kHz 16-bit stereo, 11 kHz 8-bit mono, 5.5 kHz 16-bit mono.
    for (const Case& c : {Case{0x0f, 1, 4}, Case{0x0b, 2, 4}, Case{0x04, 4, 1}, Case{0x02, 8, 2}}) {
        PullFixture f(c.soundByte);
        // A part of a frame more, where a frame has more than one byte.
        f.pipeline.available = uint32_t(101 * c.frameBytes - 1);
        EXPECT_EQ(f.pull_(1000), 100) << "the whole frames written, of " << c.soundByte;
        EXPECT_EQ(f.pull.samplesPlayed(), 100 * c.unitsPerFrame) << c.soundByte;
    }
}

TEST(StreamAudioPullTest, ADriftPastFiftyMillisecondsIsCorrectedInOneStep)
{
    PullFixture f(0x0f);
    f.pipeline.dataTime = 1000;
    f.pull.startClock(1000);
    f.pull_(441);
    EXPECT_EQ(f.pull.clockAdvance(), 1000) << "the first pull has no drift";
    EXPECT_EQ(f.pull.clockBase(), 1000u);
    EXPECT_EQ(f.pull.clockBaseWallTime(), 123u);

    // The decoder's data is 50 ms behind the clock: within the limit.
    f.pipeline.dataTime = 960;
    f.pull_(441);
    EXPECT_EQ(f.pull.clockAdvance(), 1000);
    // 51 ms behind: the clock steps back onto the data at once.
    f.pipeline.dataTime = 969;
    f.pull_(441);
    EXPECT_EQ(f.pull.clockMs(), 969 + 10);
    EXPECT_EQ(f.pull.clockAdvance(), 1000 - 51);
    // And ahead of it the other way.
    f.pipeline.dataTime = 1100;
    f.pull_(441);
    EXPECT_EQ(f.pull.clockMs(), 1100 + 10);
}

TEST(StreamAudioPullTest, AnHourOfPlayWrapsThePositionAndKeepsTheTimeContinuous)
{
    PullFixture f(0x0f);
    f.pull.startClock(0);
    f.pull.channel().position = StreamAudioPull::kHourUnits;
    const int32_t chunk = 8192;
    int64_t previous = f.pull.clockMs();
    bool wrapped = false;
    // 3600 s at 44.1 kHz, then a little more, in 8192-frame pulls.
    for (int64_t pulled = 0; pulled < int64_t(StreamAudioPull::kHourUnits) + 4 * chunk; pulled += chunk) {
        f.pull_(chunk);
        const int64_t now = f.pull.clockMs();
        ASSERT_GE(now, previous);
        ASSERT_LE(now - previous, 186) << "one pull's time, never a jump";
        previous = now;
        wrapped = wrapped || f.pull.clockAdvance() == StreamAudioPull::kHourMs;
    }
    EXPECT_TRUE(wrapped);
    EXPECT_LT(f.pull.samplesPlayed(), 5u * chunk);
    EXPECT_LT(f.pull.channel().position, StreamAudioPull::kHourUnits) << "the channel's own position wraps too";
    EXPECT_GE(previous, StreamAudioPull::kHourMs);
}

TEST(StreamAudioPullTest, NothingIsPulledWhileTheStreamCannotPlay)
{
    for (int32_t which = 0; which < 4; ++which) {
        PullFixture f(0x0f);
        if (which == 0)
            f.pull.setPipeline(nullptr);
        f.owner.isPaused = which == 1;
        f.owner.formatPending = which == 2;
        f.owner.resync = which == 3;
        EXPECT_EQ(f.pull_(100), 0) << which;
        EXPECT_EQ(f.pull_(-5), 0) << which;
        EXPECT_EQ(f.pull.samplesPlayed(), 0u) << which;
    }
}

TEST(StreamAudioPullTest, ADryPullBuffersAgainAndADrainedPipelineRestartsTheChannel)
{
    PullFixture f(0x0f);
    f.pipeline.dataTime = 5000;
    f.pull_(10);
    f.pipeline.available = 0;
    f.owner.bufferLength = 150;
    EXPECT_EQ(f.pull_(10), 0);
    EXPECT_EQ(f.owner.rebuffers, 1);
    EXPECT_TRUE(f.pull.channel().underrun);
    EXPECT_TRUE(f.owner.resync);
    EXPECT_FALSE(f.pull.channel().restart);

    PullFixture drained(0x0f);
    drained.pipeline.dataTime = 5000;
    drained.pull_(10);
    drained.pipeline.available = 0;
    drained.pipeline.isDrained = true;
    drained.pull.channel().refillPaused = true;
    drained.pull_(10);
    EXPECT_EQ(drained.owner.rebuffers, 0) << "1000 ms still buffered";
    EXPECT_TRUE(drained.pull.channel().restart);
    EXPECT_FALSE(drained.pull.channel().refillPaused);
    EXPECT_EQ(drained.pull.clockBase(), 7000u) << "the last audio fed";
}

TEST(StreamAudioPullTest, TheVolumeIsGivenOnChangeAndClampedToAByte)
{
    PullFixture f(0x0f);
    coreplayer::SoundXform loud;
    loud.volume = 300;
    f.pull.applyVolume(&loud, 100, 100, false);
    f.pull.applyVolume(&loud, 100, 100, false);
    f.pull.applyVolume(nullptr, 80, 50, false);
    f.pull.applyVolume(nullptr, 80, 50, true);
    coreplayer::SoundXform negative;
    negative.volume = -20;
    f.pull.applyVolume(&negative, 100, 100, false);
    EXPECT_EQ(f.pipeline.levels, (std::vector<int32_t>{255, 40, 40, 0}))
        << "300 % plays at full volume, not at 300 & 0xff = 44";
}

} // namespace
} // namespace pulltest
