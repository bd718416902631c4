// Movies read back by outside readers: ffmpeg's SWF demuxer decodes a streamed
// 16-bit sound, plain and compressed, to exactly the described samples; djpeg
// decodes the image of a DefineBitsJPEG2 to the described pixels within JPEG
// error.

#include <cstdlib>

#include "tools/swf/JpegCodec.h"
#include "tools/swf/MovieBuilder.h"
#include "tools/swf/SoundEncoder.h"
#include "tools/swf/SwfTestSupport.h"

namespace swfbuild::test {
namespace {

constexpr uint32_t kRate = 11025;
constexpr double kFramesPerSecond = 12;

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
    builder.header().rate = static_cast<uint16_t>(kFramesPerSecond * 256);
    const std::vector<int16_t> samples = SoundEncoder::synthesize(shortTone());
    std::vector<StreamBlock> blocks = SoundEncoder::pcmBlocks(samples, 1, kRate, true, kFramesPerSecond);
    const size_t frames = blocks.size();
    SoundStreamHead head;
    head.format = SoundEncoder::formatByte(SoundEncoder::kUncompressed, kRate, true, false);
    head.playback = head.format;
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
    EXPECT_EQ(blockSamples, samples);

    MovieBuilder builder;
    builder.header().rate = static_cast<uint16_t>(kFramesPerSecond * 256);
    SoundStreamHead head;
    head.format = SoundEncoder::formatByte(SoundEncoder::kMp3, kRate, true, false);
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
    const Bytes fromFrames = runCommand("ffmpeg -nostdin -loglevel error -f mp3 -i " + mp3Path + " -f s16le -");
    std::remove(moviePath.c_str());
    std::remove(mp3Path.c_str());
    EXPECT_EQ(fromMovie.size(), size_t{samples} * 2);
    EXPECT_EQ(fromMovie, fromFrames);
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
    const Bytes image = builder.image().bytesOf("bitmap(1).image");
    const std::string path = tempPath(".jpg");
    writeFile(path, image);
    const Bytes ppm = runCommand("djpeg -pnm " + path);
    std::remove(path.c_str());
    const std::string header = "P6\n32 16\n255\n";
    ASSERT_EQ(std::string(ppm.begin(), ppm.begin() + static_cast<std::ptrdiff_t>(header.size())), header);
    int worst = 0;
    for (size_t i = 0; i < pixels.argb.size(); ++i) {
        for (int c = 0; c < 3; ++c) {
            const int want = static_cast<int>((pixels.argb[i] >> (16 - 8 * c)) & 0xff);
            worst = std::max(worst, std::abs(want - ppm[header.size() + i * 3 + static_cast<size_t>(c)]));
        }
    }
    EXPECT_LE(worst, 12) << "JPEG error of a smooth gradient at quality 95";
}

}
}
