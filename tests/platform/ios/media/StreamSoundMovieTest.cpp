// Movies with a streaming sound played by the main program, headless, into
// its WAV file: a PCM stream is heard sample for sample (past the first
// mixer buffer, which fades in), an MP3 stream as ffmpeg decodes the MP3
// frames of its blocks, each from the time of the frame whose block starts
// it; and a timeline whose stream's blocks last twice its frame interval
// keeps to the sound, not the timer. A movie of a video beside a stream
// shows, frame by frame, the pictures ffmpeg decodes: ffmpeg's Sorenson and
// screen video of its test pattern, and the VP6 key frames of the project's
// writer, with and without alpha.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/swf/MovieDescription.h"
#include "tools/swf/MovieWriter.h"
#include "tools/vp6/Vp6KeyFrameWriter.h"

namespace coreplayer {
namespace {

constexpr int32_t kRate = 44100;
// The mixer's first buffer of a stream rises from silence.
constexpr size_t kFadeFrames = 1024;
// The stream starts with the movie's third frame, at 10 frames a second:
// the WAV's time zero is the first tick, after the first frame was built.
constexpr size_t kStreamStart = kRate / 10 * 2;
constexpr double kMinimumMp3Snr = 40;

using Bytes = std::vector<uint8_t>;

std::string hexOf(const Bytes& bytes)
{
    static const char* digits = "0123456789abcdef";
    std::string out = "hex:";
    for (uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// The bodies of an FLV file's video tags.
std::vector<Bytes> flvVideoBodies(const Bytes& flv)
{
    std::vector<Bytes> bodies;
    for (size_t at = 9 + 4; at + 11 <= flv.size();) {
        const size_t size = size_t(flv[at + 1]) << 16 | size_t(flv[at + 2]) << 8 | flv[at + 3];
        const size_t body = at + 11;
        if (body + size > flv.size())
            break;
        if (flv[at] == 9)
            bodies.emplace_back(flv.begin() + std::ptrdiff_t(body), flv.begin() + std::ptrdiff_t(body + size));
        at = body + size + 4;
    }
    return bodies;
}

std::string streamMovie(const std::string& stream)
{
    std::string text = "movie version 8 size 40px 30px rate 10\nframe\nframe\n" + stream + "\n";
    for (int i = 0; i < 11; ++i)
        text += "frame\n";
    return text;
}

Bytes readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The bodies of the movie's stream blocks (uncompressed file), the MP3
// blocks' sample count and seek left out.
std::vector<Bytes> streamBlocks(const Bytes& movie, bool mp3)
{
    const int rectBits = movie[8] >> 3;
    size_t at = 8 + (5 + 4 * size_t(rectBits) + 7) / 8 + 4;
    std::vector<Bytes> blocks;
    while (at + 2 <= movie.size()) {
        const int word = movie[at] | movie[at + 1] << 8;
        size_t length = word & 0x3f;
        size_t body = at + 2;
        if (length == 0x3f) {
            length = movie[body] | movie[body + 1] << 8 | movie[body + 2] << 16 | size_t(movie[body + 3]) << 24;
            body += 4;
        }
        if (word >> 6 == 19)
            blocks.emplace_back(movie.begin() + std::ptrdiff_t(body + (mp3 ? 4 : 0)), movie.begin() + std::ptrdiff_t(body + length));
        at = body + length;
    }
    return blocks;
}

std::vector<int16_t> littleEndianSamples(const Bytes& bytes, size_t step)
{
    std::vector<int16_t> samples;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2 * step)
        samples.push_back(static_cast<int16_t>(bytes[i] | bytes[i + 1] << 8));
    return samples;
}

// The left channel of a 16-bit stereo WAV file's data chunk.
std::vector<int16_t> wavLeft(const std::filesystem::path& path)
{
    const Bytes bytes = readFile(path);
    for (size_t at = 12; at + 8 <= bytes.size();) {
        uint32_t size = 0;
        std::memcpy(&size, &bytes[at + 4], 4);
        if (std::memcmp(&bytes[at], "data", 4) == 0)
            return littleEndianSamples(Bytes(bytes.begin() + std::ptrdiff_t(at + 8), bytes.end()), 2);
        at += 8 + size;
    }
    ADD_FAILURE() << path << " holds no data chunk";
    return {};
}

class StreamSoundMovieTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = std::filesystem::path(::testing::TempDir()) / ("stream-sound-" + std::to_string(getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    Bytes build(const std::string& text)
    {
        return swfbuild::MovieWriter::write(swfbuild::MovieDescription::build("stream.swfd", text, folder).movie);
    }
    // The program's output of the run; the WAV file it wrote lies in the folder.
    std::string play(const Bytes& movie, int32_t ticks, bool frames = false)
    {
        const std::filesystem::path file = folder / "stream.swf";
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(movie.data()), std::streamsize(movie.size()));
        const std::filesystem::path log = folder / "vyr.log";
        const std::string pictures = frames ? " --png " + (folder / "png").string() : std::string();
        const std::string command = std::string(VYR_PROGRAM) + " --headless --verbose --frames " + std::to_string(ticks) + pictures
                                    + " --audio-wav " + (folder / "sound.wav").string() + " " + file.string() + " >"
                                    + log.string() + " 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        const Bytes output = readFile(log);
        return std::string(output.begin(), output.end());
    }

    // What ffmpeg makes of the input as packed 24-bit RGB.
    Bytes ffmpegRgb(const std::string& input)
    {
        const std::filesystem::path out = folder / "rgb.raw";
        const std::string command = "ffmpeg -v error -y -i " + input + " -f rawvideo -pix_fmt rgb24 " + out.string();
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return readFile(out);
    }

    std::filesystem::path folder;
};

TEST_F(StreamSoundMovieTest, APcmStreamIsHeardSampleForSampleFromItsFrame)
{
    const Bytes movie = build(streamMovie("stream pcm wave saw freq 441 amplitude 12000 rate 44100 samples 44100"));
    play(movie, 150);
    Bytes pcm;
    for (const Bytes& block : streamBlocks(movie, false))
        pcm.insert(pcm.end(), block.begin(), block.end());
    const std::vector<int16_t> sent = littleEndianSamples(pcm, 1);
    ASSERT_EQ(sent.size(), size_t(kRate));
    const std::vector<int16_t> heard = wavLeft(folder / "sound.wav");
    ASSERT_GE(heard.size(), kStreamStart + sent.size());
    for (size_t i = 0; i < kStreamStart; ++i)
        ASSERT_EQ(heard[i], 0) << "before the stream, at " << i;
    for (size_t i = kFadeFrames; i < sent.size(); ++i)
        ASSERT_EQ(heard[kStreamStart + i], sent[i]) << i;
}

TEST_F(StreamSoundMovieTest, AnMp3StreamIsHeardAsFfmpegDecodesItsFrames)
{
    const Bytes movie = build(streamMovie("stream mp3 kbps 128 wave sine freq 441 amplitude 12000 rate 44100 channels 2 samples 44100"));
    play(movie, 150);
    const std::filesystem::path frames = folder / "blocks.mp3";
    {
        std::ofstream out(frames, std::ios::binary);
        for (const Bytes& block : streamBlocks(movie, true))
            out.write(reinterpret_cast<const char*>(block.data()), std::streamsize(block.size()));
    }
    const std::filesystem::path decoded = folder / "ffmpeg.raw";
    const std::string command = "ffmpeg -v error -y -f mp3 -i " + frames.string() + " -f s16le -acodec pcm_s16le -ac 2 " + decoded.string();
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::vector<int16_t> judge = littleEndianSamples(readFile(decoded), 2);
    ASSERT_GE(judge.size(), size_t(kRate));
    const std::vector<int16_t> heard = wavLeft(folder / "sound.wav");
    ASSERT_GE(heard.size(), kStreamStart + size_t(kRate));
    double signal = 0;
    double noise = 0;
    for (size_t i = kFadeFrames; i < size_t(kRate); ++i) {
        signal += double(judge[i]) * judge[i];
        noise += double(heard[kStreamStart + i] - judge[i]) * (heard[kStreamStart + i] - judge[i]);
    }
    EXPECT_GE(10 * std::log10(signal / std::max(noise, 1.0)), kMinimumMp3Snr);
}

// Frames at 20 a second over blocks of a tenth of a second each: the
// timeline keeps to its sound's 10 frames a second while the stream lasts.
TEST_F(StreamSoundMovieTest, TheTimelineFollowsItsStreamNotTheTimer)
{
    const std::string silentBlock = "stream_block hex:" + std::string(size_t(kRate / 10) * 4, '0') + "\nframe\n";
    std::string text = "movie version 8 size 40px 30px rate 20\nframe\nstream_head playback 14 format 62 samples 4410\n";
    for (int i = 0; i < 60; ++i)
        text += silentBlock;
    // Two seconds of ticks at 60 a second: about 20 frames by the sound, 40 by the timer.
    const std::string output = play(build(text), 120, false);
    const size_t at = output.find(" frames advanced");
    ASSERT_NE(at, std::string::npos) << output;
    const size_t from = output.rfind(' ', at - 1);
    const int advanced = std::atoi(output.substr(from + 1, at - from - 1).c_str());
    EXPECT_GE(advanced, 17);
    EXPECT_LE(advanced, 23);
}

// A picture stream as a movie's VideoFrame tags carry it, and the FLV file
// that gives ffmpeg the same pictures.
struct VideoStream {
    std::vector<Bytes> frames;
    std::filesystem::path flv;
};

void putBigEndian(Bytes& out, uint32_t value, int bytes)
{
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8)
        out.push_back(uint8_t(value >> shift));
}

// An FLV file of video tags a tenth of a second apart, each body as given.
Bytes flvOf(const std::vector<Bytes>& bodies)
{
    Bytes flv = {'F', 'L', 'V', 1, 1, 0, 0, 0, 9, 0, 0, 0, 0};
    for (size_t i = 0; i < bodies.size(); ++i) {
        flv.push_back(9);
        putBigEndian(flv, uint32_t(bodies[i].size()), 3);
        putBigEndian(flv, uint32_t(i * 100), 3);
        putBigEndian(flv, 0, 4);
        flv.insert(flv.end(), bodies[i].begin(), bodies[i].end());
        putBigEndian(flv, uint32_t(11 + bodies[i].size()), 4);
    }
    return flv;
}

// How a case's stream is made and judged: ffmpeg's encoder of testsrc, or
// the key frames of the project's VP6 writer; the codec of the video
// character; whether a movie's frame keeps the FLV frame byte (screen
// video reads its frame type there); whether ffmpeg's pictures carry alpha
// to lay over the stage; the PSNR the shown pictures must reach (99: equal).
// ffmpeg's test pattern moves, so each of its pictures is also strictly
// nearest its own decoding; the VP6 writer's pictures are one flat grey,
// alike in every frame, so there only the picture itself is judged.
struct VideoCase {
    const char* name;
    const char* encoder;
    int32_t codec;
    int32_t width;
    int32_t height;
    bool keepsFrameByte;
    bool alpha;
    double minimumPsnr;
};

constexpr int32_t kPictures = 10;
constexpr uint32_t kBackground = 0x3366cc;

const VideoCase kVideoCases[] = {
    {"Sorenson", "flv1", 2, 64, 48, false, false, 40},
    {"ScreenVideo", "flashsv", 3, 100, 60, true, false, 99},
    {"Vp6", nullptr, 4, 64, 48, false, false, 99},
    {"Vp6WithAlpha", nullptr, 5, 64, 48, false, true, 99},
};

class VideoStreamMovieTest : public StreamSoundMovieTest, public ::testing::WithParamInterface<VideoCase> {
protected:
    VideoStream encodedStream(const VideoCase& c)
    {
        VideoStream stream{{}, folder / "video.flv"};
        const std::string encode = "ffmpeg -v error -y -f lavfi -i testsrc=size=" + std::to_string(c.width) + "x"
                                   + std::to_string(c.height) + ":rate=10 -t 1 -c:v " + c.encoder + " -f flv "
                                   + stream.flv.string();
        EXPECT_EQ(std::system(encode.c_str()), 0) << encode;
        for (const Bytes& body : flvVideoBodies(readFile(stream.flv)))
            stream.frames.emplace_back(body.begin() + (c.keepsFrameByte ? 0 : 1), body.end());
        return stream;
    }

