// A stream's measurements: the byte meters' current, average and timed
// rates, the frame-rate ring, and the statistics line with the URL it may
// log.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "player/net/stream/ByteRateMeter.h"
#include "player/net/stream/FrameRateRing.h"
#include "player/net/stream/StatisticsLine.h"
#include "tests/player/net/rtmp/RtmpDoubles.h"

namespace statstest {
namespace {

using coreplayer::ByteRateMeter;
using coreplayer::FrameRateRing;
using coreplayer::StatisticsFigures;
using coreplayer::StatisticsLine;

class StreamStatisticsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clock.now = 100000;
        meter.setClock(&clock);
    }

    rtmptest::TestClock clock;
    ByteRateMeter meter;
};

// The current rate counts the samples of the last two seconds over at
// least one second.
TEST_F(StreamStatisticsTest, TheCurrentRateCountsTheLastTwoSeconds)
{
    const struct {
        const char* name;
        std::vector<std::pair<uint32_t, uint64_t>> samples; // age in ms, bytes
        double rate;
    } cases[] = {
        {"nothing", {}, 0},
        {"100000 bytes within 500 ms", {{500, 50000}, {0, 50000}}, 100000},
        {"all 2000 ms old or older", {{2000, 1000}, {3000, 1000}}, 0},
        {"1500 ms of samples", {{1500, 3000}, {0, 3000}}, 4000},
        {"one sample now", {{0, 700}}, 700},
    };
    for (const auto& c : cases) {
        meter.clear();
        const uint32_t now = clock.now;
        for (const auto& [age, bytes] : c.samples) {
            clock.now = now - age;
            meter.addSample(bytes, 9);
        }
        clock.now = now;
        EXPECT_DOUBLE_EQ(meter.currentRate(), c.rate) << c.name;
    }
}

TEST_F(StreamStatisticsTest, TheAverageLeavesOutPausesAndAMeterWithoutClockRecordsNothing)
{
    meter.addSample(1000, 8);
    clock.now += 1000;
    meter.addMarker(ByteRateMeter::kPauseMarker);
    clock.now += 3000;
    meter.addMarker(ByteRateMeter::kResumeMarker);
    clock.now += 1000;
    meter.addSample(1000, 8);
    // 2000 bytes over 5 s, 3 s of it paused.
    EXPECT_DOUBLE_EQ(meter.averageRate(), 1000);
    EXPECT_EQ(meter.total(), 2000);

    ByteRateMeter unclocked;
    unclocked.addSample(1000, 8);
    unclocked.addMarker(ByteRateMeter::kPauseMarker);
    EXPECT_EQ(unclocked.counter(), 0u);
    EXPECT_EQ(unclocked.total(), 0);
    EXPECT_EQ(unclocked.currentRate(), 0);
}

TEST_F(StreamStatisticsTest, APauseMarkerNeverLandsInTheLastSlot)
{
    for (int32_t i = 0; i < 510; ++i)
        meter.addSample(1, 8);
    meter.addMarker(ByteRateMeter::kPauseMarker);
    EXPECT_EQ(meter.slot(511).kind, ByteRateMeter::kData);
    EXPECT_EQ(meter.slot(0).kind, ByteRateMeter::kPauseMarker);
    EXPECT_EQ(meter.counter(), 512u);
}

// Timed samples keep media timestamps in the first 256 slots.
TEST_F(StreamStatisticsTest, TheTimedRateRunsOnMediaTimestamps)
{
    for (uint32_t i = 0; i <= 10; ++i)
        meter.addTimedSample(100, i * 100, 9, 0.5, 8192);
    EXPECT_DOUBLE_EQ(meter.timedRate(), 1100);
    EXPECT_EQ(meter.smallestTimestamp(), 0u);
    EXPECT_EQ(meter.largestTimestamp(), 1000u);
    EXPECT_EQ(meter.firstSampleTime(), 100000u);
    EXPECT_DOUBLE_EQ(meter.cpuSum(), 5.5);
    meter.clear();
    EXPECT_EQ(meter.firstSampleTime(), ByteRateMeter::kNoTime);
    EXPECT_EQ(meter.timedRate(), 0);
}

TEST_F(StreamStatisticsTest, TheFrameRateNeedsSixteenFramesAndStopsAfterAStall)
{
    FrameRateRing ring;
    uint32_t now = 5000;
    for (int32_t i = 0; i < 15; ++i, now += 33)
        ring.countFrame(true, now, true);
    EXPECT_EQ(ring.rate(), 0);
    ring.countFrame(true, now, true);
    EXPECT_DOUBLE_EQ(ring.rate(), 15000.0 / 495);
    EXPECT_EQ(ring.frames(), 16u);
    EXPECT_EQ(ring.logCount(), 1u);
    // A turn without a frame stretches the span.
    ring.countFrame(false, now + 505, true);
    EXPECT_DOUBLE_EQ(ring.rate(), 16000.0 / 1000);
    ring.countFrame(false, now + 4001, true);
    EXPECT_EQ(ring.rate(), 0);
    EXPECT_EQ(ring.frames(), 0u);
}

TEST_F(StreamStatisticsTest, SixteenFramesAtOneTimeGiveNoRateRatherThanAnInfiniteOne)
{
    FrameRateRing ring;
    for (int32_t i = 0; i < 16; ++i)
        ring.countFrame(true, 7000, false);
    EXPECT_EQ(ring.rate(), 0);
    EXPECT_FALSE(std::isinf(ring.rate()));
}

TEST_F(StreamStatisticsTest, TheLineOfAnAudioStreamAndTheUrlItLogs)
{
    // 41 messages of 256 bytes over 2 s: 20.5 a second, 5248 bytes a second.
    for (uint32_t i = 0; i <= 40; ++i)
        meter.addTimedSample(256, i * 50, 8, 0, 0);
    StatisticsFigures figures;
    figures.encodedAudio = &meter;
    figures.droppedFrames = 3;
    figures.url = "rtmp://user:secret@media.example:1935/live/s?token=abc#t";
    EXPECT_EQ(StatisticsLine::build(figures),
              "encodedFPS=20.500000,droppedFrames=3,encodedAudioBitrate=41k,hardwareDecode=no,render=Video,DRM=No,"
              "url=rtmp://media.example:1935/live/s\r\n");
    const struct {
        const char* url;
        const char* logged;
    } urls[] = {
        {"rtmp://media.example/live", "rtmp://media.example/live"},
        {"rtmp://u@media.example/live?x=1", "rtmp://media.example/live"},
        {"rtmp://media.example/live/a@b", "rtmp://media.example/live/a@b"},
        {"", ""},
    };
    for (const auto& u : urls)
        EXPECT_EQ(StatisticsLine::loggableUrl(u.url), u.logged) << u.url;
    EXPECT_EQ(StatisticsLine::twoDecimals(29.994), 29.99);
    EXPECT_EQ(StatisticsLine::twoDecimals(29.995), 30);
}

} // namespace
} // namespace statstest
