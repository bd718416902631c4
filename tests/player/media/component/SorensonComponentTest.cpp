/*
 * Exercises the Sorenson video component against a recording decoder kit, so that decoder sizes,
 * filter levels and buffer holds can be read back after each step. The tests build picture headers
 * and send them in two ways: decodeMessage takes a stream sample with a frame type byte in front,
 * decodeFrame takes the bare picture. Decoded pixels then show up in the bitmap of the recording
 * display, which also holds the reference that keeps the component alive. The kit has to exist
 * before the component, because the component asks for its first decoder while it is constructed.
 */
#include "player/media/component/SorensonComponent.h"

#include <gtest/gtest.h>

#include "ComponentDoubles.h"
#include "player/core/PlayerFixture.h"
#include "player/media/StreamSample.h"
#include "player/media/video/H263HeaderBits.h"
#include "player/media/video/H263PictureHeader.h"
#include "player/media/video/KitDoubles.h"
#include "player/media/video/SorensonFrame.h"
#include "vm/gc/GCHeap.h"

namespace coreplayer {

namespace testing {
// Only the header is read, no picture data. A header that does not parse passes its own error on;
// one that parses but names another size than this decoder was made for answers
// kSorensonSizeChanged, which leads the component to ask the kit for a new decoder.
int32_t RecordingSorensonDecoder::decode(const uint8_t* data, int32_t length)
{
    H263PictureHeader header;
    const int32_t result = parseH263PictureHeader(data, length, header);
    if (result != kSorensonOk)
        return result;
    return header.width == m_width && header.height == m_height ? kSorensonOk : kSorensonSizeChanged;
}
} // namespace testing

namespace {

using testing::H263HeaderFields;
using testing::h263Header;

// Picture types: 0 key frame, 1 inter frame. Size codes: 3 is 176 x 144,
// 5 is 320 x 240, 1 a custom size in 16 bits.
std::vector<uint8_t> sorensonPicture(uint32_t sizeCode, uint32_t pictureType = 0, uint32_t width = 0,
                                     uint32_t height = 0)
{
    H263HeaderFields fields;
    fields.sizeCode = sizeCode;
    fields.pictureType = pictureType;
    fields.width = width;
    fields.height = height;
    return h263Header(fields);
}

// The header length of 1 covers the frame type byte, so the picture starts at payload[1]. The
// caller releases the sample.
StreamSample* videoMessage(std::vector<uint8_t> payload)
{
    StreamSample::Fields fields;
    fields.kind = kMediaVideo;
    fields.headerLength = 1;
    return StreamSample::create(fields, payload.data(), int32_t(payload.size()));
}

class SorensonComponentTest : public PlayerFixture {
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        component = new SorensonComponent(player);
        // From here the bitmap's reference keeps the component alive; the raw pointer in the
        // fixture owns nothing.
        display.core.setPixelSource(component);
        // A software view whose stage is larger than the pictures.
        view.kind = 0;
        view.stage = 1000 * 1000;
        display.viewOf = &view;
    }
    void TearDown() override
    {
        // Drops the component while the player it was built with is still there, so this goes
        // before the base TearDown. A test that has already cleared the source can pass through
        // here again.
        display.core.setPixelSource(nullptr);
        PlayerFixture::TearDown();
    }

    bool decodeFrame(const std::vector<uint8_t>& bytes)
    {
        return component->decodeFrame(&display, bytes.data(), int32_t(bytes.size()));
    }

