// A timeline's streaming sound: the SoundStreamHead's format, the channel the
// first SoundStreamBlock starts where the timeline stands, the pump that
// feeds the channel the blocks ahead of the frames (and starts the sounds it
// passes), the wait for data after the stream ran dry, and the MP3 skip of a
// block's seek after a resynchronisation.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TagTestSupport.h"
#include "player/core/player/CorePlayer.h"
#include "player/display/DisplayList.h"
#include "player/media/CSoundChannel.h"
#include "player/media/sound/SoundMix.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/ScriptThread.h"
#include "player/swf/StreamSoundState.h"
#include "tests/player/media/sound/SoundOutputDouble.h"

namespace coreplayer::test {
namespace {

constexpr int32_t kMixFrames = 1024;

class StreamSoundTest : public TagFixture {
protected:
    void SetUp() override
    {
        TagFixture::SetUp();
        list = hold(DisplayList::create(player));
        SoundMix::shutdownProcessMixer();
        SoundMix::installOutputFactory(soundtest::SoundOutputDouble::make);
    }
    void TearDown() override
    {
        if (SoundMix* mixer = SoundMix::processMixer())
            mixer->stopAll();
        SoundMix::shutdownProcessMixer();
        SoundMix::installOutputFactory(nullptr);
        TagFixture::TearDown();
    }

    static CSoundChannel* streamChannel(ScriptThread& thread)
    {
        const StreamSoundState* state = thread.existingStreamSoundState();
        return state ? state->channel : nullptr;
    }
    // One call of the pump, as the mixer makes it for the stream's channel.
    static bool pump(ScriptThread& thread) { return thread.pumpStreamSound(*streamChannel(thread)); }
    // The mixer's channels that play defined sounds, not streams.
    static int32_t eventChannels()
    {
        int32_t n = 0;
        SoundMix* mixer = SoundMix::processMixer();
        for (const CSoundChannel* c = mixer ? mixer->channels() : nullptr; c; c = c->next)
            n += c->fetchBlock ? 0 : 1;
        return n;
    }
    // The left channel of the next buffers the mixer makes.
    static std::vector<int16_t> mixLeft(int32_t buffers)
    {
        std::vector<int16_t> left;
        std::vector<int16_t> out(2 * kMixFrames);
        for (int32_t i = 0; i < buffers; ++i) {
            SoundMix::processMixer()->mixBuffer(i % 2, out.data());
            for (int32_t f = 0; f < kMixFrames; ++f)
                left.push_back(out[2 * size_t(f)]);
        }
        return left;
    }

