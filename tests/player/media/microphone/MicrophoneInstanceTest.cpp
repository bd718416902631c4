/*
 * Runs the microphone instance manager on one fake device and records what reaches publishing
 * streams, local movies and the script side. The fixture layers a device manager over the fake
 * platform and an instance manager over that. The consent and sharing hooks read the fixture's
 * flags when they are called, so a test may flip a flag after make(). Tests that deliver messages
 * or run the capture loop themselves keep consent off, so no capture thread adds anything. What
 * the script side should hear is checked after tick(), which carries it over.
 */
#include "player/media/microphone/MicrophoneInstanceManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "MicrophoneDoubles.h"
#include "player/swf/ScriptPlayer.h"

namespace coreplayer {
namespace {

using mictest::ScriptedInput;

// An input that never has a packet, as a quiet device's queue: each read
// waits a moment like the platform's does.
class IdleInput : public PlatformMicrophone {
public:
    bool open(const MicrophoneInputFormat&) override { return true; }
    void close() override {}
    // Success with no packet means a working device that has nothing ready. Without the sleep a
    // loop polling this input would spin.
    bool read(uint8_t*, bool& gotPacket) override
    {
        gotPacket = false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return true;
    }
};

class OneMicrophonePlatform : public MicrophonePlatform {
public:
    int32_t count() override { return 1; }
    int32_t defaultIndex() override { return 0; }
    std::string nameOf(int32_t) override { return "Microphone"; }
    std::unique_ptr<PlatformMicrophone> createInput(int32_t) override
    {
        // Looked up at each call, so a test can set or swap the factory after the device manager
        // was built over this platform.
        if (makeInput)
            return makeInput();
        return std::make_unique<IdleInput>();
    }
    std::function<std::unique_ptr<PlatformMicrophone>()> makeInput;
};

class RecordingSink : public MicrophonePublishSink {
public:
    bool isPublishing() const override { return publishing; }
    uint32_t streamId() const override { return 7; }
    void sendAudio(MediaMessage* message) override
    {
        // The sink owns a reference to the message it is handed, so id and size are copied out
        // before release() may free it.
        ids.push_back(message->streamId());
        sizes.push_back(message->dataSize());
        message->release();
    }
    bool publishing = true;
    // Its address goes to addPublishSink along with the sink. The instance nulls the slot when it
    // lets the sink go, which is how the tests see that clear() and retireAll() did so.
    void* backSlot = nullptr;
    std::vector<uint32_t> ids;
    std::vector<uint32_t> sizes;
};

// What an instance's script side heard; it outlives the instance, which
// owns the side.
struct Heard {
    bool listening = false;
    std::vector<bool> activities;
    int32_t unavailables = 0;
    std::vector<int32_t> positions;
    std::vector<int32_t> counts;
    std::vector<float> firstValues;
};

class RecordingScriptSide : public MicrophoneScriptSide {
public:
    explicit RecordingScriptSide(Heard& heard) : m_heard(heard) {}
    bool hasScriptObject() const override { return true; }
    bool hasSampleDataListener() const override { return m_heard.listening; }
    void activity(bool active) override { m_heard.activities.push_back(active); }
    void unavailable() override { ++m_heard.unavailables; }
    void sampleData(const float* samples, int32_t count, int32_t position) override
    {
        m_heard.positions.push_back(position);
        m_heard.counts.push_back(count);
        // An empty block has no first sample to read, so 0 is recorded for it.
        m_heard.firstValues.push_back(count > 0 ? samples[0] : 0);
    }

private:
    Heard& m_heard;
};

class MicrophoneInstanceTest : public ::testing::Test {
protected:
    void make(int32_t swfVersion = 12)
    {
        MicrophoneInstanceManager::Hooks hooks;
        // Captures the fixture, not the flag's value: a later change to consent shows at the next
        // call. The SWF version below is copied instead and stays fixed for this manager.
        hooks.consentGranted = [this] { return consent; };
        hooks.mayShare = [this](const MicrophoneInstance&) { return sharing; };
        hooks.playback = [this](ScriptPlayer* movie, MediaMessage* message) {
            // The movie pointer is kept for comparison only. Id and size are taken before the
            // release, as in the sink.
            played.push_back({movie, message->streamId(), message->dataSize()});
            message->release();
        };
        hooks.swfVersion = [swfVersion] { return swfVersion; };
        players = std::make_unique<MicrophoneInstanceManager>(devices, hooks);
    }

    struct Played {
        ScriptPlayer* movie;
        uint32_t streamId;
        uint32_t size;
    };

