/*
 * Drives SorensonVideoEncoder with a scripted kit and a virtual clock and looks at the messages
 * that come out. The kit logs each input and answers with a frame of the length, or the failure,
 * that the test has set. Most tests go through encodeOne, which moves the clock on by 100 ms per
 * frame, matching the rate of 10 in frameOf, and reduces the message to its first byte: 0x12 for a
 * key frame, 0x22 for an inter frame, 0 for no message. Key frames, bandwidth drops and target
 * sizes can so be followed frame by frame.
 */
#include "player/media/camera/SorensonVideoEncoder.h"

#include "host/runloop/VirtualClock.h"
#include "player/net/rtmp/MediaMessage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace coreplayer::test {
namespace {

// A kit whose frames are as long as the test says, typed by the key flag.
class ScriptedKit : public SorensonEncoderKit {
public:
    // Belongs to the kit and not to an encoder, so it goes on across the encoders made for
    // different sizes.
    struct Log {
        std::vector<SorensonEncodeInput> inputs;
        std::vector<std::pair<int32_t, int32_t>> sizes;
        int32_t length = 100;
        bool fail = false;
        int32_t unchanged = 40;
    };

    class Encoder : public SorensonKitEncoder {
    public:
        explicit Encoder(Log& log) : m_log(log) {}
        SorensonEncodeOutput encode(const SorensonEncodeInput& input, uint8_t* output, size_t capacity) override
        {
            m_log.inputs.push_back(input);
            SorensonEncodeOutput result;
            // A frame longer than the buffer fails like a scripted failure, with nothing written
            // and the default output returned.
            if (m_log.fail || size_t(m_log.length) > capacity)
                return result;
            std::memset(output, 0xAB, size_t(m_log.length));
            result.encoded = true;
            result.length = m_log.length;
            result.unchanged = m_log.unchanged;
            // The type follows the key flag, so the message's first byte shows what the encoder
            // under test asked for.
            result.frameType = input.keyFrame ? kSorensonKeyFrame : kSorensonInterFrame;
            return result;
        }

    private:
        Log& m_log;
    };

    std::unique_ptr<SorensonKitEncoder> createEncoder(int32_t width, int32_t height) override
    {
        // One entry per encoder made, which lets a test count how often the kit was asked for a
        // new one.
        log.sizes.emplace_back(width, height);
        return std::make_unique<Encoder>(log);
    }

    Log log;
};

class SorensonVideoEncoderTest : public ::testing::Test {
protected:
    void SetUp() override { clock.install(); }

    CameraEncodingFrame frameOf(int32_t width, int32_t height)
    {
        // The frame only points into this vector. A further call refills it, so just the latest
        // frame should be encoded.
        pixels.assign(size_t(width) * size_t(height) * 4, 0x55);
        CameraEncodingFrame frame;
        frame.width = width;
        frame.height = height;
        frame.frameRate = 10;
        frame.pixels = pixels.data();
        return frame;
    }

    // The payload's first byte, or 0 when no message came.
    uint8_t encodeOne(const CameraEncodingFrame& frame)
    {
        int32_t unchanged = -1;
        MediaMessage* message = encoder.encode(frame, unchanged);
        // Time moves on whether or not a message came, so a dropped or failed frame still takes up
        // its 100 ms.
        clock.advanceMs(100);
        if (!message)
            return 0;
        // Read before release, after which the message must not be touched.
        const uint8_t first = message->data()[0];
        message->release();
        return first;
    }

