/*
 * Exercises mutexes, conditions, channel items, shared properties and termination on a core
 * attached to a running isolate. Script calls come back as text, with raised errors cut down to
 * their number, so results and failures are compared in the same way. Tests that need a blocked
 * worker block the main thread, while a second thread waits for isBlocked() before it steps in.
 * Teardown has a fixed order: the isolate finishes and the core is deleted before the references
 * to the isolate and the aggregate are dropped.
 */
#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "vm/builtins/Aggregate.h"
#include "vm/builtins/FixedHeapRef.h"
#include "vm/builtins/Isolate.h"
#include "vm/builtins/bytes/ByteArrayScriptFixture.h"
#include "vm/builtins/concurrent/ChannelItem.h"
#include "vm/builtins/concurrent/ConditionClass.h"
#include "vm/builtins/concurrent/ConditionObject.h"
#include "vm/builtins/concurrent/MemoryIntrinsics.h"
#include "vm/builtins/concurrent/MutexClass.h"
#include "vm/builtins/concurrent/MutexObject.h"
#include "vm/builtins/concurrent/SafepointScope.h"
#include "vm/builtins/concurrent/WorkerTestSupport.h"
#include "vm/builtins/vector/VectorBaseObject.h"
#include "vm/core/DomainEnv.h"
#include "vm/gc/CollectorStress.h"

namespace razuvez {
namespace {

// "#1514" of a raised "...Error: Error #1514: ...", else the text itself.
std::string concurrentErrorId(const std::string& raised)
{
    const size_t start = raised.find("Error #");
    if (start == std::string::npos)
        return raised;
    // Six characters, "Error ", are skipped so that the id starts at '#'. In "Error #1514: x" it
    // starts at 6 and the colon is at 11, giving five characters. The colon search starts at the
    // id, so the one after a leading class name is not found. Without a colon the count is huge
    // and substr stops at the end of the text.
    const size_t id = start + 6;
    return raised.substr(id, raised.find(':', id) - id);
}

// A worker's started core: its isolate is the aggregate's, running.
class MutexConditionScriptTest : public ByteArrayScriptFixture {
protected:
    void configure() override
    {
        aggregate.set(new Aggregate(factory));
        isolate = aggregate->newIsolate(nullptr);
        // The isolate is marked running before the core is attached, which gives the tests the
        // state of a worker that has already started.
        aggregate->setIsolateState(isolate.get(), Isolate::kRunning);
        aggregate->attachCore(core, isolate.get());
    }

    void TearDown() override
    {
        // The player's teardown order.
        aggregate->beginShutdown();
        aggregate->isolateFinished(isolate.get());
        core->setDebugger(nullptr);
        debugger.reset();
        root.reset();
        // Held objects and the root belong to the core's heap, so they are let go before the core
        // is deleted.
        releaseHeldObjects();
        delete core;
        // The core is deleted here and not by the base, so the pointer is cleared before the base
        // TearDown runs.
        core = nullptr;
        aggregate->waitForAll();
        isolate.set(nullptr);
        aggregate.set(nullptr);
        BuiltinCoreFixture::TearDown();
    }

    MutexObject* newMutex()
    {
        ClassClosure* mutexClass = builtinClass(builtin::classes::zephyl_concurrent_Mutex);
        // Slot 0 holds the class itself as receiver and is not counted, hence an argument count of
        // 0 with an array of one.
        Atom argv[1] = {mutexClass->toAtom()};
        return hold(static_cast<MutexObject*>(atomObject(mutexClass->construct(0, argv))));
    }

    // What constructing a Condition over the value raised, or "".
    std::string constructCondition(Atom mutex, ConditionObject** made = nullptr)
    {
        ClassClosure* conditionClass = builtinClass(builtin::classes::zephyl_concurrent_Condition);
        Atom argv[2] = {conditionClass->toAtom(), mutex};
        // When construct raises, the assignment is never reached and *made keeps its old value;
        // newCondition then reports the error text and returns null.
        return raisedText([&] {
            auto* condition = static_cast<ConditionObject*>(atomObject(conditionClass->construct(1, argv)));
            if (made)
                *made = hold(condition);
        });
    }

    ConditionObject* newCondition(MutexObject* mutex)
    {
        ConditionObject* made = nullptr;
        EXPECT_EQ(constructCondition(mutex->toAtom(), &made), "");
        return made;
    }