    // Key frames at different quantizers, coded at the displayed size, all
    // of the same flat picture (no coefficient is coded, so the quantizer
    // never shows); in the FLV file each behind its frame byte and a zero
    // size adjustment.
    VideoStream writtenVp6Stream(const VideoCase& c)
    {
        VideoStream stream{{}, folder / "video.flv"};
        std::vector<Bytes> bodies;
        for (int32_t i = 0; i < kPictures; ++i) {
            const vp6write::KeyFrame frame{c.width / 16, c.height / 16, 6 * i};
            stream.frames.push_back(c.alpha ? vp6write::keyFrameWithAlpha(frame) : vp6write::keyFrame(frame));
            Bytes body = {uint8_t(0x10 | c.codec), 0};
            body.insert(body.end(), stream.frames.back().begin(), stream.frames.back().end());
            bodies.push_back(std::move(body));
        }
        const Bytes flv = flvOf(bodies);
        std::ofstream(stream.flv, std::ios::binary).write(reinterpret_cast<const char*>(flv.data()), std::streamsize(flv.size()));
        return stream;
    }

    // ffmpeg's pictures as packed 24-bit RGB, pictures with alpha laid over
    // the stage's background.
    Bytes judgedPictures(const VideoCase& c, const std::filesystem::path& flv)
    {
        if (!c.alpha)
            return ffmpegRgb(flv.string());
        const std::filesystem::path out = folder / "rgba.raw";
        const std::string command = "ffmpeg -v error -y -i " + flv.string() + " -f rawvideo -pix_fmt rgba " + out.string();
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        const Bytes rgba = readFile(out);
        Bytes rgb;
        for (size_t at = 0; at + 4 <= rgba.size(); at += 4) {
            const int alpha = rgba[at + 3];
            for (int k = 0; k < 3; ++k) {
                const int under = int(kBackground >> (16 - 8 * k) & 0xff);
                rgb.push_back(uint8_t((rgba[at + size_t(k)] * alpha + under * (255 - alpha) + 127) / 255));
            }
        }
        return rgb;
    }
};

// Each picture in its frame, beside a PCM stream from the second frame that
// paces the timeline: the program's picture of frame n is within the case's
// PSNR of ffmpeg's decoding of frame n and, for ffmpeg's moving pattern,
// farther from its decoding of every other frame.
TEST_P(VideoStreamMovieTest, EachFrameShowsThePictureFfmpegDecodes)
{
    const VideoCase& c = GetParam();
    const size_t pictureBytes = size_t(c.width) * size_t(c.height) * 3;
    const VideoStream stream = c.encoder ? encodedStream(c) : writtenVp6Stream(c);
    ASSERT_EQ(stream.frames.size(), size_t(kPictures));
    const Bytes judge = judgedPictures(c, stream.flv);
    ASSERT_EQ(judge.size(), kPictures * pictureBytes);

    // The movie stops on its last frame rather than looping back.
    const std::string size = std::to_string(c.width) + "px " + std::to_string(c.height) + "px";
    std::string text = "movie version 8 size " + size + " rate 10\nbackground #3366cc\nvideo 5 frames 10 width "
                       + std::to_string(c.width) + " height " + std::to_string(c.height) + " codec "
                       + std::to_string(c.codec) + "\n";
    for (int32_t i = 0; i < kPictures; ++i) {
        text += "video_frame 5 " + std::to_string(i) + " " + hexOf(stream.frames[size_t(i)]) + "\n";
        text += i == 0 ? "place 5 depth 1 ratio 0\n" : "place depth 1 move ratio " + std::to_string(i) + "\n";
        if (i == 1)
            text += "stream pcm wave saw freq 441 amplitude 12000 rate 44100 samples 44100\n";
        text += "frame\n";
    }
    text += "do_action hex:0700\nframe\n";
    play(build(text), 80, true);
    std::vector<std::filesystem::path> shown;
    for (const auto& entry : std::filesystem::directory_iterator(folder / "png"))
        shown.push_back(entry.path());
    std::sort(shown.begin(), shown.end());
    ASSERT_GE(shown.size(), size_t(kPictures));
    auto psnr = [&](const Bytes& ours, int32_t picture) {
        double squares = 0;
        for (size_t k = 0; k < pictureBytes; ++k) {
            const double d = double(ours[k]) - double(judge[size_t(picture) * pictureBytes + k]);
            squares += d * d;
        }
        return squares == 0 ? 99 : 10 * std::log10(255.0 * 255.0 * double(pictureBytes) / squares);
    };
    for (int32_t i = 0; i < kPictures; ++i) {
        const Bytes ours = ffmpegRgb(shown[size_t(i)].string());
        ASSERT_EQ(ours.size(), pictureBytes) << shown[size_t(i)];
        const double own = psnr(ours, i);
        RecordProperty("psnr_" + std::to_string(i), std::to_string(own));
        for (int32_t j = 0; c.encoder && j < kPictures; ++j) {
            if (j != i)
                EXPECT_LT(psnr(ours, j), own) << shown[size_t(i)].filename() << " is as near picture " << j;
        }
        EXPECT_GE(own, c.minimumPsnr) << shown[size_t(i)].filename();
    }
}

INSTANTIATE_TEST_SUITE_P(Codecs, VideoStreamMovieTest, ::testing::ValuesIn(kVideoCases),
                         [](const ::testing::TestParamInfo<VideoCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace coreplayer
