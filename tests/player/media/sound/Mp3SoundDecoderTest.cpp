/*
 * Plays MP3 bytes through the sound decoder and compares the output, frame for frame, with what
 * libmad makes of the same bytes. A test wraps the bytes in a SoundData record, opens the decoder
 * on it and asks for output with play or playAll, while LibmadPcm answers what a given frame
 * should be. The record and the bytes are borrowed, so they must live as long as the decoder uses
 * them. Beyond plain playing, the tests cover rate and channel conversion, skipping, data that
 * moves and a fatal error. Positions and counts are in frames, one sample for each channel, unless
 * a vector's size is meant.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "player/media/sound/Mp3FrameHeader.h"
#include "player/media/sound/Mp3SoundDecoder.h"
#include "tests/StreamBytes.h"
#include "tests/player/media/sound/LibmadReference.h"

namespace {

using namespace coreplayer;

using Mp3Bytes = std::vector<uint8_t>;
using Pcm = std::vector<int16_t>;

// Bits 2 and 3 hold the rate code, where 3 is 44100 Hz and each step down halves it, and bit 0 is
// set for stereo.
constexpr int32_t kMp3Stereo44k = 0x20 | (3 << 2) | 2 | 1;
constexpr int32_t kMp3Mono44k = 0x20 | (3 << 2) | 2;
constexpr int32_t kMp3Stereo22k = 0x20 | (2 << 2) | 2 | 1;

Mp3Bytes mp3Fixture(const std::string& name)
{
    std::ifstream in(std::string(VYR_MP3_FIXTURES) + "/" + name + ".mp3", std::ios::binary);
    return vyr::test::streamBytes<Mp3Bytes>(in);
}

// Every frame of the bytes as libmad decodes them, the last one too: the
// samples a sound of these bytes must play.
struct LibmadPcm {
    Pcm samples;
    int32_t channels = 0;
    // channels stays 0 until a frame has been decoded, so this needs bytes that hold at least one.
    int32_t frames() const { return int32_t(samples.size()) / channels; }
    // Frames before the start are silence, which the delayed lookups below rely on. The channel is
    // capped, so asking a mono sound for channel 1 gives its one channel; the frame is not capped
    // and must lie below frames().
    int16_t at(int64_t frame, int32_t channel) const
    {
        return frame < 0 ? 0 : samples[size_t(frame * channels + std::min(channel, channels - 1))];
    }
};

LibmadPcm libmadPcm(const Mp3Bytes& bytes)
{
    // The guard bytes are added because the sound decoder plays the last frame as well, which
    // libmad would otherwise leave.
    LibmadReference reference = decodeWithPlainLibmad(bytes, true);
    return LibmadPcm{std::move(reference.samples), reference.channels};
}

// The record points into bytes without copying them, so the vector must not be changed or freed
// while a decoder plays it, unless the record is given the new place. sampleCount is not set here;
// where a test reads it, it comes from open.
SoundData mp3Record(const Mp3Bytes& bytes, int32_t format)
{
    SoundData record;
    record.format = format;
    record.data = bytes.data();
    record.dataLength = int32_t(bytes.size());
    record.complete = 1;
    return record;
}

int32_t channelsOf(int32_t format)
{
    return soundIsStereo(format) ? 2 : 1;
}

// Decodes in requests of `chunk` frames until a request yields nothing.
Pcm playAll(Mp3SoundDecoder& decoder, int32_t format, int32_t chunk)
{
    const int32_t channels = channelsOf(format);
    Pcm all;
    Pcm buffer(size_t(chunk * channels));
    // A request that comes back short does not end the loop, one that yields nothing does. got
    // counts frames, so it is scaled by the channels to get samples.
    for (int32_t got; (got = decoder.decode(buffer.data(), chunk, 0)) > 0;)
        all.insert(all.end(), buffer.begin(), buffer.begin() + got * channels);
    return all;
}

Pcm play(Mp3SoundDecoder& decoder, int32_t format, int32_t frames)
{
    Pcm out(size_t(frames * channelsOf(format)));
    // Expects the request to be filled completely, so it suits places well before the end of a
    // sound.
    EXPECT_EQ(decoder.decode(out.data(), frames, 0), frames);
    return out;
}

Pcm referenceFrames(const LibmadPcm& reference, int32_t from, int32_t count)
{
    Pcm out;
    for (int32_t f = from; f < from + count; ++f) {
        for (int32_t c = 0; c < reference.channels; ++c)
            out.push_back(reference.at(f, c));
    }
    return out;
}

TEST(Mp3SoundDecoder, PlaysEveryDecodedFrameWhenTheRecordMatchesTheFrames)
{
    struct Case {
        const char* fixture;
        int32_t format;
        int32_t chunk;
    };
    // The chunks of 1, 700 and 1024 frames are smaller than an MP3 frame of 1152, and 5000 spans
    // several, so requests end both within frames and beyond them.
    const Case cases[] = {
        {"stereo-44100", kMp3Stereo44k, 1024}, {"stereo-44100", kMp3Stereo44k, 1},
        {"stereo-44100", kMp3Stereo44k, 5000}, {"mono-44100", kMp3Mono44k, 700},
        {"stereo-22050", kMp3Stereo22k, 1024},
    };
    for (const Case& c : cases) {
        const Mp3Bytes bytes = mp3Fixture(c.fixture);
        ASSERT_FALSE(bytes.empty()) << c.fixture;
        SoundData record = mp3Record(bytes, c.format);
        Mp3SoundDecoder decoder;
        decoder.open(&record, true, true);
        const LibmadPcm reference = libmadPcm(bytes);
        EXPECT_EQ(record.sampleCount, reference.frames()) << c.fixture;
        EXPECT_EQ(playAll(decoder, c.format, c.chunk), reference.samples) << c.fixture << " in " << c.chunk;
        EXPECT_EQ(decoder.status(), kMp3SoundOk);
    }
}

// A record whose format differs from its frames holds decoded frames: output
// frame k is the frame 32 places before the newest of the first
// k * decoded / record + 1 frames, or the newest when only channels differ.
TEST(Mp3SoundDecoder, HoldsFramesToReachTheRecordsRateAndChannels)
{
    struct Case {
        const char* fixture;
        int32_t format;
        // How far behind the count of frames taken the output lies: 1 is the newest frame, 32 the
        // one 31 before it.
        int32_t delay;
    };
    const Case cases[] = {
        {"stereo-44100", kMp3Stereo22k, 32},                    // one frame in two
        {"stereo-22050", kMp3Stereo44k, 32},                    // each frame twice
        {"stereo-44100", kMp3Mono44k, 1},                       // the left channel
        {"mono-44100", kMp3Stereo44k, 1},                       // both sides
        {"stereo-44100", 0x20 | (1 << 2) | 2, 32},              // 11025 Hz mono
    };
    for (const Case& c : cases) {
        const Mp3Bytes bytes = mp3Fixture(c.fixture);
        SoundData record = mp3Record(bytes, c.format);
        Mp3SoundDecoder decoder;
        decoder.open(&record, true, true);
        const LibmadPcm reference = libmadPcm(bytes);
        const double recordRate = 44100.0 / double(1 << (3 - ((c.format >> 2) & 3)));
        // Decoded frames for each output frame: 44100 Hz in a 22050 Hz record gives 2, the reverse
        // 0.5.
        const double ratio = decoder.decodedRate() / recordRate;
        EXPECT_EQ(record.sampleCount, std::lrint(reference.frames() / ratio)) << c.fixture;
        const Pcm out = playAll(decoder, c.format, 512);
        const int32_t channels = channelsOf(c.format);
        const int32_t frames = int32_t(out.size()) / channels;
        EXPECT_NEAR(frames, reference.frames() / ratio, 2) << c.fixture;
        // Mismatches are counted so that a failure prints one number instead of thousands of
        // lines.
        int32_t mismatches = 0;
        for (int32_t k = 0; k < frames; ++k) {
            // With a ratio of 2 and a delay of 32, output frame 15 has taken 31 frames and looks
            // at frame -1, which is silence; output frame 16 has taken 33 and plays frame 1. With
            // a ratio of 0.5, outputs 62 and 63 have both taken 32 and play frame 0 twice.
            const int64_t taken = int64_t(std::floor(k * ratio)) + 1;
            for (int32_t ch = 0; ch < channels; ++ch)
                mismatches += out[size_t(k * channels + ch)] != reference.at(taken - c.delay, ch);
        }
        EXPECT_EQ(mismatches, 0) << c.fixture << " as format " << c.format;
    }
}

TEST(Mp3SoundDecoder, DropsTheRecordsSeekSamples)
{
    const Mp3Bytes bytes = mp3Fixture("stereo-44100");
    SoundData record = mp3Record(bytes, kMp3Stereo44k);
    // Less than one MP3 frame of 1152, so the start falls inside the first frame and the decoder
    // has to drop part of what it decoded.
    record.seekSamples = 1105;
    Mp3SoundDecoder decoder;
    decoder.open(&record, true, false);
    const LibmadPcm reference = libmadPcm(bytes);
    EXPECT_EQ(play(decoder, kMp3Stereo44k, 3000), referenceFrames(reference, 1105, 3000));
}

TEST(Mp3SoundDecoder, StartsAtTheFirstFrameAfterGarbage)
{
    const Mp3Bytes sound = mp3Fixture("stereo-44100");
    Mp3Bytes bytes;
    for (int32_t i = 0; i < 333; ++i) {
        // The remainder by 200 keeps these bytes below 0xff, so the pairs added at every fiftieth
        // step are the only places where a sync could seem to begin. Their second byte lacks the
        // upper three bits that a header needs.
        bytes.push_back(uint8_t(i * 37 % 200));
        if (i % 50 == 0)
            bytes.insert(bytes.end(), {0xff, 0x10});  // a 0xFF that starts no header
    }
    bytes.insert(bytes.end(), sound.begin(), sound.end());
    SoundData record = mp3Record(bytes, kMp3Stereo44k);
    Mp3SoundDecoder decoder;
    decoder.open(&record, true, true);
    EXPECT_EQ(playAll(decoder, kMp3Stereo44k, 1024), libmadPcm(sound).samples);
}

// Ten seconds are skipped by jumping over whole frames: only the frames
// before the target that prime the decoder are synthesised, and the sound
// goes on where it would have been, also in a record at half the frames'
// rate, where a jumped frame counts half its samples.
TEST(Mp3SoundDecoder, ALongSkipDecodesOnlyTheFramesBeforeItsTarget)
{
    struct Case {
        int32_t format;
        int32_t skip;
        double ratio;  // decoded frames per output frame
        int32_t delay;
    };
    // Both skips are ten seconds in the record's own rate: 441000 / 44100 and 220500 / 22050.
    const Case cases[] = {{kMp3Stereo44k, 441000, 1.0, 1}, {kMp3Stereo22k, 220500, 2.0, 32}};
    const Mp3Bytes bytes = mp3Fixture("twelve-seconds");
    ASSERT_FALSE(bytes.empty());
    const LibmadPcm reference = libmadPcm(bytes);
    for (const Case& c : cases) {
        SoundData record = mp3Record(bytes, c.format);
        Mp3SoundDecoder decoder;
        decoder.open(&record, true, false);
        // A null output asks for a skip. The full count is returned at once.
        EXPECT_EQ(decoder.decode(nullptr, c.skip, 0), c.skip);
        EXPECT_EQ(decoder.synthesisedFrames(), 0);  // deferred to the next real decode
        const Pcm out = play(decoder, c.format, 4096);
        int32_t mismatches = 0;
        for (int32_t j = 0; j < 4096; ++j) {
            // The position counts from the start of the sound, not from the skip. At half rate the
            // first output frame has taken 220500 * 2 + 1 = 441001 frames and plays frame 440969.
            const int64_t taken = int64_t(std::floor((c.skip + j) * c.ratio)) + 1;
            for (int32_t ch = 0; ch < 2; ++ch)
                mismatches += out[size_t(2 * j + ch)] != reference.at(taken - c.delay, ch);
        }
        EXPECT_EQ(mismatches, 0) << c.format;
        // Taking away what the 4096 output frames themselves use, 8192 at a ratio of 2, leaves the
        // frames synthesised ahead of the target. They must cover the priming, and may exceed it
        // by at most two MP3 frames, since a jump can land only where a frame starts.
        const int64_t beforeTarget = decoder.synthesisedFrames() - int64_t(4096 * c.ratio);
        EXPECT_GE(beforeTarget, Mp3SoundDecoder::kPrimingFrames) << c.format;
        EXPECT_LE(beforeTarget, Mp3SoundDecoder::kPrimingFrames + 2 * 1152) << c.format;
    }
}

TEST(Mp3SoundDecoder, FollowsDataThatMovesWhilePlaying)
{
    const Mp3Bytes sound = mp3Fixture("stereo-44100");
    // The block is on the heap by itself so that it can be freed in the middle of playing.
    auto first = std::make_unique<Mp3Bytes>(sound);
    SoundData record = mp3Record(*first, kMp3Stereo44k);
    record.dataMayMove = 1;
    Mp3SoundDecoder decoder;
    decoder.open(&record, true, false);
    const LibmadPcm reference = libmadPcm(sound);
    Pcm out = play(decoder, kMp3Stereo44k, 3000);
    EXPECT_TRUE(decoder.containsRange(first->data(), uint32_t(first->size())));

    const Mp3Bytes moved = sound;
    // The changed pointer in the record is the only notice of the move, so the decoder has to look
    // at the record again at its next decode. dataMayMove was set before open for this.
    record.data = moved.data();
    first.reset();  // reading the old block now is a use after free
    const Pcm next = play(decoder, kMp3Stereo44k, 1000);
    EXPECT_TRUE(decoder.containsRange(moved.data(), uint32_t(moved.size())));
    const Pcm rest = playAll(decoder, kMp3Stereo44k, 1024);
    out.insert(out.end(), next.begin(), next.end());
    out.insert(out.end(), rest.begin(), rest.end());
    EXPECT_EQ(out, reference.samples);
}

// A header the decoder cannot read ends the sound: the rest of the request
// and every later one are silence.
TEST(Mp3SoundDecoder, AFatalDecodeErrorLeavesSilenceAndNoDecoder)
{
    const Mp3Bytes sound = mp3Fixture("stereo-44100");
    size_t cut = 0;
    for (int32_t frame = 0; frame < 10; ++frame) {
        Mp3FrameInfo info;
        ASSERT_TRUE(parseMp3FrameHeader(sound.data() + cut, info));
        cut += size_t(info.frameBits / 8);
    }
    Mp3Bytes bytes(sound.begin(), sound.begin() + std::ptrdiff_t(cut));
    bytes.insert(bytes.end(), {0xff, 0xf9, 0x90, 0x64});  // layer bits 00: no such layer
    // 0x55 never forms a sync, so no later frame can be found behind the bad header.
    bytes.insert(bytes.end(), 400, 0x55);
    SoundData record = mp3Record(bytes, kMp3Stereo44k);
    Mp3SoundDecoder decoder;
    decoder.open(&record, true, false);

    // Filled with ones, so the silence checked below must have been written by the decoder.
    Pcm out(size_t(2 * 20000), 1);
    const int32_t got = decoder.decode(out.data(), 20000, 0);
    // The ten frames before the bad header are delivered in full and the return value counts them
    // alone, although the rest of the buffer is written as well.
    EXPECT_EQ(got, 10 * 1152);
    EXPECT_EQ(Pcm(out.begin(), out.begin() + 2 * got), referenceFrames(libmadPcm(sound), 0, got));
    EXPECT_TRUE(std::all_of(out.begin() + 2 * got, out.end(), [](int16_t s) { return s == 0; }));
    EXPECT_EQ(decoder.status(), kMp3SoundNoDecoder);
    EXPECT_EQ(decoder.decode(out.data(), 1024, 0), 0);
    // After the error the decoder no longer refers to the bytes, so their owner may move or free
    // them without telling it.
    EXPECT_FALSE(decoder.containsRange(bytes.data(), uint32_t(bytes.size())));
}

} // namespace
