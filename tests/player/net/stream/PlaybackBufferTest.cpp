// The playback buffer over a stream double: which arriving messages it
// keeps, its buffer length, when it fills and runs dry, and what a reset
// that discards its data leaves.

#include <gtest/gtest.h>

#include <vector>

#include "player/net/rtmp/MediaMessage.h"
#include "player/net/stream/PlaybackBuffer.h"
#include "player/net/stream/PlaybackOwnerDouble.h"

namespace nstest {
namespace {

using coreplayer::MediaMessage;
using coreplayer::PlaybackBuffer;
using vyr::test::OwnerDouble;

MediaMessage* message(uint8_t type, uint32_t time, std::vector<uint8_t> body)
{
    MediaMessage* made = MediaMessage::create(uint32_t(body.size()));
    made->setType(type);
    made->setTimestamp(time);
    made->append(body.data(), uint32_t(body.size()));
    return made;
}

MediaMessage* video(uint32_t time, uint8_t first, uint8_t fill = 0) { return message(9, time, {first, fill, fill}); }
MediaMessage* audio(uint32_t time) { return message(8, time, {0x2f, 1}); }

class PlaybackBufferTest : public ::testing::Test {
protected:
    PlaybackBufferTest() { owner.buffer = &buffer; }

    // Pops a channel whole, answering the timestamps.
    std::vector<uint32_t> drain(int32_t channel)
    {
        std::vector<uint32_t> times;
        while (MediaMessage* head = buffer.popHead(channel)) {
            times.push_back(head->timestamp());
            head->release();
        }
        return times;
    }

