// The older engine's objects and variables as a connected debugger hears
// of them, and the squelch that keeps them from it.

#include "DebuggerSessionFixture.h"

#include <list>

#include "player/core/debugger/LegacyDebuggerAnnouncer.h"
#include "player/core/legacy/LegacyPlayerState.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/legacy/ScriptVariable.h"
#include "tests/player/core/PlayerFixture.h"

namespace coreplayer::debugger_test {
namespace {

// Joins a player with a debugger session. The announcer is the player's hook, so what scripts do
// to objects and variables comes out as frames at the test's client.
class LegacyDebuggerAnnouncerTest : public PlayerFixture, public DebuggerSessionRig {
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        setUpRig();
        openAndAnswer();
        // The announcer refers to both player and session, so it is built after the two exist and
        // is destroyed before either goes.
        announcer.emplace(*player, *session);
        player->legacy().setDebuggerHook(&*announcer);
    }

    void TearDown() override
    {
        // The objects told to the hook tell it when they go: all go while
        // it is set.
        for (ScriptAtom& slot : held)
            slot.clear();
        held.clear();
        // With the slots cleared nothing here roots the objects any more, so this collection lets
        // them go while the announcer can still be told of it.
        collectNow();
        player->legacy().setDebuggerHook(nullptr);
        announcer.reset();
        tearDownRig();
        PlayerFixture::TearDown();
    }

    // Roots the object in a list slot, as a list never moves its elements when it grows. The slot
    // is made undefined first and given the object in place.
    ScriptObject* newObject()
    {
        ScriptObject* object = ScriptObject::create(*player, 0);
        held.emplace_back(ScriptAtom::undefined());
        held.back().setObject(object);
        return object;
    }

    // Message 24 carries 1 to hold announcements back or 0 to let them through. Waiting for the 29
    // makes sure that the switch is in force before the test goes on.
    void squelch(bool on)
    {
        const std::optional<Frame> reply = requestAndReply(24, Payload().u32(on ? 1 : 0).bytes());
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->type, 29u);
    }

    // What the debugger heard since the last call: the frames that came
    // within a short wait each.
    std::vector<Frame> heard()
    {
        std::vector<Frame> frames;
        while (std::optional<Frame> frame = client.next(100))
            frames.push_back(*frame);
        return frames;
    }

    // The id on the wire is the address in debugId widened to 64 bits, whatever the pointer size
    // of the build.
    static uint64_t idOf(const ScriptObject* object)
    {
        return uint64_t(reinterpret_cast<uintptr_t>(object->debugId()));
    }

    std::optional<LegacyDebuggerAnnouncer> announcer;
    std::list<ScriptAtom> held;
};

TEST_F(LegacyDebuggerAnnouncerTest, ObjectsAndVariablesAreAnnouncedAsTheyComeAndGo)
{
    // A session starts squelched, so without this the frames below would not come.
    squelch(false);
    ScriptObject* object = newObject();
    ScriptObject* other = newObject();
    const uint64_t id = idOf(object);
    const uint64_t otherId = idOf(other);
    object->setVariable(player->internAtom("count"), ScriptAtom::fromInt(7), 0);
    object->setVariable(player->internAtom("label"), ScriptAtom::fromUtf8(*player, "seven", 10), 0);
    object->setVariable(player->internAtom("shown"), ScriptAtom::fromBool(true), 0);
    object->setVariable(player->internAtom("friend"), ScriptAtom::fromObject(other), 0);
    object->setVariable(player->internAtom("nothing"), ScriptAtom::null(), 0);
    object->deleteVariable(player->internAtom("count"));
    const std::vector<Frame> frames = heard();
    struct Expected {
        uint32_t type;
        Bytes payload;
    };
    // A string goes as message 10 and the other values as 28, with the type code deciding what
    // follows the flags: a double for a number, one byte for a boolean, an id for an object,
    // nothing for null. The 7 is 1.75 times 2 to the power 2, hence exponent 0x401 and fraction
    // 0xc. Removing a variable sends 11 with its name alone.
    const std::vector<Expected> expected = {
        {3, Payload().u64(id).bytes()},
        {3, Payload().u64(otherId).bytes()},
        {28, Payload().u64(id).text("count").u16(0).u32(0).u64(0x401c000000000000ull).bytes()},
        {10, Payload().u64(id).text("label").u16(2).u32(0).text("seven").bytes()},
        {28, Payload().u64(id).text("shown").u16(1).u32(0).u8(1).bytes()},
        {28, Payload().u64(id).text("friend").u16(3).u32(0).u64(otherId).bytes()},
        {28, Payload().u64(id).text("nothing").u16(5).u32(0).bytes()},
        {11, Payload().u64(id).text("count").bytes()},
    };
    // The sizes are asserted first, so the loop cannot index past the frames that came.
    ASSERT_EQ(frames.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(frames[i].type, expected[i].type);
        EXPECT_EQ(frames[i].payload, expected[i].payload);
    }
    // The global goes under the fixed kGlobalId, not under the id of the object passed in.
    announcer->globalCreated(object);
    const std::vector<Frame> global = heard();
    ASSERT_EQ(global.size(), 1u);
    EXPECT_EQ(global[0].type, 13u);
    EXPECT_EQ(global[0].payload, Payload().u64(LegacyDebuggerAnnouncer::kGlobalId).text("_global").bytes());
}

// Squelched, only "$version" goes; a variable kept out of enumeration goes
// only under "enumerate_override".
TEST_F(LegacyDebuggerAnnouncerTest, TheSquelchAndTheEnumerationKeepAnnouncementsBack)
{
    ScriptObject* object = newObject();
    object->setVariable(player->internAtom("quiet"), ScriptAtom::fromInt(1), 0);
    object->setVariable(player->internAtom("$version"), ScriptAtom::fromUtf8(*player, "LNX 1,0", 10), 0);
    // Creation, the first variable and this removal all stay silent; of the four events one frame
    // is left.
    object->deleteVariable(player->internAtom("quiet"));
    std::vector<Frame> frames = heard();
    ASSERT_EQ(frames.size(), 1u) << "squelched from the start";
    EXPECT_EQ(frames[0].type, 10u);
    EXPECT_EQ(frames[0].payload, Payload().u64(idOf(object)).text("$version").u16(2).u32(0).text("LNX 1,0").bytes());

    squelch(false);
    object->setVariable(player->internAtom("hidden"), ScriptAtom::fromInt(2), ScriptVariable::kDontEnum);
    EXPECT_TRUE(heard().empty());
    ASSERT_TRUE(requestAndReply(28, Payload().text("enumerate_override").text("true").bytes()));
    // The same variable and flag as before, but the option set in between now lets the change
    // through.
    object->setVariable(player->internAtom("hidden"), ScriptAtom::fromInt(3), ScriptVariable::kDontEnum);
    frames = heard();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].type, 28u);
    squelch(true);
    newObject();
    EXPECT_TRUE(heard().empty());
}

} // namespace
} // namespace coreplayer::debugger_test
