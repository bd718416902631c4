#include "tests/player/core/PlayerVmCoreFixture.h"

namespace coreplayer {
namespace {

using StackGuardTest = PlayerVmCoreFixture;

uintptr_t stackHere() { return reinterpret_cast<uintptr_t>(__builtin_frame_address(0)); }

// Recursion whose every level checks the stack, as compiled methods do.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winfinite-recursion"
int descend(PlayerVmCore* core, razuvez::Toplevel* toplevel, int depth)
{
    volatile char frame[256];
    frame[0] = char(depth);
    core->checkStack(toplevel);
    return descend(core, toplevel, depth + 1) + frame[0];
}
#pragma GCC diagnostic pop

TEST_F(StackGuardTest, DeepRecursionRaisesACatchableStackOverflowAndRoomIsGivenBack)
{
    const RaisedError error = raised([&] { descend(core, toplevel, 0); });
    EXPECT_TRUE(error.raised);
    EXPECT_TRUE(error.catchable);
    EXPECT_EQ(error.text, "Error: Error #1023");
    // Caught far above the limit: the guard is back to normal.
    EXPECT_EQ(core->stackOverflowCount(), 0);
    EXPECT_EQ(core->stackLimit(), core->normalStackLimit());
    EXPECT_EQ(core->normalStackLimit(), reinterpret_cast<uintptr_t>(core->stackBase()) + 32768);
}

TEST_F(StackGuardTest, TheFourthOverflowBeforeTheStackUnwindsIsUncatchable)
{
    // The outermost try frame takes the stack base from the thread: the
    // bases below are set inside one.
    const RaisedError outer = raised([&] {
        // The normal limit just above this frame: catches here have not unwound.
        core->setStackBase(reinterpret_cast<void*>(stackHere() + 2048 - PlayerVmCore::kStackMargin));
        const bool catchable[] = {true, true, true, false, false};
        for (size_t i = 0; i < std::size(catchable); ++i) {
            const RaisedError error = raised([&] { core->stackOverflow(toplevel); });
            EXPECT_EQ(error.catchable, catchable[i]) << i;
            EXPECT_EQ(error.text, "Error: Error #1023") << i;
            EXPECT_EQ(core->stackLimit(), core->normalStackLimit() - PlayerVmCore::kOverflowRaiseRoom) << i;
        }
        EXPECT_EQ(core->stackOverflowCount(), 5);

        // Unwound above the normal limit: the count starts again.
        core->setStackBase(reinterpret_cast<void*>(stackHere() - 65536 - PlayerVmCore::kStackMargin));
        EXPECT_FALSE(raised([&] { core->stackOverflow(toplevel); }).catchable);
        EXPECT_EQ(core->stackOverflowCount(), 0);
        EXPECT_EQ(core->stackLimit(), core->normalStackLimit());
        EXPECT_TRUE(raised([&] { core->stackOverflow(toplevel); }).catchable);
    });
    EXPECT_FALSE(outer.raised) << outer.text;
}

} // namespace
} // namespace coreplayer
