/*
 * Exercises the VP6 component, with and without alpha, against a recording kit whose coded size a
 * test can change. Stream messages carry a frame type byte and an adjustment byte before the
 * picture, and alpha messages a three-byte offset after those; embedded frames come without the
 * first two. The tests follow a payload through decodeMessage or decodeFrame to the displayed
 * size, the alpha decoder and the pixels in the display's bitmap. That bitmap holds the
 * component's reference, which matters most when the component falls back to plain pixels.
 */
#include "player/media/component/Vp6Component.h"

#include <gtest/gtest.h>

#include "ComponentDoubles.h"
#include "player/core/PlayerFixture.h"
#include "player/media/StreamSample.h"
#include "player/media/video/KitDoubles.h"

namespace coreplayer {
namespace {

StreamSample* message(int32_t kind, std::vector<uint8_t> payload)
{
    StreamSample::Fields fields;
    fields.kind = kind;
    // Two bytes come before the picture: the frame type with the codec, then the size adjustments.
    fields.headerLength = 2;
    return StreamSample::create(fields, payload.data(), int32_t(payload.size()));
}

class Vp6ComponentTest : public PlayerFixture {
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        component = new Vp6Component(player);
        display.core.setPixelSource(component);
        view.kind = 0;
        view.stage = 1000 * 1000;
        display.viewOf = &view;
    }
    void TearDown() override
    {
        // Lets the component go before the base fixture takes the player down. Clearing a source
        // that is already null, as after the fallback test, does no harm.
        display.core.setPixelSource(nullptr);
        PlayerFixture::TearDown();
    }

    bool decodeMessage(int32_t kind, const std::vector<uint8_t>& payload)
    {
        StreamSample* m = message(kind, payload);
        const bool decoded = component->decodeMessage(&display, *m, false, false);
        // The sample is released whether or not it decoded, so refused payloads do not leak.
        m->release();
        return decoded;
    }

