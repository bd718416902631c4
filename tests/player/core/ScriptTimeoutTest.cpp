#include <climits>

#include "player/core/vm/ScriptTimeoutClock.h"
#include "player/core/vm/ScriptTimeoutGuard.h"
#include "tests/player/core/PlayerVmCoreFixture.h"
#include "vm/core/Sampler.h"

namespace coreplayer {
namespace {

class ScriptTimeoutLimitTest : public PlayerFixture {};

TEST_F(ScriptTimeoutLimitTest, SettingsAreClampedAndTheGlobalOverrideWins)
{
    enum Setter { kClamped, kUnclamped, kNone };
    struct Case {
        Setter setter;
        int32_t value;
        int32_t overrideMs;
        int32_t expected;
    };
    const Case cases[] = {
        {kNone, 0, 0, 15000},           {kClamped, 90000, 0, 60000},    {kUnclamped, 90000, 0, 90000},
        {kClamped, 0, 0, 15000},        {kClamped, -5, 0, 15000},       {kClamped, 1, 0, 1},
        {kUnclamped, 0, 0, 15000},      {kNone, 0, 30000, 30000},       {kClamped, 90000, 30000, 30000},
        {kUnclamped, 90000, 30000, 30000}, {kClamped, 0, 30000, 30000},
    };
    for (const Case& c : cases) {
        CorePlayer* fresh = globals->createPlatformPlayer(gc);
        globals->scriptTimeoutOverrideMs = c.overrideMs;
        if (c.setter == kClamped)
            fresh->setScriptTimeoutMs(c.value);
        else if (c.setter == kUnclamped)
            fresh->setScriptTimeoutUnclamped(c.value);
        EXPECT_EQ(fresh->effectiveScriptTimeoutMs(), c.expected) << c.setter << " " << c.value << " " << c.overrideMs;
        delete fresh;
    }
}

TEST(ScriptTimeoutClockTest, ExpiresOnlyArmedRunningAndPastTheDeadlineAcrossTheTimersWrap)
{
    struct Case {
        const char* name;
        int32_t armedAt;
        int32_t limit;
        int32_t checkedAt;
        bool expired;
    };
    const Case cases[] = {
        {"before the deadline", 1000, 15000, 15999, false},
        {"at the deadline", 1000, 15000, 16000, false},
        {"past the deadline", 1000, 15000, 16001, true},
        {"deadline beyond the wrap, checked before it", INT32_MAX - 10, 100, INT32_MAX, false},
        {"deadline beyond the wrap, checked past it", INT32_MAX - 10, 100, INT32_MIN + 100, true},
        {"armed just before the wrap, checked just after", -20, 15000, 5, false},
    };
    for (const Case& c : cases) {
        ScriptTimeoutClock clock;
        EXPECT_FALSE(clock.hasExpired(c.checkedAt)) << c.name << ": disarmed";
        clock.arm(c.armedAt, c.limit);
        EXPECT_EQ(clock.hasExpired(c.checkedAt), c.expired) << c.name;
        clock.disarm();
        EXPECT_FALSE(clock.hasExpired(c.checkedAt)) << c.name << ": disarmed again";
    }
}

TEST(ScriptTimeoutClockTest, PausesAreOneAndMoveTheDeadlineOnResume)
{
    ScriptTimeoutClock clock;
    clock.resume(500);
    EXPECT_FALSE(clock.isPaused());
    clock.arm(1000, 15000);
    clock.pause(5000);
    clock.pause(6000);
    EXPECT_FALSE(clock.hasExpired(30000));
    clock.resume(8000);
    EXPECT_FALSE(clock.isPaused());
    EXPECT_EQ(clock.deadline(), 19000);
    clock.resume(9000);
    EXPECT_EQ(clock.deadline(), 19000);
    EXPECT_TRUE(clock.hasExpired(19001));
}

using ScriptTimeoutCoreTest = PlayerVmCoreFixture;

TEST_F(ScriptTimeoutCoreTest, TheGuardStartsTheLimitOfARunAndStopsItAtItsEnd)
{
    {
        ScriptTimeoutGuard run(core);
        EXPECT_TRUE(core->scriptTimeoutClock().isArmed());
        EXPECT_EQ(core->scriptTimeoutClock().deadline(), 1000 + 15000);
        clock.advanceMs(100);
        {
            ScriptTimeoutGuard nested(core);
            EXPECT_EQ(core->scriptTimeoutClock().deadline(), 1000 + 15000);
        }
        EXPECT_TRUE(core->scriptTimeoutClock().isArmed());
    }
    EXPECT_FALSE(core->scriptTimeoutClock().isArmed());
}

TEST_F(ScriptTimeoutCoreTest, FirstExpiryIsCatchableAndTheNextOneTerminatesUncatchably)
{
    ScriptTimeoutGuard run(core);
    clock.advanceMs(15000);
    core->watchdogStep();
    EXPECT_FALSE(core->interruptPending());

    clock.advanceMs(1);
    core->watchdogStep();
    const RaisedError first = interruptCheck();
    EXPECT_TRUE(first.raised);
    EXPECT_TRUE(first.catchable);
    EXPECT_EQ(first.text, "ScriptTimeoutError: Error #1502");
    EXPECT_TRUE(core->timeoutReported());
    // The script caught it and loops on: one more period.
    EXPECT_TRUE(core->scriptTimeoutClock().isArmed());
    clock.advanceMs(15000);
    core->watchdogStep();
    EXPECT_FALSE(core->interruptPending());
    clock.advanceMs(1);
    core->watchdogStep();
    const RaisedError second = interruptCheck();
    EXPECT_TRUE(second.raised);
    EXPECT_FALSE(second.catchable);
    EXPECT_EQ(second.text, "ScriptTimeoutError: Error #1503");
    EXPECT_FALSE(core->scriptTimeoutClock().isArmed());
}

TEST_F(ScriptTimeoutCoreTest, TerminationIsUncatchableAndMarksTheScriptTerminated)
{
    core->raiseInterrupt(PlayerVmCore::kTermination);
    const RaisedError error = interruptCheck();
    EXPECT_FALSE(error.catchable);
    EXPECT_EQ(error.text, "ScriptTimeoutError: Error #1503");
    EXPECT_TRUE(core->scriptTerminated());
}

TEST_F(ScriptTimeoutCoreTest, ADebuggerHaltPausesTheLimitAndShiftsTheDeadline)
{
    ScriptTimeoutGuard run(core);
    clock.advanceMs(5000);
    player->setDebuggerHalted(true);
    player->setDebuggerHalted(true);
    clock.advanceMs(60000);
    core->watchdogStep();
    EXPECT_FALSE(core->interruptPending());
    player->setDebuggerHalted(false);
    EXPECT_FALSE(core->scriptTimeoutClock().isPaused());
    EXPECT_EQ(core->scriptTimeoutClock().deadline(), 1000 + 15000 + 60000);
    // A second release has no pause to end.
    player->setDebuggerHalted(false);
    EXPECT_EQ(core->scriptTimeoutClock().deadline(), 1000 + 15000 + 60000);
    clock.advanceMs(10000);
    core->watchdogStep();
    EXPECT_FALSE(core->interruptPending());
    clock.advanceMs(1);
    core->watchdogStep();
    EXPECT_TRUE(core->interruptPending());
    core->clearInterrupt();
}

TEST_F(ScriptTimeoutCoreTest, NestedModalSectionsPauseTheLimitOnceAndTheLastEndResumesIt)
{
    ScriptTimeoutGuard run(core);
    clock.advanceMs(5000);
    player->beginModal();
    player->beginModal();
    clock.advanceMs(60000);
    core->watchdogStep();
    EXPECT_FALSE(core->interruptPending());
    player->endModal();
    EXPECT_TRUE(core->scriptTimeoutClock().isPaused()) << "an inner section's end resumes nothing";
    player->endModal();
    EXPECT_FALSE(core->scriptTimeoutClock().isPaused());
    EXPECT_EQ(core->scriptTimeoutClock().deadline(), 1000 + 15000 + 60000);
    clock.advanceMs(10000);
    core->watchdogStep();
    EXPECT_FALSE(core->interruptPending());
    clock.advanceMs(1);
    core->watchdogStep();
    EXPECT_TRUE(core->interruptPending());
    core->clearInterrupt();
}

TEST_F(ScriptTimeoutCoreTest, TheWatchdogHoldsOffWhileTheSamplerSamples)
{
    globals->scriptSampling = true;
    core->initSampler();
    razuvez::Sampler* sampler = core->sampler();
    ASSERT_NE(sampler, nullptr);
    ScriptTimeoutGuard run(core);
    sampler->startSampling();
    ASSERT_TRUE(sampler->isActive());
    clock.advanceMs(20000);
    core->watchdogStep();
    EXPECT_FALSE(core->interruptPending());
    sampler->stopSampling();
    core->watchdogStep();
    EXPECT_TRUE(core->interruptPending()) << "the limit ran on while sampling; it holds once sampling ends";
    core->clearInterrupt();
}

TEST_F(ScriptTimeoutCoreTest, DisabledScriptStuckCheckNeverInterrupts)
{
    core->setScriptStuckCheckDisabled(true);
    ScriptTimeoutGuard run(core);
    clock.advanceMs(120000);
    core->watchdogStep();
    EXPECT_FALSE(core->interruptPending());
}

} // namespace
} // namespace coreplayer
