#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "player/media/sound/G711Codec.h"
#include "player/media/sound/G711Concealer.h"
#include "player/media/sound/G711SoundDecoder.h"
#include "player/media/sound/RawPcmSoundDecoder.h"
#include "player/media/sound/SoundDecoderFactory.h"

namespace {

using namespace coreplayer;

constexpr int32_t kMono16 = 2;
constexpr int32_t kStereo16 = 3;

class RecordingPlatformDecoders : public PlatformSoundDecoders {
public:
    explicit RecordingPlatformDecoders(int32_t ownCodec) : m_ownCodec(ownCodec) {}
    std::unique_ptr<SoundDecoder> createSoundDecoder(int32_t codec) override
    {
        asked.push_back(codec);
        return codec == m_ownCodec ? std::make_unique<RawPcmSoundDecoder>() : nullptr;
    }
    std::vector<int32_t> asked;

private:
    int32_t m_ownCodec;
};

// Frames a decoder makes of four bytes of 16-bit mono: two raw frames, four
// G.711 samples, or an ADPCM block's opening frame and one 5-bit code.
int32_t framesOfFourBytes(SoundDecoder& decoder, int32_t codec)
{
    static const uint8_t bytes[4] = {0xd5, 0xd5, 0xd5, 0xd5};
    SoundData record;
    record.format = codec | kMono16;
    record.data = bytes;
    record.dataLength = 4;
    decoder.open(&record, true, false);
    int16_t out[4];
    return decoder.decode(out, 4, 0);
}

TEST(SoundDecoderFactory, BuiltInDecodersByCodec)
{
    struct Case {
        int32_t codec;
        int32_t framesOfFourBytes;  // -1: no decoder
    };
    // Nellymoser frames are 64 bytes; 32 bits are no Speex packet and no MP3 frame;
    // a script-fed ring holds nothing until its script delivers.
    const Case cases[] = {
        {0x00, 2},  {0x30, 2},  {0x70, 4},  {0x80, 4},  {0x10, 2},   {0x20, 0},  {0x40, 0},
        {0x50, 0},  {0x60, 0},  {0xb0, 0},  {0x90, -1}, {0x100, 0}, {0x7f, 4},  // the low bits are the format's, not the codec's
    };
    for (const Case& c : cases) {
        std::unique_ptr<SoundDecoder> decoder = createSoundDecoder(nullptr, c.codec);
        EXPECT_EQ(decoder ? framesOfFourBytes(*decoder, c.codec & 0xfff0) : -1, c.framesOfFourBytes) << c.codec;
    }
}

TEST(SoundDecoderFactory, AsksThePlatformFirst)
{
    RecordingPlatformDecoders platform(0x70);
    std::unique_ptr<SoundDecoder> own = createSoundDecoder(&platform, 0x70);
    ASSERT_TRUE(own);
    EXPECT_EQ(framesOfFourBytes(*own, 0x70), 2);  // the platform's, not the built-in adapter
    std::unique_ptr<SoundDecoder> builtIn = createSoundDecoder(&platform, 0x80);
    ASSERT_TRUE(builtIn);
    EXPECT_EQ(framesOfFourBytes(*builtIn, 0x80), 4);
    EXPECT_EQ(platform.asked, (std::vector<int32_t>{0x70, 0x80}));
}

TEST(SoundDecoderFactory, KnownFormats)
{
    for (int32_t codec = 0; codec <= 0x100; codec += 0x10) {
        const bool known = codec <= 0x80 || codec == 0xa0 || codec == 0xb0;
        EXPECT_EQ(isKnownSoundFormat(codec | 0xf), known) << codec;
    }
}

struct RawCase {
    const char* name;
    int32_t format;
    int32_t dataLength;
    int32_t sampleCount;
    std::vector<int32_t> requests;  // frames asked, one decode each
    std::vector<int32_t> answers;
};

// Never more frames than the data holds, whatever the record's count says:
// the rest of the request is silence.
TEST(RawPcmSoundDecoder, AnswersOnlyTheFramesItWrote)
{
    const RawCase cases[] = {
        {"Whole", kStereo16, 40, 10, {4, 4, 4}, {4, 4, 2}},
        {"CountZeroMeansTheData", kStereo16, 40, 0, {8, 8}, {8, 2}},
        {"CountBeyondTheData", kStereo16, 40, 1000, {8, 8, 8}, {8, 2, 0}},
        {"CountBelowTheData", kStereo16, 40, 3, {8, 8}, {3, 0}},
        {"NegativeRequest", kStereo16, 40, 10, {-5, 1}, {0, 1}},
        {"PartialFrameAtTheEnd", kStereo16, 41, 0, {20}, {10}},
        {"EightBitMono", 0x30, 5, 0, {8}, {5}},
    };
    for (const RawCase& c : cases) {
        std::vector<uint8_t> data(size_t(c.dataLength));
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<uint8_t>(i + 1);
        SoundData record;
        record.format = c.format;
        record.data = data.data();
        record.dataLength = c.dataLength;
        record.sampleCount = c.sampleCount;
        RawPcmSoundDecoder decoder;
        decoder.open(&record, true, false);
        const int32_t frameSize = soundBytesPerFrame(c.format);
        const uint8_t silence = (c.format & 2) ? 0 : 0x80;
        int32_t position = 0;
        for (size_t r = 0; r < c.requests.size(); ++r) {
            std::vector<uint8_t> out(size_t(std::max(c.requests[r], 0) * frameSize) + 8, 0xee);
            const int32_t answered = decoder.decode(out.data(), c.requests[r], 0);
            EXPECT_EQ(answered, c.answers[r]) << c.name << " request " << r;
            const size_t written = size_t(answered * frameSize);
            EXPECT_EQ(std::memcmp(out.data(), data.data() + position * frameSize, written), 0) << c.name << " request " << r;
            for (size_t i = written; i < size_t(std::max(c.requests[r], 0) * frameSize); ++i)
                ASSERT_EQ(out[i], silence) << c.name << " request " << r << " byte " << i;
            EXPECT_EQ(out[size_t(std::max(c.requests[r], 0) * frameSize)], 0xee) << c.name << " wrote past the request";
            position += answered;
        }
    }
}

TEST(RawPcmSoundDecoder, SkipsWithoutADestinationAndRestartsOnReopen)
{
    const uint8_t data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    SoundData record;
    record.format = kMono16;
    record.data = data;
    record.dataLength = 8;
    RawPcmSoundDecoder decoder;
    decoder.open(&record, true, false);
    EXPECT_EQ(decoder.decode(nullptr, 3, 0), 3);
    int16_t out[2];
    EXPECT_EQ(decoder.decode(out, 2, 0), 1);
    EXPECT_EQ(out[0], 0x0807);
    EXPECT_EQ(decoder.decode(nullptr, 3, 0), 0);
    decoder.open(&record, true, false);
    EXPECT_EQ(decoder.decode(out, 1, 0), 1);
    EXPECT_EQ(out[0], 0x0201);

    SoundData empty;
    empty.format = kMono16;
    decoder.open(&empty, true, false);
    EXPECT_EQ(decoder.decode(out, 2, 0), 0);
}

// The G.711 adapter's output: each byte expanded, then delayed by the
// concealer like any block.
std::vector<int16_t> expectedG711(const std::vector<uint8_t>& bytes, bool muLaw)
{
    std::vector<int16_t> block;
    for (uint8_t b : bytes)
        block.push_back(static_cast<int16_t>(muLaw ? muLawToLinear(b) : aLawToLinear(b)));
    G711Concealer concealer;
    concealer.init(int32_t(block.size()));
    concealer.addGoodFrame(block.data());
    return block;
}

std::vector<uint8_t> g711Bytes(int32_t count, int32_t seed)
{
    std::vector<uint8_t> bytes;
    for (int32_t i = 0; i < count; ++i)
        bytes.push_back(static_cast<uint8_t>(seed + i * 7));
    return bytes;
}

TEST(G711SoundDecoder, DecodesBothLawsThroughTheConcealer)
{
    for (const int32_t codec : {0x70, 0x80}) {
        const std::vector<uint8_t> bytes = g711Bytes(160, 3);
        SoundData record;
        record.format = codec | kMono16;
        record.data = bytes.data();
        record.dataLength = 160;
        G711SoundDecoder decoder(codec);
        decoder.open(&record, true, false);
        std::vector<int16_t> out(160);
        ASSERT_EQ(decoder.decode(out.data(), 160, 0), 160) << codec;
        EXPECT_EQ(out, expectedG711(bytes, codec == 0x80)) << codec;
    }
}

// A request for more than arrived stops at the last byte that arrived; the
// next one, with nothing there, is concealed.
TEST(G711SoundDecoder, StopsWhereTheDataEndsAndConcealsAfter)
{
    const std::vector<uint8_t> bytes = g711Bytes(80, 11);
    SoundData record;
    record.format = 0x70 | kMono16;
    record.data = bytes.data();
    record.dataLength = 80;
    G711SoundDecoder decoder(0x70);
    decoder.open(&record, true, false);

    std::vector<int16_t> out(400, 0x1234);
    EXPECT_EQ(decoder.decode(out.data(), 400, 0), 80);
    EXPECT_EQ(std::vector<int16_t>(out.begin(), out.begin() + 80), expectedG711(bytes, false));
    EXPECT_EQ(out[80], 0x1234);
    EXPECT_EQ(decoder.decode(out.data(), 400, 0), 0);  // the record's bytes were taken once

    std::vector<int16_t> concealed(400, 0x1234);
    EXPECT_EQ(decoder.conceal(concealed.data(), 400), 80);
    EXPECT_EQ(concealed[80], 0x1234);
    // The delayed tail of the last block leads, up to where the repetition
    // is faded in (a quarter of a period of at most 60 samples).
    for (int32_t i = 0; i < 15; ++i)
        EXPECT_EQ(concealed[size_t(i)], aLawToLinear(bytes[size_t(50 + i)])) << i;
    EXPECT_EQ(decoder.conceal(concealed.data(), 20), 20);  // never more than asked

    const std::vector<uint8_t> more = g711Bytes(40, 5);
    record.data = more.data();
    record.dataLength = 40;
    decoder.reopen(&record);
    EXPECT_EQ(decoder.conceal(out.data(), 400), 40);  // data that arrived is decoded, not concealed
}

TEST(G711SoundDecoder, RingWrapsAndWaitsForRoom)
{
    G711SoundDecoder decoder(0x80);
    SoundData record;
    record.format = 0x80 | kMono16;
    const std::vector<uint8_t> first = g711Bytes(1000, 1);
    record.data = first.data();
    record.dataLength = 1000;
    decoder.open(&record, true, false);
    std::vector<int16_t> out(1280);
    EXPECT_EQ(decoder.decode(out.data(), 900, 0), 900);  // 100 left, 1180 free

    const std::vector<uint8_t> second = g711Bytes(1200, 2);
    record.data = second.data();
    record.dataLength = 1200;
    decoder.reopen(&record);
    EXPECT_EQ(decoder.decode(out.data(), 50, 0), 50);  // no room for 1200: only the old bytes
    EXPECT_EQ(decoder.decode(out.data(), 1280, 0), 1250);  // room now: they wrap round the ring
    std::vector<int16_t> raw(1280);
    std::vector<uint8_t> expectedBytes(first.end() - 50, first.end());
    expectedBytes.insert(expectedBytes.end(), second.begin(), second.end());
    for (size_t i = 0; i < expectedBytes.size(); ++i)
        raw[i] = static_cast<int16_t>(muLawToLinear(expectedBytes[i]));
    // Longer than the concealer's history: passed through undelayed.
    EXPECT_EQ(std::vector<int16_t>(out.begin(), out.begin() + 1250), std::vector<int16_t>(raw.begin(), raw.begin() + 1250));
}

} // namespace