    mictest::VirtualClock clock;
    OneMicrophonePlatform platform;
    // Members are destroyed in reverse order, so the instances go first, then this manager, then
    // the platform it refers to.
    MicrophoneManager devices{platform};
    bool consent = true;
    bool sharing = true;
    std::vector<Played> played;
    std::unique_ptr<MicrophoneInstanceManager> players;
};

TEST_F(MicrophoneInstanceTest, TheDefaultIsSharedAndAnExplicitIndexGetsItsOwn)
{
    make();
    MicrophoneInstance* first = players->get(-1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(players->get(-1), first);
    MicrophoneInstance* explicitly = players->get(0);
    ASSERT_NE(explicitly, nullptr);
    EXPECT_NE(explicitly, first);
    EXPECT_EQ(&explicitly->device(), &first->device()) << "one device for both";
    EXPECT_EQ(players->get(1), nullptr);
    EXPECT_EQ(players->get(-2), nullptr);
    sharing = false;
    EXPECT_NE(players->get(-1), first) << "a sandbox that may not share gets an instance of its own";
    // The shared default, the explicit index 0 and the unshared default make three. The refused
    // indexes 1 and -2 added none.
    EXPECT_EQ(players->size(), 3u);
}

TEST_F(MicrophoneInstanceTest, CaptureFollowsDemandAndStopsBeforeTheLastConsumerLeaves)
{
    make();
    MicrophoneInstance* instance = players->get(-1);
    RecordingSink a;
    RecordingSink b;
    EXPECT_FALSE(instance->device().capturing());
    instance->addPublishSink(&a, &a.backSlot);
    EXPECT_TRUE(instance->device().capturing());
    instance->addPublishSink(&b, &b.backSlot);
    // The consumers go from two to one here and to none at the next removal. The flag is read
    // right after each call, so the stop has to be done by the time the removal returns.
    instance->removePublishSink(&a);
    EXPECT_TRUE(instance->device().capturing()) << "one publisher is left";
    instance->removePublishSink(&b);
    EXPECT_FALSE(instance->device().capturing());
}

TEST_F(MicrophoneInstanceTest, NoCaptureStartsWithoutConsent)
{
    consent = false;
    make();
    MicrophoneInstance* instance = players->get(-1);
    RecordingSink publisher;
    Heard side;
    side.listening = true;
    instance->setScriptSide(std::make_unique<RecordingScriptSide>(side));
    instance->addPublishSink(&publisher, &publisher.backSlot);
    EXPECT_FALSE(instance->device().capturing()) << "neither publishing nor a sample listener opens the input";
    consent = true;
    // Flipping the consent flag notifies nobody. The publisher and the listener are already
    // waiting, and this call makes the manager weigh their demand again.
    players->updateDemand(instance->device(), false);
    EXPECT_TRUE(instance->device().capturing());
    players->clear();
    // The device is looked up anew because clear() destroyed the instance, while the device stays
    // with its manager.
    EXPECT_FALSE(devices.find(0)->capturing());
    EXPECT_EQ(publisher.backSlot, nullptr);
}

TEST_F(MicrophoneInstanceTest, PublishersAndLocalPlayersEachGetTheMessageAndOnlyLocalOnesTheTrailer)
{
    // A publisher is about to be attached, and with consent that would start the input. Denied,
    // the messages made below are the only ones delivered.
    consent = false;
    make();
    MicrophoneInstance* instance = players->get(-1);
    Heard side;
    instance->setScriptSide(std::make_unique<RecordingScriptSide>(side));
    RecordingSink publisher;
    RecordingSink stopped;
    stopped.publishing = false;
    ScriptPlayer movie(nullptr);
    void* movieSlot = nullptr;
    instance->addPublishSink(&publisher, &publisher.backSlot);
    instance->addPublishSink(&stopped, &stopped.backSlot);
    instance->addPlaybackTarget(&movie, &movieSlot);

    MediaMessage* message = MediaMessage::create(65);
    message->setDataSize(65);
    message->data()[0] = 0x52;
    instance->deliverMessage(message, 1234);
    ASSERT_EQ(publisher.sizes.size(), 1u);
    // 65 bytes go in and 65 reach the server, while the movie gets 65 + 20 = 85, so the trailer
    // must not show in the publisher's message.
    EXPECT_EQ(publisher.sizes[0], 65u) << "servers get the coded audio alone";
    EXPECT_EQ(publisher.ids[0], 7u);
    EXPECT_TRUE(stopped.sizes.empty());
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].movie, &movie);
    EXPECT_EQ(played[0].size, 65u + 20u);
    // The same delivery carried id 7 to the publisher, so the id is set for each receiver and not
    // once for the message.
    EXPECT_EQ(played[0].streamId, 0xFFFFFFu);

