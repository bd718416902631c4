// A movie that plays a microphone back itself: the movie holds one
// microphone at a time, a second one takes the place of the first, turning
// loop back off undoes only the microphone's own, and the messages play
// through the movie's own live audio playout, which stays while the same
// source feeds it and goes when the source lets the movie go or the movie
// goes.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "player/core/PlayerFixture.h"
#include "player/media/SpeakerOutputBuffer.h"
#include "player/media/live/SpeakerManager.h"
#include "player/media/live/StreamSpeaker.h"
#include "player/media/microphone/MicrophoneInstanceManager.h"
#include "player/net/rtmp/MediaMessage.h"
#include "player/swf/ScriptPlayer.h"

namespace coreplayer {
namespace {

// Devices whose inputs are never opened: the test delivers the messages.
class OneDevice final : public MicrophonePlatform {
public:
    int32_t count() override { return 1; }
    int32_t defaultIndex() override { return 0; }
    std::string nameOf(int32_t) override { return "Microphone"; }
    // No input is ever needed, since the consent hook in SetUp refuses every capture.
    std::unique_ptr<PlatformMicrophone> createInput(int32_t) override { return nullptr; }
};

// What the speakers' outputs were given.
struct Played {
    int32_t outputs = 0;
    int32_t buffers = 0;
};

class RecordingOutput final : public SpeakerOutput {
public:
    // Counting at construction makes outputs the number the factory has built, so a rise from 1 to
    // 2 means a new playout and an unchanged count means the old one was kept.
    explicit RecordingOutput(Played& played) : m_played(played) { ++m_played.outputs; }
    bool open() override { return true; }
    void stop() override {}
    void close() override {}
    void pause() override { m_paused = true; }
    void resume() override { m_paused = false; }
    bool isPaused() const override { return m_paused; }
    // Only the count matters. The buffer is neither kept nor played, so registering buffers can do
    // nothing as well.
    void enqueue(SpeakerOutputBuffer*) override { ++m_played.buffers; }
    void registerBuffer(SpeakerOutputBuffer*) override {}
    void unregisterBuffer(SpeakerOutputBuffer*) override {}

private:
    Played& m_played;
    bool m_paused = false;
};

// 10 ms of 16-bit mono PCM at 44 kHz.
MediaMessage* pcmMessage()
{
    // 44100 samples a second for 10 ms is 441 samples of two bytes each, and one leading byte
    // comes before them: 883 bytes in all.
    constexpr uint32_t kBytes = 1 + 441 * 2;
    MediaMessage* message = MediaMessage::create(kBytes);
    message->setDataSize(kBytes);
    std::memset(message->data(), 0, kBytes);
    message->data()[0] = 0x3E;
    // Steps through the samples from byte 1 and writes the second byte of each pair, leaving the
    // first at zero. The last round has i = 881 and writes byte 882, the end of the buffer.
    for (uint32_t i = 1; i < kBytes; i += 2)
        message->data()[i + 1] = uint8_t(i);
    return message;
}

class MoviePlayoutTest : public PlayerFixture {
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        // The speaker manager is shared by the whole process and this factory captures the
        // fixture, so TearDown has to take it out again before the fixture goes.
        SpeakerManager::process().installOutputFactory(
            [this](SpeakerOutputOwner&) { return std::make_unique<RecordingOutput>(played); });
        // The playback hook stays unset here, so loop back goes to the movie's own playout and not
        // to a recorder in the test.
        MicrophoneInstanceManager::Hooks hooks;
        // The test delivers; no capture thread runs.
        hooks.consentGranted = [] { return false; };
        players = std::make_unique<MicrophoneInstanceManager>(devices, hooks);
    }
    void TearDown() override
    {
        // The instances go first, while the player and the output factory are still there. The
        // base fixture is torn down last.
        players.reset();
        SpeakerManager::process().installOutputFactory(nullptr);
        PlayerFixture::TearDown();
    }

