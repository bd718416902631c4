// The older engine's Sound on a movie the movie tools made: a library sound
// exported under a linkage name is attached by that name, answers its
// duration, and gives the class the "id3", "duration" and "position"
// accessors once.

#include <gtest/gtest.h>

#include "TagTestSupport.h"
#include "player/core/legacy/NativeCallInfo.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/legacy/ScriptVariable.h"
#include "player/display/DisplayList.h"
#include "player/media/sound/OlderSoundNatives.h"
#include "player/media/sound/OlderSoundRecord.h"

namespace coreplayer::test {
namespace {

using Natives = OlderSoundNatives;

// Calls the Sound natives directly, with objects made by hand in place of the script classes, so
// the test controls the prototype that receives the accessors.
class OlderSoundMovieTest : public TagFixture {
protected:
    void SetUp() override
    {
        TagFixture::SetUp();
        list = hold(DisplayList::create(player));
    }
    void TearDown() override
    {
        // The player lets go of the list and the atoms let go of their objects before the base
        // fixture is torn down, because both belong to the player that fixture set up.
        player->setMainDisplayList(nullptr);
        for (ScriptAtom& slot : kept)
            slot.clear();
        kept.clear();
        TagFixture::TearDown();
    }
    ScriptObject* newObject()
    {
        // Each object is also stored in an atom in kept, so a reference to it lasts until TearDown
        // and the raw pointer stays usable through the test.
        ScriptObject* object = ScriptObject::create(*player, 0);
        kept.emplace_back(ScriptAtom::undefined());
        kept.back().setObject(object);
        return object;
    }
    ScriptAtom call(ScriptObject* self, uint32_t method, std::vector<ScriptAtom> arguments = {}, bool construct = false)
    {
        NativeCallInfo info{};
        info.player = player;
        info.argc = int32_t(arguments.size());
        // info points into the by-value arguments vector, which lives until the call returns. A
        // dispatch with no arguments passes argc 0.
        info.args = arguments.data();
        info.isConstruct = construct;
        info.result = ScriptAtom::undefined();
        info.thisValue = ScriptAtom::fromObject(self);
        info.methodIndex = method;
        Natives::dispatch(&info);
        return info.result;
    }

    DisplayList* list = nullptr;
    std::vector<ScriptAtom> kept;
};

TEST_F(OlderSoundMovieTest, AnExportedSoundAttachesByItsName)
{
    ScriptPlayer* movie = startOn(list,
                                  "movie version 8 rate 10\n"
                                  "sound 7 mp3 wave sine freq 440 rate 22050 channels 1 samples 22050\n"
                                  "export 7 \"tone\"\n"
                                  "frame\n",
                                  false);
    list->setRootMovie(movie);
    player->setMainDisplayList(list);
    ScriptObject* prototype = newObject();
    ScriptObject* sound = newObject();
    sound->setPrototype(ScriptAtom::fromObject(prototype), 0);
    // Construction has to come first: the record read from nativeData below is checked right after
    // it, and the attach calls work on that record.
    call(sound, Natives::kConstruct, {}, true);
    auto* record = static_cast<OlderSoundRecord*>(sound->nativeData());
    ASSERT_NE(record, nullptr);

    call(sound, Natives::kAttachSound, {ScriptAtom::fromUtf8(*player, "missing", 8)});
    EXPECT_EQ(record->soundId, OlderSoundRecord::kNone) << "no export of that name";
    EXPECT_TRUE(call(sound, Natives::kDuration).isUndefined());

    call(sound, Natives::kAttachSound, {ScriptAtom::fromUtf8(*player, "tone", 8)});
    EXPECT_EQ(record->soundId, 7);
    const ScriptAtom duration = call(sound, Natives::kDuration);
    ASSERT_FALSE(duration.isUndefined());
    // The clip has 22050 samples at 22050 per second, so 1000 ms. At 10 frames per second a frame
    // lasts 100 ms, which is the tolerance.
    EXPECT_NEAR(duration.toNumber(*player), 1000, 100) << "within one frame of the one-second clip";
    // The accessors are looked up on the prototype, not on the sound, since objects that share a
    // prototype share them.
    for (const char* accessor : {"id3", "duration", "position"})
        EXPECT_NE(prototype->findVariableByMovie(player->internAtom(accessor)), nullptr) << accessor;
}

} // namespace
} // namespace coreplayer::test
