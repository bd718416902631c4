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
    EXPECT_EQ(error.text, "StackOverflowError: Error #1023");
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
            EXPECT_EQ(error.text, "StackOverflowError: Error #1023") << i;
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

// Without a toplevel no error can be built: the one prepared at start-up,
// which no script catches, is raised.
TEST_F(StackGuardTest, AnOverflowWithNothingToBuildItsErrorFromRaisesThePreparedUncatchableOne)
{
    const RaisedError outer = raised([&] {
        const RaisedError error = raised([&] { core->stackOverflow(nullptr); });
        EXPECT_TRUE(error.raised);
        EXPECT_FALSE(error.catchable);
        EXPECT_EQ(error.text, "Error #1023");
    });
    EXPECT_FALSE(outer.raised) << outer.text;
}

using StackGuardDeathTest = PlayerVmCoreFixture;

// A catch outside script code while the stack is still below the normal
// limit: past the fourth overflow, or deeper than the handler's room.
TEST_F(StackGuardDeathTest, APlayerCatchThatCannotRecoverStopsTheProcessWithAMessage)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        int overflows;
        uintptr_t depthBelowLimit;
        const char* message;
    };
    const Case cases[] = {
        {4, 1024, "overflowed again before it unwound"},
        {1, 16384, "did not unwind from an overflow"},
    };
    for (const Case& c : cases) {
        EXPECT_DEATH(
            {
                raised([&] {
                    const uintptr_t limit = stackHere() + c.depthBelowLimit;
                    core->setStackBase(reinterpret_cast<void*>(limit - PlayerVmCore::kStackMargin));
                    for (int i = 0; i < c.overflows - 1; ++i)
                        raised([&] { core->stackOverflow(toplevel); });
                    razuvez::TryFrame frame;
                    frame.enter(core);
                    frame.setKind(razuvez::TryFrame::kCatchesAll);
                    if (setjmp(frame.jmpbuf()) == 0)
                        core->stackOverflow(toplevel);
                    frame.resumeInCatch();
                });
            },
            c.message);
    }
}

} // namespace
} // namespace coreplayer
