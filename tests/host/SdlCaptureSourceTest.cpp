// Capture through SDL's audio device, fed from a raw file by SDL's disk
// driver: the source hands the file's samples over in whole packets, in
// order, and refuses to read once stopped; the dummy driver opens too.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "host/audioqueue/SdlCaptureSource.h"
#include "tests/Eventually.h"
#include "tests/host/ScopedEnvironment.h"

namespace host {
namespace {

constexpr int32_t kRate = 8000;
// At 8000 samples a second this is 20 ms of mono sound.
constexpr size_t kPacketSamples = 160;

TEST(SdlCaptureSourceTest, TheDiskDriversFileArrivesInWholePacketsInOrder)
{
    const std::string path = ::testing::TempDir() + "capture-in-" + std::to_string(getpid()) + ".raw";
    std::vector<int16_t> ramp(size_t(kRate) / 2);
    // The samples climb by 37 from -32768. The 1280 that are compared later reach 47360 above the
    // start and do not wrap, so they all differ and a lost, repeated or swapped packet shows.
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = int16_t(int32_t(i * 37 % 65536) - 32768);
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fwrite(ramp.data(), 2, ramp.size(), file), ramp.size());
    ASSERT_EQ(std::fclose(file), 0);

    // Both variables must be set before the source starts, since SDL reads them when it opens the
    // audio device.
    hosttest::ScopedEnvironment driver("SDL_AUDIODRIVER", "disk");
    hosttest::ScopedEnvironment input("SDL_DISKAUDIOFILEIN", path.c_str());
    std::vector<int16_t> heard;
    {
        // The inner scope ends the source before its input file is removed and the environment is
        // put back.
        SdlCaptureSource source;
        ASSERT_TRUE(source.start(kRate, 1)) << source.error();
        std::vector<int16_t> packet(kPacketSamples);
        // A read may succeed with fewer bytes than asked for, or none, so only the part that was
        // filled is appended. The wait ends at eight packets, 1280 samples.
        EXPECT_TRUE(eventually([&] {
            size_t got = 0;
            EXPECT_TRUE(source.read(reinterpret_cast<uint8_t*>(packet.data()), packet.size() * 2, got));
            EXPECT_EQ(got % 2, 0u) << "whole frames";
            heard.insert(heard.end(), packet.begin(), packet.begin() + std::ptrdiff_t(got / 2));
            return heard.size() >= 8 * kPacketSamples;
        }));
        source.stop();
        // Starts at 1 so that the 0 below shows that the refused read set it.
        size_t got = 1;
        EXPECT_FALSE(source.read(reinterpret_cast<uint8_t*>(packet.data()), packet.size() * 2, got));
        EXPECT_EQ(got, 0u);
    }
    std::remove(path.c_str());
    // Stops the test if too little was heard, as the comparison takes its range from eight packets
    // of iterators. The last read may have gone past them.
    ASSERT_GE(heard.size(), 8 * kPacketSamples);
    EXPECT_EQ(std::vector<int16_t>(heard.begin(), heard.begin() + 8 * kPacketSamples),
              std::vector<int16_t>(ramp.begin(), ramp.begin() + 8 * kPacketSamples));
}

TEST(SdlCaptureSourceTest, TheDummyDriverOpensAndAFormatWithoutChannelsDoesNot)
{
    hosttest::ScopedEnvironment driver("SDL_AUDIODRIVER", "dummy");
    SdlCaptureSource source;
    // A refused start leaves the source usable: the same object opens with two channels next.
    EXPECT_FALSE(source.start(kRate, 0));
    EXPECT_TRUE(source.start(16000, 2)) << source.error();
    size_t got = 1;
    uint8_t frame[4];
    // A stereo frame of 16-bit samples takes 4 bytes, so 3 bytes hold none. That is a successful
    // read of nothing, not the failure of a stopped source.
    EXPECT_TRUE(source.read(frame, 3, got)) << "open, though less than a stereo frame fits";
    EXPECT_EQ(got, 0u);
}

} // namespace
} // namespace host
