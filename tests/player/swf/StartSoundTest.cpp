// A timeline's StartSound tags start their sounds on the process mixer,
// with the tag's sound info, unless the timeline seeks or its own stream
// plays.

#include <gtest/gtest.h>

#include <string>

#include "TagTestSupport.h"
#include "player/display/DisplayList.h"
#include "player/media/CSoundChannel.h"
#include "player/media/sound/SoundMix.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/ScriptThread.h"
#include "tests/player/media/sound/SoundOutputDouble.h"

namespace coreplayer::test {
namespace {

class StartSoundTest : public TagFixture {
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
        SoundMix::shutdownProcessMixer();
        SoundMix::installOutputFactory(nullptr);
        TagFixture::TearDown();
    }

    // The loop counts of the channels the mixer plays, in its order.
    std::string takeLoops()
    {
        std::string out;
        SoundMix* mixer = SoundMix::processMixer();
        for (const CSoundChannel* c = mixer ? mixer->channels() : nullptr; c; c = c->next)
            out += (out.empty() ? "" : " ") + std::to_string(c->loops);
        if (mixer)
            mixer->stopAll();
        return out;
    }

    DisplayList* list = nullptr;
};

constexpr const char* kSounds = "movie version 8\n"
                                "sound 10 pcm wave sine freq 440 rate 22050 samples 220\n"
                                "shape 3\n  fill solid #ff0000\n  move 0 0\n  fill0 1\n  to 20px 0\n  to 20px 20px\n"
                                "  to 0 20px\n  to 0 0\nend\n";

TEST_F(StartSoundTest, AFramesStartSoundTagsPlayWithTheirSoundInfo)
{
    const struct {
        const char* tags;
        const char* playing;
    } cases[] = {
        {"start_sound 10 loops 3\n", "3"},
        {"start_sound 10\nstart_sound 10 loops 2\n", "1 2"},
        // A shape's id, and an id nothing has, start nothing.
        {"start_sound 3\nstart_sound 99\n", ""},
    };
    for (const auto& c : cases) {
        startOn(list, std::string(kSounds) + c.tags + "frame\n", false);
        EXPECT_EQ(takeLoops(), c.playing) << c.tags;
    }
}

TEST_F(StartSoundTest, SeekingPastAFrameStartsNoSound)
{
    ScriptPlayer* movie = startOn(list, std::string(kSounds) + "frame\nstart_sound 10 loops 4\nframe\nframe\n", false);
    EXPECT_EQ(takeLoops(), "");
    movie->seekToFrame(2, true);
    EXPECT_EQ(takeLoops(), "");
}

} // namespace
} // namespace coreplayer::test