    host::VirtualClock clock{2000};
    // Declared before the encoder, which is given its address; members are destroyed in reverse
    // order, so the kit and its log outlive the encoder.
    ScriptedKit kit;
    SorensonVideoEncoder encoder{&kit};
    std::vector<uint8_t> pixels;
};

TEST_F(SorensonVideoEncoderTest, KeyFramesAtTheInterval)
{
    CameraEncodingFrame frame = frameOf(32, 16);
    frame.settings.keyFrameInterval = 15;
    // 31 frames reach the third key frame: 0, 15 and 30.
    for (int i = 0; i < 31; ++i)
        EXPECT_EQ(encodeOne(frame), (i % 15 == 0) ? 0x12 : 0x22) << i;
}

TEST_F(SorensonVideoEncoderTest, EveryFrameIsKeyAtIntervalMinusOne)
{
    CameraEncodingFrame frame = frameOf(32, 16);
    frame.settings.keyFrameInterval = -1;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(encodeOne(frame), 0x12) << i;
}

TEST_F(SorensonVideoEncoderTest, ANewSizeStartsWithAKeyFrame)
{
    CameraEncodingFrame frame = frameOf(32, 16);
    EXPECT_EQ(encodeOne(frame), 0x12);
    EXPECT_EQ(encodeOne(frame), 0x22);
    frame = frameOf(48, 16);
    EXPECT_EQ(encodeOne(frame), 0x12);
    // Two encoders for three frames: the first two share one, and the change to 48 x 16 brings a
    // new one.
    ASSERT_EQ(kit.log.sizes.size(), 2u);
    EXPECT_EQ(kit.log.sizes[1], std::make_pair(48, 16));
}

TEST_F(SorensonVideoEncoderTest, TheMessageCarriesTheTagByteThePayloadAndTheTimersTime)
{
    CameraEncodingFrame frame = frameOf(32, 16);
    int32_t unchanged = -1;
    MediaMessage* message = encoder.encode(frame, unchanged);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->type(), kRtmpVideo);
    // One tag byte and the 100 payload bytes, which puts the last payload byte at index 100.
    EXPECT_EQ(message->dataSize(), 101u);
    // The clock's starting value, as encode is called directly and nothing has advanced the time.
    EXPECT_EQ(message->timestamp(), 2000u);
    EXPECT_EQ(message->data()[0], 0x12);
    EXPECT_EQ(message->data()[100], 0xAB);
    EXPECT_EQ(message->codecId(), 2);
    EXPECT_EQ(unchanged, 40);
    message->release();
}

TEST_F(SorensonVideoEncoderTest, OutputBuffersAreWholeRowsAndBands)
{
    EXPECT_EQ(SorensonVideoEncoder::outputBufferSize(320, 240), 1280u * 240 + 1024);
    // Width and height are rounded up to multiples of 16: 321 becomes 336, and 336 * 4 = 1344
    // bytes a row; 241 rows become 256. A fixed 1024 bytes are added.
    EXPECT_EQ(SorensonVideoEncoder::outputBufferSize(321, 240), 1344u * 240 + 1024);
    EXPECT_EQ(SorensonVideoEncoder::outputBufferSize(320, 241), 1280u * 256 + 1024);
    encodeOne(frameOf(321, 240));
    EXPECT_EQ(encoder.outputCapacity(), 1344u * 240 + 1024);
}

TEST_F(SorensonVideoEncoderTest, AFailedEncodeSendsNothingAndKeepsTheLastMeasure)
{
    CameraEncodingFrame frame = frameOf(32, 16);
    EXPECT_EQ(encodeOne(frame), 0x12);
    EXPECT_EQ(encodeOne(frame), 0x22);
    kit.log.fail = true;
    kit.log.unchanged = 90;
    int32_t unchanged = -1;
    EXPECT_EQ(encoder.encode(frame, unchanged), nullptr);
    // The measure of the last encoded frame is given again, not the 90 set for the failing one.
    EXPECT_EQ(unchanged, 40);
    kit.log.fail = false;
    // The peer never saw the failed frame: the next starts afresh.
    EXPECT_EQ(encodeOne(frame), 0x12);
}

