/*
 * Encodes generated camera pictures with SorensonVideoEncoder on SorensonSparkEncoderKit and
 * judges the messages by their header byte, timestamp, size and, in two of the tests, by decoding
 * them again with libavcodec. The decoded luma is compared with the luma that convertRgbToYuv420
 * gives for the same pixels, so loss in the colour conversion is not counted against the encoder.
 * The fixture shares one decoder session and one virtual clock across a test; messages must reach
 * the decoder in encoding order, since inter pictures refer to earlier ones.
 */
#include "platform/ios/media/AvCodecLibrary.h"
#include "platform/ios/media/AvCodecSession.h"
#include "platform/ios/media/SorensonSparkEncoder.h"
#include "platform/ios/media/SorensonSparkEncoderKit.h"

#include "host/avcapture/CaptureFrameSource.h"
#include "host/runloop/VirtualClock.h"
#include "player/media/camera/SorensonVideoEncoder.h"
#include "player/media/video/yuv/RgbToYuv.h"
#include "player/net/rtmp/MediaMessage.h"

#include <gtest/gtest.h>

#include <cstring>

#include <cmath>
#include <vector>

namespace coreplayer {
namespace {

// Frame n of the moving pattern, rows bottom-up as the camera keeps them.
std::vector<uint8_t> patternFrame(int32_t width, int32_t height, uint64_t n)
{
    std::vector<uint8_t> topDown(size_t(width) * size_t(height) * 4);
    host::PatternFrameSource().render(topDown.data(), width, height, size_t(width) * 4, n, 0);
    std::vector<uint8_t> bottomUp(topDown.size());
    const size_t row = size_t(width) * 4;
    // Row 0 of the rendered picture lands in the last row: with 48 rows, row 0 goes to 47 and row
    // 47 to 0.
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(&bottomUp[size_t(height - 1 - y) * row], &topDown[size_t(y) * row], row);
    return bottomUp;
}

// The luma our conversion gives the frame: what the encoder was handed.
std::vector<uint8_t> lumaOf(const std::vector<uint8_t>& bottomUp, int32_t width, int32_t height)
{
    // Rounds up to an even number, since 4:2:0 chroma halves both sides: 321 becomes 322 and 241
    // becomes 242, while 64 stays 64.
    const int32_t paddedWidth = (width + 1) & ~1;
    const int32_t paddedHeight = (height + 1) & ~1;
    std::vector<uint8_t> y(size_t(paddedWidth) * size_t(paddedHeight));
    std::vector<uint8_t> u(size_t(paddedWidth / 2) * size_t(paddedHeight / 2));
    std::vector<uint8_t> v(u.size());
    // The conversion fills all three planes, so U and V need room even though only the luma is
    // returned. Its rows are paddedWidth apart, which lumaPsnr relies on.
    convertRgbToYuv420({4, width, height, 1, width * 4, bottomUp.data()}, paddedWidth, paddedHeight,
                       {y.data(), u.data(), v.data(), paddedWidth, paddedWidth / 2});
    return y;
}

// Peak signal-to-noise ratio in decibels over the width by height visible pixels; padding is left
// out. The two pictures have different strides: linesize for the decoded one, the width rounded up
// to even for the other.
double lumaPsnr(const AVFrame& decoded, const std::vector<uint8_t>& luma, int32_t width, int32_t height)
{
    double squares = 0;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const double d = double(decoded.data[0][size_t(y) * size_t(decoded.linesize[0]) + size_t(x)])
                             - double(luma[size_t(y) * size_t((width + 1) & ~1) + size_t(x)]);
            squares += d * d;
        }
    }
    const double mse = squares / (double(width) * double(height));
    // Equal pictures would divide by zero, so they score a fixed 99. The 30 dB the tests ask for
    // is a mean squared error of about 65, as 65025 / 65 is roughly 1000.
    return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

class SorensonSparkEncoderKitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The decoder session works through this library, so it is checked first; a fatal failure
        // in SetUp keeps the test body from running.
        ASSERT_NE(AvCodecLibrary::get(), nullptr);
        clock.install();
        ASSERT_TRUE(decoder.open(AV_CODEC_ID_FLV1, [](AVCodecContext&, const AvCodecLibrary&) { return true; }));
    }

    // Decodes a message's picture with libavcodec's flv1 decoder.
    AVFrame* decode(const MediaMessage& message)
    {
        // Skips the byte with frame type and codec, which belongs to the FLV body and not to the
        // picture.
        if (!decoder.send(message.data() + 1, int32_t(message.dataSize()) - 1))
            return nullptr;
        return decoder.receive();
    }

    host::VirtualClock clock{1000};
    SorensonSparkEncoderKit kit;
    AvCodecSession decoder;
};

