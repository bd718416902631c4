/*
 * Runs the VP6, Sorenson and screen decoders through open, feed and takeOutput and checks the
 * requests that reach the recording kits and the sink. VideoDecoderBase holds one decoder and
 * releases it in TearDown, while kits are locals of the test body and have to be in place before
 * the decoder needs them. A decoder holds at most one output, so a test takes or resets it before
 * feeding the next picture. The logs are compared whole, which makes the order of the kit calls
 * part of what is tested.
 */
#include <gtest/gtest.h>

#include "player/media/video/H263HeaderBits.h"
#include "player/media/video/H263PictureHeader.h"
#include "player/media/video/KitDoubles.h"
#include "player/media/video/ScreenVideoDecoder.h"
#include "player/media/video/SorensonFrame.h"
#include "player/media/video/SorensonVideoDecoder.h"
#include "player/media/video/VideoDecoderDoubles.h"
#include "player/media/video/Vp6VideoDecoder.h"
#include "vm/gc/TMutex.h"

namespace coreplayer {

namespace testing {
// A header that does not parse passes its error on. A picture of another size is reported but not
// adapted to: the decoder under test has to make a new kit decoder of the new size.
int32_t RecordingSorensonDecoder::decode(const uint8_t* data, int32_t length) {
    H263PictureHeader header;
    const int32_t result = parseH263PictureHeader(data, length, header);
    if (result != kSorensonOk)
        return result;
    return header.width == m_width && header.height == m_height ? kSorensonOk : kSorensonSizeChanged;
}
} // namespace testing

namespace {

using testing::RecordingVideoSink;
using testing::videoMessage;

// A width and height of 0 mean that the size is not known when the decoder is opened. The version
// keeps the record's default.
VideoFormatRecord videoFormat(int32_t codec, VideoSink* sink, int32_t width = 0, int32_t height = 0) {
    VideoFormatRecord format;
    format.codecId = codec;
    format.formatCode = kVideoFormatCode;
    format.width = width;
    format.height = height;
    format.sink = sink;
    return format;
}

// A VP6 packet: the VIDEODATA byte, the adjustments, then the picture.
std::vector<uint8_t> vp6Packet(uint8_t adjustments, bool keyFrame, int32_t pictureBytes) {
    // The top bit of the first picture byte is clear for a key frame and set for an inter frame.
    std::vector<uint8_t> bytes = {0x14, adjustments, uint8_t(keyFrame ? 0x00 : 0x80)};
    // The length includes the picture byte already written, so pictureBytes has to be at least 1.
    // For 40 the message has 42 bytes, and the kit is shown the 40 after the two leading ones.
    bytes.resize(size_t(2 + pictureBytes), 0x11);
    return bytes;
}

std::vector<uint8_t> vp6AlphaPacket(bool keyFrame, uint32_t alphaOffset, int32_t totalBytes) {
    // Five bytes come before the pictures: VIDEODATA, adjustments and a 24-bit offset. The offset
    // counts from the byte after it to the alpha data, so 30 bytes with offset 10 hold 10 of the
    // main picture and 15 of alpha. The 0x22 filling has its top bit clear, which makes the alpha
    // picture a key frame.
    std::vector<uint8_t> bytes = {0x15, 0x42, uint8_t(alphaOffset >> 16), uint8_t(alphaOffset >> 8), uint8_t(alphaOffset),
                                  uint8_t(keyFrame ? 0x00 : 0x80)};
    bytes.resize(size_t(totalBytes), 0x22);
    return bytes;
}

class VideoDecoderBase : public ::testing::Test {
protected:
    void TearDown() override {
        if (decoder)
            decoder->release();
    }
    template <typename Decoder, typename... Args>
    Decoder* open(const VideoFormatRecord& format, Args&... args) {
        // The arguments are taken by reference, as the Sorenson decoder needs the fixture's lock
        // itself. The typed pointer is returned for calls the base class lacks; the base pointer
        // is kept for TearDown.
        auto* made = new Decoder(args...);
        decoder = made;
        EXPECT_EQ(decoder->open(format, 0), 1);
        return made;
    }
    int32_t feed(const std::vector<uint8_t>& bytes, int32_t timestamp = 0) {
        StreamSample* message = videoMessage(bytes, timestamp);
        const int32_t accepted = decoder->feed(message);
        // A message the decoder refuses still belongs to the caller and is released here; one it
        // accepts is the decoder's to release.
        if (!accepted)
            message->release();
        return accepted;
    }
    bool take(VideoFrameRecord& record) { return decoder->takeOutput(&record) == 1; }