    OwnerDouble owner;
    PlaybackBuffer buffer{owner};
};

TEST_F(PlaybackBufferTest, WithoutABufferTimeOnlyForcedMessagesAreKept)
{
    EXPECT_FALSE(buffer.push(video(0, 0x12), false));
    EXPECT_TRUE(buffer.push(video(0, 0x12), true));
    EXPECT_EQ(drain(1), (std::vector<uint32_t>{0}));

    // A held stream lets only its last key video time through.
    buffer.setBufferTime(1000);
    EXPECT_TRUE(buffer.push(video(80, 0x12), false));
    owner.hold = true;
    EXPECT_FALSE(buffer.push(audio(40), false));
    EXPECT_TRUE(buffer.push(audio(80), false));
}

TEST_F(PlaybackBufferTest, ASeekableBufferKeepsARepeatedMessageOnceAndTimeInOrder)
{
    buffer.setBufferTime(1000);
    owner.seekable = true;
    EXPECT_TRUE(buffer.push(video(40, 0x12, 7), false));
    EXPECT_FALSE(buffer.push(video(40, 0x12, 7), false)) << "byte for byte the tail";
    EXPECT_TRUE(buffer.push(video(40, 0x22, 7), false)) << "same time, other bytes";
    EXPECT_FALSE(buffer.push(video(20, 0x22), false)) << "before the tail";
    EXPECT_EQ(drain(1), (std::vector<uint32_t>{40, 40}));

    owner.seekable = false;
    buffer.push(video(40, 0x12, 7), false);
    buffer.push(video(40, 0x12, 7), false);
    buffer.push(video(20, 0x22), false);
    EXPECT_EQ(drain(1), (std::vector<uint32_t>{40, 40, 20}));
}

TEST_F(PlaybackBufferTest, AnEmptyAudioMessageFillsAnUnplayedBufferFromFortyMilliseconds)
{
    const struct {
        uint32_t videoTime;
        bool playCalled;
        bool full;
    } cases[] = {{40, false, true}, {39, false, false}, {40, true, false}};
    for (const auto& c : cases) {
        OwnerDouble fresh;
        PlaybackBuffer buffer(fresh);
        fresh.buffer = &buffer;
        buffer.setBufferTime(5000);
        if (c.playCalled)
            buffer.setPlayCalled();
        buffer.push(video(0, 0x12), false);
        buffer.push(video(c.videoTime, 0x22), false);
        EXPECT_TRUE(buffer.buffering());
        buffer.push(message(8, 0, {}), false);
        EXPECT_EQ(!buffer.buffering(), c.full) << c.videoTime << " " << c.playCalled;
        EXPECT_EQ(fresh.audioStarts, c.full ? 1 : 0);
        EXPECT_EQ(buffer.fullTime(), c.full ? 700u : PlaybackBuffer::kNone);
    }
}

TEST_F(PlaybackBufferTest, TheBufferFillsAtItsTimeOrAtTheEndOfTheStream)
{
    buffer.setBufferTime(100);
    buffer.push(video(0, 0x12), false);
    buffer.push(video(99, 0x22), false);
    EXPECT_TRUE(buffer.buffering());
    buffer.push(audio(100), false);
    EXPECT_FALSE(buffer.buffering());

    buffer.reset(false, false);
    buffer.push(video(0, 0x12), false);
    buffer.markEndOfStream();
    EXPECT_TRUE(buffer.pendingFlush());
    EXPECT_TRUE(buffer.buffering()) << "the end is seen at the next push";
    buffer.push(audio(1), false);
    EXPECT_FALSE(buffer.buffering());
}

TEST_F(PlaybackBufferTest, TheBufferLengthRunsFromTheEarliestHeadToTheLatestTail)
{
    buffer.setBufferTime(100000);
    EXPECT_EQ(buffer.bufferLength(false), 0u);
    EXPECT_EQ(buffer.bufferLength(true), 0u);
    buffer.push(audio(500), false);
    EXPECT_EQ(buffer.bufferLength(false), 1u) << "one message";
    buffer.push(video(300, 0x12), false);
    buffer.push(video(900, 0x22), false);
    buffer.push(audio(800), false);
    EXPECT_EQ(buffer.bufferLength(false), 600u);
    owner.current = 100;
    EXPECT_EQ(buffer.bufferLength(true), 800u) << "from the playhead";
    EXPECT_EQ(buffer.lastBufferedTime(), 900u);
    EXPECT_EQ(buffer.channelBytes(0), 4.0);
    EXPECT_EQ(buffer.channelDuration(0), 300.0);
    EXPECT_EQ(buffer.channelDuration(2), 0.0);

    // The command frame a seek leaves at time 1 is no time of the stream's.
    buffer.reset(false, false);
    buffer.push(video(1, 0x52), false);
    buffer.push(video(400, 0x12), false);
    EXPECT_EQ(buffer.channelDuration(1), 1.0);
    EXPECT_EQ(buffer.lastVideoKeyTimestamp(), 400u);
}

TEST_F(PlaybackBufferTest, ADiscardingResetWaitsForAKeyframeAndKeepsTheAvcConfiguration)
{
    buffer.setBufferTime(1000);
    buffer.push(video(0, 0x12), false);
    EXPECT_FALSE(buffer.waitForKeyframe());
    buffer.push(message(9, 40, {0x17, 0, 0, 0, 0, 1}), false);
    buffer.push(message(9, 80, {0x17, 0, 0, 0, 0, 2}), false);
    buffer.push(audio(40), false);
    buffer.reset(true, false);
    ASSERT_NE(owner.kept, nullptr);
    EXPECT_EQ(owner.kept->data()[5], 2) << "the last header met";
    EXPECT_TRUE(owner.hold);
    EXPECT_EQ(buffer.bufferLength(false), 0u);
    EXPECT_TRUE(buffer.buffering());

    owner.hold = false;
    EXPECT_FALSE(buffer.push(video(100, 0x22), false)) << "an inter frame";
    EXPECT_TRUE(buffer.push(video(120, 0x52), false)) << "a command frame";
    EXPECT_TRUE(buffer.waitForKeyframe());
    EXPECT_TRUE(buffer.push(video(140, 0x12), false));
    EXPECT_TRUE(buffer.push(video(160, 0x22), false));
    EXPECT_EQ(drain(1), (std::vector<uint32_t>{120, 140, 160}));
    EXPECT_FALSE(buffer.push(message(8, 0, {0xf2, 0}), false)) << "a sound the decoders cannot play";
    EXPECT_TRUE(buffer.push(message(8, 0, {}), false)) << "an empty audio message";
}

TEST_F(PlaybackBufferTest, RunningDryRaisesTheBufferTimeToFiveSecondsThenTen)
{
    buffer.setBufferTime(100);
    buffer.enterBuffering();
    EXPECT_TRUE(owner.raises.empty()) << "still filling";
    buffer.push(video(0, 0x12), false);
    buffer.push(video(100, 0x22), false);
    ASSERT_FALSE(buffer.buffering());
    buffer.enterBuffering();
    EXPECT_EQ(buffer.bufferTime(), 5000u);
    EXPECT_EQ(buffer.emptyTime(), PlaybackBuffer::kNone) << "no Buffer.Full was announced";
    EXPECT_EQ(owner.timeHolds, 1);

    buffer.markEndOfStream();
    buffer.push(audio(200), false);
    ASSERT_FALSE(buffer.buffering());
    PlaybackBuffer::StatusDue due;
    owner.now += PlaybackBuffer::kStatusPollMs;
    ASSERT_TRUE(buffer.takeStatus(due));
    owner.now = 900;
    buffer.enterBuffering();
    EXPECT_EQ(buffer.bufferTime(), 10000u);
    EXPECT_EQ(buffer.emptyTime(), 900u);
    EXPECT_EQ(owner.raises, (std::vector<uint32_t>{5000, 10000}));
}

// Each row: what happens between two polls once a Full was announced, and
// the order the next poll tells.
TEST_F(PlaybackBufferTest, APollTellsEmptyAndFullInTheOrderTheyHappened)
{
    const struct {
        const char* name;
        int32_t dryRuns;
        bool emptyFirst;
    } cases[] = {{"ran dry, then refilled", 1, true}, {"refilled, then ran dry", 2, false}};
    for (const auto& c : cases) {
        OwnerDouble fresh;
        PlaybackBuffer buffer(fresh);
        fresh.buffer = &buffer;
        buffer.setBufferTime(100);
        PlaybackBuffer::StatusDue due;
        EXPECT_FALSE(buffer.takeStatus(due)) << "within 100 ms of the start";
        buffer.push(video(0, 0x12), false);
        buffer.push(video(100, 0x22), false);
        fresh.now += 100;
        ASSERT_TRUE(buffer.takeStatus(due));
        EXPECT_TRUE(due.full);
        EXPECT_FALSE(due.empty);

        uint32_t time = 200;
        for (int32_t run = 0; run < c.dryRuns; ++run) {
            fresh.now += 10;
            buffer.enterBuffering();
            buffer.markEndOfStream();
            fresh.now += 10;
            buffer.push(video(time += 40, 0x22), false);
            buffer.clearEndOfStream();
        }
        if (c.dryRuns == 2) {
            fresh.now += 10;
            buffer.enterBuffering();
        }
        EXPECT_FALSE(buffer.takeStatus(due)) << c.name << ": the same poll";
        fresh.now += 100;
        ASSERT_TRUE(buffer.takeStatus(due)) << c.name;
        EXPECT_TRUE(due.empty && due.full) << c.name;
        EXPECT_EQ(due.emptyFirst, c.emptyFirst) << c.name;
        EXPECT_TRUE(due.flush) << c.name << ": the end of the stream";
        fresh.now += 100;
        ASSERT_TRUE(buffer.takeStatus(due));
        EXPECT_FALSE(due.empty || due.full || due.flush) << c.name << ": each is told once";
    }
}

} // namespace
} // namespace nstest

