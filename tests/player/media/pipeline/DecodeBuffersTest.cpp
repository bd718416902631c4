/*
 * Drives the two buffers of decoded output directly: a ring of PCM chunks and a queue of video
 * frames. The ring tests write through small helpers that reserve a chunk and commit it as data,
 * gap or format, then read bytes back and compare count, content and time. The queue tests store
 * frames made by frameAt and take them at chosen times, while FrameOwner notes the frames handed
 * back. Apart from the writer and reader test they run on one thread, so counts and times can be
 * compared exactly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

#include "player/media/pipeline/DecodedFrameQueue.h"
#include "player/media/pipeline/PcmChunkRing.h"
#include "player/media/StreamEventSink.h"

namespace coreplayer {
namespace {

// A reported format kept by value, so it can be checked after the read that raised it.
struct PlayedFormat {
    uint32_t time;
    PcmFormat format;
};

class FormatRecorder final : public StreamEventSink {
public:
    void audioFormatPlayed(uint32_t time, const PcmFormat& format) override { played.push_back({time, format}); }
    void mediaInfo(int32_t, int32_t) override {}
    void decoderError(int32_t, int32_t) override {}
    void decoderSwitched() override {}
    void videoEnded() override {}
    void flushFrames() override {}

    std::vector<PlayedFormat> played;
};

// The length must fit one chunk. A failed ASSERT leaves just this helper, and the calling test
// goes on.
void writeData(PcmChunkRing& ring, uint32_t time, uint32_t length, uint8_t fill)
{
    uint8_t* data = nullptr;
    ASSERT_GE(ring.acquireWrite(&data), length);
    std::memset(data, fill, length);
    ring.commitData(time, length);
}

// A gap carries a time and no bytes, but it is committed into a reserved chunk just as data is, so
// the reservation comes first.
void writeGap(PcmChunkRing& ring, uint32_t time)
{
    uint8_t* data = nullptr;
    ASSERT_GT(ring.acquireWrite(&data), 0u);
    ring.commitGap(time);
}

void writeFormat(PcmChunkRing& ring, uint32_t time, const PcmFormat& format)
{
    uint8_t* data = nullptr;
    ASSERT_GT(ring.acquireWrite(&data), 0u);
    ring.commitFormat(time, format);
}

TEST(PcmChunkRing, KeepsOneChunkInReserve)
{
    PcmChunkRing ring(nullptr, 4096, 10);
    // Of the 10 chunks 9 can be filled: 9 * 4096 = 36864 bytes.
    EXPECT_EQ(ring.freeSpace(), 36864u);
    for (int i = 0; i < 9; ++i)
        writeData(ring, static_cast<uint32_t>(i * 10), 4096, 1);
    EXPECT_EQ(ring.freeSpace(), 0u);
    // Starts out non-null to prove that a refused acquireWrite sets the pointer to null and does
    // not merely leave it as it was.
    uint8_t* data = reinterpret_cast<uint8_t*>(1);
    EXPECT_EQ(ring.acquireWrite(&data), 0u);
    EXPECT_EQ(data, nullptr);
}

TEST(PcmChunkRing, ReservationRules)
{
    PcmChunkRing ring(nullptr, 100, 3);
    uint8_t* first = nullptr;
    ASSERT_EQ(ring.acquireWrite(&first), 100u);
    uint8_t* second = nullptr;
    EXPECT_EQ(ring.acquireWrite(&second), 0u) << "one reservation at a time";
    // Committing more than was offered leaves the reservation open.
    ring.commitData(0, 101);
    EXPECT_EQ(ring.acquireWrite(&second), 0u);
    // A zero-byte commit releases it; the same chunk is offered again.
    ring.commitData(0, 0);
    ASSERT_EQ(ring.acquireWrite(&second), 100u);
    EXPECT_EQ(second, first);
    // 40 bytes use up one of the 2 usable chunks, so 100 bytes remain.
    ring.commitData(0, 40);
    EXPECT_EQ(ring.freeSpace(), 100u) << "a chunk counts whole however little it holds";
}

TEST(PcmChunkRing, GapThenDataGivesSilenceUpToTheDataTime)
{
    PcmChunkRing ring(nullptr, 4096, 10);
    writeGap(ring, 1000);
    writeData(ring, 1500, 100, 7);
    // 500 ms at the ring's starting rate of 176400 B/s is 88200 bytes, so the first read ends
    // exactly where the silence does. The 0xFF fill tells written zeros from bytes left alone.
    std::vector<uint8_t> out(88200, 0xFF);
    uint32_t time = 0;
    ASSERT_EQ(ring.read(out.data(), 88200, &time), 88200u);
    EXPECT_EQ(time, 1500u) << "the gap's time after the silence";
    for (uint8_t byte : out)
        ASSERT_EQ(byte, 0);
    std::vector<uint8_t> data(100);
    ASSERT_EQ(ring.read(data.data(), 100, &time), 100u);
    EXPECT_EQ(time, 1500u);
    EXPECT_EQ(data[0], 7);
    EXPECT_EQ(ring.read(data.data(), 100, &time), 0u);
}

TEST(PcmChunkRing, GapAndDataInOneRead)
{
    PcmChunkRing ring(nullptr, 4096, 10);
    writeGap(ring, 1000);
    writeData(ring, 1010, 100, 7);
    // 10 ms at 176400 B/s is 1764 zero bytes, then the 100 data bytes.
    std::vector<uint8_t> out(4000, 0xFF);
    uint32_t time = 0;
    // The buffer has room to spare, so the read crosses from silence into data and returns 1764 +
    // 100 bytes.
    ASSERT_EQ(ring.read(out.data(), 4000, &time), 1864u);
    EXPECT_EQ(out[1763], 0);
    EXPECT_EQ(out[1764], 7);
    EXPECT_EQ(out[1863], 7);
}

TEST(PcmChunkRing, LoneGapIsSilenceForEverRebasedEverySecond)
{
    PcmChunkRing ring(nullptr, 4096, 10);
    ring.setBytesPerSecond(1000);
    writeGap(ring, 5000);
    std::vector<uint8_t> out(700);
    uint32_t time = 0;
    std::vector<uint32_t> times;
    for (int i = 0; i < 10; ++i) {
        // 700 bytes last 700 ms at this rate, so the times run 5700, 6400 and on to 12000: for
        // silence the time returned is the one reached at its end.
        ASSERT_EQ(ring.read(out.data(), 700, &time), 700u);
        times.push_back(time);
    }
    // 7000 bytes at 1000 B/s are 7 s of silence, and the time keeps pace.
    EXPECT_EQ(times.back(), 12000u);
    for (size_t i = 1; i < times.size(); ++i)
        EXPECT_EQ(times[i] - times[i - 1], 700u) << i;
    // Data written later ends the silence at its own time.
    writeData(ring, times.back() + 300, 10, 9);
    // The data sits at 12300, 300 ms past the last time, so 300 zero bytes come before its 10.
    ASSERT_EQ(ring.read(out.data(), 700, &time), 310u);
    EXPECT_EQ(out[299], 0);
    EXPECT_EQ(out[300], 9);
}

TEST(PcmChunkRing, LongGapDoesNotWrap)
{
    PcmChunkRing ring(nullptr, 4096, 10);
    writeGap(ring, 0);
    writeData(ring, 30000, 10, 9);
    // 30 s at 176400 B/s is 5292000 bytes: more than 32 bits hold after
    // multiplying by the milliseconds.
    std::vector<uint8_t> out(1 << 20);
    uint32_t time = 0;
    uint64_t silence = 0;
    for (;;) {
        // Five reads fill the 1048576-byte buffer with silence; the sixth returns the last 49120
        // zeros and the 10 data bytes.
        uint32_t got = ring.read(out.data(), static_cast<uint32_t>(out.size()), &time);
        ASSERT_GT(got, 0u);
        // A 9 in the last byte means the data has been reached; its 10 bytes are left out of the
        // silence count.
        if (out[got - 1] == 9) {
            silence += got - 10;
            break;
        }
        silence += got;
    }
    EXPECT_EQ(silence, 5292000u);
}

TEST(PcmChunkRing, DataTimeIsThatOfTheFirstByte)
{
    PcmChunkRing ring(nullptr, 4096, 10);
    ring.setBytesPerSecond(1000);
    writeData(ring, 100, 50, 1);
    writeData(ring, 150, 50, 2);
    std::vector<uint8_t> out(100);
    uint32_t time = 0;
    ASSERT_EQ(ring.read(out.data(), 20, &time), 20u);
    EXPECT_EQ(time, 100u);
    // Starts 20 bytes, so 20 ms, into the first chunk: 100 + 20 = 120. It takes the 30 bytes left
    // there and 30 of the second chunk, hence the change between index 29 and 30.
    ASSERT_EQ(ring.read(out.data(), 60, &time), 60u);
    EXPECT_EQ(time, 120u);
    EXPECT_EQ(out[29], 1);
    EXPECT_EQ(out[30], 2);
    // 60 bytes are wanted and 20 are left. They start 30 bytes into the second chunk, at 150 + 30
    // = 180.
    ASSERT_EQ(ring.read(out.data(), 60, &time), 20u);
    EXPECT_EQ(time, 180u);
    EXPECT_EQ(ring.freeSpace(), 4096u * 9);
}

TEST(PcmChunkRing, FormatChunkNotifiesAndSetsTheRate)
{
    FormatRecorder sink;
    PcmChunkRing ring(&sink, 4096, 10);
    writeData(ring, 0, 10, 1);
    PcmFormat mono8k;
    mono8k.sampleRate = 8000;
    mono8k.channels = 1;
    mono8k.bytesPerSample = 2;
    writeFormat(ring, 20, mono8k);
    writeData(ring, 20, 32, 2);
    std::vector<uint8_t> out(100);
    uint32_t time = 0;
    // After 10 bytes the read meets the format chunk, reports it to the sink and applies its rate,
    // 8000 * 1 * 2 = 16000 B/s, before it returns. Bytes of the two formats do not mix in one
    // read.
    ASSERT_EQ(ring.read(out.data(), 100, &time), 10u) << "the format change stops the read";
    ASSERT_EQ(sink.played.size(), 1u);
    EXPECT_EQ(sink.played[0].time, 20u);
    EXPECT_EQ(sink.played[0].format.sampleRate, 8000u);
    EXPECT_EQ(ring.bytesPerSecond(), 16000u);
    ASSERT_EQ(ring.read(out.data(), 16, &time), 16u);
    ASSERT_EQ(ring.read(out.data(), 16, &time), 16u);
    EXPECT_EQ(time, 21u) << "16 bytes at 16000 B/s are 1 ms";
}

// Data written after a flush still has the last committed format, so the reader must learn of it
// even though the data around it is gone. The older format is out of date and goes with the data.
TEST(PcmChunkRing, FlushKeepsOnlyTheNewestFormat)
{
    FormatRecorder sink;
    PcmChunkRing ring(&sink, 4096, 10);
    PcmFormat older;
    older.sampleRate = 11025;
    older.channels = 1;
    older.bytesPerSample = 1;
    PcmFormat newer;
    newer.sampleRate = 22050;
    newer.channels = 2;
    newer.bytesPerSample = 2;
    writeFormat(ring, 0, older);
    writeData(ring, 0, 100, 1);
    writeFormat(ring, 50, newer);
    writeData(ring, 50, 100, 2);
    uint8_t* held = nullptr;
    ASSERT_GT(ring.acquireWrite(&held), 0u);
    ring.flush();
    // The 9 usable chunks less the one that holds the kept format.
    EXPECT_EQ(ring.freeSpace(), 4096u * 8);
    std::vector<uint8_t> out(100);
    uint32_t time = 0;
    // There are no bytes to return, but this read still reports the kept format.
    EXPECT_EQ(ring.read(out.data(), 100, &time), 0u);
    ASSERT_EQ(sink.played.size(), 1u);
    EXPECT_EQ(sink.played[0].format.sampleRate, 22050u);
    EXPECT_EQ(ring.read(out.data(), 100, &time), 0u);
    EXPECT_EQ(ring.freeSpace(), 36864u);
    // The reservation open at the flush is gone.
    ASSERT_GT(ring.acquireWrite(&held), 0u);
}

TEST(PcmChunkRing, WriterAndReaderThreadsKeepEveryByteInOrder)
{
    // With 3 usable chunks of 64 bytes the writer can soon find the ring full, and reads of 50
    // bytes cross chunk borders.
    PcmChunkRing ring(nullptr, 64, 4);
    constexpr uint32_t kTotal = 20000;
    std::thread writer([&] {
        uint32_t written = 0;
        while (written < kTotal) {
            uint8_t* data = nullptr;
            uint32_t room = ring.acquireWrite(&data);
            if (!room) {
                std::this_thread::yield();
                continue;
            }
            // A chunk is offered whole, so the final commit is the short one: 20000 = 312 * 64 +
            // 32.
            uint32_t count = std::min(room, kTotal - written);
            // The values repeat after 251 bytes, which is no multiple of the chunk size, so a lost
            // or repeated chunk shows up as a wrong value.
            for (uint32_t i = 0; i < count; ++i)
                data[i] = static_cast<uint8_t>((written + i) % 251);
            ring.commitData(written, count);
            written += count;
        }
    });
    std::vector<uint8_t> out(50);
    uint32_t read = 0;
    while (read < kTotal) {
        uint32_t time = 0;
        uint32_t got = ring.read(out.data(), 50, &time);
        for (uint32_t i = 0; i < got; ++i)
            ASSERT_EQ(out[i], static_cast<uint8_t>((read + i) % 251)) << read + i;
        read += got;
        if (!got)
            std::this_thread::yield();
    }
    writer.join();
}

// The owner of the frames a queue lets go: counts them by timestamp.
class FrameOwner final : public VideoFrameOwner {
public:
    void releaseVideoFrame(VideoFrameRecord& frame) override
    {
        // A record of width 0 is not counted. frameAt sets a width of 16 so that its frames are.
        if (frame.width)
            released.push_back(frame.timestamp);
    }
    std::vector<int32_t> released;
};

VideoFrameRecord frameAt(int32_t time)
{
    VideoFrameRecord frame;
    frame.timestamp = time;
    frame.width = 16;
    return frame;
}

TEST(DecodedFrameQueue, MidpointDueRule)
{
    FrameOwner owner;
    DecodedFrameQueue queue(&owner, 2);
    ASSERT_TRUE(queue.store(frameAt(0), 0));
    ASSERT_TRUE(queue.store(frameAt(40), 0));
    VideoFrameRecord out;
    // At 30 the frame at 40 has not been reached, so 0 is not stale and goes out first.
    ASSERT_TRUE(queue.take(30, &out, false));
    EXPECT_EQ(out.timestamp, 0);
    // With 0 taken last, the next frame is due from the midpoint, (0 + 40) / 2 = 20. At 15 it
    // stays in the queue; at 30 it can go.
    EXPECT_FALSE(queue.take(15, &out, false)) << "40 is due from 20";
    EXPECT_EQ(queue.readyCount(), 1);
    ASSERT_TRUE(queue.take(30, &out, false));
    EXPECT_EQ(out.timestamp, 40);
    EXPECT_EQ(queue.freeCount(), 2);
    EXPECT_EQ(queue.droppedCount(), 0u);
    EXPECT_TRUE(owner.released.empty()) << "taken frames are the taker's";
}

TEST(DecodedFrameQueue, ForceTakesAFrameNotYetDue)
{
    FrameOwner owner;
    DecodedFrameQueue queue(&owner, 2);
    queue.store(frameAt(0), 0);
    queue.store(frameAt(40), 0);
    VideoFrameRecord out;
    ASSERT_TRUE(queue.take(30, &out, false));
    // 15 lies before the midpoint of 20, so without the force flag this take would fail.
    ASSERT_TRUE(queue.take(15, &out, true));
    EXPECT_EQ(out.timestamp, 40);
}

TEST(DecodedFrameQueue, StaleFramesAreDroppedAndCounted)
{
    FrameOwner owner;
    DecodedFrameQueue queue(&owner, 2);
    queue.store(frameAt(0), 0);
    queue.store(frameAt(40), 0);
    VideoFrameRecord out;
    // At 50 the frame at 40 has been reached as well, so 0 is passed over: it goes back to the
    // owner and raises the dropped count.
    ASSERT_TRUE(queue.take(50, &out, false));
    EXPECT_EQ(out.timestamp, 40);
    EXPECT_EQ(queue.droppedCount(), 1u);
    EXPECT_EQ(owner.released, std::vector<int32_t>{0});
}

TEST(DecodedFrameQueue, StoreDropsWhatIsStaleForItsTime)
{
    FrameOwner owner;
    DecodedFrameQueue queue(&owner, 3);
    queue.store(frameAt(0), 0);
    queue.store(frameAt(40), 0);
    // The second argument is the time that staleness is judged by. At 45 the frame at 40 has been
    // reached, so 0 is let go and 40 and 80 remain.
    ASSERT_TRUE(queue.store(frameAt(80), 45));
    EXPECT_EQ(owner.released, std::vector<int32_t>{0});
    EXPECT_EQ(queue.readyCount(), 2);
}

TEST(DecodedFrameQueue, AnEarlierFrameReplacesReadyLaterOnes)
{
    FrameOwner owner;
    DecodedFrameQueue queue(&owner, 3);
    queue.store(frameAt(0), 0);
    queue.store(frameAt(40), 0);
    queue.store(frameAt(80), 0);
    // All 3 places are taken, yet the store succeeds, because the ready frames at 40 or later
    // leave first. What remains is 0 and the new 40, and the replaced frames do not count as
    // dropped.
    ASSERT_TRUE(queue.store(frameAt(40), 0));
    EXPECT_EQ(owner.released, (std::vector<int32_t>{80, 40})) << "newest first";
    EXPECT_EQ(queue.readyCount(), 2);
    EXPECT_EQ(queue.droppedCount(), 0u);
}

TEST(DecodedFrameQueue, FullQueueRefusesAndKeepsNothing)
{
    FrameOwner owner;
    DecodedFrameQueue queue(&owner, 1);
    ASSERT_TRUE(queue.store(frameAt(0), 0));
    EXPECT_EQ(queue.freeCount(), 0);
    EXPECT_FALSE(queue.store(frameAt(40), 0));
    VideoFrameRecord out;
    // kUnlimitedTime makes a ready frame due whatever its timestamp, so the failure of the second
    // take shows that the refused 40 was not kept.
    ASSERT_TRUE(queue.take(DecodedFrameQueue::kUnlimitedTime, &out, false));
    EXPECT_EQ(out.timestamp, 0);
    EXPECT_FALSE(queue.take(DecodedFrameQueue::kUnlimitedTime, &out, false));
}

TEST(DecodedFrameQueue, FlushAndDestructionHandEveryFrameBack)
{
    // Declared outside the block because the queue's destructor still hands frames to it.
    FrameOwner owner;
    {
        DecodedFrameQueue queue(&owner, 3);
        queue.store(frameAt(0), 0);
        queue.store(frameAt(40), 0);
        queue.flush();
        EXPECT_EQ(owner.released, (std::vector<int32_t>{40, 0}));
        EXPECT_EQ(queue.freeCount(), 3);
        // The last taken time starts again at 0: 100 is due from 50.
        VideoFrameRecord out;
        queue.store(frameAt(100), 0);
        EXPECT_FALSE(queue.take(49, &out, false));
        queue.store(frameAt(200), 0);
    }
    // The first two entries came from the flush, in the order checked above. The order in which
    // the destructor returns frames is left open, so just those are sorted.
    std::sort(owner.released.begin() + 2, owner.released.end());
    EXPECT_EQ(owner.released, (std::vector<int32_t>{40, 0, 100, 200}));
}

} // namespace
} // namespace coreplayer
