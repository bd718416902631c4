#include "api/ApiIndices.h"
#include "api/media/SoundChannelObject.h"
#include "tests/player/core/PlayerVmCoreFixture.h"
#include "vm/core/VmObject.h"

namespace coreplayer::api {
namespace {

using MediaApiTest = PlayerVmCoreFixture;

TEST_F(MediaApiTest, ANewSoundChannelHasTheNeutralTransformAndNoChannel)
{
    razuvez::Atom made = razuvez::undefinedAtom;
    const RaisedError error = raised([&] {
        razuvez::Atom argv[1] = {razuvez::nullObjectAtom};
        made = toplevel->apiClass(classes::zephyl_media_SoundChannel)->construct(0, argv);
    });
    ASSERT_FALSE(error.raised) << error.text;
    const auto* channel = static_cast<SoundChannelObject*>(razuvez::atomObject(made));
    const SoundXform& transform = channel->soundTransform();
    EXPECT_EQ(transform.leftToLeft, 100);
    EXPECT_EQ(transform.rightToRight, 100);
    EXPECT_EQ(transform.leftToRight, 0);
    EXPECT_EQ(transform.rightToLeft, 0);
    EXPECT_EQ(transform.volume, 100);
    EXPECT_EQ(channel->position(), 0.0);
    EXPECT_EQ(channel->sound(), nullptr);
    EXPECT_EQ(channel->channel(), nullptr);
    EXPECT_EQ(channel->extraMemory(), 0);
}

} // namespace
} // namespace coreplayer::api
