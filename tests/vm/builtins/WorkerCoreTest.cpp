/*
 * Checks what a core's start-up and its end do to the isolate attached to it. configure makes an
 * aggregate and an isolate, sets the state asked for by the test class and attaches the core, and
 * the tests then read the state, the links in both directions and the reference count. The fixture
 * holds its own references to both objects, so they can still be examined after the core is gone.
 */
#include <gtest/gtest.h>

#include "vm/builtins/Aggregate.h"
#include "vm/builtins/BuiltinCoreFixture.h"
#include "vm/builtins/FixedHeapRef.h"
#include "vm/builtins/Isolate.h"
#include "vm/builtins/concurrent/WorkerTestSupport.h"

namespace razuvez {
namespace {

// A worker's core: its isolate is attached before the builtin start-up.
class WorkerCoreFixture : public BuiltinCoreFixture {
protected:
    // Read by configure during set-up, before the test body runs, so an override can depend on the
    // test parameter but not on anything a body sets.
    virtual Isolate::State stateBefore() const = 0;
    virtual bool verifyOnly() const { return false; }

    void configure() override
    {
        core->config().verifyOnly = verifyOnly();
        aggregate.set(new Aggregate(factory));
        isolate.set(new CallbackIsolate(2, 1, aggregate.get(), nullptr));
        // The state is set directly, without passing through earlier ones, and before the core is
        // attached, so that start-up meets exactly this state.
        aggregate->setIsolateState(isolate.get(), stateBefore());
        aggregate->attachCore(core, isolate.get());
    }

    // The isolate and the aggregate go after the core, before the heap.
    void TearDown() override
    {
        // A test may already have deleted the core. Resetting an empty root and deleting a null
        // pointer do nothing, so this order works in both cases, provided the test set core to
        // null.
        root.reset();
        delete core;
        core = nullptr;
        isolate.set(nullptr);
        aggregate.set(nullptr);
        BuiltinCoreFixture::TearDown();
    }

    CallbackIsolateFactory factory;
    FixedHeapRef<Aggregate> aggregate;
    FixedHeapRef<Isolate> isolate;
};

class WorkerCoreTest : public WorkerCoreFixture, public ::testing::WithParamInterface<Isolate::State> {
protected:
    Isolate::State stateBefore() const override { return GetParam(); }
};

TEST_P(WorkerCoreTest, TheBuiltinStartUpMovesOnlyAStartingWorkerToRunning)
{
    // Starting is the one state that start-up changes; the other parameters must come through
    // unchanged.
    const Isolate::State expected = GetParam() == Isolate::kStarting ? Isolate::kRunning : GetParam();
    EXPECT_EQ(aggregate->isolateState(isolate.get()), expected);
    EXPECT_EQ(isolate->core(), core);
    EXPECT_EQ(core->isolate(), isolate.get());
}

TEST_P(WorkerCoreTest, TheCoreReleasesItsIsolateWhenItEnds)
{
    // One reference is the fixture's and one the core's. Deleting the core must give up exactly
    // its own, leaving 1.
    EXPECT_EQ(isolate->refCount(), 2u);
    root.reset();
    delete core;
    core = nullptr;
    EXPECT_EQ(isolate->refCount(), 1u);
}

INSTANTIATE_TEST_SUITE_P(States, WorkerCoreTest,
                         ::testing::Values(Isolate::kCanStart, Isolate::kStarting, Isolate::kRunning,
                                           Isolate::kFinishing));

// Only verifying runs no class initialiser, so the worker does not start running.
class VerifyOnlyWorkerCoreTest : public WorkerCoreFixture {
protected:
    Isolate::State stateBefore() const override { return Isolate::kStarting; }
    bool verifyOnly() const override { return true; }
};

TEST_F(VerifyOnlyWorkerCoreTest, AStartingWorkerStaysStarting)
{
    EXPECT_EQ(aggregate->isolateState(isolate.get()), Isolate::kStarting);
}

} // namespace
} // namespace razuvez
