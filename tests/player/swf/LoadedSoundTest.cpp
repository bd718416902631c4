// MP3 files loaded as sounds: the event sound becomes a movie of one sound
// definition that the tag reader makes a sound of, decoded as ffmpeg decodes
// the same file; a streaming sound becomes stream-sound blocks frame by
// frame, read here byte by byte; an ID3v2 tag before the frames is passed
// over, and the sound target hears the ID3 data.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "player/display/SCharacter.h"
#include "player/media/sound/Mp3FrameHeader.h"
#include "player/media/sound/Mp3SoundDecoder.h"
#include "player/swf/LoadedSoundMovie.h"
#include "player/swf/Mp3StreamConverter.h"
#include "player/swf/SoundTarget.h"
#include "player/swf/SwfStream.h"
#include "player/swf/TagTestSupport.h"

namespace coreplayer::test {
namespace {

Bytes mp3Fixture(const std::string& name)
{
    std::ifstream in(std::string(VYR_MP3_FIXTURES) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in.good()) << name;
    return vyr::test::streamBytes<Bytes>(in);
}

// An ID3v2 tag whose text holds a false sync byte, before the frames.
Bytes withId3Prefix(const Bytes& mp3)
{
    static const char kText[] = "TIT2\0\0\0\x06\0\0\0Tone\xff\xfb";
    const std::string text(kText, sizeof kText - 1);
    Bytes tagged = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, uint8_t(text.size())};
    tagged.insert(tagged.end(), text.begin(), text.end());
    tagged.insert(tagged.end(), mp3.begin(), mp3.end());
    return tagged;
}

uint32_t u16At(const uint8_t* at) { return at[0] | at[1] << 8; }
uint32_t u32At(const uint8_t* at) { return at[0] | at[1] << 8 | at[2] << 16 | uint32_t(at[3]) << 24; }

class RecordingSoundTarget : public SoundTarget {
public:
    void reportId3(Id3Report mode, const uint8_t* data, int32_t length) override
    {
        reports.push_back({mode, Bytes(data, data + length)});
    }
    std::vector<std::pair<int32_t, Bytes>> reports;
};

// The frames of the file from its first one: what the movies carry.
struct Frames {
    Bytes bytes;
    int32_t count = 0;
};
Frames framesOf(const Bytes& mp3)
{
    Frames frames;
    const int32_t first = findMp3FramePair(mp3.data(), int32_t(mp3.size()));
    EXPECT_GE(first, 0);
    frames.bytes.assign(mp3.begin() + first, mp3.end());
    for (size_t at = 0; at + 4 <= frames.bytes.size(); ++frames.count) {
        Mp3FrameInfo info;
        if (!parseMp3FrameHeader(frames.bytes.data() + at, info))
            break;
        at += size_t(info.frameBits / 8);
    }
    return frames;
}

class LoadedSoundTest : public TagFixture {
protected:
    // A sound load of the file, all of it arrived.
    ScriptPlayer* loadSound(const Bytes& file, SoundTarget* target)
    {
        ScriptPlayer* movie = newMovie();
        movie->setTagHost(host.get());
        movie->setRequestFlags(ScriptPlayer::kRequestSoundObject);
        movie->setSoundTarget(target);
        movie->receiveBytes(file.data(), int32_t(file.size()), true);
        movie->endOfStream();
        return movie;
    }
};

TEST_F(LoadedSoundTest, TheHeaderVersionOfAMadeMovieIsAtLeast6)
{
    const int32_t cases[][2] = {{1, 6}, {5, 6}, {6, 6}, {7, 7}, {8, 8}, {10, 10}};
    for (const auto& c : cases)
        EXPECT_EQ(LoadedSoundMovie::headerVersion(c[0]), c[1]) << c[0];
}

// The sample count at 44.1 kHz against ffmpeg's decoding of the whole file
// (16-bit samples, every frame decoded).
TEST_F(LoadedSoundTest, AnEventSoundBecomesOneSoundDefinitionOfTheFilesFramesAt44kHz)
{
    const struct {
        const char* name;
        int32_t channels;
        int32_t rate;
    } cases[] = {{"stereo-44100", 2, 44100}, {"stereo-22050", 2, 22050}, {"mono-8000", 1, 8000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes mp3 = mp3Fixture(std::string(c.name) + ".mp3");
        const Bytes file = withId3Prefix(mp3);
        const double theirFrames = double(mp3Fixture(std::string(c.name) + ".ffmpeg.raw").size() / 2 / size_t(c.channels));

        SwfWriter out;
        LoadedSoundMovie::write(file.data(), int32_t(file.size()), 10, out);
        const uint8_t* at = out.data();
        ASSERT_GE(out.length(), 8);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(at), 3), "FWS");
        EXPECT_EQ(at[3], 10);
        EXPECT_EQ(u32At(at + 4), uint32_t(out.length()));
        // RECT (0, 20, 0, 20) in fields of 15 bits: 65 bits, 9 bytes.
        const uint8_t rect[] = {0x78, 0x00, 0x00, 0x02, 0x80, 0x00, 0x00, 0x0a, 0x00};
        EXPECT_EQ(Bytes(at + 8, at + 17), Bytes(std::begin(rect), std::end(rect)));
        EXPECT_EQ(u16At(at + 17), 0x0c00u) << "12 frames a second";
        EXPECT_EQ(u16At(at + 19), 1u);
        EXPECT_EQ(u16At(at + 21), 1022u * 64 + 63) << "the long form";
        const uint8_t* body = at + 27;
        EXPECT_EQ(u32At(at + 23), uint32_t(out.length() - 27));
        EXPECT_EQ(u16At(body), 1u);
        EXPECT_EQ(body[2], 0x2f);
        EXPECT_EQ(u32At(body + 3), uint32_t(theirFrames * 44100 / c.rate + 0.5));
        EXPECT_EQ(u16At(body + 7), 0u);
        EXPECT_EQ(Bytes(body + 9, out.data() + out.length()), framesOf(file).bytes) << "from the first frame pair on";
    }
}