    DisplayList* list = nullptr;
};

// The walk over a built movie's tags (uncompressed): each tag's code, body and end.
struct FileTag {
    int code;
    size_t body;
    size_t end;
};

std::vector<FileTag> fileTags(const Bytes& movie)
{
    const int rectBits = movie[8] >> 3;
    size_t at = 8 + (5 + 4 * size_t(rectBits) + 7) / 8 + 4;
    std::vector<FileTag> tags;
    while (at + 2 <= movie.size()) {
        const int word = movie[at] | movie[at + 1] << 8;
        size_t length = word & 0x3f;
        size_t body = at + 2;
        if (length == 0x3f) {
            length = movie[body] | movie[body + 1] << 8 | movie[body + 2] << 16 | size_t(movie[body + 3]) << 24;
            body += 4;
        }
        tags.push_back({word >> 6, body, body + length});
        at = body + length;
    }
    return tags;
}

// 16-bit little-endian samples of every stream block, in order.
std::vector<int16_t> blockSamples(const Bytes& movie)
{
    std::vector<int16_t> samples;
    for (const FileTag& tag : fileTags(movie)) {
        for (size_t i = tag.body; tag.code == 19 && i + 1 < tag.end; i += 2)
            samples.push_back(static_cast<int16_t>(movie[i] | movie[i + 1] << 8));
    }
    return samples;
}

std::string repeated(const char* line, int32_t n)
{
    std::string out;
    for (int32_t i = 0; i < n; ++i)
        out += line;
    return out;
}

TEST_F(StreamSoundTest, AStreamStartsAtTheSampleOfTheFrameTheTimelineStandsAt)
{
    const struct {
        const char* format;
        int32_t samplesPerBlock;
        int32_t framesBefore;
        int32_t startSample;
    } cases[] = {
        // 44 kHz 16-bit stereo, from frame 10.
        {"63", 1470, 11, 14700},
        // 5.5 kHz: a block's samples count eight times at the mixer's rate.
        {"51", 184, 11, 184 * 8 * 10},
        {"59", 735, 11, 735 * 2 * 10},
        // The first two frames start at the beginning.
        {"63", 1470, 0, 0},
        {"63", 1470, 1, 0},
    };
    for (const auto& c : cases) {
        const std::string text = std::string("movie version 8 rate 30\nstream_head playback 15 format ") + c.format
                                 + " samples " + std::to_string(c.samplesPerBlock) + "\n" + repeated("frame\n", c.framesBefore)
                                 + "stream_block hex:00000000\nframe\n";
        ScriptPlayer* movie = startOn(list, text, false);
        movie->seekToFrame(c.framesBefore, false);
        CSoundChannel* channel = streamChannel(*movie);
        ASSERT_NE(channel, nullptr) << text;
        EXPECT_EQ(channel->playedFrames, c.startSample) << text;
        EXPECT_EQ(channel->sound->samplesPerBlock, c.samplesPerBlock);
        EXPECT_EQ(movie->existingStreamSoundState()->framesCounted, c.framesBefore - 1);
        EXPECT_TRUE(player->streamSoundTimelines().contains(movie));
        movie->stop();
        EXPECT_EQ(streamChannel(*movie), nullptr);
        EXPECT_FALSE(player->streamSoundTimelines().contains(movie));
        // A movie's own timeline waits for data before its stream plays again.
        EXPECT_TRUE(movie->existingStreamSoundState()->resumePending);
    }
}

TEST_F(StreamSoundTest, NothingStartsAStreamOrASoundWhereSoundsMayNotPlay)
{
    enum Gate { kNone, kStopped, kMovieDisabled, kPlayerDisabled, kSeeking };
    const struct {
        const char* name;
        Gate gate;
        const char* format;
        bool streams;
        int32_t sounds;
    } cases[] = {
        {"free", kNone, "63", true, 1},
        {"timeline stopped", kStopped, "63", false, 1},
        {"movie's sounds disabled", kMovieDisabled, "63", false, 0},
        {"player's sound off", kPlayerDisabled, "63", false, 1},
        {"seeking past the frame", kSeeking, "63", false, 0},
        // Nellymoser is the last codec a stream may have; A-law is past it.
        {"nellymoser", kNone, "98", true, 1},
        {"a-law", kNone, "114", false, 1},
    };
    for (const auto& c : cases) {
        const std::string text = std::string("movie version 8 rate 30\nsound 10 pcm wave sine freq 440 rate 22050 samples 2205\n")
                                 + "stream_head playback 15 format " + c.format + " samples 735\nframe\n"
                                 + "stream_block hex:00000000\nstart_sound 10\nframe\nframe\n";
        ScriptPlayer* movie = startOn(list, text, false);
        movie->setSoundsDisabled(c.gate == kMovieDisabled);
        player->sound().enabled = c.gate != kPlayerDisabled;
        if (c.gate == kStopped)
            movie->stop();
        if (c.gate == kSeeking)
            movie->seekToFrame(2, true);
        else
            movie->seekToFrame(1, false);
        EXPECT_EQ(streamChannel(*movie) != nullptr, c.streams) << c.name;
        // A stream that plays leaves its StartSound to the pump.
        EXPECT_EQ(eventChannels(), c.streams ? 0 : c.sounds) << c.name;
        SoundMix::processMixer()->stopAll();
        movie->stopStreamSound();
    }
    player->sound().enabled = true;
}

TEST_F(StreamSoundTest, ThePumpFeedsTheBlocksAndStartsTheSoundsItPassesOnce)
{
    const std::string text = "movie version 8 size 20px 20px rate 10\n"
                             "sound 10 pcm wave sine freq 440 rate 22050 samples 22050\n"
                             "stream pcm wave saw freq 441 amplitude 12000 rate 44100 samples 13230\n"
                             "frame\nstart_sound 10\nframe\nframe\n";
    const Bytes bytes = describedMovieBytes(text);
    ScriptPlayer* movie = arrive(bytes);
    movie->setDisplayList(list);
    movie->setLevel(nextLevel++);
    movie->seekToFrame(0, false);
    ASSERT_NE(streamChannel(*movie), nullptr);
    // The timeline passes the StartSound while the stream plays: it waits
    // for the pump.
    movie->seekToFrame(2, false);
    EXPECT_EQ(eventChannels(), 0);

    // The pump passes the StartSound in the fifth buffer; the mixer's
    // thread leaves it to the player's.
    const std::vector<int16_t> heard = mixLeft(5);
    EXPECT_EQ(eventChannels(), 0);
    const std::vector<int16_t> sent = blockSamples(bytes);
    ASSERT_EQ(sent.size(), 13230u);
    // The first buffer fades in; the rest are the stream's alone.
    for (size_t i = kMixFrames; i < heard.size(); ++i)
        ASSERT_EQ(heard[i], sent[i]) << i;
    movie->runPassedStreamTags();
    EXPECT_EQ(eventChannels(), 1);
    mixLeft(9);
    movie->runPassedStreamTags();
    EXPECT_EQ(eventChannels(), 1);
    // After the End tag the stream is silent and has ended.
    EXPECT_TRUE(movie->existingStreamSoundState()->ended);
    EXPECT_FALSE(pump(*movie));
}

// A StartSound the pump passed but the player has not run yet: the stream's
// stop starts it; a reset drops it with the stream.
TEST_F(StreamSoundTest, TheSoundsThePumpPassedStartWhenTheStreamStopsNotWhenItResets)
{
    const std::string text = "movie version 8 size 20px 20px rate 10\n"
                             "sound 10 pcm wave sine freq 440 rate 22050 samples 22050\n"
                             "stream pcm wave saw freq 441 amplitude 12000 rate 44100 samples 13230\n"
                             "frame\nstart_sound 10\nframe\nframe\n";
    const struct {
        const char* name;
        bool reset;
        int32_t started;
    } cases[] = {{"stopped", false, 1}, {"reset", true, 0}};
    for (const auto& c : cases) {
        ScriptPlayer* movie = arrive(describedMovieBytes(text));
        movie->setDisplayList(list);
        movie->setLevel(nextLevel++);
        movie->seekToFrame(0, false);
        ASSERT_NE(streamChannel(*movie), nullptr) << c.name;
        mixLeft(5);
        EXPECT_EQ(movie->existingStreamSoundState()->passedTags.size(), 1u) << c.name;
        if (c.reset)
            movie->resetStreamSound();
        else
            movie->stopStreamSound();
        EXPECT_EQ(eventChannels(), c.started) << c.name;
        EXPECT_TRUE(movie->existingStreamSoundState()->passedTags.empty()) << c.name;
        movie->runPassedStreamTags();
        EXPECT_EQ(eventChannels(), c.started) << c.name;
        SoundMix::processMixer()->stopAll();
    }
}

// A pump that picked the channel up before the stream stopped still fills
// it; the channel has left the mixer before the timeline lets go of it.
TEST_F(StreamSoundTest, APumpUnderWayWhenTheStreamStopsFeedsTheChannelItWasHanded)
{
    const std::string text = "movie version 8 size 20px 20px rate 10\n"
                             "stream pcm wave saw freq 441 amplitude 12000 rate 44100 samples 13230\n"
                             "frame\nframe\nframe\n";
    ScriptPlayer* movie = arrive(describedMovieBytes(text));
    movie->setDisplayList(list);
    movie->setLevel(nextLevel++);
    movie->seekToFrame(0, false);
    CSoundChannel* channel = streamChannel(*movie);
    ASSERT_NE(channel, nullptr);
    channel->addRef();
    movie->stopStreamSound();
    EXPECT_EQ(streamChannel(*movie), nullptr);
    EXPECT_EQ(channel->mixer, nullptr);
    EXPECT_EQ(SoundMix::processMixer()->channels(), nullptr);
    EXPECT_TRUE(movie->pumpStreamSound(*channel));
    EXPECT_EQ(channel->blockAvailable, 4410);
    channel->release();
}

TEST_F(StreamSoundTest, AStreamAloneIsHeardSampleForSample)
{
    const std::string text = "movie version 8 size 20px 20px rate 10\n"
                             "stream pcm wave saw freq 441 amplitude 12000 rate 44100 samples 13230\n"
                             "frame\nframe\nframe\n";
    const Bytes bytes = describedMovieBytes(text);
    ScriptPlayer* movie = arrive(bytes);
    movie->setDisplayList(list);
    movie->setLevel(nextLevel++);
    movie->seekToFrame(0, false);
    const std::vector<int16_t> heard = mixLeft(14);
    const std::vector<int16_t> sent = blockSamples(bytes);
    for (size_t i = kMixFrames; i < sent.size(); ++i)
        ASSERT_EQ(heard[i], sent[i]) << i;
    for (size_t i = sent.size(); i < heard.size(); ++i)
        ASSERT_EQ(heard[i], 0) << i;
    // From the frame before the first block, past the three frame ends.
    EXPECT_EQ(movie->existingStreamSoundState()->framesCounted, 2);
}

// A movie still arriving: the pump runs dry at the first tag not all there
// and serves again once the frames of the sound buffer's lead have arrived
// past it, or the whole file has.
TEST_F(StreamSoundTest, ADryStreamWaitsForTheBufferTimesFramesOfData)
{
    const struct {
        const char* rate;
        int32_t bufferTime;
        int32_t leadFrames;
    } cases[] = {
        {"10", 5, 50},
        {"10", 1, 10},
        {"24", 1, 24},
    };
    for (const auto& c : cases) {
        const std::string text = std::string("movie version 8 size 20px 20px rate ") + c.rate + "\n"
                                 + "stream_head playback 15 format 63 samples 100\n"
                                 + repeated("stream_block hex:00000000\nframe\n", 80);
        const Bytes bytes = describedMovieBytes(text);
        std::vector<size_t> frameEnds;
        for (const FileTag& tag : fileTags(bytes)) {
            if (tag.code == 1)
                frameEnds.push_back(tag.end);
        }
        player->sound().bufferTime = c.bufferTime;
        // Two frames arrive; the pump passes them and runs dry.
        ScriptPlayer* movie = arrive(bytes, int64_t(frameEnds[1]));
        movie->setDisplayList(list);
        movie->setLevel(nextLevel++);
        movie->seekToFrame(0, false);
        ASSERT_NE(streamChannel(*movie), nullptr) << c.rate;
        EXPECT_TRUE(pump(*movie));
        EXPECT_TRUE(pump(*movie));
        EXPECT_FALSE(pump(*movie));
        const StreamSoundState& state = *movie->existingStreamSoundState();
        EXPECT_TRUE(state.resumePending);
        ASSERT_EQ(state.framesCounted, 1);
        // Frame by frame up to the lead past the frames counted.
        size_t arrived = frameEnds[1];
        for (size_t frame = 2; movie->framesLoaded() < state.framesCounted + c.leadFrames; ++frame) {
            EXPECT_FALSE(pump(*movie)) << c.rate << " " << c.bufferTime << " " << movie->framesLoaded();
            movie->receiveBytes(bytes.data() + arrived, int32_t(frameEnds[frame] - arrived), true);
            arrived = frameEnds[frame];
        }
        EXPECT_EQ(movie->framesLoaded(), state.framesCounted + c.leadFrames);
        EXPECT_TRUE(pump(*movie)) << c.rate << " " << c.bufferTime;
        EXPECT_FALSE(state.resumePending);
        movie->stopStreamSound();
    }
    player->sound().bufferTime = 5;
}

TEST_F(StreamSoundTest, AMovieThatHasAllArrivedResumesWithoutWaiting)
{
    const std::string text = "movie version 8 size 20px 20px rate 10\nstream_head playback 15 format 63 samples 100\n"
                             + repeated("stream_block hex:00000000\nframe\n", 4);
    ScriptPlayer* movie = startOn(list, text, false);
    movie->stop();
    movie->play(false);
    movie->seekToFrame(1, false);
    ASSERT_NE(streamChannel(*movie), nullptr);
    EXPECT_TRUE(movie->existingStreamSoundState()->resumePending);
    // Its 4 frames are fewer than the lead, but no more will come.
    EXPECT_TRUE(pump(*movie));
}

// The timeline marks the stream for resynchronisation when it plays again
// or seeks exactly; the pump clears the mark.
TEST_F(StreamSoundTest, PlayingAgainOrAnExactSeekResynchronisesTheStream)
{
    const std::string text = "movie version 8 rate 30\nstream_head playback 47 format 47 samples 1152\n"
                             + repeated("stream_block hex:fffb9064 mp3 1152 0\nframe\n", 4);
    ScriptPlayer* movie = startOn(list, text, false);
    ASSERT_NE(streamChannel(*movie), nullptr);
    StreamSoundState& state = *movie->streamSoundState();
    EXPECT_TRUE(pump(*movie));
    EXPECT_FALSE(state.resync);
    movie->play(false);
    EXPECT_TRUE(state.resync);
    state.resync = false;
    movie->seekToFrame(3, false);
    movie->seekToFrame(1, true);
    EXPECT_TRUE(state.resync);
}

// After a resynchronisation the first MP3 block that holds frames has its
// seek skipped: the channel plays that many frames fewer.
TEST_F(StreamSoundTest, AnMp3BlockDropsItsSeekAfterAResynchronisation)
{
    const struct {
        const char* name;
        bool resync;
        int32_t samples;
        int32_t seek;
        int32_t available;
        bool pendingAfter;
    } cases[] = {
        {"seek skipped", true, 1152, 576, 576, false},
        {"not resynchronised", false, 1152, 576, 1152, false},
        {"empty block", true, 0, 0, 0, false},
        {"empty block with a seek", true, 0, 300, 0, true},
        {"negative seek", true, 1152, -200, 1352, true},
    };
    for (const auto& c : cases) {
        const std::string text = "movie version 8 rate 30\nstream_head playback 47 format 47 samples 1152\n"
                                 "stream_block hex:fffb9064 mp3 "
                                 + std::to_string(c.samples) + " " + std::to_string(c.seek) + "\nframe\n"
                                 + "stream_block hex:fffb9064 mp3 1152 100\nframe\n";
        ScriptPlayer* movie = startOn(list, text, false);
        CSoundChannel* channel = streamChannel(*movie);
        ASSERT_NE(channel, nullptr) << c.name;
        StreamSoundState& state = *movie->streamSoundState();
        const uint32_t flagsBefore = movie->flags();
        state.resync = c.resync;
        state.skipPending = false;
        EXPECT_TRUE(pump(*movie));
        EXPECT_EQ(channel->blockAvailable, c.available) << c.name;
        EXPECT_EQ(channel->gapFrames, c.seek) << c.name;
        EXPECT_TRUE(channel->gapPending);
        EXPECT_FALSE(state.resync) << c.name;
        EXPECT_EQ(state.skipPending, c.pendingAfter) << c.name;
        // The pump keeps to the stream's state: the timeline's flags are the player's.
        EXPECT_EQ(movie->flags(), flagsBefore) << c.name;
        // A skip left pending falls on the next block with frames.
        EXPECT_TRUE(pump(*movie));
        EXPECT_EQ(channel->blockAvailable, c.pendingAfter ? 1152 - 100 : 1152) << c.name;
        movie->stopStreamSound();
    }
}

} // namespace
} // namespace coreplayer::test