    // A member of the fixture, so it is still there when TearDown releases a decoder that uses it.
    TVgc::TMutex codecLock;
    RecordingVideoSink sink;
    StreamVideoDecoder* decoder = nullptr;
};

using Vp6Decoding = VideoDecoderBase;

TEST_F(Vp6Decoding, AdjustmentsCutTheCodedSizeOfKeyFrames) {
    testing::RecordingVp6Kit kit;
    auto* vp6 = open<Vp6VideoDecoder>(videoFormat(kVideoCodecVp6, &sink));
    // The high four bits of the adjustments come off the width and the low four off the height:
    // 0x42 turns 320 x 240 into 316 x 238.
    ASSERT_EQ(feed(vp6Packet(0x42, true, 40), 33), 1);
    VideoFrameRecord record;
    ASSERT_TRUE(take(record));
    EXPECT_EQ(record.width, 316);
    EXPECT_EQ(record.height, 238);
    EXPECT_EQ(record.timestamp, 33);
    EXPECT_EQ(vp6->displayWidth(), 316);
    // A plane surface is tried first, and only after the sink declines is a YUV bitmap made.
    EXPECT_EQ(sink.calls, (std::vector<std::string>{"plane 316x238", "yuv 316x238 3"}));
    EXPECT_EQ(kit.log, (std::vector<std::string>{"first post -1", "first post 0", "first size of 40",
                                                 "first decode 40", "first picture 316x238"}));
    // An inter frame keeps the size of the last key frame.
    kit.log.clear();
    // The post-processing level sits above bit 0 of the flags, so this sets level 2, which the
    // next decode passes to the kit.
    decoder->setFlags(2 << 1);
    // Adjustments of 0 would mean 320 x 240 in a key frame. Here they are ignored, and the kit is
    // not asked for a coded size either.
    ASSERT_EQ(feed(vp6Packet(0x00, false, 10)), 1);
    EXPECT_EQ(kit.log, (std::vector<std::string>{"first post 2", "first decode 10", "first picture 316x238"}));
}

TEST_F(Vp6Decoding, AlphaPacketsDecodeTheAlphaPictureFirst) {
    testing::RecordingVp6Kit kit;
    open<Vp6VideoDecoder>(videoFormat(kVideoCodecVp6Alpha, &sink));
    // n = 28: the main picture has 10 bytes, the alpha data 15.
    ASSERT_EQ(feed(vp6AlphaPacket(true, 10, 30)), 1);
    // The kit's first decoder gets the 15 alpha bytes and finishes its picture before the second
    // is made for the 10 main bytes. The alpha decoder has to be attached before the main picture
    // is decoded.
    EXPECT_EQ(kit.log, (std::vector<std::string>{"first post 0", "first size of 15", "first decode 15",
                                                 "first picture 316x238", "second post -1", "second post 0",
                                                 "second size of 15", "second attach", "second decode 10",
                                                 "second picture 316x238"}));
    VideoFrameRecord record;
    EXPECT_TRUE(take(record));
}

TEST_F(Vp6Decoding, RefusesWhatCannotHoldItsPictures) {
    struct Case {
        const char* what;
        int32_t codec;
        std::vector<uint8_t> bytes;
        int32_t codedWidth;
    };
    // In the last case a coded width of 15 less an adjustment of 15 leaves 0. The one before it
    // gets a codedWidth of 0, for which the kit decoder reports that it found no size.
    const Case cases[] = {
        {"an alpha offset leaving 2 bytes", kVideoCodecVp6Alpha, vp6AlphaPacket(true, 11, 15), 320},
        {"an alpha offset past the end", kVideoCodecVp6Alpha, vp6AlphaPacket(true, 0xFFFFFF, 12), 320},
        {"no alpha header", kVideoCodecVp6Alpha, {0x15, 0x00, 0x00}, 320},
        {"no picture", kVideoCodecVp6, {0x14, 0x00}, 320},
        {"a key frame without a size", kVideoCodecVp6, vp6Packet(0x00, true, 8), 0},
        {"a display width of 0", kVideoCodecVp6, vp6Packet(0xF0, true, 8), 15},
    };
    for (const Case& c : cases) {
        testing::RecordingVp6Kit kit;
        kit.codedWidth = c.codedWidth;
        // A new sink for each case, so that its list of calls speaks for that case alone.
        RecordingVideoSink refusing;
        auto* made = new Vp6VideoDecoder;
        ASSERT_EQ(made->open(videoFormat(c.codec, &refusing), 0), 1);
        // The message is accepted even though its picture is refused, so the test has nothing to
        // release.
        EXPECT_EQ(made->feed(videoMessage(c.bytes, 0)), 1) << c.what;
        VideoFrameRecord record;
        EXPECT_EQ(made->takeOutput(&record), 0) << c.what;
        EXPECT_TRUE(refusing.calls.empty()) << c.what;
        made->release();
    }
}

using StreamVideoDecoding = VideoDecoderBase;

TEST_F(StreamVideoDecoding, OpensOnlyVersionTwoVideoRecordsOfItsCodecs) {
    struct Case {
        int32_t codec, formatCode, version, opened;
    };
    // Each refused row differs from an accepted one in a single field: the version, the format
    // code or the codec.
    const Case cases[] = {{kVideoCodecVp6, kVideoFormatCode, 2, 1},  {kVideoCodecVp6Alpha, kVideoFormatCode, 2, 1},
                          {kVideoCodecVp6, kVideoFormatCode, 1, 0},  {kVideoCodecVp6, 1024, 2, 0},
                          {kVideoCodecSorenson, kVideoFormatCode, 2, 0}};
    for (const Case& c : cases) {
        VideoFormatRecord format = videoFormat(c.codec, &sink);
        format.formatCode = c.formatCode;
        format.version = c.version;
        auto* made = new Vp6VideoDecoder;
        EXPECT_EQ(made->open(format, 0), c.opened) << c.codec << " " << c.formatCode << " " << c.version;
        made->release();
    }
    auto* screen = new ScreenVideoDecoder;
    EXPECT_EQ(screen->open(videoFormat(kVideoCodecScreen2, &sink), 0), 1);
    EXPECT_EQ(screen->open(videoFormat(kVideoCodecVp6, &sink), 0), 0);
    // query writes two numbers, so the array needs room for both.
    int32_t pair[2] = {0, 0};
    EXPECT_EQ(screen->query(pair), 1);
    EXPECT_EQ(pair[0], 2);
    EXPECT_EQ(pair[1], 2);
    screen->release();
}

TEST_F(StreamVideoDecoding, OneOutputWaitsUntilTakenOrReset) {
    testing::RecordingVp6Kit kit;
    open<Vp6VideoDecoder>(videoFormat(kVideoCodecVp6, &sink));
    ASSERT_EQ(feed(vp6Packet(0, true, 8), 1), 1);
    // The refusal leaves the waiting output as it was, and its timestamp of 1 is checked below.
    // The helper releases the refused message.
    EXPECT_EQ(feed(vp6Packet(0, false, 8), 2), 0) << "refused while an output waits";
    EXPECT_EQ(feed({0x17, 0x00}, 2), 0);
    // Made now but fed only after the output is taken, and straight to the decoder, because an
    // accepted message is not the test's to release.
    StreamSample* configuration = videoMessage({0x17, 0x00}, 2, kMediaVideoConfiguration);
    VideoFrameRecord record;
    ASSERT_TRUE(take(record));
    EXPECT_EQ(record.timestamp, 1);
    EXPECT_FALSE(take(record));
    EXPECT_EQ(decoder->feed(configuration), 1) << "configuration is taken and dropped";
    EXPECT_FALSE(take(record));

    ASSERT_EQ(feed(vp6Packet(0, false, 8), 3), 1);
    // Drops the waiting output, which goes back to the sink, and sets 100 as the earliest time to
    // hand out.
    decoder->resetOutput(100);
    EXPECT_EQ(sink.released, 1) << "the waiting output went back to the sink";
    EXPECT_FALSE(take(record));
    // The picture has to be decoded even though nobody sees it, because the inter frames after it
    // build on it.
    EXPECT_EQ(feed(vp6Packet(0, false, 8), 99), 1);
    EXPECT_FALSE(take(record)) << "before the skip time";
    EXPECT_EQ(kit.log.back(), "first picture 320x240") << "still decoded";
    EXPECT_EQ(feed(vp6Packet(0, false, 8), 100), 1);
    EXPECT_TRUE(take(record));
    // A record that was already taken can be given back too; that makes the second release the
    // sink counts.
    decoder->discardOutput(&record);
    EXPECT_EQ(sink.released, 2);
}

TEST_F(StreamVideoDecoding, AsksItsLinkForVideoData) {
    testing::CountingPipelineLink link;
    VideoFormatRecord format = videoFormat(kVideoCodecScreen, &sink);
    format.link = &link;
    open<ScreenVideoDecoder>(format);
    decoder->requestData();
    // 9 is the tag type of video in an FLV stream.
    EXPECT_EQ(link.requests, std::vector<int32_t>{9});
}

TEST_F(StreamVideoDecoding, ComponentStrings) {
    TVgc::TMutex lock;
    struct Case {
        StreamDecoder* decoder;
        int32_t answer;
        const char* info;
    };
    // None of the decoders is opened, so the strings cannot depend on a format. An answer of 0
    // goes with a string left empty.
    const Case cases[] = {{new SorensonVideoDecoder(lock), 1, "Software,Sorenson,Sorenson,,"},
                          {new Vp6VideoDecoder, 1, "Software,VP6,On2,,"},
                          {new ScreenVideoDecoder, 0, ""}};
    for (const Case& c : cases) {
        std::string info;
        EXPECT_EQ(c.decoder->getComponentInfo(info), c.answer);
        EXPECT_EQ(info, c.info);
        c.decoder->release();
    }
}

// Plane surfaces take the planes as they are, from the record's provider
// first.
TEST_F(StreamVideoDecoding, PlaneSurfacesTakeThePlanes) {
    testing::RecordingVp6Kit kit;
    // Has to be set before the message is fed, since the sink is asked during decoding.
    sink.offersPlanes = true;
    open<Vp6VideoDecoder>(videoFormat(kVideoCodecVp6, &sink));
    ASSERT_EQ(feed(vp6Packet(0, true, 8)), 1);
    VideoFrameRecord record;
    ASSERT_TRUE(take(record));
    EXPECT_EQ(record.planeSurface, &sink.planeSurface);
    // These are StubPicture's strides; the alpha one is 0 because the picture has no alpha plane.
    EXPECT_EQ(sink.planeSurface.strides, (std::vector<int32_t>{400, 200, 0}));
    EXPECT_EQ(sink.planeSurface.uploadedHeight, 240);
    EXPECT_EQ(sink.planeSurface.commits, 1);
    // Once the plane surface is accepted, no YUV bitmap is asked for.
    EXPECT_EQ(sink.calls, std::vector<std::string>{"plane 320x240"});
}

using SorensonDecoding = VideoDecoderBase;

std::vector<uint8_t> sorensonPacket(uint32_t width, uint32_t height) {
    // Frame type 1, a key frame, and codec 2, followed by nothing but the picture header, which is
    // all the recording decoder reads.
    std::vector<uint8_t> bytes = {0x12};
    const std::vector<uint8_t> header = testing::h263Header({.sizeCode = 1, .width = width, .height = height});
    bytes.insert(bytes.end(), header.begin(), header.end());
    return bytes;
}

TEST_F(SorensonDecoding, StartsAt320By240WithoutASizeAndFollowsSizeChangesOnce) {
    testing::RecordingSorensonKit kit;
    // The format has no size, so the first kit decoder is made for 320 x 240 before any picture is
    // seen.
    auto* sorenson = open<SorensonVideoDecoder>(videoFormat(kVideoCodecSorenson, &sink), codecLock);
    EXPECT_EQ(kit.tableUsers, 1);
    EXPECT_EQ(kit.sizes, std::vector<std::string>{"320x240"});
    // This single message brings the size change and the output: a second kit decoder is made for
    // 64 x 48, and the picture can be taken without feeding anything more.
    ASSERT_EQ(feed(sorensonPacket(64, 48), 7), 1);
    EXPECT_EQ(kit.sizes, (std::vector<std::string>{"320x240", "64x48"}));
    VideoFrameRecord record;
    ASSERT_TRUE(take(record));
    EXPECT_EQ(sink.calls, (std::vector<std::string>{"plane 64x48", "yuv 64x48 3"}));
    ASSERT_NE(record.yuvBitmap, nullptr);
    EXPECT_TRUE(record.yuvBitmap->ownsBuffer()) << "copy mode";
    EXPECT_EQ(sorenson->frame()->pictureWidth(), 64);
}

TEST_F(SorensonDecoding, SizesBeyondTheCapAreRefusedAndSoIsEveryLaterMessage) {
    // One size is too wide, one too high and one both. Each gets its own decoder, because a
    // refused size ends the use of that decoder.
    for (auto [width, height] : {std::pair{4097u, 48u}, {64u, 32766u}, {32767u, 32767u}}) {
        testing::RecordingSorensonKit kit;
        TVgc::TMutex lock;
        auto* sorenson = new SorensonVideoDecoder(lock);
        ASSERT_EQ(sorenson->open(videoFormat(kVideoCodecSorenson, &sink), 0), 1);
        EXPECT_EQ(sorenson->feed(videoMessage(sorensonPacket(width, height), 0)), 1);
        EXPECT_EQ(sorenson->frame(), nullptr) << width << "x" << height;
        // A size that would be fine by itself no longer helps: the message is accepted, yet no
        // output follows.
        EXPECT_EQ(sorenson->feed(videoMessage(sorensonPacket(320, 240), 0)), 1);
        VideoFrameRecord record;
        EXPECT_EQ(sorenson->takeOutput(&record), 0) << width << "x" << height;
        sorenson->release();
    }
    testing::RecordingSorensonKit kit;
    TVgc::TMutex lock;
    auto* sorenson = new SorensonVideoDecoder(lock);
    // The same limit holds for the size given at open: 4097 in one direction is refused and 4096
    // in both is allowed. The refusal leaves the decoder able to be opened again.
    EXPECT_EQ(sorenson->open(videoFormat(kVideoCodecSorenson, &sink, 4096, 4097), 0), 0);
    EXPECT_EQ(sorenson->open(videoFormat(kVideoCodecSorenson, &sink, 4096, 4096), 0), 1);
    sorenson->release();
}

TEST_F(SorensonDecoding, DeblockingSettingsMapToTheKitsLevels) {
    testing::RecordingSorensonKit kit;
    // Opened with the size the messages carry, so no size change gets in between the settings.
    open<SorensonVideoDecoder>(videoFormat(kVideoCodecSorenson, &sink, 64, 48), codecLock);
    VideoFrameRecord record;
    for (uint64_t setting : {1u, 0u, 2u, 5u, 7u}) {
        decoder->setFlags(setting << 1);
        ASSERT_EQ(feed(sorensonPacket(64, 48)), 1);
        // Takes the output so that the message for the next setting is not refused.
        take(record);
    }
    // Settings above 2 arrive as 2. The recording decoder notes a level before checking it, so a 5
    // or 7 passed on as it was would be in this list.
    EXPECT_EQ(kit.levels, (std::vector<int32_t>{1, 0, 2, 2, 2}));
}

TEST_F(SorensonDecoding, SharedBuffersAreGivenUpOneHoldAtATime) {
    testing::RecordingSorensonKit kit;
    // No decoder is opened: the function goes straight to the installed kit and answers the number
    // of holds left, staying at 0 at the end.
    kit.bufferHolds = 3;
    EXPECT_EQ(releaseSorensonSharedBuffers(), 2);
    EXPECT_EQ(releaseSorensonSharedBuffers(), 1);
    EXPECT_EQ(releaseSorensonSharedBuffers(), 0);
    EXPECT_EQ(releaseSorensonSharedBuffers(), 0);
}

} // namespace
} // namespace coreplayer