    testing::RecordingSorensonKit kit;
    OutputLog log;
    // Built from log, so log has to stay declared above it.
    RecordingView view{log};
    RecordingDisplay display;
    SorensonComponent* component = nullptr;
};

TEST_F(SorensonComponentTest, StartsWithADecoderOfTheFirstSizeAndTheVideoRangeMatrix)
{
    EXPECT_EQ(kit.sizes, std::vector<std::string>{"320x240"});
    EXPECT_EQ(kit.tableUsers, 1);
    EXPECT_EQ(component->codecId(0), 2);
    EXPECT_EQ(component->codecId(1), -1);
    EXPECT_EQ(component->lumaOffset(), 16);
    std::string info;
    EXPECT_TRUE(component->getInfo(info));
    EXPECT_EQ(info, "Software,Sorenson,Sorenson,,");
}

TEST_F(SorensonComponentTest, MessagesNeedAFrameTypeBeforeThePicture)
{
    std::vector<uint8_t> payload = {0x0F};
    const std::vector<uint8_t> picture = sorensonPicture(5);
    payload.insert(payload.end(), picture.begin(), picture.end());
    StreamSample* refused = videoMessage(payload);
    EXPECT_FALSE(component->decodeMessage(&display, *refused, false, false));
    refused->release();
    // 0x12 has frame type 1 in the high four bits and codec 2 in the low four, the id codecId(0)
    // reports. The 0x0F before it has frame type 0 and is refused, and it does not count as a
    // decoded frame.
    payload[0] = 0x12;
    StreamSample* taken = videoMessage(payload);
    EXPECT_TRUE(component->decodeMessage(&display, *taken, false, false));
    taken->release();
    EXPECT_EQ(component->decodedFrames(), 1);
}

TEST_F(SorensonComponentTest, ANewPictureSizeGetsANewDecoderOnItsFirstFrame)
{
    ASSERT_TRUE(decodeFrame(sorensonPicture(5)));
    // An inter frame of another size is enough for the change: the old decoder answers
    // kSorensonSizeChanged, a 176 x 144 one is made, and the same picture decodes there. It counts
    // once, hence 2 frames in all.
    ASSERT_TRUE(decodeFrame(sorensonPicture(3, 1)));
    EXPECT_EQ(kit.sizes, (std::vector<std::string>{"320x240", "176x144"}));
    EXPECT_EQ(display.core.width(), 176);
    EXPECT_EQ(display.core.height(), 144);
    EXPECT_EQ(component->decodedFrames(), 2);
}

TEST_F(SorensonComponentTest, APictureAboveTheDecodersCapLeavesNoDecoder)
{
    ASSERT_TRUE(decodeFrame(sorensonPicture(5)));
    // The height is small, so the width alone gets the picture refused.
    const std::vector<uint8_t> huge = sorensonPicture(1, 0, 4097, 16);
    EXPECT_FALSE(decodeFrame(huge));
    EXPECT_EQ(component->frame(), nullptr);
    EXPECT_EQ(component->softwareDecoder(), nullptr);
    // No bitmap of the size was made, and the gate lets the next picture in.
    EXPECT_EQ(display.core.width(), 320);
    EXPECT_TRUE(component->isKeyFrame(&display, huge.data(), int32_t(huge.size())));
    // An ordinary 320 x 240 picture is refused too, since no decoder is left to take it.
    EXPECT_FALSE(decodeFrame(sorensonPicture(5)));
}

TEST_F(SorensonComponentTest, KeyFramesByThePictureType)
{
    const std::vector<uint8_t> key = sorensonPicture(5, 0);
    const std::vector<uint8_t> inter = sorensonPicture(5, 1);
    EXPECT_TRUE(component->isKeyFrame(&display, key.data(), int32_t(key.size())));
    EXPECT_FALSE(component->isKeyFrame(&display, inter.data(), int32_t(inter.size())));
}

TEST_F(SorensonComponentTest, TheCharactersDeblockingValueSetsTheKitsLevel)
{
    const struct {
        int32_t value;
        // Levels stop at 2 here: the values 5 and 7 give the same level as 2.
        int32_t level;
    } cases[] = {{1, 1}, {0, 0}, {2, 2}, {5, 2}, {7, 2}};
    for (const auto& c : cases) {
        display.deblockingValue = c.value;
        // Cleared for each value, so the comparison also proves that a picture sets the level
        // exactly once.
        kit.levels.clear();
        ASSERT_TRUE(decodeFrame(sorensonPicture(5)));
        EXPECT_EQ(kit.levels, std::vector<int32_t>{c.level}) << c.value;
    }
}

TEST_F(SorensonComponentTest, PicturesDecodeStraightIntoTheBitmap)
{
    ASSERT_TRUE(decodeFrame(sorensonPicture(5)));
    ASSERT_EQ(display.core.format(), bmArgb32);
    ASSERT_EQ(display.core.width(), 320);
    display.core.lockBits();
    const uint8_t* pixels = display.core.pixels();
    // Mismatches are counted and checked once at the end, so a broken conversion gives one failure
    // instead of up to 2240, from 35 rows of 64 samples.
    int32_t mismatches = 0;
    for (int32_t y = 0; y < 240; y += 7)
        for (int32_t x = 0; x < 320; x += 5) {
            uint32_t word = 0;
            // Copied out bytewise, as the pixel pointer is a byte pointer and rows are rowBytes()
            // apart, which need not be 4 x width.
            std::memcpy(&word, pixels + y * display.core.rowBytes() + 4 * x, 4);
            mismatches += word != component->frame()->convertPixel(x, y);
        }
    display.core.unlockBits();
    EXPECT_EQ(mismatches, 0);
    EXPECT_FALSE(display.core.changedPixels().isEmpty());
}

TEST_F(SorensonComponentTest, APlatformSurfaceTakesThePlanesOfTheCurrentFrame)
{
    view.kind = 2;
    ASSERT_TRUE(decodeFrame(sorensonPicture(5)));
    VideoSurface* surface = component->platformSurface(&display);
    ASSERT_NE(surface, nullptr);
    EXPECT_GE(log.uploads, 1);
    // Falling back here only suspends the surfaces; the component stays the bitmap's pixel source
    // and can go on supplying pictures.
    component->fallBackToBitmap(&display);
    EXPECT_TRUE(component->surfacesSuspended());
    EXPECT_EQ(display.core.pixelSource(), component);
}

TEST_F(SorensonComponentTest, RunningOutOfMemoryReleasesTheSharedBuffersLevelByLevel)
{
    // Three holds show that reaching the abort level lets go of all of them, not just one, while
    // the soft limit alone releases none.
    kit.bufferHolds = 3;
    component->memoryStatusChange(TVgc::kMemoryNormal, TVgc::kMemorySoftLimitReached);
    EXPECT_EQ(kit.bufferHolds, 3);
    component->memoryStatusChange(TVgc::kMemorySoftLimitReached, TVgc::kMemoryAbort);
    EXPECT_EQ(kit.bufferHolds, 0);
}

TEST_F(SorensonComponentTest, TheLastReleaseGivesTheKitsTablesBack)
{
    display.core.setPixelSource(nullptr);
    EXPECT_EQ(kit.tableUsers, 0);
}

} // namespace
} // namespace coreplayer
