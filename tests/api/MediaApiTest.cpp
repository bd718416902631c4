/*
 * Checks what a newly constructed sound channel holds and how a sound transform turns volume and
 * pan into gains. Both tests construct through the class object inside raised(), so a script error
 * fails the test with its text. The channel is then read through its native object, where full
 * gain is 100, and the transform through its script properties, where full gain is 1.
 */
#include "api/ApiIndices.h"
#include <cmath>

#include "api/media/SoundChannelObject.h"
#include "tests/api/ApiCallFixture.h"
#include "tests/player/core/PlayerVmCoreFixture.h"
#include "vm/core/VmObject.h"

namespace coreplayer::api {
namespace {

using MediaApiTest = PlayerVmCoreFixture;

TEST_F(MediaApiTest, ANewSoundChannelHasTheNeutralTransformAndNoChannel)
{
    razuvez::Atom made = razuvez::undefinedAtom;
    const RaisedError error = raised([&] {
        // Slot 0 holds the receiver, which argc does not count, so even a call without arguments
        // passes one element.
        razuvez::Atom argv[1] = {razuvez::nullObjectAtom};
        made = toplevel->apiClass(classes::zephyl_media_SoundChannel)->construct(0, argv);
    });
    ASSERT_FALSE(error.raised) << error.text;
    auto* channel = static_cast<SoundChannelObject*>(razuvez::atomObject(made));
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

using SoundTransformApiTest = ApiCallFixture;

// Made without arguments a transform is the sound as recorded; its pan
// splits the direct gains by equal power and reads back from the left one,
// or as 0 once a cross gain is set.
TEST_F(SoundTransformApiTest, PanIsAnEqualPowerSplitOfTheDirectGains)
{
    // The direct gains are sqrt(1 - pan) and sqrt(1 + pan): pan 0.5 gives sqrt(0.5) and sqrt(1.5),
    // and reads back as 1 - 0.5 = 0.5. Volume 0.25 leaves both gains as they are at volume 1.
    const struct {
        int32_t argc;
        double volume;
        double pan;
        bool crossGain;
        double readPan;
        double leftToLeft;
        double rightToRight;
    } cases[] = {
        {0, 1, 0, false, 0, 1, 1},
        {2, 1, -1, false, -1, std::sqrt(2.0), 0},
        {2, 0.25, 0.5, false, 0.5, std::sqrt(0.5), std::sqrt(1.5)},
        {2, 1, 0.5, true, 0, std::sqrt(0.5), std::sqrt(1.5)},
    };
    razuvez::VmObject* transformClass = toplevel->apiClass(classes::zephyl_media_SoundTransform);
    for (const auto& c : cases) {
        razuvez::Atom made = razuvez::undefinedAtom;
        const RaisedError error = raised([&] {
            // Both arguments are filled in for every row; with argc 0 the constructor has to use
            // its defaults instead.
            razuvez::Atom argv[3] = {transformClass->toAtom(), core->atomFromDouble(c.volume),
                                     core->atomFromDouble(c.pan)};
            made = transformClass->construct(c.argc, argv);
            if (c.crossGain)
                toplevel->setPublicProperty(made, core->internCString("leftToRight"), core->atomFromDouble(0.1));
        });
        ASSERT_FALSE(error.raised) << error.text;
        const auto number = [&](const char* name) { return core->convertToNumber(get(made, name)); };
        EXPECT_EQ(number("volume"), c.volume) << c.pan;
        // Reading pan back squares a rounded root, hence the tolerance; the gains themselves must
        // match exactly.
        EXPECT_NEAR(number("pan"), c.readPan, 1e-12) << c.pan;
        EXPECT_EQ(number("leftToLeft"), c.leftToLeft) << c.pan;
        EXPECT_EQ(number("rightToRight"), c.rightToRight) << c.pan;
        EXPECT_EQ(number("rightToLeft"), 0) << c.pan;
    }
}

} // namespace
} // namespace coreplayer::api
