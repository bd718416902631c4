/*
 * Opens, reads and closes microphone inputs over a source that never delivers, and checks what
 * this does to the audio session's category and speaker override. The fixture installs its own
 * session first, then initializes the session module and registers its route listener, so that
 * route changes made on the session reach the module. The module's mode and the counted wait are
 * shared by the whole process, so they are set again where a test depends on them.
 */
#include <gtest/gtest.h>

#include <memory>

#include "host/audiosession/AudioSession.h"
#include "platform/ios/media/AudioQueueMicrophone.h"
#include "platform/ios/media/AudioSessionModule.h"
#include "tests/platform/ios/media/CountedInputWait.h"
#include "player/media/SoundOutputMixer.h"

namespace {

using coreplayer::AudioQueueMicrophone;
using coreplayer::MicrophoneInputFormat;
using coreplayer::SoundOutputMixer;
using host::AudioSession;
using host::AudioSessionCategory;
using vyr::AudioSessionModule;

// A source with nothing ever due.
class QuietSource : public host::AudioInputSource {
public:
    bool start(int32_t, int32_t) override { return true; }
    void stop() override {}
    bool read(uint8_t*, size_t, size_t& got) override
    {
        // Zero bytes with a true result means that nothing is due yet; it is not a failure.
        got = 0;
        return true;
    }
};

class MicrophoneSessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AudioSession::install(&session);
        AudioSessionModule::initialize();
        AudioSessionModule::registerRouteChangeListener();
    }
    void TearDown() override
    {
        // The module outlives the test, so it goes back to media mode while the session is still
        // installed.
        AudioSessionModule::applyPlaybackMode(SoundOutputMixer::kMedia, 0);
        AudioSession::install(nullptr);
    }
    std::unique_ptr<AudioQueueMicrophone> openInput()
    {
        auto input = std::make_unique<AudioQueueMicrophone>(std::make_unique<QuietSource>(), &mictest::countInputWait);
        MicrophoneInputFormat format;
        // EXPECT and not ASSERT, because a failing ASSERT returns no value and this function has
        // to return the input.
        EXPECT_TRUE(input->open(format));
        return input;
    }

    AudioSession session;
};

TEST_F(MicrophoneSessionTest, TheLastInputToCloseGivesTheSessionBackToTheModesCategory)
{
    for (int32_t mode : {SoundOutputMixer::kMedia, SoundOutputMixer::kVoice}) {
        SCOPED_TRACE(mode);
        AudioSessionModule::applyPlaybackMode(mode, 0);
        auto first = openInput();
        auto second = openInput();
        EXPECT_EQ(AudioSessionModule::activeInputs(), 2);
        EXPECT_EQ(session.category(), AudioSessionCategory::kPlayAndRecord);
        // Applying the mode again while inputs are open must not take the category from them.
        AudioSessionModule::applyPlaybackMode(mode, 0);
        EXPECT_EQ(session.category(), AudioSessionCategory::kPlayAndRecord) << "a recording input keeps it";
        first->close();
        EXPECT_EQ(session.category(), AudioSessionCategory::kPlayAndRecord);
        // Destroying an input without calling close() also gives it up, so the count goes 2, 1, 0.
        // Only at 0 does the mode decide: playback for media, play-and-record for voice.
        second.reset();
        EXPECT_EQ(AudioSessionModule::activeInputs(), 0);
        EXPECT_EQ(session.category(),
                  mode == SoundOutputMixer::kMedia ? AudioSessionCategory::kPlayback : AudioSessionCategory::kPlayAndRecord);
        first->close();
        EXPECT_EQ(AudioSessionModule::activeInputs(), 0) << "closing twice counts once";
    }
}

TEST_F(MicrophoneSessionTest, HeadphonesTakeTheSpeakerOverrideAwayWhileRecording)
{
    AudioSessionModule::applyPlaybackMode(SoundOutputMixer::kMedia, 0);
    auto input = openInput();
    EXPECT_TRUE(session.speakerOverride());
    // The override holds only while sound would go to the built-in receiver: headphones end it,
    // and their removal brings it back with the input still open.
    session.changeRoute("Headphones", AudioSession::kRouteNewDeviceAvailable);
    EXPECT_TRUE(AudioSessionModule::headphonesConnected());
    EXPECT_FALSE(session.speakerOverride());
    session.changeRoute(AudioSession::kBuiltInReceiver, AudioSession::kRouteOldDeviceUnavailable);
    EXPECT_FALSE(AudioSessionModule::headphonesConnected());
    EXPECT_TRUE(session.speakerOverride());
}

TEST_F(MicrophoneSessionTest, AReadWithNothingDueWaits20MsAndReportsNoPacket)
{
    auto input = openInput();
    // The total adds up over the whole process, so it is cleared just before the read that is
    // measured.
    mictest::g_inputWaitMs = 0;
    uint8_t buffer[512];
    // Starts as true so that the false checked below can only come from the read.
    bool got = true;
    EXPECT_TRUE(input->read(buffer, got));
    EXPECT_FALSE(got);
    EXPECT_EQ(mictest::g_inputWaitMs, AudioQueueMicrophone::kIdleWaitMs);
    input->close();
    EXPECT_FALSE(input->read(buffer, got)) << "a closed input has failed";
}

} // namespace