    std::string result(VmObject* object, const char* method, std::vector<Atom> args = {})
    {
        // An error shrinks to its "#" number, while an ordinary result such as "true" or
        // "undefined" has no "Error #" in it and passes through unchanged.
        return concurrentErrorId(outcome(object, method, std::move(args)));
    }

    // The value after a trip through a channel item into this toplevel.
    Atom carried(Atom value)
    {
        ChannelItem* item = isolate->makeChannelItem(toplevel, value);
        // A value that cannot be carried, such as undefined, gives no item, so there is nothing to
        // release.
        if (!item)
            return undefinedAtom;
        // The reference is held across materialize and dropped afterwards, since the arrived value
        // is all that the caller needs.
        item->addRef();
        const Atom arrived = item->materialize(toplevel);
        item->release();
        return arrived;
    }

    // Members are destroyed in reverse order, so the factory outlives the aggregate that was built
    // with it.
    CallbackIsolateFactory factory;
    FixedHeapRef<Aggregate> aggregate;
    FixedHeapRef<Isolate> isolate;
};

TEST_F(MutexConditionScriptTest, MutexHoldsAreRecursiveAndAnUnmatchedUnlockRaises1514)
{
    MutexObject* mutex = newMutex();
    EXPECT_EQ(get(builtinClass(builtin::classes::zephyl_concurrent_Mutex), "isSupported"), "true");
    EXPECT_EQ(result(mutex, "unlock"), "#1514");
    EXPECT_EQ(result(mutex, "lock"), "undefined");
    // tryLock by the thread that already holds the mutex succeeds and adds a second hold, so two
    // unlocks are needed, and the third raises again.
    EXPECT_EQ(result(mutex, "tryLock"), "true");
    EXPECT_EQ(mutex->workerMutex()->holdCount(), 2);
    EXPECT_EQ(result(mutex, "unlock"), "undefined");
    EXPECT_EQ(result(mutex, "unlock"), "undefined");
    EXPECT_EQ(result(mutex, "unlock"), "#1514");
}

TEST_F(MutexConditionScriptTest, ConditionCallsCheckTheirArgumentsAndTheMutex)
{
    MutexObject* mutex = newMutex();
    EXPECT_EQ(concurrentErrorId(constructCondition(nullObjectAtom)), "#2007");
    ConditionObject* condition = newCondition(mutex);
    EXPECT_EQ(atomObject(property(condition->toAtom(), "mutex")), mutex);

    struct Case {
        const char* method;
        std::vector<Atom> args;
        std::string expected;
    };
    // wait(-2) raises #1515 although the mutex is not held, so the timeout is checked before
    // ownership, whose failure would give #1518.
    const Case withoutMutex[] = {
        {"wait", {}, "#1518"},
        {"wait", {core->atomFromDouble(-2)}, "#1515"},
        {"notify", {}, "#1516"},
        {"notifyAll", {}, "#1517"},
    };
    for (const Case& c : withoutMutex)
        EXPECT_EQ(result(condition, c.method, c.args), c.expected) << c.method;

    ASSERT_EQ(result(mutex, "lock"), "undefined");
    // Nobody notifies here, yet the waits of 0 and 0.2 return, with true. The ownership check
    // after the loop shows that a wait which runs out leaves the caller holding the mutex.
    const Case withMutex[] = {
        {"notify", {}, "undefined"},
        {"notifyAll", {}, "undefined"},
        {"wait", {integer(0)}, "true"},
        {"wait", {core->atomFromDouble(0.2)}, "true"},
        {"wait", {core->atomFromDouble(-2)}, "#1515"},
    };
    for (const Case& c : withMutex)
        EXPECT_EQ(result(condition, c.method, c.args), c.expected) << c.method;
    EXPECT_TRUE(mutex->workerMutex()->ownedByCurrentThread());
    EXPECT_EQ(result(mutex, "unlock"), "undefined");
}

TEST(ConditionWaitTimeTest, TimeoutsRoundUpToWholeMilliseconds)
{
    // Fractions go up, so 0.2 becomes 1 and not a wait of zero. NaN counts as 0, -1 passes through
    // unchanged, and 1e12 is capped at the largest 32-bit signed value.
    const std::pair<double, int64_t> cases[] = {
        {-1, -1}, {0, 0}, {0.2, 1}, {1, 1}, {1.5, 2}, {std::nan(""), 0}, {1e12, 2147483647},
    };
    for (const auto& [timeout, expected] : cases)
        EXPECT_EQ(ConditionClass::waitMilliseconds(timeout), expected) << timeout;
}

TEST_F(MutexConditionScriptTest, ChannelItemsCarryValuesAndSharedObjectsArriveAsOneWrapper)
{
    EXPECT_EQ(isolate->makeChannelItem(toplevel, undefinedAtom), nullptr);
    EXPECT_EQ(carried(integer(5)), integer(5));
    EXPECT_EQ(text(core->convertToString(carried(core->atomFromDouble(2.5)))), "2.5");
    EXPECT_EQ(carried(trueAtom), trueAtom);
    EXPECT_EQ(text(core->convertToString(carried(str("text")))), "text");

    MutexObject* mutex = newMutex();
    // The sender and the receiver are the same toplevel, so the arriving mutex must resolve to the
    // wrapper that already exists, on repeated trips too.
    EXPECT_EQ(carried(mutex->toAtom()), mutex->toAtom());
    EXPECT_EQ(carried(mutex->toAtom()), mutex->toAtom());
    ConditionObject* condition = newCondition(mutex);
    EXPECT_EQ(carried(condition->toAtom()), condition->toAtom());
}

TEST_F(MutexConditionScriptTest, ByteArraysTravelAsTheirBufferWhenShareableElseAsACopy)
{
    ByteArrayObject* plain = newByteArray({1, 2, 3});
    const Atom copy = carried(plain->toAtom());
    ASSERT_TRUE(isObjectAtom(copy));
    auto* copied = static_cast<ByteArrayObject*>(atomObject(copy));
    EXPECT_NE(copied, plain);
    EXPECT_EQ(bytesOf(copied), (std::vector<uint8_t>{1, 2, 3}));
    // A different wrapper is not enough: the storage must be separate as well, or a write on one
    // side would show on the other.
    EXPECT_NE(copied->byteArray().buffer(), plain->byteArray().buffer());

    ByteArrayObject* shared = newByteArray({4, 5});
    ASSERT_EQ(assign(shared, "shareable", trueAtom), "");
    EXPECT_EQ(carried(shared->toAtom()), shared->toAtom());

    // What a receiving worker's array does with the buffer.
    ByteArrayObject* received = newByteArray();
    received->byteArray().adoptSharedBuffer(shared->byteArray().buffer());
    EXPECT_EQ(get(received, "shareable"), "true");
    // Adopting shares the storage and adds a reference, so the 9 written through the received
    // array appears in the other one.
    EXPECT_EQ(shared->byteArray().buffer()->refCount(), 2u);
    received->byteArray().dataPointer()[0] = 9;
    EXPECT_EQ(bytesOf(shared), (std::vector<uint8_t>{9, 5}));
}

TEST_F(MutexConditionScriptTest, ANewLengthOfSharedStorageReachesEveryDomainMemoryOverIt)
{
    // Both arrays start at the minimum domain memory size so that setProvider accepts them. They
    // are separate objects over one buffer, each feeding its own domain environment.
    ByteArrayObject* first = newByteArray(std::vector<uint8_t>(DomainEnv::kMinimumMemorySize, 1));
    ASSERT_EQ(assign(first, "shareable", trueAtom), "");
    ByteArrayObject* second = newByteArray();
    second->byteArray().adoptSharedBuffer(first->byteArray().buffer());
    DomainEnv* parent = toplevel->runningDomainEnv();
    DomainEnv* firstEnv = hold(DomainEnv::create(core, parent->domain(), parent));
    DomainEnv* secondEnv = hold(DomainEnv::create(core, parent->domain(), parent));
    ASSERT_TRUE(firstEnv->setProvider(first));
    ASSERT_TRUE(secondEnv->setProvider(second));

    SafepointScope scope(core);
    ASSERT_EQ(assign(first, "length", integer(100000)), "");
    // The length was changed through the first array, yet the environment fed by the second must
    // see it. The base address is compared too, because growing may move the storage.
    EXPECT_EQ(secondEnv->memorySize(), 100000u);
    EXPECT_EQ(secondEnv->memoryBase(), first->byteArray().buffer()->data());
    // An error inside the change comes out of the safepoint, which stays usable.
    EXPECT_EQ(concurrentErrorId(assign(first, "length", VmCore::atomFromUint32(0xFFFFF000u))), "#1000");
    // The opposite direction: shrinking through the second array has to reach the environment fed
    // by the first.
    ASSERT_EQ(assign(second, "length", integer(2048)), "");
    EXPECT_EQ(firstEnv->memorySize(), 2048u);
    scope.leave();

    firstEnv->setProvider(nullptr);
    secondEnv->setProvider(nullptr);
}

TEST_F(MutexConditionScriptTest, AReceivedConditionFindsItsMutexWrapperOnce)
{
    // The native mutex and condition are made directly, without script objects, so the first read
    // of "mutex" has to create the wrapper and the second has to find it again.
    FixedHeapRef<WorkerMutex> shared(new WorkerMutex());
    FixedHeapRef<WorkerCondition> sharedCondition(new WorkerCondition(shared.get()));
    ConditionObject* received = hold(ConditionClass::wrapperOf(toplevel, sharedCondition.get()));
    const Atom first = property(received->toAtom(), "mutex");
    const Atom second = property(received->toAtom(), "mutex");
    ASSERT_TRUE(isObjectAtom(first));
    EXPECT_EQ(first, second);
    EXPECT_EQ(static_cast<MutexObject*>(atomObject(first))->workerMutex(), shared.get());
    EXPECT_EQ(MutexClass::wrapperOf(toplevel, shared.get())->toAtom(), first);
}

TEST_F(MutexConditionScriptTest, SharedPropertiesGiveANewCopyAtEveryRead)
{
    // The value is packed into a channel item when it is set, and getSharedProperty unpacks it on
    // each read. That is why two reads of "o" give two objects, both different from the source.
    auto setProperty = [&](const char* key, Atom value) {
        isolate->setSharedProperty(key, uint32_t(strlen(key)), isolate->makeChannelItem(toplevel, value));
    };
    auto getProperty = [&](const char* key) { return isolate->getSharedProperty(key, uint32_t(strlen(key)), toplevel); };

    setProperty("n", integer(5));
    EXPECT_EQ(getProperty("n"), integer(5));
    EXPECT_EQ(getProperty("missing"), undefinedAtom);

    VmObject* object = hold(builtinClass(Toplevel::kObjectClassId)->constructObject());
    toplevel->setPublicProperty(object->toAtom(), core->internLatin1("a"), integer(1));
    setProperty("o", object->toAtom());
    const Atom first = getProperty("o");
    const Atom second = getProperty("o");
    ASSERT_TRUE(isObjectAtom(first));
    EXPECT_NE(first, second);
    EXPECT_NE(first, object->toAtom());
    EXPECT_EQ(toplevel->getPublicProperty(second, core->internLatin1("a")), integer(1));

    // Undefined makes a null channel item, and storing that clears the property.
    setProperty("o", undefinedAtom);
    EXPECT_EQ(getProperty("o"), undefinedAtom);
    // Once the isolate is stopped, even "n", which was set and never cleared, reads as undefined.
    isolate->stopAndWake();
    EXPECT_EQ(getProperty("n"), undefinedAtom);
}

TEST_F(MutexConditionScriptTest, TheRunningWorkersAreListedAsTheToplevelsObjects)
{
    // Indexes 3 and 6 are the running ones, and index 4 is finishing. With the fixture's own
    // isolate the list must therefore hold three workers.
    const int32_t states[] = {Isolate::kNew,      Isolate::kCanStart,   Isolate::kStarting, Isolate::kRunning,
                              Isolate::kFinishing, Isolate::kTerminated, Isolate::kRunning};
    std::vector<FixedHeapRef<Isolate>> others;
    for (int32_t state : states) {
        others.push_back(aggregate->newIsolate(isolate.get()));
        aggregate->setIsolateState(others.back().get(), state);
    }
    // This worker object exists before the listing, which has to reuse it and not make another for
    // the same isolate.
    VmObject* earlier = hold(isolate->newWorkerObject(toplevel));
    auto* element = static_cast<ClassClosure*>(toplevel->builtinClass(Toplevel::kObjectClassId));

    auto listed = [&] {
        VectorBaseObject* workers = hold(aggregate->listRunning(toplevel, element));
        std::set<Atom> atoms;
        for (uint32_t i = 0; i < workers->getLength(); ++i)
            atoms.insert(workers->getByIndex(i));
        // The set drops duplicates, so equal sizes mean that no worker was listed twice.
        EXPECT_EQ(atoms.size(), workers->getLength());
        return atoms;
    };
    const std::set<Atom> first = listed();
    // Listing is what creates the wrappers for the other isolates, so findWrapper can be asked for
    // them only after listed() has run.
    const std::set<Atom> expected = {earlier->toAtom(), toplevel->findWrapper(others[3].get()),
                                     toplevel->findWrapper(others[6].get())};
    EXPECT_EQ(first, expected);
    EXPECT_EQ(toplevel->findWrapper(others[4].get()), undefinedAtom) << "finishing is not running";
    EXPECT_EQ(listed(), first) << "one object per isolate and toplevel";

    for (FixedHeapRef<Isolate>& other : others)
        aggregate->isolateFinished(other.get());
}

TEST_F(MutexConditionScriptTest, AWorkerThatTerminatesItselfGets1513)
{
    // The toplevel is passed because the caller is the worker being ended: the error has to be
    // raised in the very code that asked for it.
    const std::string raised = raisedText([&] { aggregate->requestTermination(isolate->id(), toplevel); });
    EXPECT_EQ(concurrentErrorId(raised), "#1513");
    EXPECT_EQ(aggregate->isolateState(isolate.get()), Isolate::kFinishing);
}

TEST_F(MutexConditionScriptTest, TerminationEndsABlockedLockWith1513InTheWorkersThread)
{
    MutexObject* mutex = newMutex();
    FixedHeapRef<Isolate> holder(new CallbackIsolate(99, 0, aggregate.get(), nullptr));
    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
    std::thread other([&] {
        // The mutex is taken for another isolate on another thread, so the main thread's lock
        // really blocks and is not counted as a recursive hold.
        held = mutex->workerMutex()->lock(holder.get());
        // Termination waits until the worker is blocked; sooner, it could land before the lock
        // call and miss the case under test.
        if (eventually([&] { return isolate->isBlocked(); }))
            aggregate->requestTermination(isolate->id(), nullptr);
        // The mutex stays held until the main thread has its result, so its lock call cannot have
        // ended by acquiring the mutex. The unlock must also run on this thread, which owns the
        // hold.
        while (!release)
            std::this_thread::yield();
        mutex->workerMutex()->unlock();
    });
    ASSERT_TRUE(eventually([&] { return held.load(); }));
    const std::string raised = result(mutex, "lock");
    release = true;
    other.join();
    EXPECT_EQ(raised, "#1513");
    EXPECT_FALSE(mutex->workerMutex()->ownedByCurrentThread());
    EXPECT_EQ(aggregate->isolateState(isolate.get()), Isolate::kFinishing);
}

TEST_F(MutexConditionScriptTest, AScriptTimeoutEndsAWaitThroughTheCoresHandler)
{
    MutexObject* mutex = newMutex();
    ConditionObject* condition = newCondition(mutex);
    ASSERT_EQ(result(mutex, "lock"), "undefined");
    std::thread watchdog([&] {
        if (eventually([&] { return isolate->isBlocked(); })) {
            // The interrupt is raised before the wake. In the opposite order the waiter could
            // wake, find no reason to stop and go back to sleep.
            core->raiseInterrupt(VmCore::kScriptTimeout);
            isolate->wakeFromWait();
        }
    });
    const std::string raised = result(condition, "wait");
    watchdog.join();
    ASSERT_EQ(core->interrupts.size(), 1u);
    EXPECT_EQ(core->interrupts[0].reason, VmCore::kScriptTimeout);
    EXPECT_EQ(core->interruptReason(), VmCore::kNoInterrupt);
    // The test core's handler returns; the wait then ends as a terminated worker's.
    EXPECT_EQ(raised, "#1513");
    // Unlike a wait that runs out, one that ends by interruption leaves the thread without the
    // mutex.
    EXPECT_FALSE(mutex->workerMutex()->ownedByCurrentThread());
}

TEST_F(MutexConditionScriptTest, Casi32SwapsWordsOfTheDomainMemory)
{
    // Static storage starts zeroed, so setting byte 1020 to 7 makes the little-endian word there
    // equal 7. The alignment puts that word on a natural boundary for the atomic swap.
    alignas(8) static uint8_t memory[DomainEnv::kMinimumMemorySize];
    memory[1020] = 7;
    DomainEnv* domain = toplevel->runningDomainEnv();
    domain->setDomainMemory(memory, sizeof memory);
    MethodEnv* env = builtinClass(builtin::classes::zephyl_concurrent_Mutex)->dispatchTable()->initEnv();
    // Gives the word found before the swap as text, or the error id if the call raised.
    auto swap = [&](int32_t offset, int32_t expected, int32_t replacement) {
        int32_t found = 0;
        const std::string raised = raisedText(
            [&] { found = MemoryIntrinsics::casi32(nullptr, offset, expected, replacement, env); });
        return raised.empty() ? std::to_string(found) : concurrentErrorId(raised);
    };
    EXPECT_EQ(swap(1020, 7, 9), "7");
    EXPECT_EQ(memory[1020], 9);
    // The word is now 9, so the expected 7 does not match: 9 is returned and memory keeps its
    // value, with 11 never stored.
    EXPECT_EQ(swap(1020, 7, 11), "9");
    EXPECT_EQ(memory[1020], 9);
    // 2 and 1022 are not multiples of four, -4 lies before the memory and 1024 is just past its
    // end, while 1020 was the last word that fits.
    for (int32_t offset : {2, -4, 1024, 1022})
        EXPECT_EQ(swap(offset, 0, 1), "#1506") << offset;
    MemoryIntrinsics::mfence(nullptr, env);
    // The domain is detached from the test's buffer so that it does not keep pointing there after
    // the test.
    domain->setDomainMemory(nullptr, 0);
}

TEST_F(MutexConditionScriptTest, ACollectedMutexItsWorkerHoldsIsReleased)
{
    SKIP_UNDER_COLLECTOR_STRESS("the collection must find the mutex object unreachable");
    // Keeps the native mutex alive after its script object is collected, so its state can still be
    // examined.
    FixedHeapRef<WorkerMutex> shared;
    // The object is made in a frame of its own that is not inlined, so that no pointer to it
    // lingers in this frame at collection time. It also bypasses newMutex, whose hold() would keep
    // it reachable.
    [&]() __attribute__((noinline)) {
        ClassClosure* mutexClass = builtinClass(builtin::classes::zephyl_concurrent_Mutex);
        Atom argv[1] = {mutexClass->toAtom()};
        auto* mutex = static_cast<MutexObject*>(atomObject(mutexClass->construct(0, argv)));
        shared.set(mutex->workerMutex());
        ASSERT_TRUE(shared->lock(isolate.get()));
        // The second lock makes the hold recursive, so releasing a single level at collection
        // would not free the mutex.
        ASSERT_TRUE(shared->lock(isolate.get()));
    }();
    gc->collect(false);
    EXPECT_FALSE(shared->ownedByCurrentThread());
    bool taken = false;
    // Another thread has to try: on this one tryLock would also succeed as a recursive hold if the
    // mutex were still held.
    std::thread other([&] { taken = shared->tryLock() && shared->unlock(); });
    other.join();
    EXPECT_TRUE(taken);
}

// Uses the base fixture unchanged, so the core is not attached to an isolate.
class ConcurrencyWithoutWorkersTest : public ByteArrayScriptFixture {};

TEST_F(ConcurrencyWithoutWorkersTest, ACoreOutsideAnyWorkerRefusesMutexAndCondition)
{
    ClassClosure* mutexClass = builtinClass(builtin::classes::zephyl_concurrent_Mutex);
    ClassClosure* conditionClass = builtinClass(builtin::classes::zephyl_concurrent_Condition);
    EXPECT_EQ(get(mutexClass, "isSupported"), "false");
    EXPECT_EQ(get(conditionClass, "isSupported"), "false");
    Atom mutexArgs[1] = {mutexClass->toAtom()};
    EXPECT_EQ(concurrentErrorId(raisedText([&] { mutexClass->construct(0, mutexArgs); })), "#1520");
    // A null mutex raises #2007 inside a worker, but here #1519 is expected, so the check for a
    // worker comes before the argument check.
    Atom conditionArgs[2] = {conditionClass->toAtom(), nullObjectAtom};
    EXPECT_EQ(concurrentErrorId(raisedText([&] { conditionClass->construct(1, conditionArgs); })), "#1519");
}

} // namespace
} // namespace razuvez
