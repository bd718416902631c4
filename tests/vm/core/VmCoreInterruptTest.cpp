/*
 * Drives the core's interrupt word through raising, deferring, clearing and overlap with a
 * safepoint request. A test stores a reason, then usually polls through interruptCheck, which
 * calls handleInterrupt only when something is pending. The fixture's core records what its hooks
 * receive in interrupts and overflowToplevels, so the size of those lists tells delivery from mere
 * storage.
 */
#include <gtest/gtest.h>

#include <thread>

#include "VmCoreFixture.h"

namespace razuvez {
namespace {

class VmCoreInterruptTest : public VmCoreFixture {
protected:
    // Nothing lives at this address. The tests only compare the pointer, so code reached with it
    // must not dereference it.
    Toplevel* const toplevel = reinterpret_cast<Toplevel*>(0x2000);

    // The interpreter's check at a backward branch.
    void interruptCheck(bool exempt)
    {
        // The flag is inverted on the way: handleInterrupt is told whether the interrupt may be
        // taken, not whether the code is exempt.
        if (core->interruptPending())
            core->handleInterrupt(toplevel, !exempt);
    }
};

TEST_F(VmCoreInterruptTest, InterruptRaisedFromAnotherThreadIsTakenAtTheNextCheck)
{
    std::thread watchdog([this] { core->raiseInterrupt(VmCore::kScriptTimeout); });
    watchdog.join();
    EXPECT_TRUE(core->interrupts.empty()) << "raising only stores the reason";
    interruptCheck(false);
    ASSERT_EQ(core->interrupts.size(), 1u);
    EXPECT_EQ(core->interrupts[0].reason, VmCore::kScriptTimeout);
    EXPECT_EQ(core->interrupts[0].toplevel, toplevel);
    EXPECT_FALSE(core->interruptPending());
    interruptCheck(false);
    EXPECT_EQ(core->interrupts.size(), 1u) << "taken once";
}

TEST_F(VmCoreInterruptTest, InterruptMetInExemptCodeWaitsUntilCodeThatCanTakeIt)
{
    core->raiseInterrupt(2);
    interruptCheck(true);
    EXPECT_TRUE(core->interrupts.empty());
    EXPECT_EQ(core->pendingInterruptReason(), 2);
    // This check delivers only because a deferred reason still counts as pending.
    interruptCheck(false);
    ASSERT_EQ(core->interrupts.size(), 1u);
    EXPECT_EQ(core->interrupts[0].reason, 2);
    EXPECT_FALSE(core->interruptPending());
}

TEST_F(VmCoreInterruptTest, ReasonRaisedDuringASafepointRequestWaitsAsPending)
{
    // compare_exchange_strong needs a variable for the expected value; its success also proves
    // that the word was idle.
    int32_t idle = VmCore::kNoInterrupt;
    ASSERT_TRUE(core->interruptWord()->compare_exchange_strong(idle, VmCore::kSafepointRequest));
    core->raiseInterrupt(VmCore::kScriptTimeout);
    EXPECT_EQ(core->interruptReason(), VmCore::kSafepointRequest) << "the request is not overwritten";
    EXPECT_EQ(core->pendingInterruptReason(), VmCore::kScriptTimeout);
    // One check has to do both jobs: retire the request and deliver the reason that waited behind
    // it.
    interruptCheck(false);
    EXPECT_EQ(core->interruptReason(), VmCore::kNoInterrupt);
    ASSERT_EQ(core->interrupts.size(), 1u);
    EXPECT_EQ(core->interrupts[0].reason, VmCore::kScriptTimeout);
}

TEST_F(VmCoreInterruptTest, SafepointRequestAloneReachesNoHook)
{
    int32_t idle = VmCore::kNoInterrupt;
    ASSERT_TRUE(core->interruptWord()->compare_exchange_strong(idle, VmCore::kSafepointRequest));
    interruptCheck(false);
    EXPECT_TRUE(core->interrupts.empty());
    EXPECT_FALSE(core->interruptPending());
}

TEST_F(VmCoreInterruptTest, ClearingLeavesASafepointRequestInPlace)
{
    core->raiseInterrupt(VmCore::kScriptTimeout);
    core->clearInterrupt();
    EXPECT_FALSE(core->interruptPending());
    int32_t idle = VmCore::kNoInterrupt;
    ASSERT_TRUE(core->interruptWord()->compare_exchange_strong(idle, VmCore::kSafepointRequest));
    core->clearInterrupt();
    EXPECT_EQ(core->interruptReason(), VmCore::kSafepointRequest);
}

TEST_F(VmCoreInterruptTest, FailedStackCheckWithAnInterruptTakesTheInterrupt)
{
    core->raiseInterrupt(VmCore::kScriptTimeout);
    // No stack address lies above this limit, so the check fails at any depth.
    core->setStackLimit(UINTPTR_MAX);
    core->checkStack(toplevel);
    ASSERT_EQ(core->interrupts.size(), 1u);
    EXPECT_TRUE(core->overflowToplevels.empty());
}

TEST_F(VmCoreInterruptTest, StackLimitFollowsEveryRequest)
{
    core->raiseInterrupt(VmCore::kScriptTimeout);
    core->setStackLimit(0x4000);
    // A pending reason must not hold back a new limit: the requested and effective values agree at
    // once.
    EXPECT_EQ(core->requestedStackLimit(), 0x4000u);
    EXPECT_EQ(core->stackLimit(), 0x4000u);
}

} // namespace
} // namespace razuvez