TEST_F(LoadedSoundTest, TheLoadedSoundIsMadeByTheTagReaderAndDecodesAsFfmpegDecodesTheFile)
{
    const Bytes mp3 = mp3Fixture("stereo-44100.mp3");
    RecordingSoundTarget target;
    const Bytes file = withId3Prefix(mp3);
    ScriptPlayer* movie = loadSound(file, &target);
    EXPECT_EQ(dispatchAll(*movie), TagDispatcher::kWaiting) << "no End tag";
    ASSERT_FALSE(player->life().aborting);

    SCharacter* sound = movie->findCharacter(LoadedSoundMovie::kSoundId);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->kind, SCharacter::kSound);
    EXPECT_EQ(sound->tagCode, 1022);
    const SoundData* record = sound->definedSound();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->format & 0xff, 0x2f);

    SoundData playing = *record;
    Mp3SoundDecoder decoder;
    decoder.open(&playing, true, true);
    std::vector<int16_t> ours;
    std::vector<int16_t> buffer(2048);
    for (int32_t got; (got = decoder.decode(buffer.data(), 1024, 0)) > 0;)
        ours.insert(ours.end(), buffer.begin(), buffer.begin() + got * 2);
    const Bytes raw = mp3Fixture("stereo-44100.ffmpeg.raw");
    const size_t theirs = raw.size() / 2;
    ASSERT_GT(ours.size(), theirs - 1152 * 2) << "all but the last frame, which libmad leaves";
    ASSERT_LE(ours.size(), theirs);
    int32_t largest = 0;
    for (size_t i = 0; i < ours.size(); ++i)
        largest = std::max(largest, std::abs(ours[i] - int16_t(raw[2 * i] | raw[2 * i + 1] << 8)));
    EXPECT_LE(largest, 2);

    ASSERT_EQ(target.reports.size(), 1u);
    EXPECT_EQ(target.reports[0].first, SoundTarget::kWholeFile);
    EXPECT_EQ(target.reports[0].second, file);
}

// The movie's stream blocks read back: the header and SoundStreamHead, then
// for each MPEG frame a ShowFrame and a block (the first frame after a block
// of zeros as long as it), the End tag at the finish.
struct StreamMovie {
    uint8_t version = 0;
    uint32_t rateWord = 0;
    uint32_t frameCount = 0;
    Bytes head;
    std::vector<uint32_t> blockSamples;
    std::vector<Bytes> blocks;
    int32_t showFrames = 0;
    bool ended = false;
};

StreamMovie readStreamMovie(const Bytes& movie)
{
    StreamMovie read;
    read.version = movie[3];
    SwfStream stream;
    stream.attachRaw(movie.data(), 8, int32_t(movie.size()));
    SRECT frame;
    stream.readRect(frame);
    EXPECT_EQ(frame.xmax, 200);
    EXPECT_EQ(frame.ymax, 200);
    read.rateWord = stream.readU16();
    read.frameCount = stream.readU16();
    for (;;) {
        const int code = stream.readTagHeader(int32_t(movie.size()), nullptr);
        if (code < 0)
            break;
        const uint8_t* body = movie.data() + stream.position();
        const int32_t length = stream.tagEnd() - stream.position();
        if (code == 18)
            read.head.assign(body, body + length);
        else if (code == 1)
            ++read.showFrames;
        else if (code == 19) {
            EXPECT_EQ(u16At(body), u16At(body + 2)) << "the sample count twice";
            read.blockSamples.push_back(u16At(body));
            read.blocks.emplace_back(body + 4, body + length);
        } else if (code == 0) {
            read.ended = true;
            break;
        }
        stream.setPosition(stream.tagEnd());
    }
    return read;
}