    testing::RecordingVp6Kit kit;
    OutputLog log;
    RecordingView view{log};
    RecordingDisplay display;
    Vp6Component* component = nullptr;
};

TEST_F(Vp6ComponentTest, OnlyVideoMessagesWithAFrameTypeDecode)
{
    // Key frame of VP6 (0x14), adjustments 3 and 2, a key picture.
    const std::vector<uint8_t> payload = {0x14, 0x32, 0x00, 0x11, 0x22};
    EXPECT_FALSE(decodeMessage(kMediaAudio, payload));
    // 0x04 names the codec but has frame type 0, so it is refused.
    EXPECT_FALSE(decodeMessage(kMediaVideo, {0x04, 0x32, 0x00}));
    // An extra bit beside the media kind must not keep a video message from decoding.
    EXPECT_TRUE(decodeMessage(kMediaVideo | 0x20, payload));
    EXPECT_TRUE(decodeMessage(kMediaVideo, payload));
    EXPECT_EQ(component->decodedFrames(), 2);
}

TEST_F(Vp6ComponentTest, TheAdjustmentsCutTheCodedSize)
{
    // In 0x32 the high four bits cut the width by 3 and the low four cut the height by 2, so 320 x
    // 240 shows as 317 x 238.
    ASSERT_TRUE(decodeMessage(kMediaVideo, {0x14, 0x32, 0x00, 0x11}));
    EXPECT_EQ(component->displayedWidth(), 320 - 3);
    EXPECT_EQ(component->displayedHeight(), 240 - 2);
    EXPECT_EQ(display.core.width(), 317);
    EXPECT_EQ(display.core.height(), 238);
    // An inter frame keeps the size.
    ASSERT_TRUE(decodeMessage(kMediaVideo, {0x24, 0x00, 0x80, 0x11}));
    // The inter frame's own adjustment byte is 0, yet the width stays 317: only the key frame's
    // values count. The set top bit of 0x80 is what makes it an inter frame.
    EXPECT_EQ(component->displayedWidth(), 317);
    std::string info;
    EXPECT_TRUE(component->getInfo(info));
    EXPECT_EQ(info, "Software,VP6,On2,,");
}

TEST_F(Vp6ComponentTest, AlphaFramesNeedTheirWholeMainFrame)
{
    // Main frame of 2 bytes, then the alpha frame.
    EXPECT_TRUE(decodeMessage(kMediaVideo, {0x15, 0x00, 0x00, 0x00, 0x02, 0x00, 0x11, 0x00, 0x22}));
    EXPECT_TRUE(component->hasAlphaDecoder());
    EXPECT_TRUE(display.core.hasAlpha());
    const std::vector<std::vector<uint8_t>> refused = {
        {0x15, 0x00, 0x00, 0x00, 0x07, 0x00, 0x11},  // offset past the data
        {0x15, 0x00, 0x00, 0x00},                    // offset cut short
        {0x15, 0x00, 0x00, 0x00, 0x00},              // no main frame byte
    };
    // The payload sizes 7, 4 and 5 differ, so the printed size tells which case failed.
    for (const auto& payload : refused)
        EXPECT_FALSE(decodeMessage(kMediaVideo, payload)) << payload.size();
    // A frame without alpha gives the alpha decoder up.
    EXPECT_TRUE(decodeMessage(kMediaVideo, {0x14, 0x00, 0x00, 0x11}));
    EXPECT_FALSE(component->hasAlphaDecoder());
}

TEST_F(Vp6ComponentTest, EmbeddedFramesShowAtTheCharactersSize)
{
    // Set before the first decode, because the displayed size is taken from the character here and
    // no adjustment byte is present.
    display.width = 160;
    display.height = 90;
    display.codec = 4;
    const std::vector<uint8_t> key = {0x00, 0x11};
    ASSERT_TRUE(component->decodeFrame(&display, key.data(), int32_t(key.size())));
    EXPECT_EQ(component->displayedWidth(), 160);
    EXPECT_EQ(display.core.width(), 160);
    // The kit is asked for no coded size: the character gives it.
    for (const std::string& entry : kit.log)
        EXPECT_EQ(entry.find("size of"), std::string::npos) << entry;
    EXPECT_TRUE(component->isKeyFrame(&display, key.data(), 2));
    const std::vector<uint8_t> inter = {0x80};
    EXPECT_FALSE(component->isKeyFrame(&display, inter.data(), 1));
    // With alpha the key-frame byte follows the offset.
    display.codec = 5;
    const std::vector<uint8_t> alphaKey = {0x00, 0x00, 0x01, 0x00, 0x00};
    // The offset takes bytes 0 to 2, so byte 3 decides, and its clear top bit means a key frame.
    // Cut to 3 bytes there is no picture byte to look at, and the answer is no.
    EXPECT_TRUE(component->isKeyFrame(&display, alphaKey.data(), 5));
    EXPECT_FALSE(component->isKeyFrame(&display, alphaKey.data(), 3));
}

TEST_F(Vp6ComponentTest, APictureAboveTheDecodersCapIsNotShown)
{
    kit.codedWidth = 4097;
    EXPECT_FALSE(decodeMessage(kMediaVideo, {0x14, 0x00, 0x00, 0x11}));
    // The bitmap was never given a size, so the refusal comes before any pixels are allocated for
    // the picture.
    EXPECT_EQ(display.core.width(), 0);
}

TEST_F(Vp6ComponentTest, PicturesRenderIntoTheBitmap)
{
    ASSERT_TRUE(decodeMessage(kMediaVideo, {0x14, 0x00, 0x00, 0x11}));
    SoftwareVideoFrame* frame = component->softwareDecoder();
    ASSERT_NE(frame, nullptr);
    display.core.lockBits();
    int32_t mismatches = 0;
    for (int32_t y = 0; y < 240; y += 9)
        for (int32_t x = 0; x < 320; x += 11) {
            // Reads the stored pixel as one 32-bit word, to compare with what the frame converts
            // for the same position.
            uint32_t word = 0;
            std::memcpy(&word, display.core.pixels() + y * display.core.rowBytes() + 4 * x, 4);
            mismatches += word != frame->convertPixel(x, y);
        }
    display.core.unlockBits();
    EXPECT_EQ(mismatches, 0);
}

// Falling back to a bitmap of its own pixels, the component stops being its
// pixel source and paints the current picture into it, though the bitmap
// held its last reference.
TEST_F(Vp6ComponentTest, FallingBackToAPlainBitmapPaintsItAndLeavesItsPixelSource)
{
    ASSERT_TRUE(decodeMessage(kMediaVideo, {0x14, 0x00, 0x00, 0x11}));
    // The bitmap's reference is the only one, so the fallback has to finish painting before that
    // reference goes, or it would work on a freed component.
    ASSERT_EQ(component->refCount(), 1);
    SBitmapCore& bitmap = display.core;
    ASSERT_NE(bitmap.format(), bmPlatform32);
    // Widened before multiplying. Whole rows are compared, including whatever lies between the
    // last pixel and rowBytes().
    const int64_t bytes = int64_t(bitmap.height()) * bitmap.rowBytes();
    bitmap.lockBits();
    const std::vector<uint8_t> painted(bitmap.pixels(), bitmap.pixels() + bytes);
    // Wiped after the copy is taken, so equal pixels at the end can only come from a new paint.
    std::memset(bitmap.pixels(), 0, size_t(bytes));
    bitmap.unlockBits();

    component->fallBackToBitmap(&display);
    // The pointer may no longer be valid after the fallback, and nothing below uses it.
    component = nullptr;
    EXPECT_EQ(bitmap.pixelSource(), nullptr);
    bitmap.lockBits();
    EXPECT_TRUE(std::equal(painted.begin(), painted.end(), bitmap.pixels()));
    bitmap.unlockBits();
}

} // namespace
} // namespace coreplayer
