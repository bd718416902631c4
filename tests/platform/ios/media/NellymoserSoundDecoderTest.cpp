/*
 * Decodes a stored Nellymoser chord and compares the samples with those ffmpeg gave for the same
 * data. The fixture installs the kit for the whole process and points one sound record at the
 * encoded bytes; each test then opens decoders on that record and pulls samples. The kit has to be
 * in place before a decoder is opened.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "platform/ios/media/NellymoserAvKit.h"
#include "player/media/sound/NellymoserSoundDecoder.h"
#include "player/media/sound/SoundDecoderFactory.h"
#include "tests/StreamBytes.h"

namespace {

using namespace coreplayer;

std::vector<uint8_t> soundFixture(const std::string& name)
{
    std::ifstream in(std::string(VYR_SOUND_FIXTURES) + "/" + name, std::ios::binary);
    return vyr::test::streamBytes<std::vector<uint8_t>>(in);
}

class NellymoserSoundDecoderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous = NellymoserKit::install(&kit);
        data = soundFixture("chord-8000.nelly");
        const std::vector<uint8_t> raw = soundFixture("chord-8000.ffmpeg.raw");
        // Joins little-endian byte pairs: 0x34, 0x12 becomes 0x1234. The bound leaves out an odd
        // last byte.
        for (size_t i = 0; i + 1 < raw.size(); i += 2)
            reference.push_back(int16_t(raw[i] | raw[i + 1] << 8));
        record.format = kSoundCodecNellymoser8k | 2;
        // The record only points into the fixture's vector, which must not be resized while a
        // decoder uses it.
        record.data = data.data();
        record.dataLength = int32_t(data.size());
    }
    void TearDown() override { NellymoserKit::install(previous); }

    // Opening again starts from the first sample, so one decoder serves several runs. Only the
    // produced samples are kept, since the last piece can be short: in chunks of 100, 2560 samples
    // end with 60.
    std::vector<int16_t> decodeAll(SoundDecoder& decoder, int32_t chunk)
    {
        decoder.open(&record, true, false);
        std::vector<int16_t> out;
        std::vector<int16_t> piece(static_cast<size_t>(chunk));
        while (int32_t produced = decoder.decode(piece.data(), chunk, 0))
            out.insert(out.end(), piece.begin(), piece.begin() + produced);
        return out;
    }

    NellymoserAvKit kit;
    NellymoserKit* previous = nullptr;
    std::vector<uint8_t> data;
    std::vector<int16_t> reference;
    SoundData record;
};

TEST_F(NellymoserSoundDecoderTest, TenFramesGiveFfmpegsSamples)
{
    // Ten frames of 64 bytes, each decoding to 256 samples.
    ASSERT_EQ(data.size(), 640u);
    ASSERT_EQ(reference.size(), 2560u);
    for (int32_t codec : {kSoundCodecNellymoser16k, kSoundCodecNellymoser8k, kSoundCodecNellymoser}) {
        std::unique_ptr<SoundDecoder> decoder = createSoundDecoder(nullptr, codec);
        ASSERT_TRUE(decoder);
        // Sizes that split a frame, match it exactly, and exceed the whole sound.
        for (int32_t chunk : {1, 100, 256, 5000})
            EXPECT_EQ(decodeAll(*decoder, chunk), reference) << codec << " chunk " << chunk;
    }
}

TEST_F(NellymoserSoundDecoderTest, ShortDataSkipsAndNoKit)
{
    NellymoserSoundDecoder decoder;
    record.dataLength = 64 * 3 + 63;  // a cut frame is not decoded
    decoder.open(&record, true, false);
    // The nonzero fill shows that decode itself writes silence after the 768 samples of the three
    // whole frames.
    std::vector<int16_t> out(1000, 0x5555);
    EXPECT_EQ(decoder.decode(out.data(), 1000, 0), 768);
    EXPECT_EQ(std::vector<int16_t>(out.begin(), out.begin() + 768), std::vector<int16_t>(reference.begin(), reference.begin() + 768));
    EXPECT_EQ(std::vector<int16_t>(out.begin() + 768, out.end()), std::vector<int16_t>(1000 - 768, 0));

    decoder.open(&record, true, false);
    // A null destination skips samples but still moves on. The 600 skipped end inside the third
    // frame, leaving 768 - 600 = 168.
    EXPECT_EQ(decoder.decode(nullptr, 600, 0), 600);
    EXPECT_EQ(decoder.decode(out.data(), 1000, 0), 168);

    NellymoserKit::install(nullptr);
    NellymoserSoundDecoder withoutKit;
    withoutKit.open(&record, true, false);
    EXPECT_EQ(withoutKit.decode(out.data(), 100, 0), 0);
}

} // namespace
