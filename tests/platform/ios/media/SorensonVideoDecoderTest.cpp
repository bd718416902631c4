/*
 * Feeds FLV video messages to a SorensonVideoDecoder and compares each frame it hands out with
 * stored YUV pictures, also when the picture size changes between messages. A test opens the
 * decoder once, then alternates feed and takeOutput, while the fixture holds the kit, codec lock
 * and sink the decoder works with. A separate test leaves the decoder out and counts the kit's
 * shared-table users from two threads.
 */
#include "player/media/video/SorensonVideoDecoder.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/ios/media/SorensonSparkKit.h"
#include "player/media/video/SorensonFrame.h"
#include "player/media/video/VideoDecoderDoubles.h"
#include "player/media/video/VideoFixtures.h"
#include "vm/gc/TMutex.h"

namespace coreplayer {
namespace {

class SorensonStream : public ::testing::Test {
protected:
    void SetUp() override { previous = SorensonKit::install(&kit); }
    // The decoder goes first, while its kit is still installed and the lock and sink still exist.
    // It is null when a test never called open.
    void TearDown() override {
        if (decoder)
            decoder->release();
        SorensonKit::install(previous);
    }
    // Call this once per test: the fixture keeps a single pointer, and TearDown releases only that
    // one.
    void open(int32_t width, int32_t height) {
        decoder = new SorensonVideoDecoder(codecLock);
        VideoFormatRecord format;
        format.codecId = kVideoCodecSorenson;
        format.formatCode = kVideoFormatCode;
        format.width = width;
        format.height = height;
        format.sink = &sink;
        ASSERT_EQ(decoder->open(format, 0), 1);
    }
    // The copied planes of the frame handed out equal ffmpeg's decoding.
    void expectPicture(const VideoFrameRecord& record, const std::vector<uint8_t>& expected, size_t index, int32_t w,
                       int32_t h) {
        ASSERT_NE(record.yuvBitmap, nullptr);
        const YuvPlanes& planes = record.yuvBitmap->planes();
        // Pictures lie back to back in the fixture: at 72 by 40 each takes 4320 bytes, so index 2
        // starts at 8640.
        const uint8_t* picture = expected.data() + index * size_t(w * h * 3 / 2);
        for (int32_t row = 0; row < h; ++row)
            ASSERT_EQ(0, memcmp(planes.y + row * planes.yStride, picture + row * w, size_t(w))) << index << " " << row;
        // V starts after Y and a quarter-size U: at 48 by 32 that is 1536 + 384 = 1920, or w * h *
        // 5 / 4.
        for (int32_t row = 0; row < h / 2; ++row)
            ASSERT_EQ(0, memcmp(planes.v + row * planes.uvStride, picture + w * h * 5 / 4 + row * w / 2, size_t(w / 2)));
    }

    SorensonSparkKit kit;
    SorensonKit* previous = nullptr;
    TVgc::TMutex codecLock;
    testing::RecordingVideoSink sink;
    SorensonVideoDecoder* decoder = nullptr;
};

TEST_F(SorensonStream, HandsOutEveryPictureAsFfmpegDecodesIt) {
    open(72, 40);
    // Opening the decoder registers exactly one user of the kit's shared tables.
    EXPECT_EQ(kit.sharedTableUsers(), 1);
    const auto tags = testing::flvVideoTags("sorenson-72x40.flv");
    const std::vector<uint8_t> expected = testing::readFixture("sorenson-72x40.yuv");
    for (size_t i = 0; i < tags.size(); ++i) {
        // The whole body goes in, frame byte included, unlike a direct call to
        // SorensonFrame::decode.
        ASSERT_EQ(decoder->feed(testing::videoMessage(tags[i].body, tags[i].timestamp)), 1);
        VideoFrameRecord record;
        ASSERT_EQ(decoder->takeOutput(&record), 1) << i;
        EXPECT_EQ(record.timestamp, tags[i].timestamp);
        expectPicture(record, expected, i, 72, 40);
    }
}

TEST_F(SorensonStream, APictureOfAnotherSizeMakesAFrameOfItsSizeAndDecodesAgain) {
    open(0, 0);
    // A format with no size starts out with a 320 by 240 frame.
    EXPECT_EQ(decoder->frame()->pictureWidth(), 320);
    EXPECT_EQ(decoder->frame()->pictureHeight(), 240);
    const auto small = testing::flvVideoTags("sorenson-48x32.flv");
    // The caller sees one successful feed; the change of size is dealt with inside it and the
    // message need not be sent again.
    ASSERT_EQ(decoder->feed(testing::videoMessage(small[0].body, 0)), 1);
    VideoFrameRecord record;
    ASSERT_EQ(decoder->takeOutput(&record), 1);
    EXPECT_EQ(decoder->frame()->pictureWidth(), 48);
    expectPicture(record, testing::readFixture("sorenson-48x32.yuv"), 0, 48, 32);
    // Now the picture grows, so a frame sized for the smaller stream could not hold it. The first
    // tag of a stream is used because it needs no earlier picture.
    const auto larger = testing::flvVideoTags("sorenson-72x40.flv");
    ASSERT_EQ(decoder->feed(testing::videoMessage(larger[0].body, 0)), 1);
    ASSERT_EQ(decoder->takeOutput(&record), 1);
    expectPicture(record, testing::readFixture("sorenson-72x40.yuv"), 0, 72, 40);
}

// Components count the kit's table users without the stream decoders'
// codec lock: counts from two threads at once add up.
TEST(SorensonSparkKit, TableUsersCountedFromTwoThreadsAddUp) {
    SorensonSparkKit kit;
    constexpr int kRounds = 20000;
    // Each round takes two and gives back one, a net gain of one, so two threads of 20000 rounds
    // must end at 40000; a single lost update would show in the sum.
    auto churn = [&kit] {
        for (int i = 0; i < kRounds; ++i) {
            kit.acquireSharedTables();
            kit.acquireSharedTables();
            kit.releaseSharedTables();
        }
    };
    std::thread other(churn);
    churn();
    // The count is read only after the join, when no thread is changing it.
    other.join();
    EXPECT_EQ(kit.sharedTableUsers(), 2 * kRounds);
    // Five more releases than there are users: the count stops at zero and does not go negative.
    for (int i = 0; i < 2 * kRounds + 5; ++i)
        kit.releaseSharedTables();
    EXPECT_EQ(kit.sharedTableUsers(), 0);
}

} // namespace
} // namespace coreplayer