    // Called on the instance itself, this sends no closing message: the publisher's count is still
    // 1 after both the retirement and the late delivery.
    instance->retire();
    MediaMessage* late = MediaMessage::create(1);
    late->setDataSize(1);
    instance->deliverMessage(late, 1300);
    EXPECT_EQ(publisher.sizes.size(), 1u) << "a retired instance passes nothing on";
}

TEST_F(MicrophoneInstanceTest, ARetiredInstanceSaysUnavailableOnceAndGoesThatTick)
{
    // The two sides of the boundary: a version 11 movie is told nothing, a version 12 movie gets
    // one event. The instance goes in both cases.
    for (int32_t version : {11, 12}) {
        SCOPED_TRACE(version);
        make(version);
        MicrophoneInstance* instance = players->get(-1);
        Heard side;
        instance->setScriptSide(std::make_unique<RecordingScriptSide>(side));
        players->retireAll();
        players->tick();
        EXPECT_EQ(side.unavailables, version > 11 ? 1 : 0);
        EXPECT_EQ(players->size(), 0u);
        players->tick();
        EXPECT_EQ(side.unavailables, version > 11 ? 1 : 0);
    }
}

TEST_F(MicrophoneInstanceTest, RetiringEndsTheTalkOfEveryStreamAndMovieWithOneEmptyMessage)
{
    consent = false;
    make();
    MicrophoneInstance* instance = players->get(-1);
    Heard side;
    instance->setScriptSide(std::make_unique<RecordingScriptSide>(side));
    RecordingSink publisher;
    ScriptPlayer movie(nullptr);
    void* movieSlot = nullptr;
    instance->addPublishSink(&publisher, &publisher.backSlot);
    instance->addPlaybackTarget(&movie, &movieSlot);
    players->retireAll();
    // No tick has run yet, so the empty message is sent from within retireAll().
    ASSERT_EQ(publisher.sizes.size(), 1u);
    EXPECT_EQ(publisher.sizes[0], 0u);
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].size, 0u) << "no transform trailer on an empty message";
    EXPECT_EQ(publisher.backSlot, nullptr) << "the publishing streams are let go";
    players->retireAll();
    EXPECT_EQ(played.size(), 1u) << "once";
}

TEST_F(MicrophoneInstanceTest, ActivityAndRawSamplesReachTheScriptSideAtTheTick)
{
    consent = false;
    make();
    ScriptedInput::Record record;
    ScriptedInput* input = nullptr;
    platform.makeInput = [&]() -> std::unique_ptr<PlatformMicrophone> {
        auto made = std::make_unique<ScriptedInput>(record, &clock, 3, [](int32_t, int16_t* samples, int32_t count) {
            for (int32_t i = 0; i < count; ++i)
                samples[i] = int16_t(16384 - i);
        });
        // The device will own the input. This plain pointer lets the test hook onRead later and is
        // valid only while that input lives.
        input = made.get();
        return made;
    };
    MicrophoneInstance* instance = players->get(-1);
    Heard side;
    side.listening = true;
    instance->setScriptSide(std::make_unique<RecordingScriptSide>(side));
    ScriptPlayer movie(nullptr);
    void* slot = nullptr;
    instance->addPlaybackTarget(&movie, &slot);
    CoreMicrophone& device = instance->device();
    EXPECT_TRUE(device.sampleDataWanted());
    // The capture runs here, a tick after each packet but the first.
    bool ticking = false;
    // The old factory is copied into the capture before the assignment replaces it. Calling
    // platform.makeInput from inside would call this lambda again without end.
    platform.makeInput = [&, previous = platform.makeInput]() {
        auto made = previous();
        input->onRead = [&](int32_t packet) {
            // At the first read nothing has been captured, so a tick would have no samples to hand
            // over.
            if (packet > 0)
                players->tick();
            ticking = true;
        };
        return made;
    };
    // Runs to its end on the test's own thread, so the ticks inside onRead and the checks below
    // need no locking.
    device.captureLoop();
    EXPECT_TRUE(ticking);
    ASSERT_EQ(side.activities.size(), 1u);
    EXPECT_TRUE(side.activities[0]);
    ASSERT_EQ(side.positions.size(), 2u);
    EXPECT_EQ(side.positions[0], 0);
    // The first block held samples 0 to 255, so the second starts at 256: positions count samples,
    // not packets.
    EXPECT_EQ(side.positions[1], 256);
    EXPECT_EQ(side.counts[0], 256);
    // The first 16-bit sample is 16384, and 16384 / 32768 = 0.5 as a float.
    EXPECT_FLOAT_EQ(side.firstValues[0], 0.5f);
}

} // namespace
} // namespace coreplayer