TEST_F(SorensonSparkEncoderKitTest, KeyFramesAtTheIntervalDecodeAsIntraPictures)
{
    SorensonVideoEncoder encoder(&kit);
    CameraEncodingFrame frame;
    frame.width = 64;
    frame.height = 48;
    frame.frameRate = 15;
    // Over 31 pictures this puts key frames at n = 0, 15 and 30, so two full intervals are seen.
    frame.settings.keyFrameInterval = 15;
    frame.settings.quality = 90;
    frame.settings.bandwidth = 0;
    for (uint64_t n = 0; n < 31; ++n) {
        const std::vector<uint8_t> pixels = patternFrame(64, 48, n);
        frame.pixels = pixels.data();
        int32_t unchanged = -1;
        MediaMessage* message = encoder.encode(frame, unchanged);
        ASSERT_NE(message, nullptr) << n;
        const bool key = n % 15 == 0;
        // The high four bits are the frame type, 1 for key and 2 for inter; the low four are 2,
        // the FLV codec number of Sorenson H.263.
        EXPECT_EQ(message->data()[0], key ? 0x12 : 0x22) << n;
        // The stamp follows the virtual clock, which starts at 1000 and moves 66 ms after each
        // picture, so picture 2 carries 1132.
        EXPECT_EQ(message->timestamp(), 1000u + n * 66) << n;
        AVFrame* decoded = decode(*message);
        ASSERT_NE(decoded, nullptr) << n;
        EXPECT_EQ(decoded->width, 64);
        EXPECT_EQ(decoded->height, 48);
        EXPECT_EQ(decoded->pict_type, key ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_P) << n;
        EXPECT_GE(lumaPsnr(*decoded, lumaOf(pixels, 64, 48), 64, 48), 30.0) << n;
        message->release();
        clock.advanceMs(66);
    }
}

TEST_F(SorensonSparkEncoderKitTest, AnOddSizeIsPaddedAndAStillPictureCountsAsUnchanged)
{
    SorensonVideoEncoder encoder(&kit);
    const std::vector<uint8_t> pixels = patternFrame(321, 241, 7);
    CameraEncodingFrame frame;
    frame.width = 321;
    frame.height = 241;
    frame.frameRate = 10;
    frame.settings.quality = 100;
    frame.pixels = pixels.data();
    // Starts at a value that neither expected result equals, so a count that was never written
    // fails the check.
    int32_t unchanged = -1;
    for (int i = 0; i < 2; ++i) {
        MediaMessage* message = encoder.encode(frame, unchanged);
        ASSERT_NE(message, nullptr);
        AVFrame* decoded = decode(*message);
        ASSERT_NE(decoded, nullptr);
        EXPECT_EQ(decoded->width, 322);
        EXPECT_EQ(decoded->height, 242);
        // The stream is 322 by 242, but only the original 321 by 241 pixels are scored.
        EXPECT_GE(lumaPsnr(*decoded, lumaOf(pixels, 321, 241), 321, 241), 30.0);
        // The first picture is all new; the same one again is all unchanged.
        EXPECT_EQ(unchanged, i == 0 ? 0 : 100);
        message->release();
    }
}

TEST_F(SorensonSparkEncoderKitTest, ATargetSizeMovesTheQuantiserTowardsIt)
{
    SorensonVideoEncoder encoder(&kit);
    CameraEncodingFrame frame;
    frame.width = 160;
    frame.height = 120;
    frame.frameRate = 10;
    // The same picture as a key frame each time: only the quantiser moves the size.
    frame.settings.keyFrameInterval = 1;
    const std::vector<uint8_t> pixels = patternFrame(160, 120, 3);
    frame.pixels = pixels.data();
    frame.settings.quality = 0;
    frame.settings.bandwidth = 2000; // 200 bytes a frame
    uint32_t first = 0;
    uint32_t last = 0;
    // A single encoder serves all twelve calls because the quantiser's adjustment carries over
    // from one picture to the next.
    for (uint64_t n = 0; n < 12; ++n) {
        int32_t unchanged = -1;
        MediaMessage* message = encoder.encode(frame, unchanged);
        ASSERT_NE(message, nullptr);
        (n == 0 ? first : last) = message->dataSize();
        message->release();
    }
    // The first picture must overshoot the target, or there would be nothing to bring down.
    EXPECT_GT(first, 200u);
    // Asks for movement, not for arrival: a first picture of 1000 bytes needs a last one under
    // 750, not one of 200.
    EXPECT_LT(last, first * 3 / 4);
    // A larger quantiser means coarser pictures, so the scale runs backwards: best quality gives 2
    // and quality 1 gives 31, the largest H.263 allows.
    EXPECT_EQ(SorensonSparkEncoder::quantiserForQuality(100), 2);
    EXPECT_EQ(SorensonSparkEncoder::quantiserForQuality(1), 31);
}

} // namespace
} // namespace coreplayer