TEST_F(SorensonVideoEncoderTest, FramesOverTheBandwidthAreDroppedAndTheNextIsKey)
{
    CameraEncodingFrame frame = frameOf(32, 16);
    frame.settings.bandwidth = 1500; // bytes per second
    frame.settings.quality = 50;
    // Long enough that the second key frame can come only from the drop before it.
    frame.settings.keyFrameInterval = 300;
    kit.log.length = 200; // 2000 bytes per second at 10 frames per second
    std::vector<uint8_t> sent;
    // The first frame starts the measure and its bytes are not counted. Before the sixth, 600
    // bytes in 400 ms make 1500, which equals the bandwidth and still passes; before the seventh,
    // 800 bytes in 500 ms make 1600, which is over it.
    for (int i = 0; i < 7; ++i)
        sent.push_back(encodeOne(frame));
    // The bytes of the last second before each frame, per second: -, 0,
    // 2000 (dropped), 1000, 1333, 1500, 1600 (dropped).
    const std::vector<uint8_t> expected = {0x12, 0x22, 0, 0x12, 0x22, 0x22, 0};
    EXPECT_EQ(sent, expected);
    EXPECT_EQ(kit.log.inputs.back().quality, 50);
    // With a quality given, the kit gets that quality and no size to aim for.
    EXPECT_EQ(kit.log.inputs.back().targetSize, 0);
}

TEST_F(SorensonVideoEncoderTest, TheTargetSizeIsTheBandwidthOverTheRateAndNoneAtNoRate)
{
    CameraEncodingFrame frame = frameOf(32, 16);
    frame.settings.bandwidth = 16384;
    frame.settings.quality = 0;
    encodeOne(frame);
    // 16384 / 10 = 1638.4 is cut to whole bytes.
    EXPECT_EQ(kit.log.inputs.back().targetSize, 1638);
    EXPECT_EQ(kit.log.inputs.back().quality, 0);
    frame.frameRate = 0;
    // A rate of 0 gives no target instead of a division by zero, and the frame is still sent.
    EXPECT_EQ(encodeOne(frame), 0x22);
    EXPECT_EQ(kit.log.inputs.back().targetSize, 0);
    frame.frameRate = 15;
    encodeOne(frame);
    EXPECT_EQ(kit.log.inputs.back().targetSize, 1092);
}

// A bandwidth near the largest a script can give, over a rate of a frame a
// second or less, is more bytes than a size holds: the aim stays the largest.
TEST_F(SorensonVideoEncoderTest, ATargetSizePastTheLargestStaysTheLargest)
{
    CameraEncodingFrame frame = frameOf(32, 16);
    frame.settings.quality = 0;
    const struct {
        int32_t bandwidth;
        float frameRate;
        int32_t target;
    } cases[] = {
        {2147483647, 1, 2147483647},
        {2147483647, 0.5f, 2147483647},
        {1000000000, 0.25f, 2147483647},
        {1000000000, 2, 500000000},
    };
    // 1000000000 / 0.25 is 4000000000, past what int32_t holds. The limit has to apply before the
    // conversion, since converting such a floating-point value to int32_t is undefined.
    for (const auto& each : cases) {
        frame.settings.bandwidth = each.bandwidth;
        frame.frameRate = each.frameRate;
        encodeOne(frame);
        EXPECT_EQ(kit.log.inputs.back().targetSize, each.target) << each.bandwidth << " / " << each.frameRate;
    }
}

TEST_F(SorensonVideoEncoderTest, NoPixelsOrNoKitGiveNothing)
{
    CameraEncodingFrame frame = frameOf(32, 16);
    frame.pixels = nullptr;
    EXPECT_EQ(encodeOne(frame), 0);
    SorensonVideoEncoder withoutKit(nullptr);
    int32_t unchanged = -1;
    // The frame has pixels here, so the null kit alone is the cause. The measure is set to 0 and
    // does not keep the caller's -1.
    EXPECT_EQ(withoutKit.encode(frameOf(32, 16), unchanged), nullptr);
    EXPECT_EQ(unchanged, 0);
}

} // namespace
} // namespace coreplayer::test