namespace nstest {
namespace {

// A generating stream without sound, its buffer limit 1000 ms and buffer
// time 500 ms: its clock gains 1 ms every 16, 32 or 64 ms the further its
// buffer runs past the limit, and none below it.
TEST_F(PlaybackBufferTest, AClockPastTheBufferLimitCatchesUp)
{
    const struct {
        uint32_t buffered;
        uint32_t interval;
        uint32_t gained;
    } cases[] = {{2200, 16, 4}, {1600, 32, 2}, {1400, 64, 1}, {900, 0, 0}};
    for (const auto& c : cases) {
        OwnerDouble fresh;
        PlaybackBuffer buffer(fresh);
        fresh.buffer = &buffer;
        fresh.generating = true;
        fresh.limit = 1000;
        fresh.clock = 1234;
        buffer.setBufferTime(500);
        buffer.push(video(0, 0x12), false);
        buffer.push(video(c.buffered, 0x22), false);
        EXPECT_EQ(buffer.catchUpInterval(), c.interval) << c.buffered;
        EXPECT_EQ(buffer.streamTime(), 1234u) << "the stream's own time before the clock starts";
        buffer.startClock(100);
        uint32_t time = 0;
        for (uint32_t ms = 1; ms <= 64; ++ms) {
            ++fresh.now;
            time = buffer.streamTime();
        }
        EXPECT_EQ(time, 100 + 64 + c.gained) << c.buffered;
    }

    // A recorded stream that was played keeps its time: the limit makes it
    // catch up a millisecond at a time.
    owner.limit = 1000;
    buffer.setBufferTime(500);
    buffer.setPlayCalled();
    buffer.push(video(0, 0x12), false);
    buffer.push(video(2200, 0x22), false);
    EXPECT_EQ(buffer.catchUpInterval(), 0u);
    buffer.startClock(0);
    buffer.streamTime();
    buffer.streamTime();
    EXPECT_EQ(buffer.timeSinceClockStart(), 1u) << "once in the same millisecond";
    ++owner.now;
    EXPECT_EQ(buffer.streamTime(), 3u) << "1 ms of time and a second step";

    buffer.reset(false, false);
    EXPECT_EQ(buffer.timeSinceClockStart(), 0u) << "the reset stops the clock";
}

} // namespace
} // namespace nstest