    OneDevice platform;
    MicrophoneManager devices{platform};
    Played played;
    std::unique_ptr<MicrophoneInstanceManager> players;
};

TEST_F(MoviePlayoutTest, AMovieLoopsBackOneMicrophoneAtATimeThroughItsOwnPlayout)
{
    ScriptPlayer movie(player);
    MicrophoneInstance* first = players->get(-1);
    // Index -1 and index 0 give two instances of the one device, enough to let two microphones
    // compete for the same movie.
    MicrophoneInstance* second = players->get(0);
    ASSERT_NE(first, second);

    first->setLoopBack(&movie, true);
    first->setLoopBack(&movie, true);
    EXPECT_EQ(movie.loopbackSource(), first);
    EXPECT_EQ(first->demand(), 1) << "set twice, listed once";

    first->deliverMessage(pcmMessage(), 100);
    StreamSpeaker* playout = movie.audioPlayout();
    ASSERT_NE(playout, nullptr);
    first->deliverMessage(pcmMessage(), 110);
    EXPECT_EQ(movie.audioPlayout(), playout) << "the same source keeps its playout";
    EXPECT_EQ(played.outputs, 1);
    EXPECT_EQ(played.buffers, 2) << "each message decoded into a buffer of the movie's output";

    second->setLoopBack(&movie, true);
    EXPECT_EQ(movie.loopbackSource(), second);
    EXPECT_EQ(first->demand(), 0) << "the movie left the first microphone";
    EXPECT_EQ(second->demand(), 1);
    // Choosing a microphone creates no playout. It stays null until the second one delivers its
    // message below.
    EXPECT_EQ(movie.audioPlayout(), nullptr) << "the first one's playout went with it";

    // Turning off compares the movie's current source with the caller. The source is the second
    // instance by now, so this call must leave both the slot and the second one's demand alone.
    first->setLoopBack(&movie, false);
    EXPECT_EQ(movie.loopbackSource(), second) << "another microphone's loop back stays";
    EXPECT_EQ(second->demand(), 1);

    second->deliverMessage(pcmMessage(), 120);
    EXPECT_NE(movie.audioPlayout(), nullptr);
    second->setLoopBack(&movie, false);
    EXPECT_EQ(movie.loopbackSource(), nullptr);
    EXPECT_EQ(second->demand(), 0);
    EXPECT_EQ(movie.audioPlayout(), nullptr);
}

TEST_F(MoviePlayoutTest, AMovieThatGoesLeavesItsMicrophoneAndAMicrophoneThatGoesClearsTheMovie)
{
    MicrophoneInstance* instance = players->get(-1);
    {
        ScriptPlayer movie(player);
        instance->setLoopBack(&movie, true);
        instance->deliverMessage(pcmMessage(), 100);
        EXPECT_EQ(instance->demand(), 1);
    }
    // The movie's destructor took it off the instance's list. Left there, the next delivery would
    // go to a dead pointer.
    EXPECT_EQ(instance->demand(), 0) << "the gone movie is no longer played to";

    ScriptPlayer movie(player);
    instance->setLoopBack(&movie, true);
    instance->deliverMessage(pcmMessage(), 100);
    ASSERT_NE(movie.audioPlayout(), nullptr);
    // The opposite order of the scope above: here the instance dies first, and the movie must not
    // be left with a pointer to it.
    players->clear();
    EXPECT_EQ(movie.loopbackSource(), nullptr) << "the slot is cleared with the instance";
    EXPECT_EQ(movie.audioPlayout(), nullptr);
}

TEST_F(MoviePlayoutTest, ATimelinesPlayoutIsKeptForItsSourceAndMadeAnewForAnother)
{
    ScriptPlayer movie(player);
    // The two ints serve as identities through their addresses. Their values play no part.
    int sourceA = 0;
    int sourceB = 0;
    movie.attachAudio(pcmMessage(), &sourceA);
    StreamSpeaker* playout = movie.audioPlayout();
    ASSERT_NE(playout, nullptr);
    EXPECT_TRUE(movie.playsAudioOf(&sourceA));
    movie.attachAudio(pcmMessage(), &sourceA);
    EXPECT_EQ(movie.audioPlayout(), playout);
    EXPECT_EQ(played.outputs, 1);
    // A changed source replaces the playout even without a detach in between, which is why the
    // output count goes from 1 to 2.
    movie.attachAudio(pcmMessage(), &sourceB);
    EXPECT_TRUE(movie.playsAudioOf(&sourceB));
    EXPECT_FALSE(movie.playsAudioOf(&sourceA));
    EXPECT_EQ(played.outputs, 2) << "another source gets a playout of its own";
    movie.detachAudio();
    EXPECT_EQ(movie.audioPlayout(), nullptr);

    // A timeline of no player has nowhere to play.
    ScriptPlayer orphan(nullptr);
    // The message must still be accepted without a player, and no playout may come of it.
    orphan.attachAudio(pcmMessage(), &sourceA);
    EXPECT_EQ(orphan.audioPlayout(), nullptr);
}

} // namespace
} // namespace coreplayer
