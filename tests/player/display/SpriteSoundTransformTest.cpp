// The sounds a timeline starts play under the sound transforms of its sprite
// and of the sprites and movie roots around it, below the stage, after the
// player's own; a timeline without a display object plays under its
// streaming sound's transform.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "player/core/PlayerFixture.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/media/CSoundChannel.h"
#include "player/media/sound/SoundData.h"
#include "player/media/sound/SoundMix.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/ScriptThread.h"
#include "player/swf/StreamSoundState.h"
#include "tests/player/media/sound/SoundOutputDouble.h"

namespace coreplayer {
namespace {

constexpr int32_t kFrames = SoundMix::kBufferFrames;
constexpr int32_t kStereo16At44k = 0x0f;
constexpr int16_t kLeft = 8000;
constexpr int16_t kRight = -4000;

SoundXform atVolume(int32_t volume)
{
    SoundXform xform;
    xform.volume = volume;
    return xform;
}

// All the way to the left: both sides heard on the left.
SoundXform pannedLeft()
{
    SoundXform xform;
    xform.rightToLeft = 100;
    xform.rightToRight = 0;
    return xform;
}

class SpriteSoundTransformTest : public PlayerFixture {
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        pcm.resize(size_t(kFrames) * 4);
        for (int32_t i = 0; i < kFrames; ++i) {
            std::memcpy(&pcm[size_t(i) * 4], &kLeft, 2);
            std::memcpy(&pcm[size_t(i) * 4 + 2], &kRight, 2);
        }
        // An embedded event sound: raw PCM, one buffer long.
        sound.format = kStereo16At44k;
        sound.data = pcm.data();
        sound.dataLength = int32_t(pcm.size());
        sound.sampleCount = kFrames;
        sound.complete = 1;
        stage = node(-1);
    }
    void TearDown() override
    {
        mixer.stopAll();
        PlayerFixture::TearDown();
    }

    SObject* node(int32_t kind, SObject* parent = nullptr)
    {
        SObject* made = hold(SObject::create(player));
        made->setKind(kind);
        if (parent) {
            made->setNextSibling(parent->firstChild());
            parent->setFirstChild(made);
            made->setParent(parent);
        }
        return made;
    }
    // A sprite with a timeline of its own, under parent.
    ScriptThread* sprite(SObject* parent, const SoundXform& xform, int32_t kind = SCharacter::kSprite)
    {
        SObject* object = node(kind, parent);
        ScriptThread* timeline = hold(new (gc, ScriptPlayer::kAllocFlags) ScriptThread);
        object->setThread(timeline);
        timeline->setDisplayNode(object);
        timeline->streamSoundState()->transform = xform;
        return timeline;
    }

    // The first buffer of the sound started by the timeline: its first
    // frame's left and right samples.
    std::pair<int16_t, int16_t> heardFrom(ScriptThread* timeline)
    {
        auto* channel = new CSoundChannel;
        channel->addRef();
        channel->player = player;
        channel->sound = &sound;
        channel->timeline = timeline;
        EXPECT_TRUE(mixer.startChannel(channel, 10));
        std::vector<int16_t> out(size_t(kFrames) * 2);
        mixer.mixBuffer(0, out.data());
        mixer.stopAll();
        channel->release();
        return {out[0], out[1]};
    }

    std::vector<uint8_t> pcm;
    SoundData sound;
    SoundMix mixer{soundtest::SoundOutputDouble::make};
    SObject* stage = nullptr;
};

TEST_F(SpriteSoundTransformTest, ASpritesSoundTransformReachesTheSoundsItsTimelineStarts)
{
    {
        SCOPED_TRACE("a sprite at volume 0.5");
        EXPECT_EQ(heardFrom(sprite(stage, atVolume(50))), std::make_pair(int16_t(kLeft / 2), int16_t(kRight / 2)));
    }
    {
        SCOPED_TRACE("a sprite inside a sprite: both transforms, the inner one first");
        ScriptThread* outer = sprite(stage, atVolume(50));
        ScriptThread* inner = sprite(outer->displayNode(), pannedLeft());
        EXPECT_EQ(heardFrom(inner), std::make_pair(int16_t((kLeft + kRight) / 2), int16_t(0)));
    }
    {
        SCOPED_TRACE("a movie root counts, an object of another kind between them does not");
        ScriptThread* root = sprite(stage, atVolume(50), SCharacter::kMovieRoot);
        SObject* shape = node(SCharacter::kShape, root->displayNode());
        shape->setThread(root);
        ScriptThread* inner = sprite(shape, atVolume(50));
        EXPECT_EQ(heardFrom(inner), std::make_pair(int16_t(kLeft / 4), int16_t(kRight / 4)));
    }
    {
        SCOPED_TRACE("the stage's own timeline has no transform of its own");
        ScriptThread* top = hold(new (gc, ScriptPlayer::kAllocFlags) ScriptThread);
        stage->setThread(top);
        top->setDisplayNode(stage);
        top->streamSoundState()->transform = atVolume(0);
        EXPECT_EQ(heardFrom(top), std::make_pair(kLeft, kRight));
    }
    {
        SCOPED_TRACE("a timeline without a display object: its streaming sound's transform");
        ScriptThread* loose = hold(new (gc, ScriptPlayer::kAllocFlags) ScriptThread);
        loose->streamSoundState()->transform = atVolume(25);
        EXPECT_EQ(heardFrom(loose), std::make_pair(int16_t(kLeft / 4), int16_t(kRight / 4)));
    }
}

TEST_F(SpriteSoundTransformTest, ThePlayersTransformFollowsTheSpritesAndAChangeIsHeardFromTheNextTick)
{
    player->setGlobalSoundTransform(pannedLeft());
    ScriptThread* timeline = sprite(stage, atVolume(50));
    auto* channel = new CSoundChannel;
    channel->addRef();
    channel->player = player;
    channel->sound = &sound;
    channel->loops = 8;
    channel->timeline = timeline;
    ASSERT_TRUE(mixer.startChannel(channel, 10));
    std::vector<int16_t> out(size_t(kFrames) * 2);
    mixer.mixBuffer(0, out.data());
    EXPECT_EQ(out[0], int16_t((kLeft + kRight) / 2));
    EXPECT_EQ(out[1], 0);

    // Read on the player's thread at its tick, never by the audio thread.
    timeline->streamSoundState()->transform = atVolume(100);
    mixer.mixBuffer(1, out.data());
    EXPECT_EQ(out[0], int16_t((kLeft + kRight) / 2));
    mixer.startDeferredChannels(player);
    mixer.mixBuffer(2, out.data());
    EXPECT_EQ(out[0], int16_t(kLeft + kRight));

    // A timeline that goes leaves its sound playing as it was last heard.
    mixer.detachTimeline(timeline);
    EXPECT_EQ(channel->timeline, nullptr);
    timeline->streamSoundState()->transform = atVolume(0);
    mixer.startDeferredChannels(player);
    mixer.mixBuffer(3, out.data());
    EXPECT_EQ(out[0], int16_t(kLeft + kRight));
    mixer.stopAll();
    channel->release();
}

} // namespace
} // namespace coreplayer
