/*
 * Runs the incremental MP3 decoder over fixture files and hand-made bytes, and compares its
 * samples with plain libmad, with ffmpeg's raw output or with its own decode of the same bytes.
 * decodePieces is the driver behind most of it: it calls the decoder, gathers what was produced,
 * and feeds the next piece when input is asked for. Since the decoder refers to the fed bytes in
 * place, the buffers handed to it must outlive it or be replaced through rebase. Tests that care
 * about single calls, such as a small output area or moved bytes, call decodeMp3Frames themselves.
 */
#include <gtest/gtest.h>

#include <mad.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "player/media/sound/Mp3Decoder.h"
#include "player/media/sound/Mp3FrameHeader.h"
#include "tests/StreamBytes.h"
#include "tests/player/media/sound/LibmadReference.h"

namespace {

using namespace coreplayer;

using Bytes = std::vector<uint8_t>;
using Samples = std::vector<int16_t>;

Bytes readMp3Fixture(const std::string& name)
{
    std::ifstream in(std::string(VYR_MP3_FIXTURES) + "/" + name, std::ios::binary);
    return vyr::test::streamBytes<Bytes>(in);
}

// Where frame n starts, walking headers from the first byte.
size_t frameStart(const Bytes& bytes, int32_t n)
{
    size_t at = 0;
    for (int32_t frame = 0; frame < n; ++frame) {
        Mp3FrameInfo info;
        // An EXPECT is used because an ASSERT cannot leave a function that returns a value. A bad
        // header is thus reported and the walk goes on.
        EXPECT_TRUE(parseMp3FrameHeader(bytes.data() + at, info)) << "frame " << frame;
        at += size_t(info.frameBits / 8);
    }
    return at;
}

// sampleRate and channels go by reference into each decode call and keep the last value written,
// because a call that reads no new header leaves them alone. lastStatus tells whether the run
// ended for want of input or on an error.
struct Decoded {
    Samples samples;
    int32_t sampleRate = 0;
    int32_t channels = 0;
    int32_t lostSync = 0;
    int32_t lastStatus = kMp3Ok;
};

// Drives a decoder the way its owner does: the next piece after each
// request for input, until the pieces run out.
Decoded decodePieces(Mp3Decoder& decoder, const std::vector<std::pair<const uint8_t*, int32_t>>& pieces,
                     int32_t outputBytes = 4608)
{
    Decoded result;
    // The area is given in bytes and a sample takes two. The default of 4608 bytes holds one
    // stereo frame exactly: 1152 * 2 channels * 2 bytes.
    Samples output(size_t(outputBytes / 2));
    size_t next = 0;
    // The bound on calls makes a decoder that never asks for input end the test instead of hanging
    // it.
    for (int32_t calls = 0; calls < 1000000; ++calls) {
        int32_t produced = -1;
        const int32_t status = decoder.decodeMp3Frames(output.data(), outputBytes, produced, result.sampleRate, result.channels);
        result.lastStatus = status;
        // The samples are taken before the status is looked at, so those delivered together with a
        // lost sync or an error count too. produced is in bytes, hence the half.
        result.samples.insert(result.samples.end(), output.begin(), output.begin() + produced / 2);
        if (status == kMp3LostSync)
            ++result.lostSync;
        else if (status == kMp3NeedInput) {
            // Running out of pieces is the normal end, and leaves kMp3NeedInput as the last
            // status.
            if (next == pieces.size())
                break;
            decoder.feed(pieces[next].second, pieces[next].first);
            ++next;
        } else if (status != kMp3Ok) {
            break;
        }
    }
    return result;
}

Decoded decodeWhole(const Bytes& bytes, int32_t outputBytes = 4608)
{
    Mp3Decoder decoder;
    return decodePieces(decoder, {{bytes.data(), int32_t(bytes.size())}}, outputBytes);
}

// The name is the stem of two fixtures, the ".mp3" itself and ffmpeg's ".ffmpeg.raw" decode of it.
struct FixtureCase {
    const char* name;
    int32_t sampleRate;
    int32_t channels;
};

const FixtureCase kFixtures[] = {
    {"mono-44100", 44100, 1},
    {"stereo-44100", 44100, 2},
    {"stereo-22050", 22050, 2},
    {"mono-8000", 8000, 1},
};

TEST(Mp3Decoder, DecodesAsLibmadAndWithinAUnitOfFfmpeg)
{
    for (const FixtureCase& c : kFixtures) {
        const Bytes mp3 = readMp3Fixture(std::string(c.name) + ".mp3");
        ASSERT_FALSE(mp3.empty()) << c.name;
        const Decoded decoded = decodeWhole(mp3);
        EXPECT_EQ(decoded.sampleRate, c.sampleRate) << c.name;
        EXPECT_EQ(decoded.channels, c.channels) << c.name;
        // The reference gets no guard bytes because the decoder was fed none either, so both leave
        // the last frame undecoded and the sample vectors can be equal.
        EXPECT_EQ(decoded.samples, decodeWithPlainLibmad(mp3, false).samples) << c.name;

        // ffmpeg decodes the last frame too, which libmad leaves for want of
        // bytes after it.
        const Bytes raw = readMp3Fixture(std::string(c.name) + ".ffmpeg.raw");
        const size_t theirs = raw.size() / 2;
        // Below 32000 Hz a frame has 576 samples for each channel, else 1152. For stereo-22050
        // this is 576 * 2 = 1152 values, for stereo-44100 it is 2304.
        const size_t frameSamples = size_t((c.sampleRate < 32000 ? 576 : 1152) * c.channels);
        // The two bounds allow the decoder to be at most one frame shorter than ffmpeg and never
        // longer, which also keeps the index into raw below within its size.
        ASSERT_GE(decoded.samples.size() + frameSamples, theirs) << c.name;
        ASSERT_LE(decoded.samples.size(), theirs) << c.name;
        int32_t largest = 0;
        for (size_t i = 0; i < decoded.samples.size(); ++i) {
            // The raw file holds 16-bit samples with the low byte first. They are put together by
            // hand so that the host's byte order does not matter.
            const int16_t other = static_cast<int16_t>(raw[2 * i] | raw[2 * i + 1] << 8);
            largest = std::max(largest, std::abs(decoded.samples[i] - other));
        }
        EXPECT_LE(largest, 2) << c.name;
    }
}

TEST(Mp3Decoder, NothingFedNothingDecoded)
{
    Mp3Decoder decoder;
    int16_t output[16];
    // Starting from -1 shows which outputs a call writes: produced becomes 0, while the rate stays
    // as it was because no header was read.
    int32_t produced = -1, rate = -1, channels = -1;
    EXPECT_EQ(decoder.decodeMp3Frames(output, sizeof output, produced, rate, channels), kMp3NeedInput);
    EXPECT_EQ(produced, 0);
    EXPECT_EQ(rate, -1);
    const uint8_t byte = 0xff;
    // Zero and negative lengths are refused with a return of 0, and the next decode must still ask
    // for input as if nothing had been fed.
    EXPECT_EQ(decoder.feed(0, &byte), 0);
    EXPECT_EQ(decoder.feed(-4, &byte), 0);
    EXPECT_EQ(decoder.decodeMp3Frames(output, sizeof output, produced, rate, channels), kMp3NeedInput);
    EXPECT_EQ(decoder.feed(1, &byte), 1);
}

TEST(Mp3Decoder, SplitAnywhereDecodesTheSame)
{
    const Bytes mp3 = readMp3Fixture("short-stereo-44100.mp3");
    const Samples whole = decodeWhole(mp3).samples;
    // An empty reference would let each split below match without a sample having been decoded.
    ASSERT_FALSE(whole.empty());
    // The cut falls once at each inner byte, so also within headers and frame bodies. The file is
    // decoded anew for each cut, so the work grows with the square of its size and the fixture has
    // to be short.
    for (size_t split = 1; split < mp3.size(); ++split) {
        Mp3Decoder decoder;
        const Decoded pieces = decodePieces(decoder, {{mp3.data(), int32_t(split)}, {mp3.data() + split, int32_t(mp3.size() - split)}});
        ASSERT_EQ(pieces.samples, whole) << "split at " << split;
    }
}

// A stereo frame of 1152 samples into 1000 bytes: 250 now, the other 902 in
// the calls that follow, before the next frame.
TEST(Mp3Decoder, SmallOutputAreaTakesAFrameInParts)
{
    const Bytes mp3 = readMp3Fixture("stereo-44100.mp3");
    Mp3Decoder decoder;
    decoder.feed(int32_t(mp3.size()), mp3.data());
    int16_t output[500];
    std::vector<int32_t> produced;
    std::vector<bool> headerRead;
    // Four calls give 250 frames and the fifth the remaining 1152 - 4 * 250 = 152. It is not
    // topped up from the next frame, whose header is read by the sixth call.
    for (int32_t call = 0; call < 7; ++call) {
        int32_t bytes = 0, rate = 0, channels = 0;
        ASSERT_EQ(decoder.decodeMp3Frames(output, 1000, bytes, rate, channels), kMp3Ok);
        // A stereo frame is four bytes. The rate was set to 0 before the call, so a value other
        // than 0 means that this call read a header.
        produced.push_back(bytes / 4);
        headerRead.push_back(rate != 0);
    }
    EXPECT_EQ(produced, (std::vector<int32_t>{250, 250, 250, 250, 152, 250, 250}));
    EXPECT_EQ(headerRead, (std::vector<bool>{true, false, false, false, false, true, false}));
    EXPECT_EQ(decodeWhole(mp3, 1000).samples, decodeWhole(mp3).samples);
}

TEST(Mp3Decoder, RoundsToNearestAndClips)
{
    struct Case {
        mad_fixed_t fixed;
        int16_t sample;
    };
    // 0x10000000 stands for 1.0, so one 16-bit step is 8192 and half a step 4096. 4095 falls to 0
    // and 4096 rises to 1; halves go up for negatives too, so -4096 gives 0 and -4097 gives -1.
    // 0x0fffefff is the largest value that reaches 32767 without clipping. The two extremes of the
    // 32-bit range would overflow if the rounding half were added in 32 bits.
    const Case cases[] = {
        {0x10000000, 32767},   {-0x10000000, -32768}, {0x0fffefff, 32767}, {0, 0},
        {4095, 0},             {4096, 1},             {-4096, 0},          {-4097, -1},
        {0x7fffffff, 32767},   {INT32_MIN, -32768},   {0x08000000, 16384}, {-0x08000000, -16384},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mp3SampleToInt16(c.fixed), c.sample) << c.fixed;
}

// Garbage between frames costs a lost sync, and decoding goes on: the
// frames before it are untouched, and a frame or two after it the sound is
// the clean file's again.
TEST(Mp3Decoder, SkipsGarbageBetweenFrames)
{
    const Bytes clean = readMp3Fixture("stereo-44100.mp3");
    const size_t fourthFrame = frameStart(clean, 3);
    Bytes mp3(clean.begin(), clean.begin() + std::ptrdiff_t(fourthFrame));
    // The remainder by 251 keeps each byte below 0xff, so no sync word can arise inside the
    // garbage.
    for (int32_t i = 0; i < 100; ++i)
        mp3.push_back(static_cast<uint8_t>(i * 13 % 251));
    mp3.insert(mp3.end(), clean.begin() + std::ptrdiff_t(fourthFrame), clean.end());
    const Samples expected = decodeWhole(clean).samples;
    const Decoded decoded = decodeWhole(mp3);
    EXPECT_GE(decoded.lostSync, 1);
    constexpr size_t kFrame = 2304;
    // The damage may cost or add up to two frames, so the lengths are compared with that slack and
    // not for equality.
    ASSERT_GE(decoded.samples.size() + 2 * kFrame, expected.size());
    ASSERT_LE(decoded.samples.size(), expected.size() + 2 * kFrame);
    EXPECT_TRUE(std::equal(expected.begin(), expected.begin() + 3 * kFrame, decoded.samples.begin()));
    // The first seven frames of the clean sound are left out: three lie before the garbage, the
    // others give the decoder room to settle. The rest is lined up from the end, because the
    // number of frames decoded around the garbage may differ.
    const size_t tail = expected.size() - 7 * kFrame;
    EXPECT_TRUE(std::equal(expected.end() - std::ptrdiff_t(tail), expected.end(), decoded.samples.end() - std::ptrdiff_t(tail)));
}

TEST(Mp3Decoder, BadLayerIsAnError)
{
    // A valid sync whose layer bits are 00. The zeros after it give the decoder more than a bare
    // header, so that it reports the error instead of asking for input.
    Bytes bytes = {0xff, 0xf9, 0x90, 0x64};
    bytes.resize(64);
    Mp3Decoder decoder;
    decoder.feed(int32_t(bytes.size()), bytes.data());
    int16_t output[16];
    int32_t produced = -1, rate = 0, channels = 0;
    EXPECT_EQ(decoder.decodeMp3Frames(output, sizeof output, produced, rate, channels), kMp3Error);
    EXPECT_EQ(produced, 0);
}

// The owner moves its bytes and tells the decoder, which reads on from the
// new block; a block that does not hold the window changes nothing.
TEST(Mp3Decoder, FollowsMovedBytes)
{
    const Bytes mp3 = readMp3Fixture("stereo-44100.mp3");
    const Samples whole = decodeWhole(mp3).samples;
    Bytes first = mp3;
    Mp3Decoder decoder;
    decoder.feed(int32_t(first.size()), first.data());
    Samples samples;
    int16_t output[2304];
    for (int32_t frame = 0; frame < 3; ++frame) {
        int32_t produced = 0, rate = 0, channels = 0;
        ASSERT_EQ(decoder.decodeMp3Frames(output, sizeof output, produced, rate, channels), kMp3Ok);
        samples.insert(samples.end(), output, output + produced / 2);
    }
    EXPECT_TRUE(decoder.refersTo(first.data(), uint32_t(first.size())));
    EXPECT_FALSE(decoder.refersTo(first.data() + 1, uint32_t(first.size())));
    Bytes elsewhere(16);
    decoder.rebase(elsewhere.data(), 16, elsewhere.data() + 8);
    EXPECT_TRUE(decoder.refersTo(first.data(), uint32_t(first.size())));

    Bytes second = first;
    decoder.rebase(first.data(), int32_t(first.size()), second.data());
    // With the old block wiped, a decoder that still read from it would no longer produce the
    // samples of the whole file.
    std::fill(first.begin(), first.end(), 0);
    EXPECT_FALSE(decoder.refersTo(first.data(), uint32_t(first.size())));
    EXPECT_TRUE(decoder.refersTo(second.data(), uint32_t(second.size())));
    // No pieces are given, so this drains the bytes already fed and stops at the first request for
    // more.
    const Samples rest = decodePieces(decoder, {}).samples;
    samples.insert(samples.end(), rest.begin(), rest.end());
    EXPECT_EQ(samples, whole);
}

TEST(Mp3Decoder, ResetDropsTheCarriedFrame)
{
    const Bytes mp3 = readMp3Fixture("stereo-44100.mp3");
    Mp3Decoder decoder;
    // Two whole frames and 100 bytes of the third leave the decoder holding an unfinished frame.
    const Decoded firstPiece = decodePieces(decoder, {{mp3.data(), int32_t(frameStart(mp3, 2) + 100)}});
    EXPECT_EQ(firstPiece.lastStatus, kMp3NeedInput);
    decoder.reset();
    // Equality with a fresh decoder means that neither the carried bytes nor sound state of the
    // first piece survive the reset.
    EXPECT_EQ(decodePieces(decoder, {{mp3.data(), int32_t(mp3.size())}}).samples, decodeWhole(mp3).samples);
}

} // namespace