Bytes convertInChunks(Mp3StreamConverter& converter, const Bytes& file, size_t chunk, SoundTarget* target,
                      int32_t movieVersion = 8)
{
    Bytes movie;
    for (size_t at = 0; at < file.size(); at += chunk) {
        const size_t n = std::min(chunk, file.size() - at);
        converter.convert(file.data() + at, int32_t(n), movieVersion, target);
        movie.insert(movie.end(), converter.data(), converter.data() + converter.length());
    }
    converter.finish();
    movie.insert(movie.end(), converter.data(), converter.data() + converter.length());
    return movie;
}

TEST_F(LoadedSoundTest, AStreamedSoundBecomesOneBlockPerFrameInEveryChunking)
{
    const struct {
        const char* name;
        uint32_t samples[3];  // of the first three frames at 44.1 kHz
    } files[] = {{"stereo-44100.mp3", {1152, 1152, 1152}},
                 {"stereo-22050.mp3", {1152, 1152, 1152}},
                 {"mono-8000.mp3", {3175, 3175, 3175}}};
    for (const auto& f : files) {
        const Bytes file = withId3Prefix(mp3Fixture(f.name));
        const Frames frames = framesOf(file);
        for (size_t chunk : {size_t(1), size_t(417), size_t(1 << 20)}) {
            SCOPED_TRACE(std::string(f.name) + " in chunks of " + std::to_string(chunk));
            Mp3StreamConverter converter;
            const StreamMovie read = readStreamMovie(convertInChunks(converter, file, chunk, nullptr));
            EXPECT_EQ(read.version, 8);
            EXPECT_EQ(read.frameCount, 1000u);
            ASSERT_EQ(read.head.size(), 6u);
            EXPECT_EQ(read.head[0], 0x2f);
            EXPECT_EQ(read.head[1], 0x2f);
            EXPECT_EQ(u16At(read.head.data() + 2), f.samples[0]);
            EXPECT_EQ(u16At(read.head.data() + 4), 0u);
            EXPECT_EQ(read.showFrames, frames.count);
            ASSERT_EQ(int32_t(read.blocks.size()), frames.count + 1);
            EXPECT_EQ(read.blocks[0], Bytes(read.blocks[1].size(), 0)) << "zeros as long as the first frame";
            Bytes joined;
            for (size_t i = 1; i < read.blocks.size(); ++i)
                joined.insert(joined.end(), read.blocks[i].begin(), read.blocks[i].end());
            EXPECT_EQ(joined, frames.bytes);
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(read.blockSamples[size_t(i) + 1], f.samples[i]) << i;
            EXPECT_TRUE(read.ended);
            EXPECT_EQ(converter.frames(), frames.count);
            const double interval = converter.frameIntervalMs();
            EXPECT_GT(interval, 0);
            EXPECT_EQ(read.rateWord, uint32_t(int32_t(1000 / interval)) * 256) << "the whole frames a second";
        }
    }
}

// The end of the last whole tag of the movie's first `length` bytes.
int32_t wholeTagsEnd(const Bytes& movie, int32_t length, int32_t* showFrames)
{
    SwfStream stream;
    stream.attachRaw(movie.data(), 8, length);
    SRECT frame;
    stream.readRect(frame);
    stream.readU16();
    stream.readU16();
    int32_t end = stream.position();
    *showFrames = 0;
    while (stream.readTagHeader(length, nullptr) >= 0) {
        if (stream.tagEnd() > length)
            break;
        *showFrames += stream.tagCode() == 1;
        stream.setPosition(stream.tagEnd());
        end = stream.position();
    }
    return end;
}

