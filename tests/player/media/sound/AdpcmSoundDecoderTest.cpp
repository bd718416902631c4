/*
 * Checks the ADPCM decoder and the sample count estimate against fixture files and small byte
 * arrays built in place. An .adpcm fixture is paired with the samples ffmpeg decoded from it, kept
 * as little-endian 16-bit values. Three of the decoder tests share one helper, which opens a
 * record, skips with a null buffer and then drains the decoder chunk by chunk, so the same
 * reference serves whatever the chunk size or skip. The estimate test fills in a record, runs the
 * estimator once and reads back the two fields it may change.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "player/media/sound/AdpcmSoundDecoder.h"
#include "player/media/sound/SoundSampleEstimate.h"
#include "tests/StreamBytes.h"

namespace {

using namespace coreplayer;

// The 2 selects 16-bit samples and bit 0 selects stereo, which is why or-ing in channels - 1 below
// gives the right layout.
constexpr int32_t kAdpcmMono16 = kSoundCodecAdpcm | 2;

std::vector<uint8_t> adpcmFixture(const std::string& name)
{
    std::ifstream in(std::string(VYR_SOUND_FIXTURES) + "/" + name, std::ios::binary);
    return vyr::test::streamBytes<std::vector<uint8_t>>(in);
}

std::vector<int16_t> ffmpegDecoding(const std::string& name)
{
    const std::vector<uint8_t> bytes = adpcmFixture(name + ".ffmpeg.raw");
    std::vector<int16_t> samples(bytes.size() / 2);
    // The low byte comes first: 0x34 0x12 gives 0x1234. The division by 2 above rounds down, so an
    // odd last byte would be left out.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t(bytes[2 * i] | bytes[2 * i + 1] << 8);
    return samples;
}

struct AdpcmFixture {
    const char* name;
    int32_t channels;
};

const AdpcmFixture kAdpcmFixtures[] = {
    {"encoded-mono", 1}, {"encoded-stereo", 2}, {"codes2-mono", 1}, {"codes2-stereo", 2},
    {"codes3-mono", 1},  {"codes3-stereo", 2},  {"codes4-mono", 1}, {"codes4-stereo", 2},
    {"codes5-mono", 1},  {"codes5-stereo", 2},
};

// Decodes the whole record in chunks of chunkFrames, after skipping skipFrames.
std::vector<int16_t> decodeAdpcm(const std::vector<uint8_t>& data, int32_t channels, int32_t skipFrames, int32_t chunkFrames)
{
    SoundData record;
    record.format = kAdpcmMono16 | (channels - 1);
    // The record is given a bare pointer, so data has to outlive the decoding loop.
    record.data = data.data();
    record.dataLength = int32_t(data.size());
    AdpcmSoundDecoder decoder;
    decoder.open(&record, true, false);
    // A null buffer means skip: frames are counted but not written. The full count is expected
    // back, so skipFrames must not go past the end of the sound.
    EXPECT_EQ(decoder.decode(nullptr, skipFrames, 0), skipFrames);
    std::vector<int16_t> out;
    std::vector<int16_t> chunk(size_t(chunkFrames * channels));
    // decode counts frames, not samples, so the copy is scaled by the channels. A short last chunk
    // adds only what was produced, and 0 ends the loop.
    while (int32_t produced = decoder.decode(chunk.data(), chunkFrames, 0))
        out.insert(out.end(), chunk.begin(), chunk.begin() + produced * channels);
    return out;
}

TEST(AdpcmSoundDecoder, MatchesFfmpegForEveryCodeWidth)
{
    for (const AdpcmFixture& fixture : kAdpcmFixtures) {
        const std::vector<uint8_t> data = adpcmFixture(std::string(fixture.name) + ".adpcm");
        const std::vector<int16_t> reference = ffmpegDecoding(fixture.name);
        // An empty reference would equal an empty decoding, so it is ruled out before the
        // comparison.
        ASSERT_FALSE(reference.empty()) << fixture.name;
        // Chunks of 1 make the decoder carry its state across calls at each frame, 333 does not
        // divide a 4096-frame block, and 5000 is longer than a block, so one call can cross into
        // the next.
        for (int32_t chunk : {1, 333, 5000})
            EXPECT_EQ(decodeAdpcm(data, fixture.channels, 0, chunk), reference) << fixture.name << " chunk " << chunk;
    }
}

// The block's first frame is the raw sample its header holds.
TEST(AdpcmSoundDecoder, BlocksOpenWithTheirRawSample)
{
    const std::vector<uint8_t> data = adpcmFixture("codes4-mono.adpcm");
    const std::vector<int16_t> decoded = decodeAdpcm(data, 1, 0, 4096);
    // Stops here if the decoding came out short, because decoded[kBlockFrames] is indexed further
    // down.
    ASSERT_GT(decoded.size(), 2u * AdpcmSoundDecoder::kBlockFrames);
    // Header of block 1: after the 2-bit width, 16 bits of sample.
    const int16_t first = int16_t((data[0] << 10 | data[1] << 2 | data[2] >> 6) & 0xffff);
    EXPECT_EQ(decoded[0], first);
    // The width is stored once for the sound: 2 bits, then block 1's 22-bit header and 4095 codes
    // of 4 bits. Block 2 therefore starts at bit 16404, which is bit 4 of byte 2050. Four bytes
    // are loaded from there, and the shift by 16 - 4 = 12 leaves the sample in the low 16 bits.
    const size_t secondBlockBit = 2 + 22 + 4095 * 4;
    uint32_t bits = 0;
    for (size_t i = 0; i < 4; ++i)
        bits = bits << 8 | data[secondBlockBit / 8 + i];
    EXPECT_EQ(decoded[AdpcmSoundDecoder::kBlockFrames], int16_t(bits >> (16 - secondBlockBit % 8)));
}

TEST(AdpcmSoundDecoder, SkippingLandsWhereDecodingWould)
{
    // The values sit on both sides of the first block boundary, and 8199 lands seven frames into
    // the third block.
    const int32_t skips[] = {1, 1000, 4095, 4096, 4097, 8192 + 7};
    for (const char* name : {"codes3-mono", "codes5-stereo", "encoded-stereo"}) {
        const int32_t channels = std::string(name).find("stereo") != std::string::npos ? 2 : 1;
        const std::vector<uint8_t> data = adpcmFixture(std::string(name) + ".adpcm");
        const std::vector<int16_t> reference = ffmpegDecoding(name);
        for (int32_t skip : skips) {
            const std::vector<int16_t> rest = decodeAdpcm(data, channels, skip, 700);
            // Skips count frames while the reference holds interleaved samples: 4097 frames of
            // stereo are 8194 samples. The minimum keeps the iterator inside the reference.
            const size_t from = std::min(reference.size(), size_t(skip) * size_t(channels));
            EXPECT_EQ(rest, std::vector<int16_t>(reference.begin() + from, reference.end())) << name << " skip " << skip;
        }
    }
}

TEST(AdpcmSoundDecoder, ShortDataAndEightBitRecords)
{
    const std::vector<uint8_t> data = adpcmFixture("encoded-mono.adpcm");
    SoundData record;
    record.format = kAdpcmMono16;
    record.data = data.data();
    record.dataLength = int32_t(data.size());
    AdpcmSoundDecoder decoder;
    decoder.open(&record, true, false);
    // The fill value is nonzero so that a tail decode left untouched would differ from the zeros
    // expected after frame 4096.
    std::vector<int16_t> out(5000, 0x5555);
    EXPECT_EQ(decoder.decode(out.data(), 5000, 0), 4096);
    EXPECT_EQ(std::vector<int16_t>(out.begin() + 4096, out.end()), std::vector<int16_t>(5000 - 4096, 0));  // not stale
    EXPECT_EQ(decoder.decode(out.data(), 10, 0), 0);

    decoder.open(&record, true, false);  // reopening starts again
    EXPECT_EQ(decoder.decode(out.data(), 10, 0), 10);

    // Without the 2 in the format no frames come out, neither when decoding nor when skipping.
    record.format = kSoundCodecAdpcm;  // 8-bit
    decoder.open(&record, true, false);
    EXPECT_EQ(decoder.decode(out.data(), 10, 0), 0);
    EXPECT_EQ(decoder.decode(nullptr, 10, 0), 0);
}

TEST(SoundSampleEstimate, FramesByCodec)
{
    const std::vector<uint8_t> mp3 = [] {
        std::ifstream in(std::string(VYR_MP3_FIXTURES) + "/mono-44100.mp3", std::ios::binary);
        return vyr::test::streamBytes<std::vector<uint8_t>>(in);
    }();
    std::vector<uint8_t> bytes(1000, 0x00);
    // The top two bits plus 2 give the code width: 0x80 holds 2, so 4 bits, and 0xc0 holds 3, so 5
    // bits.
    bytes[0] = 0x80;  // 4-bit codes
    std::vector<uint8_t> fiveBit(1000, 0xc0);
    struct Case {
        int32_t format;
        const std::vector<uint8_t>* data;
        int32_t sampleCount;  // before
        double estimate;      // -1: none
        int32_t sampleCountAfter;
    };
    // The ADPCM estimate is the data's bits over the bits per frame, headers not deducted: 8000 /
    // 4 = 2000 in mono, 8000 / 8 = 1000 in stereo, 8000 / 5 = 1600 for 5-bit codes. Estimates of
    // -2 and -3 are markers for the MP3 checks in the loop.
    const Case cases[] = {
        {kAdpcmMono16, &bytes, INT32_MAX, 2000, 2000},           // 4-bit mono
        {kAdpcmMono16 | 1, &bytes, INT32_MAX, 1000, 1000},       // stereo
        {kAdpcmMono16, &fiveBit, INT32_MAX, 1600, 1600},         // 5-bit
        {kAdpcmMono16, &bytes, 1500, 2000, 1500},                // only lowered
        {kSoundCodecRawNative | 3, &bytes, INT32_MAX, 250, 250}, // 16-bit stereo
        {kSoundCodecRawLittleEndian, &bytes, INT32_MAX, 1000, 1000},
        {kSoundCodecNellymoser, &bytes, INT32_MAX, 4000, 4000},
        {kSoundCodecNellymoser8k, &bytes, INT32_MAX, 4000, 4000},
        {kSoundCodecSpeex, &bytes, INT32_MAX, -1, INT32_MAX},
        {kSoundCodecMuLaw, &bytes, INT32_MAX, -1, INT32_MAX},
        {kSoundCodecMp3 | 2 | (3 << 2), &mp3, INT32_MAX, -2, -2},  // at the frames' own rate
        {kSoundCodecMp3 | 2 | (2 << 2), &mp3, INT32_MAX, -3, -3},  // 22050 Hz record: half
    };
    // Set by the -2 case and read by the -3 case, so those two rows must stay in this order.
    double mp3Frames = 0;
    for (const Case& c : cases) {
        SoundData record;
        record.format = c.format;
        record.data = c.data->data();
        record.dataLength = int32_t(c.data->size());
        record.sampleCount = c.sampleCount;
        // Preset to -1 so that a codec without an estimate shows as an untouched field.
        record.estimatedSamples = -1;
        estimateSampleCount(record);
        if (c.estimate == -2) {
            mp3Frames = record.estimatedSamples;
            // The estimate has to be a whole number of 1152-sample MP3 frames, so it can only come
            // near 44100: 38 frames are 43776 samples and 39 are 44928.
            EXPECT_EQ(std::fmod(mp3Frames, 1152), 0) << mp3Frames;
            EXPECT_NEAR(mp3Frames, 44100, 2 * 1152);  // one second of sound
            EXPECT_EQ(record.sampleCount, int32_t(mp3Frames));
        } else if (c.estimate == -3) {
            EXPECT_EQ(record.estimatedSamples, mp3Frames / 2);
        } else {
            EXPECT_EQ(record.estimatedSamples, c.estimate) << c.format;
            EXPECT_EQ(record.sampleCount, c.sampleCountAfter) << c.format;
        }
    }
}

} // namespace
