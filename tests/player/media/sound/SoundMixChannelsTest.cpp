/*
 * Checks which channels a SoundMix accepts, stops, reports as complete and names in its snapshot.
 * The fixture shares one mixer, two silent sounds and two clients between the helpers: channel()
 * only builds a channel, while start() also hands it to the mixer. Results are read from the
 * mixer's channel list, from the client's completion count, or from a channel's own mixer pointer,
 * which is null once it has left the mixer. Every channel built stays in made with a reference of
 * its own, so tests can still inspect it after it was stopped or refused.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "player/media/sound/SoundData.h"
#include "player/media/sound/SoundMix.h"
#include "player/media/sound/SoundMixClient.h"
#include "player/core/player/ObjectAccess.h"
#include "player/media/SoundChannelListener.h"
#include "player/media/sound/SoundDecoder.h"
#include "player/media/sound/SoundDecoderFactory.h"
#include "player/media/sound/SoundData.h"
#include "SoundOutputDouble.h"

namespace {

using namespace coreplayer;

class ChannelsClientDouble : public SoundMixClient {
public:
    bool soundPaused() const override { return false; }
    bool soundMuted() const override { return false; }
    SoundXform globalSoundTransform() const override { return {}; }
    int32_t soundClock() const override { return 0; }
    void soundOutputActive(bool) override {}
    // The reference released here is the one that comes with the completion; the fixture's own is
    // dropped in TearDown.
    void channelCompleted(CSoundChannel* channel) override
    {
        ++completions;
        channel->release();
    }
    int completions = 0;
};

class SoundMixChannels : public ::testing::Test {
protected:
    SoundMixChannels()
    {
        // Both sounds share the same bytes: 4 * 4096 bytes at 4 bytes a frame give a sampleCount
        // of 4096, the limit the in and out point cases are measured against.
        for (SoundData* sound : {&soundA, &soundB}) {
            sound->format = 0x0f;
            sound->data = pcm.data();
            sound->dataLength = static_cast<int32_t>(pcm.size());
            sound->sampleCount = sound->dataLength / 4;
            sound->complete = 1;
        }
    }
    // The mixer has to let go of its channels before the fixture drops the references that kept
    // them alive.
    void TearDown() override
    {
        mixer.stopAll();
        for (CSoundChannel* channel : made)
            channel->release();
    }
    CSoundChannel* channel(SoundData& sound, ChannelsClientDouble& owner)
    {
        auto* c = new CSoundChannel;
        c->player = &owner;
        c->sound = &sound;
        c->scriptStarted = true;
        c->addRef();
        made.push_back(c);
        return c;
    }
    // A refused channel is kept in made as well, so made.back() is the channel of the latest call
    // whether or not it plays.
    bool start(SoundData& sound, int32_t version = 10, uint8_t syncFlags = 0)
    {
        CSoundChannel* c = channel(sound, client);
        c->syncFlags = syncFlags;
        return mixer.startChannel(c, version);
    }
    // A channel that was asked to stop can still be in the list, so it is skipped here rather than
    // counted.
    int playing() const
    {
        int count = 0;
        for (const CSoundChannel* c = mixer.channels(); c; c = c->next)
            count += c->stopRequested ? 0 : 1;
        return count;
    }

    std::vector<uint8_t> pcm = std::vector<uint8_t>(4 * 4096, 0);
    SoundData soundA, soundB;
    ChannelsClientDouble client, other;
    SoundMix mixer{soundtest::SoundOutputDouble::make};
    std::vector<CSoundChannel*> made;
};

TEST_F(SoundMixChannels, ThirtyTwoPlayAtOnceAndStoppingOnesDoNotCount)
{
    for (int i = 0; i < SoundMix::kMaxChannels; ++i)
        ASSERT_TRUE(start(soundA));
    EXPECT_FALSE(start(soundA));
    // Flagging the head leaves it in the list, yet its slot no longer counts: the next start
    // succeeds and the count is back at kMaxChannels.
    mixer.channels()->stopRequested = true;
    EXPECT_TRUE(start(soundA));
    EXPECT_EQ(playing(), SoundMix::kMaxChannels);
}

// Versions 7 and 6 draw on one shared allowance, so a version 6 start is refused once version 7
// has used it up. Version 8 is not bound by that allowance and still starts.
TEST_F(SoundMixChannels, OlderContentHasEightChannelsOfItsKind)
{
    for (int i = 0; i < SoundMix::kOlderContentChannels; ++i)
        ASSERT_TRUE(start(soundA, 7));
    EXPECT_FALSE(start(soundA, 7));
    EXPECT_TRUE(start(soundA, 8));
    EXPECT_FALSE(start(soundA, 6));
}

TEST_F(SoundMixChannels, SyncFlagsStopTheSoundOrKeepASecondCopyOut)
{
    ASSERT_TRUE(start(soundA));
    ASSERT_TRUE(start(soundA));
    ASSERT_TRUE(start(soundB));
    // Flag 1 refuses a start while the same sound plays, and flag 0 sets no condition. Flag 2
    // stops the sound's channels and starts nothing, hence the false result. Of two soundA and two
    // soundB channels, two remain, after which flag 1 lets soundA in again.
    EXPECT_FALSE(start(soundA, 10, 1));
    EXPECT_TRUE(start(soundB, 10, 0));
    EXPECT_FALSE(start(soundA, 10, 2));
    EXPECT_FALSE(mixer.isSoundDataPlaying(&soundA));
    EXPECT_EQ(playing(), 2);
    EXPECT_TRUE(start(soundA, 10, 1));
}

TEST_F(SoundMixChannels, NothingBetweenTheInAndOutPointsStartsNothing)
{
    struct Case {
        int32_t inPoint, outPoint;
        bool starts;
    };
    // The out point is exclusive: 100 to 101 holds one frame and starts, 100 to 100 holds none. An
    // in point of 4096 equals the sampleCount, so nothing is left to play, while a negative in
    // point is accepted.
    const Case cases[] = {
        {0, INT32_MAX, true}, {100, 101, true},      {100, 100, false},
        {200, 100, false},    {4096, INT32_MAX, false}, {-5, 10, true},
    };
    for (const Case& c : cases) {
        CSoundChannel* ch = channel(soundA, client);
        ch->inPoint = c.inPoint;
        ch->outPoint = c.outPoint;
        EXPECT_EQ(mixer.startChannel(ch, 10), c.starts) << c.inPoint << ".." << c.outPoint;
    }
}

TEST_F(SoundMixChannels, OnlyAChannelEndingByItselfIsReportedComplete)
{
    // With 100 frames soundA runs out inside the first mixed buffer, while soundB with its 4096
    // would not.
    soundA.sampleCount = 100;
    ASSERT_TRUE(start(soundA));
    ASSERT_TRUE(start(soundB));
    // Channels are listed in starting order, so this is the soundB channel. It leaves without a
    // completion, which is why the count below is 1 and not 2.
    mixer.channels()->next->stop();
    std::vector<int16_t> out(2 * SoundMix::kBufferFrames);
    mixer.mixBuffer(0, out.data());
    mixer.removeStoppedChannels();
    EXPECT_EQ(client.completions, 1);
    EXPECT_EQ(mixer.channels(), nullptr);
}

TEST_F(SoundMixChannels, StopFamiliesStopTheirOwnChannels)
{
    ASSERT_TRUE(start(soundA));
    ASSERT_TRUE(start(soundB));
    ASSERT_TRUE(mixer.startChannel(channel(soundA, other), 10));
    // This takes both of the client's channels and leaves the soundA channel of the other player.
    // stopSoundData then takes that one, as it goes by the sound and not by the player. Neither
    // call reports a completion.
    mixer.stopChannelsOfPlayer(&client);
    EXPECT_EQ(playing(), 1);
    EXPECT_EQ(mixer.channels()->player, &other);
    mixer.stopSoundData(&soundA);
    EXPECT_EQ(mixer.channels(), nullptr);
    EXPECT_EQ(client.completions + other.completions, 0);
}

TEST_F(SoundMixChannels, StreamFramePositionCountsHeardFramesInTimelineFrames)
{
    struct Case {
        int32_t format, samplesPerBlock, playedFrames, lastBufferTime, now;
        bool starved;
        int32_t frame;
    };
    // The expected frame is the played frames, plus the time since lastBufferTime at 44100 a
    // second, divided by the block length and rounded to nearest. 5513 / 3675 is just over 1.5 and
    // gives 2; 3675 plus 100 ms (4410) is 8085, or 2.2 blocks, and gives 2. A block of 1837 in
    // format 0x0b lasts 3674 output frames: 11025 plus 63 ms (2778) gives 3.76, so 4. When starved
    // the elapsed time is left out, which gives 3.
    const Case cases[] = {
        {0x0f, 0, 5000, 0, 0, false, 0},
        {0x0f, 3675, 0, 0, 0, false, 0},
        {0x0f, 3675, 3675, 100, 100, false, 1},
        {0x0f, 3675, 3675 * 2 - 1837, 100, 100, false, 2},
        {0x0f, 3675, 3675, 100, 200, false, 2},
        {0x0b, 1837, 3675 * 3, 100, 163, false, 4},
        {0x0b, 1837, 3675 * 3, 100, 163, true, 3},
    };
    for (const Case& c : cases) {
        soundB.format = c.format;
        soundB.samplesPerBlock = c.samplesPerBlock;
        ASSERT_TRUE(start(soundB));
        CSoundChannel* ch = made.back();
        // Setting the playback state by hand spares the test from mixing and playing real buffers.
        ch->playedFrames = c.playedFrames;
        ch->lastBufferTime = c.lastBufferTime;
        ch->starved = c.starved;
        EXPECT_EQ(ch->streamFramePosition(c.now), c.frame) << c.samplesPerBlock << " " << c.playedFrames;
        ch->stop();
        // A stopped channel reports 0 even though its playedFrames are still set.
        EXPECT_EQ(ch->streamFramePosition(c.now), 0);
    }
}

} // namespace

namespace {

using namespace coreplayer;

// Can stop the channel from inside the refill callback, so the mixer's walk over its channels must
// survive the current one leaving the list.
class RefillListenerDouble : public SoundChannelListener {
public:
    void soundChannelCompleted(CSoundChannel&) override { ++completions; }
    void refillScriptSamples(CSoundChannel& channel) override
    {
        ++refills;
        if (stopWhenAsked)
            channel.stop();
    }
    int completions = 0;
    int refills = 0;
    bool stopWhenAsked = false;
};

TEST_F(SoundMixChannels, ADeferredChannelStartsOnceItsFormatIsKnown)
{
    struct Case {
        const char* name;
        uint8_t syncFlags;
        bool otherPlays;
        bool plays;
    };
    const Case cases[] = {
        {"plain", 0, false, true},
        {"one copy, none playing", 1, false, true},
        {"one copy, one playing", 1, true, false},
    };
    for (const Case& c : cases) {
        mixer.stopAll();
        if (c.otherPlays)
            ASSERT_TRUE(start(soundA));
        // A separate record, so its format can change without touching soundA.
        SoundData later = soundA;
        later.format = 0;
        CSoundChannel* deferred = channel(later, client);
        deferred->startDeferred = true;
        deferred->syncFlags = c.syncFlags;
        // The start succeeds although the format is still 0; the channel merely waits, and a
        // startDeferredChannels call made too early leaves it waiting.
        ASSERT_TRUE(mixer.startChannel(deferred, 10)) << c.name;
        mixer.startDeferredChannels(&client);
        EXPECT_TRUE(deferred->startDeferred) << c.name;
        later.format = 0x0f;
        // The one-copy rule goes by the sound record, so the channel must point at soundA itself
        // to clash with the copy already playing. It is then refused and stays deferred.
        if (c.otherPlays)
            deferred->sound = &soundA;
        mixer.startDeferredChannels(&client);
        EXPECT_EQ(deferred->mixer != nullptr, c.plays) << c.name;
        EXPECT_EQ(deferred->startDeferred, !c.plays) << c.name;
        // The channel may still point at later, which goes out of scope with this iteration.
        mixer.stopAll();
    }
}

TEST_F(SoundMixChannels, OnlyThePlayersOwnScriptFedChannelsAreAskedForSamples)
{
    SoundData fed = soundA;
    fed.format = kSoundCodecScriptSamples | 0x0f;
    RefillListenerDouble listener;
    CSoundChannel* own = channel(fed, client);
    CSoundChannel* others = channel(fed, other);
    // One listener serves these two channels and the plain one started below. A single refill
    // therefore shows that neither the other player's channel nor the client's channel with an
    // ordinary format was asked.
    for (CSoundChannel* c : {own, others}) {
        c->listener = &listener;
        c->decoder = createSoundDecoder(nullptr, kSoundCodecRawNative);
        ASSERT_TRUE(mixer.startChannel(c, 10));
    }
    ASSERT_TRUE(start(soundA));
    made.back()->listener = &listener;
    mixer.startDeferredChannels(&client);
    EXPECT_EQ(listener.refills, 1);
    // The second round asks once more, and the channel stops itself during that call. The other
    // two play on.
    listener.stopWhenAsked = true;
    mixer.startDeferredChannels(&client);
    EXPECT_EQ(listener.refills, 2);
    EXPECT_EQ(own->mixer, nullptr);
    EXPECT_EQ(playing(), 2);
}

} // namespace

namespace {

using namespace coreplayer;

class CountingPlatformDecoders : public PlatformSoundDecoders {
public:
    std::unique_ptr<SoundDecoder> createSoundDecoder(int32_t codec) override
    {
        asked.push_back(codec);
        // The coreplayer:: prefix is needed because the plain name would find this member function
        // instead of the free one. A null result makes the mixer fall back on its own decoder,
        // which is how soundA still starts below.
        return codec == kSoundCodecMuLaw ? coreplayer::createSoundDecoder(nullptr, kSoundCodecRawNative) : nullptr;
    }
    std::vector<int32_t> asked;
};

TEST_F(SoundMixChannels, ThePlatformsDecodersAreAskedFirst)
{
    CountingPlatformDecoders platform;
    SoundMix::installPlatformDecoders(&platform);
    SoundData muLaw = soundA;
    muLaw.format = kSoundCodecMuLaw | 0x0f;
    EXPECT_TRUE(start(soundA));
    EXPECT_TRUE(start(muLaw));
    // The installed pointer outlives the mixer fixture's tests unless it is cleared, and platform
    // is a local. The soundB start that follows adds nothing to asked.
    SoundMix::installPlatformDecoders(nullptr);
    EXPECT_TRUE(start(soundB));
    EXPECT_EQ(platform.asked, (std::vector<int32_t>{kSoundCodecRawNative, kSoundCodecMuLaw}));
}

} // namespace

namespace {

using namespace coreplayer;

// A sandbox that may access itself and the sandboxes it was given.
class SandboxDouble : public AccessContext {
public:
    // Access runs one way: a sandbox listed in reaches gains no access in return. A null target
    // matches nothing here and so counts as out of reach.
    bool mayAccess(const AccessContext* target) const override
    {
        return target == this || std::find(reaches.begin(), reaches.end(), target) != reaches.end();
    }
    std::vector<const AccessContext*> reaches;
};

TEST_F(SoundMixChannels, SandboxesDecideWhichChannelsStopAllStopsAndWhichAreInaccessible)
{
    SandboxDouble caller, trusting, stranger;
    caller.reaches = {&trusting};
    struct Made {
        const AccessContext* source;
        ChannelsClientDouble* owner;
        bool stops;
    };
    // A channel stops only if its source is within the caller's reach and its owner is the given
    // player. The last case passes the first condition but fails the second.
    const Made cases[] = {
        {&caller, &client, true},
        {&trusting, &client, true},
        {&stranger, &client, false},
        {nullptr, &client, false},
        {&caller, &other, false},
    };
    std::vector<CSoundChannel*> started;
    for (const Made& m : cases) {
        CSoundChannel* c = channel(soundA, *m.owner);
        c->sourceContext = m.source;
        ASSERT_TRUE(mixer.startChannel(c, 10));
        started.push_back(c);
    }
    EXPECT_TRUE(mixer.hasInaccessibleChannel(&caller));
    EXPECT_TRUE(mixer.hasInaccessibleChannel(nullptr));
    mixer.stopAccessibleChannels(&caller, &client);
    for (size_t i = 0; i < started.size(); ++i)
        EXPECT_EQ(started[i]->mixer == nullptr, cases[i].stops) << i;
    // A null caller reaches nothing, so the three survivors stay. The two stopChannelsOfObject
    // calls then match the source exactly, whatever the player, and leave the channel without a
    // source, which still counts as inaccessible.
    mixer.stopAccessibleChannels(nullptr, &client);
    EXPECT_EQ(playing(), 3);
    mixer.stopChannelsOfObject(nullptr, &stranger);
    mixer.stopChannelsOfObject(nullptr, &caller);
    EXPECT_EQ(playing(), 1);
    EXPECT_TRUE(mixer.hasInaccessibleChannel(&caller));
    mixer.stopAll();
    EXPECT_FALSE(mixer.hasInaccessibleChannel(&caller));
}

TEST_F(SoundMixChannels, AMoviesStopsReachTheSoundsItDefinedAndTheChannelsItStarted)
{
    // Only the addresses matter: they serve as identities for two movies.
    int movie = 0, otherMovie = 0;
    soundA.owner = &movie;
    ASSERT_TRUE(start(soundA));
    ASSERT_TRUE(start(soundB));
    made.back()->movie = &movie;
    ASSERT_TRUE(start(soundB));
    mixer.stopChannelsOfMovie(nullptr);
    mixer.stopChannelsOfMovie(&otherMovie);
    EXPECT_EQ(playing(), 3);
    // One channel plays a sound the movie owns and another carries the movie itself. This call
    // removes one of them and stopChannelsOfObject the other; the test checks the counts, not
    // which channel goes with which call. Null and the unrelated movie remove none.
    mixer.stopChannelsOfMovie(&movie);
    EXPECT_EQ(playing(), 2);
    mixer.stopChannelsOfObject(&otherMovie, nullptr);
    EXPECT_EQ(playing(), 2);
    mixer.stopChannelsOfObject(&movie, nullptr);
    EXPECT_EQ(playing(), 1);
}

TEST_F(SoundMixChannels, TheSnapshotNamesTheContentOfEachChannelHeard)
{
    SandboxDouble first, second;
    CSoundChannel* a = channel(soundA, client);
    a->ownerContext = &first;
    a->scriptStarted = true;
    CSoundChannel* b = channel(soundB, client);
    b->ownerContext = &second;
    ASSERT_TRUE(mixer.startChannel(a, 10));
    ASSERT_TRUE(mixer.startChannel(b, 10));
    std::vector<int16_t> out(2 * SoundMix::kBufferFrames);
    mixer.mixBuffer(0, out.data());
    EXPECT_EQ(mixer.snapshotOwners()[0], &first);
    EXPECT_EQ(mixer.snapshotOwners()[1], &second);
    // Owners fill the slots in starting order and the slot after the last is null. The sounds are
    // all zero samples, so a channel counts as heard for being mixed, not for being loud.
    EXPECT_EQ(mixer.snapshotOwners()[2], nullptr);
    mixer.stopAll();
    // Mixing with no channel left clears the names from the previous buffer.
    mixer.mixBuffer(1, out.data());
    EXPECT_EQ(mixer.snapshotOwners()[0], nullptr);
}

} // namespace
