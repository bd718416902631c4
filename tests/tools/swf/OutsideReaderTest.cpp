// Movies read back by outside readers: ffmpeg's SWF demuxer decodes a streamed
// 16-bit sound, plain and compressed, to exactly the described samples; ffmpeg's
// MP3 decoder finds a WAV file's samples in its event sound after the seek and
// the decoder's own delay; djpeg decodes the image of a DefineBitsJPEG2 to the
// described pixels within JPEG error.

#include <cmath>
#include <cstdlib>

#include "tools/swf/JpegCodec.h"
#include "tools/swf/MovieBuilder.h"
#include "tools/swf/MovieDescription.h"
#include "tools/swf/MovieWriter.h"
#include "tools/swf/SoundEncoder.h"
#include "tools/swf/SwfTestSupport.h"

namespace swfbuild::test {
namespace {

constexpr uint32_t kRate = 11025;
// At 11025 Hz a movie frame lasts 918.75 samples, so the blocks cannot all have the same size.
constexpr double kFramesPerSecond = 12;

// A period is 11025 / 441 = 25 samples. The integer division makes the tone 5512 samples long,
// just under half a second.
Waveform shortTone()
{
    Waveform wave;
    wave.frequency = 441;
    wave.amplitude = 12000;
    wave.rate = kRate;
    wave.frames = kRate / 2;
    return wave;
}

Bytes streamedSoundMovie(Compression compression)
{
    MovieBuilder builder;
    builder.header().compression = compression;
    // The header rate is 8.8 fixed point: 12 * 256 is 0x0C00.
    builder.header().rate = static_cast<uint16_t>(kFramesPerSecond * 256);
    const std::vector<int16_t> samples = SoundEncoder::synthesize(shortTone());
    std::vector<StreamBlock> blocks = SoundEncoder::pcmBlocks(samples, 1, kRate, true, kFramesPerSecond);
    // Counted here because the blocks are moved into the builder below and their size cannot be
    // relied on afterwards.
    const size_t frames = blocks.size();
    SoundStreamHead head;
    head.format = SoundEncoder::formatByte(SoundEncoder::kUncompressed, kRate, true, false);
    head.playback = head.format;
    // The cast drops the fraction of 918.75, so the head states 918.
    head.samplesPerBlock = static_cast<uint16_t>(kRate / kFramesPerSecond);
    builder.streamSound(head, std::move(blocks));
    for (size_t i = 0; i < frames; ++i)
        builder.showFrame();
    // ffmpeg's reader of zlib movies drops what its last inflate step
    // produced; zeros behind the sound take that loss.
    builder.defineBinaryData(2, Bytes(128 * 1024, 0));
    builder.end();
    return builder.bytes();
}

TEST(OutsideReaderTest, FfmpegDecodesAStreamedSoundToTheDescribedSamples)
{
    const Bytes expected = SoundEncoder::pcm(SoundEncoder::synthesize(shortTone()), true);
    // Both containers are held to the same expected samples, so a mismatch in one alone points at
    // the packing and not at the sound.
    for (Compression compression : {Compression::None, Compression::Zlib}) {
        const std::string path = tempPath(compression == Compression::None ? ".swf" : ".cws.swf");
        writeFile(path, streamedSoundMovie(compression));
        const Bytes decoded = runCommand("ffmpeg -nostdin -loglevel error -i " + path + " -f s16le -");
        std::remove(path.c_str());
        EXPECT_EQ(decoded, expected) << (compression == Compression::None ? "FWS" : "CWS");
    }
}

TEST(OutsideReaderTest, FfmpegReadsMp3StreamBlocksAsTheMp3Frames)
{
    const std::vector<Mp3Frame> frames = SoundEncoder::mp3(SoundEncoder::synthesize(shortTone()), kRate, 1, 32);
    Bytes mp3;
    uint32_t samples = 0;
    for (const Mp3Frame& frame : frames) {
        mp3.insert(mp3.end(), frame.bytes.begin(), frame.bytes.end());
        samples += frame.samples;
    }
    std::vector<StreamBlock> blocks = SoundEncoder::mp3Blocks(frames, kRate, kFramesPerSecond);
    uint32_t blockSamples = 0;
    for (const StreamBlock& block : blocks)
        blockSamples += block.mp3->first;
    // Splitting the MP3 frames over the movie frames must neither lose nor repeat samples.
    EXPECT_EQ(blockSamples, samples);

    MovieBuilder builder;
    builder.header().rate = static_cast<uint16_t>(kFramesPerSecond * 256);
    SoundStreamHead head;
    head.format = SoundEncoder::formatByte(SoundEncoder::kMp3, kRate, true, false);
    // The playback byte keeps the low four bits, which are rate, sample size and channels, and
    // clears the codec in the high four.
    head.playback = head.format & 0x0f;
    head.samplesPerBlock = static_cast<uint16_t>(kRate / kFramesPerSecond);
    const size_t count = blocks.size();
    builder.streamSound(head, std::move(blocks));
    for (size_t i = 0; i < count; ++i)
        builder.showFrame();
    builder.end();
    const std::string moviePath = tempPath(".swf");
    const std::string mp3Path = tempPath(".mp3");
    writeFile(moviePath, builder.bytes());
    writeFile(mp3Path, mp3);
    const Bytes fromMovie = runCommand("ffmpeg -nostdin -loglevel error -i " + moviePath + " -f s16le -");
    // The bare frames go through the same decoder, so its delay and rounding are equal on both
    // sides and a difference can only come from how the movie carries them.
    const Bytes fromFrames = runCommand("ffmpeg -nostdin -loglevel error -f mp3 -i " + mp3Path + " -f s16le -");
    std::remove(moviePath.c_str());
    std::remove(mp3Path.c_str());
    // Two bytes per mono sample. Without this check, two equally short or empty decodings would
    // pass the comparison below.
    EXPECT_EQ(fromMovie.size(), size_t{samples} * 2);
    EXPECT_EQ(fromMovie, fromFrames);
}

// A WAV file of 16-bit PCM, interleaved samples.
Bytes wavFile(uint32_t rate, int channels, const std::vector<int16_t>& samples)
{
    Bytes out;
    // Copies four characters and leaves out the terminating zero, so "fmt " needs its trailing
    // space.
    const auto text = [&](const char* tag) { out.insert(out.end(), tag, tag + 4); };
    const auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    const auto u16 = [&](uint32_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    const uint32_t dataSize = static_cast<uint32_t>(samples.size() * 2);
    text("RIFF");
    // The RIFF size leaves out its own 8 bytes: 4 for "WAVE", 24 for the fmt chunk and 8 for the
    // data chunk's head make 36, plus the data.
    u32(36 + dataSize);
    text("WAVE");
    text("fmt ");
    u32(16);
    u16(1);
    u16(static_cast<uint32_t>(channels));
    u32(rate);
    // Bytes per second, then bytes per sample frame: 22050 Hz stereo gives 88200 and 4.
    u32(rate * 2 * static_cast<uint32_t>(channels));
    u16(2 * static_cast<uint32_t>(channels));
    u16(16);
    text("data");
    u32(dataSize);
    for (int16_t sample : samples)
        u16(static_cast<uint16_t>(sample));
    return out;
}

// A sliding tone whose every stretch differs, so that only one shift lines
// the decoded sound up with it.
std::vector<int16_t> glide(uint32_t frames, int channels, uint32_t rate)
{
    std::vector<int16_t> samples;
    for (uint32_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        // The phase is (300 + 900t)t, so the pitch starts at 300 Hz and climbs by 1800 Hz per
        // second. The second channel starts 200 Hz higher, which makes swapped channels show up in
        // the match.
        for (int c = 0; c < channels; ++c)
            samples.push_back(static_cast<int16_t>(std::lround(9000 * std::sin(2 * M_PI * (300 + 900 * t + 200 * c) * t))));
    }
    return samples;
}

// The shift of `decoded` (per channel) that best matches `source`.
uint32_t bestShift(const std::vector<int16_t>& decoded, const std::vector<int16_t>& source, int channels, uint32_t maxShift)
{
    uint32_t best = 0;
    // Below zero, so that shift 0 is taken even if its score is exactly 0.
    double bestScore = -1;
    for (uint32_t shift = 0; shift <= maxShift; ++shift) {
        double score = 0;
        // A shift counts sample frames while the vectors interleave the channels, so a stereo
        // shift of 3 starts at index 6.
        const size_t from = size_t{shift} * channels;
        // Sums the products of samples that lie on top of each other; the sum peaks where the
        // waves line up. Source samples past the end of the decoded sound add nothing.
        for (size_t i = 0; i < source.size() && from + i < decoded.size(); ++i)
            score += static_cast<double>(decoded[from + i]) * source[i];
        // A strict comparison keeps the smallest of several equal shifts.
        if (score > bestScore) {
            bestScore = score;
            best = shift;
        }
    }
    return best;
}

TEST(OutsideReaderTest, FfmpegFindsAWavFilesSamplesInItsMp3SoundAfterTheSeekAndTheDecoderDelay)
{
    // Every MP3 decoder's synthesis filter delays the sound by 529 samples.
    constexpr uint32_t kDecoderDelay = 529;
    struct Case {
        uint32_t rate;
        int channels;
        uint32_t frames;
    };
    // The lengths are no multiples of the MP3 frame, 1152 samples at 44100 Hz and 576 at the two
    // lower rates, so the last frame is never exactly full. 577 is one sample more than a frame.
    for (const Case c : {Case{44100, 1, 10001}, Case{22050, 2, 4000}, Case{11025, 1, 577}}) {
        SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.channels) + " channels");
        const std::vector<int16_t> source = glide(c.frames, c.channels, c.rate);
        const std::string wavPath = tempPath(".wav");
        writeFile(wavPath, wavFile(c.rate, c.channels, source));
        const MovieImage image = MovieWriter::writeImage(
            MovieDescription::build("t.swfd", "sound 1 mp3 kbps 64 file \"" + wavPath + "\"\n", ".").movie);
        // The samples are already encoded into the image, so the WAV file is no longer needed.
        std::remove(wavPath.c_str());
        const Bytes count = image.bytesOf("sound(1).sample_count");
        // The count is per channel: the stereo case states 4000, not 8000. 10001 is 0x2711 and
        // gives 11 27 00 00.
        EXPECT_EQ(count, (Bytes{static_cast<uint8_t>(c.frames), static_cast<uint8_t>(c.frames >> 8), 0, 0}));
        const Bytes seekBytes = image.bytesOf("sound(1).seek");
        const uint32_t seek = seekBytes[0] | uint32_t{seekBytes[1]} << 8;

        const std::string mp3Path = tempPath(".mp3");
        writeFile(mp3Path, image.bytesOf("sound(1).data"));
        const Bytes raw = runCommand("ffmpeg -nostdin -loglevel error -f mp3 -i " + mp3Path + " -f s16le -");
        std::remove(mp3Path.c_str());
        std::vector<int16_t> decoded(raw.size() / 2);
        for (size_t i = 0; i < decoded.size(); ++i)
            decoded[i] = static_cast<int16_t>(raw[2 * i] | raw[2 * i + 1] << 8);
        const uint32_t decodedFrames = static_cast<uint32_t>(decoded.size() / static_cast<size_t>(c.channels));
        // The lower rates use MP3 frames of half the size.
        const uint32_t mp3Frame = c.rate >= 32000 ? 1152 : 576;
        // The search limit of 3000 must stay above the seek plus 529, or the right shift could not
        // be found.
        EXPECT_EQ(bestShift(decoded, source, c.channels, 3000), seek + kDecoderDelay);
        // The decoded sound must reach the last source sample but run on for less than two MP3
        // frames. For 577 samples at 11025 Hz that is from seek + 1106 up to, but not including,
        // seek + 2258.
        EXPECT_GE(decodedFrames, seek + kDecoderDelay + c.frames);
        EXPECT_LT(decodedFrames, seek + kDecoderDelay + c.frames + 2 * mp3Frame);
    }
}

Pixels gradientPixels()
{
    Pixels pixels;
    pixels.width = 32;
    pixels.height = 16;
    for (uint32_t y = 0; y < pixels.height; ++y) {
        for (uint32_t x = 0; x < pixels.width; ++x)
            pixels.argb.push_back(0xff000000 | (x * 8) << 16 | (y * 16) << 8 | 0x80);
    }
    return pixels;
}

TEST(OutsideReaderTest, DjpegDecodesAJpeg2ImageToTheDescribedPixels)
{
    const Pixels pixels = gradientPixels();
    MovieBuilder builder;
    DefineBitsJpeg bitmap;
    bitmap.id = 1;
    bitmap.image = JpegCodec::encode(pixels, 95);
    builder.defineBitsJpeg(bitmap);
    // The image bytes are taken from the written tag, not from the encoder, and must be a complete
    // JPEG file as they stand.
    const Bytes image = builder.image().bytesOf("bitmap(1).image");
    const std::string path = tempPath(".jpg");
    writeFile(path, image);
    const Bytes ppm = runCommand("djpeg -pnm " + path);
    std::remove(path.c_str());
    const std::string header = "P6\n32 16\n255\n";
    // Stops the test on a different header, because the loop below finds pixels by the header's
    // length of 13 bytes.
    ASSERT_EQ(std::string(ppm.begin(), ppm.begin() + static_cast<std::ptrdiff_t>(header.size())), header);
    int worst = 0;
    for (size_t i = 0; i < pixels.argb.size(); ++i) {
        for (int c = 0; c < 3; ++c) {
            // Shifts of 16, 8 and 0 pick red, green and blue, the order of the PPM bytes, and
            // leave alpha out.
            const int want = static_cast<int>((pixels.argb[i] >> (16 - 8 * c)) & 0xff);
            // Keeps the largest error of a single channel, so one bad pixel is not averaged away.
            worst = std::max(worst, std::abs(want - ppm[header.size() + i * 3 + static_cast<size_t>(c)]));
        }
    }
    EXPECT_LE(worst, 12) << "JPEG error of a smooth gradient at quality 95";
}

}
}