// A streamed sound's load turns each chunk into the next frames of its
// movie at once, the bytes the converter writes for the same chunks: the
// header is read from the first of them, and the timeline reads every tag
// that is whole as soon as it is in. The end of the load ends the movie.
// With the file's size known the image is made once, a fifth larger, and
// the frames are counted as they come; without, the image grows with the
// chunks and counts as whole, the timeline waiting at the tag not yet in.
TEST_F(LoadedSoundTest, AStreamedLoadBringsItsFramesAsTheyArrive)
{
    const Bytes file = withId3Prefix(mp3Fixture("stereo-44100.mp3"));
    constexpr size_t kChunk = 3000;
    for (const bool sized : {true, false}) {
        SCOPED_TRACE(sized ? "size known" : "size unknown");
        ScriptPlayer* movie = newMovie();
        Mp3StreamConverter judge;
        const Bytes expected = convertInChunks(judge, file, kChunk, nullptr, movie->swfVersion());
        const StreamMovie read = readStreamMovie(expected);
        movie->setTagHost(host.get());
        movie->setRequestFlags(ScriptPlayer::kRequestStreamSound);
        if (sized)
            movie->setBytesTotal(int32_t(file.size()));
        for (size_t at = 0; at < file.size(); at += kChunk) {
            movie->receiveBytes(file.data() + at, int32_t(std::min(kChunk, file.size() - at)), true);
            const int32_t loaded = movie->bytesLoaded();
            ASSERT_LE(size_t(loaded), expected.size());
            ASSERT_TRUE(movie->image());
            ASSERT_EQ(Bytes(movie->image(), movie->image() + loaded), Bytes(expected.begin(), expected.begin() + loaded))
                << "after " << at + kChunk << " bytes";
            if (loaded <= 20)
                continue;
            int32_t showFrames = 0;
            const int32_t end = wholeTagsEnd(expected, loaded, &showFrames);
            EXPECT_EQ(movie->framesLoaded(), sized ? showFrames : ScriptPlayer::kAllFramesLoaded);
            EXPECT_EQ(dispatchAll(*movie), TagDispatcher::kWaiting);
            EXPECT_EQ(movie->stream().position(), end) << "after " << at + kChunk << " bytes";
        }
        movie->endOfStream();
        EXPECT_EQ(Bytes(movie->image(), movie->image() + movie->bytesLoaded()), expected);
        EXPECT_EQ(dispatchAll(*movie), TagDispatcher::kEnded);
        EXPECT_DOUBLE_EQ(movie->frameRate(), read.rateWord / 256.0);
        EXPECT_DOUBLE_EQ(movie->frameInterval(), judge.frameIntervalMs());
        EXPECT_EQ(movie->frameCount(), Mp3StreamConverter::kFrameCount);
        movie->release();
    }
}

// Layer III frames at 320 kbit/s and 32 kHz are 1440 bytes long; every one
// of them is a frame of the stream.
TEST_F(LoadedSoundTest, FramesOfTheLargestBitRatesAreTakenWhole)
{
    const uint8_t header[] = {0xff, 0xfb, 0xe8, 0xc4};
    Mp3FrameInfo info;
    ASSERT_TRUE(parseMp3FrameHeader(header, info));
    ASSERT_EQ(info.frameBits / 8, 1440);
    Bytes file;
    for (int i = 0; i < 4; ++i) {
        file.insert(file.end(), std::begin(header), std::end(header));
        file.resize(file.size() + 1436, uint8_t(i + 1));
    }
    Mp3StreamConverter converter;
    const StreamMovie read = readStreamMovie(convertInChunks(converter, file, 1000, nullptr));
    ASSERT_EQ(read.blocks.size(), 5u);
    for (size_t i = 1; i < read.blocks.size(); ++i) {
        EXPECT_EQ(read.blocks[i].size(), 1440u);
        EXPECT_EQ(read.blocks[i].back(), uint8_t(i));
    }
}

TEST_F(LoadedSoundTest, TheSoundTargetHearsTheStreamStartThenTheLast128BytesHeld)
{
    const Bytes file = withId3Prefix(mp3Fixture("short-stereo-44100.mp3"));
    RecordingSoundTarget target;
    Mp3StreamConverter converter;
    const size_t chunk = 100;
    convertInChunks(converter, file, chunk, &target);
    ASSERT_GE(target.reports.size(), 2u);
    EXPECT_EQ(target.reports[0].first, SoundTarget::kStreamStart);
    EXPECT_EQ(target.reports[0].second, Bytes(file.begin(), file.begin() + chunk));
    EXPECT_EQ(target.reports[1].first, SoundTarget::kStreamTail) << "the ring holds 128 bytes after the second chunk";
    EXPECT_EQ(target.reports[1].second, Bytes(file.begin() + 72, file.begin() + 200));
    for (size_t i = 1; i < target.reports.size(); ++i)
        EXPECT_EQ(target.reports[i].first, SoundTarget::kStreamTail);
}

} // namespace
} // namespace coreplayer::test
