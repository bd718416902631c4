/*
 * Feeds four-byte headers to the frame header parser and compares the derived sizes, rates and
 * durations, or the refusal, with a table.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "player/media/sound/Mp3FrameHeader.h"

namespace {

using namespace coreplayer;

struct HeaderCase {
    const char* name;
    uint8_t bytes[4];
    bool valid;
    int32_t frameBytes;
    int32_t samplesPerFrame;
    int32_t versionIndex;
    int32_t sampleRate;
    int32_t channels;
    float durationMs;
};

TEST(Mp3FrameHeader, Table)
{
    // Frame bytes are worked out with the fraction dropped: 144 * 128000 / 44100 = 417.96 gives
    // 417, and padding adds one. Layer 1 counts slots of four bytes: 12 * 32000 / 44100 gives 8
    // slots or 32 bytes, and padding adds a whole slot, so 36. With 576 samples the factor is 72:
    // 72 * 16000 / 8000 = 144. The duration is samples over rate, 1152 / 44100 = 26.1224 ms.
    const HeaderCase cases[] = {
        {"Layer3At128k44100", {0xff, 0xfb, 0x90, 0x64}, true, 417, 1152, 0, 44100, 2, 26.1224f},
        {"Padded", {0xff, 0xfb, 0x92, 0x64}, true, 418, 1152, 0, 44100, 2, 26.1224f},
        {"MonoMode", {0xff, 0xfb, 0x90, 0xc4}, true, 417, 1152, 0, 44100, 1, 26.1224f},
        {"Mpeg25Layer3At8000", {0xff, 0xe3, 0x28, 0xc4}, true, 144, 576, 2, 8000, 1, 72.0f},
        {"Mpeg2Layer3At22050", {0xff, 0xf3, 0x80, 0x64}, true, 208, 576, 1, 22050, 2, 26.1224f},
        {"Layer2", {0xff, 0xfd, 0x90, 0x04}, true, 522, 1152, 0, 44100, 2, 26.1224f},
        {"Layer1", {0xff, 0xff, 0x10, 0x00}, true, 32, 384, 0, 44100, 2, 8.7075f},
        {"Layer1Padded", {0xff, 0xff, 0x12, 0x00}, true, 36, 384, 0, 44100, 2, 8.7075f},
        {"Mpeg2Layer1", {0xff, 0xf7, 0x10, 0x00}, true, 68, 384, 1, 22050, 2, 17.415f},
        {"FreeFormat", {0xff, 0xfb, 0x00, 0x64}, false, 0, 0, 0, 0, 0, 0},
        {"BitRateIndex15", {0xff, 0xfb, 0xf0, 0x64}, false, 0, 0, 0, 0, 0, 0},
        {"LayerBits00", {0xff, 0xf9, 0x90, 0x64}, false, 0, 0, 0, 0, 0, 0},
        {"VersionBits01", {0xff, 0xeb, 0x90, 0x64}, false, 0, 0, 0, 0, 0, 0},
        {"RateIndex3", {0xff, 0xfb, 0x9c, 0x64}, false, 0, 0, 0, 0, 0, 0},
        {"NoSyncInFirstByte", {0xfe, 0xfb, 0x90, 0x64}, false, 0, 0, 0, 0, 0, 0},
        {"NoSyncInSecondByte", {0xff, 0x1b, 0x90, 0x64}, false, 0, 0, 0, 0, 0, 0},
    };
    for (const HeaderCase& c : cases) {
        Mp3FrameInfo info;
        ASSERT_EQ(parseMp3FrameHeader(c.bytes, info), c.valid) << c.name;
        // For a refused header the contents of info are not looked at; the zeros in those rows
        // only fill the columns.
        if (!c.valid)
            continue;
        EXPECT_EQ(info.frameBits, c.frameBytes * 8) << c.name;
        EXPECT_EQ(info.samplesPerFrame, c.samplesPerFrame) << c.name;
        EXPECT_EQ(info.versionIndex, c.versionIndex) << c.name;
        EXPECT_EQ(info.sampleRate, c.sampleRate) << c.name;
        EXPECT_EQ(info.channels, c.channels) << c.name;
        EXPECT_NEAR(info.durationMs, c.durationMs, 0.001f) << c.name;
    }
}

} // namespace
