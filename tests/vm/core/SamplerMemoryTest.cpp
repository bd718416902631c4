/*
 * Checks what the sampler writes down about memory: allocations, frees, typed script objects, and
 * stack samples taken while the collector works. The fixture attaches one sampler to the core,
 * with a clock that moves only when a test adds to it and a thread held back by a gate. A test
 * then starts sampling, allocates or frees through the collector or FixedMalloc, and decodes the
 * sampler's buffer through records() and its filters. Because the clock thread stays blocked, a
 * sample falls due only where a test calls markSampleDue(). Stopping or destroying a sampler that
 * has started needs the gate open.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include "ExceptionTestSupport.h"
#include "tests/vm/gc/CollectorStress.h"
#include "vm/core/CallStackEntry.h"
#include "vm/core/Sampler.h"
#include "vm/gc/FixedMalloc.h"
#include "vm/gc/GCEventListener.h"
#include "vm/gc/GCTraceableObject.h"
#include "vm/gc/GCWeakRef.h"
#include "vm/gc/MemoryObserver.h"

namespace razuvez {
namespace {

uint64_t g_memorySamplerNow = 0;
uint64_t memorySamplerClock() { return g_memorySamplerNow; }
// The clock thread never marks a sample due by itself, the tests do: its
// interval ends only while the clock is opened for stopping, so that the
// stop can join the thread.
std::atomic<bool> g_memoryClockOpen{false};
// Polls the gate, so an interval lasts until a test opens it. The thread may be inside this loop
// when a stop wants to join it, and only the opened gate lets it out.
void memorySamplerSleep()
{
    while (!g_memoryClockOpen.load())
        std::this_thread::sleep_for(std::chrono::microseconds(100));
}

class SamplerMemoryTest : public ExceptionFixture {
protected:
    void SetUp() override
    {
        ExceptionFixture::SetUp();
        g_memorySamplerNow = 50000;
        sampler.emplace(core, memorySamplerClock, memorySamplerSleep);
        core->setSampler(&*sampler);
    }

    // The order matters. The core lets go of the sampler before it is destroyed, the gate is open
    // while the destruction joins the clock thread, and the fixture's core goes last because the
    // sampler was built on it. The gate is shut again for the next test, as it is a global.
    void TearDown() override
    {
        core->setSampler(nullptr);
        g_memoryClockOpen = true;
        sampler.reset();
        g_memoryClockOpen = false;
        ExceptionFixture::TearDown();
    }

    void stopSampling()
    {
        g_memoryClockOpen = true;
        sampler->stopSampling();
        g_memoryClockOpen = false;
    }

    // Decodes the whole buffer in the order of writing. Each readSample() call moves the cursor on
    // to the next record, so the records can only be read one after another from the start.
    std::vector<Sampler::Sample> records()
    {
        int32_t count = 0;
        const uint8_t* cursor = sampler->samples(count);
        std::vector<Sampler::Sample> read(static_cast<size_t>(count));
        for (Sampler::Sample& sample : read)
            sampler->readSample(cursor, sample);
        return read;
    }

    std::vector<Sampler::Sample> recordsOfKind(Sampler::RecordKind kind)
    {
        std::vector<Sampler::Sample> found;
        for (const Sampler::Sample& sample : records()) {
            if (sample.kind == kind)
                found.push_back(sample);
        }
        return found;
    }

    // The allocation record of a live object by its address, a deallocation
    // record by its identifier.
    std::optional<Sampler::Sample> recordOf(Sampler::RecordKind kind, uint64_t key)
    {
        // Gives the first match in writing order. Every call decodes the buffer afresh, so a
        // record changed by a later free is seen as it is now.
        for (const Sampler::Sample& sample : recordsOfKind(kind)) {
            if ((kind == Sampler::kDeallocation ? sample.id : sample.address) == key)
                return sample;
        }
        return std::nullopt;
    }

    std::optional<Sampler> sampler;
};

uintptr_t addressOf(const void* object) { return reinterpret_cast<uintptr_t>(object); }

TEST_F(SamplerMemoryTest, EachAllocatorReportsItsAllocationAndItsFreeUnderOneIdentifier)
{
    // One way to allocate, free and measure an item. The lambdas capture nothing, so they convert
    // to plain function pointers alongside the collector's static functions.
    struct Case {
        const char* what;
        void* (*allocate)(TVgc::GC* gc);
        void (*free)(void* object);
        size_t (*size)(const void* object);
    };
    const Case cases[] = {
        {"small collector object", [](TVgc::GC* gc) { return gc->allocate(40, 0); }, TVgc::GC::freeObject,
         TVgc::GC::sizeOf},
        {"large collector object", [](TVgc::GC* gc) { return gc->allocate(9000, 0); }, TVgc::GC::freeObject,
         TVgc::GC::sizeOf},
        {"small FixedMalloc item", [](TVgc::GC*) { return TVgc::FixedMalloc::instance()->alloc(100); },
         [](void* item) { TVgc::FixedMalloc::instance()->free(item); },
         [](const void* item) { return TVgc::FixedMalloc::instance()->size(item); }},
        {"FixedMalloc pages", [](TVgc::GC*) { return TVgc::FixedMalloc::instance()->alloc(10000); },
         [](void* item) { TVgc::FixedMalloc::instance()->free(item); },
         [](const void* item) { return TVgc::FixedMalloc::instance()->size(item); }},
    };
    // Plain allocations like these leave a record only with this switch on; a typed script object
    // would be recorded without it.
    sampler->setSampleInternalAllocations(true);
    sampler->startSampling();
    CallStackEntry frame(core, core->internCString("[work]"));
    // Collector work in the stress modes may record other objects meanwhile.
    for (const Case& c : cases) {
        // Drops what earlier rounds and the interning of the frame's name recorded, so that an
        // address used again cannot match an old record.
        sampler->clearSamples();
        void* object = c.allocate(gc);
        // Measured while the item is alive, since the free record is compared with it later. The
        // allocators may round a request up, so the expected size is the one they report and not
        // the 40, 9000, 100 or 10000 asked for.
        const size_t size = c.size(object);
        const std::optional<Sampler::Sample> made = recordOf(Sampler::kAllocation, addressOf(object));
        ASSERT_TRUE(made) << c.what;
        EXPECT_EQ(made->typeWord, Sampler::kUnknownType) << c.what;
        EXPECT_EQ(made->size, size) << c.what;
        ASSERT_EQ(made->depth, 1) << c.what;
        EXPECT_EQ(made->frames[0].name, frame.pseudoName()) << c.what;
        c.free(object);
        // The free is looked up by the identifier of the allocation record, which is what ties the
        // two together once the address no longer does.
        const std::optional<Sampler::Sample> freed = recordOf(Sampler::kDeallocation, made->id);
        ASSERT_TRUE(freed) << c.what;
        EXPECT_EQ(freed->size, size) << c.what;
        EXPECT_FALSE(recordOf(Sampler::kAllocation, addressOf(object))) << c.what << ": freed objects read as 0";
    }
}

// With internal allocations on, the string gives one typed record of its full size and one plain
// record for its buffer. With them off, it gives just the typed record, of size 0.
TEST_F(SamplerMemoryTest, AScriptObjectIsTypedInItsOwnAllocationRecordOrInOneOfSizeZero)
{
    for (bool internal : {true, false}) {
        sampler->setSampleInternalAllocations(internal);
        sampler->startSampling();
        // Moves the clock off the starting time, so the record's time must have been read at the
        // allocation: 50007 in the first round, 50014 in the second.
        g_memorySamplerNow += 7;
        String* text = core->newStringFromUtf8CString("sampled");
        const std::vector<Sampler::Sample> typed = recordsOfKind(Sampler::kTypedAllocation);
        ASSERT_EQ(typed.size(), 1u) << internal;
        EXPECT_EQ(typed[0].address, addressOf(text)) << internal << ": still live";
        EXPECT_EQ(typed[0].typeWord, TVgc::kStringTypeWord) << internal << ": no code context runs";
        EXPECT_EQ(typed[0].size, internal ? TVgc::GC::sizeOf(text) : 0u) << internal;
        EXPECT_EQ(typed[0].time, g_memorySamplerNow) << internal;
        EXPECT_EQ(recordsOfKind(Sampler::kAllocation).size(), internal ? 1u : 0u) << internal << ": the text's buffer";
        // Ends the round with its buffer, so that the next one counts its typed records from
        // nothing.
        stopSampling();
    }
}

TEST_F(SamplerMemoryTest, IdentifiersRiseAndOnlyObjectsSeenMadeGetFreeRecords)
{
    // Made before sampling starts, so the sampler gives it no identifier and its free below leaves
    // no record.
    void* before = gc->allocate(64, 0);
    sampler->setSampleInternalAllocations(true);
    sampler->startSampling();
    void* first = gc->allocate(64, 0);
    void* second = gc->allocate(64, 0);
    TVgc::GC::freeObject(before);
    TVgc::GC::freeObject(second);
    const std::vector<Sampler::Sample> read = records();
    // Two allocations and the free of second. A fourth record would mean that the free of before
    // had been written too.
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[0].id + 1, read[1].id);
    EXPECT_EQ(read[0].address, addressOf(first));
    EXPECT_EQ(read[2].kind, Sampler::kDeallocation);
    EXPECT_EQ(read[2].id, read[1].id);
    TVgc::GC::freeObject(first);
}

// The records go with the buffer that held them: a later free must not write
// into a freed or cleared buffer, yet the object keeps its identifier.
TEST_F(SamplerMemoryTest, FreesAfterAStopOrClearTouchNoOldRecord)
{
    sampler->setSampleInternalAllocations(true);
    // The first round drops the records by stopping, the second by clearing while sampling goes
    // on.
    for (bool stop : {true, false}) {
        sampler->startSampling();
        void* object = gc->allocate(64, 0);
        const std::optional<Sampler::Sample> made = recordOf(Sampler::kAllocation, addressOf(object));
        ASSERT_TRUE(made) << stop;
        if (stop)
            stopSampling();
        else
            sampler->clearSamples();
        sampler->startSampling();
        // Likely written where the old record was.
        void* later = gc->allocate(64, 0);
        // The object's allocation record is gone by now, so this free can add its own record but
        // has no old one to mark as freed. Writing at the remembered place could damage the record
        // of later.
        TVgc::GC::freeObject(object);
        EXPECT_TRUE(recordOf(Sampler::kDeallocation, made->id)) << stop;
        EXPECT_TRUE(recordOf(Sampler::kAllocation, addressOf(later))) << stop << ": its record is intact";
        TVgc::GC::freeObject(later);
        stopSampling();
    }
}

TEST_F(SamplerMemoryTest, AnAllocationTakesTheSamplesThatFellDue)
{
    sampler->startSampling();
    CallStackEntry frame(core, core->internCString("[allocating]"));
    // Two milliseconds on the microsecond clock, from 50000 to 52000, so the one due mark below
    // yields two samples, the second timed 52000.
    g_memorySamplerNow += 2000;
    sampler->markSampleDue();
    // Internal allocations are off here, so the allocation itself goes unrecorded, yet it still
    // makes the sampler take what is due.
    TVgc::GC::freeObject(gc->allocate(64, 0));
    const std::vector<Sampler::Sample> samples = recordsOfKind(Sampler::kStackSample);
    ASSERT_EQ(samples.size(), 2u);
    EXPECT_EQ(samples[1].time, g_memorySamplerNow);
    EXPECT_EQ(samples[1].frames[0].name, frame.pseudoName());
    EXPECT_FALSE(sampler->isSampleDue());
}

TEST_F(SamplerMemoryTest, NothingIsRecordedWhilePausedOrWithoutInternalAllocations)
{
    sampler->startSampling();
    TVgc::GC::freeObject(gc->allocate(64, 0));
    sampler->setSampleInternalAllocations(true);
    sampler->pauseSampling();
    TVgc::GC::freeObject(gc->allocate(64, 0));
    core->newStringFromUtf8CString("paused");
    // Starts at -1 so that the 0 has to come from samples(). It covers the whole test, as nothing
    // clears the buffer: the first pair went unrecorded for want of the switch, the rest because
    // of the pause.
    int32_t count = -1;
    sampler->samples(count);
    EXPECT_EQ(count, 0);
}

TEST_F(SamplerMemoryTest, TheCollectorHasOneObserverUntilItGoes)
{
    EXPECT_EQ(gc->memoryObserver(), &*sampler);
    {
        // Neither the making nor the end of a second sampler may disturb the observer already in
        // place. This one never starts sampling, so it can be destroyed with the gate shut.
        Sampler second(core, memorySamplerClock, memorySamplerSleep);
        EXPECT_EQ(gc->memoryObserver(), &*sampler) << "the first keeps its place";
    }
    EXPECT_EQ(gc->memoryObserver(), &*sampler);
    core->setSampler(nullptr);
    // TearDown resets the optional once more, which does nothing when it is already empty.
    sampler.reset();
    EXPECT_EQ(gc->memoryObserver(), nullptr);
    EXPECT_EQ(TVgc::currentMemoryObserver(), nullptr);
}

TEST_F(SamplerMemoryTest, PseudoFunctionsAreRegisteredOnceAfterTheCollectorFrames)
{
    struct Case {
        const char* name;
        int32_t index;
    };
    // The collector's frames take the indices 0 to 2, so the first new name gets 3 and the next 4.
    // Registering a name again gives its old index, as the second "Array" shows.
    const Case cases[] = {{"[mark]", 0}, {"[reap]", 2}, {"Array", 3}, {"[newclass]", 4}, {"Array", 3}};
    for (const Case& c : cases)
        EXPECT_EQ(sampler->registerPseudoFunction(c.name), c.index) << c.name;
    String* array = sampler->pseudoFunctionName(3);
    // A full collection and a reap would both take a name that nothing refers to. Interning the
    // text again must find the same string, which shows that the sampler's list keeps it.
    collectFromRootsOnly();
    gc->zeroCountTable().reap(false);
    EXPECT_EQ(core->internCString("Array"), array) << "the list keeps its names";
}

// An object the collector can find dead: nothing refers to it.
void* unreferencedObject(TVgc::GC* gc) { return gc->allocate(48, TVgc::GC::ContainsPointers); }

TEST_F(SamplerMemoryTest, ThePresweepKeepsTheTypesOfRecordedObjectsAlive)
{
    SKIP_UNDER_COLLECTOR_STRESS("which object survives depends on a full collection from the roots alone");
    sampler->startSampling();
    void* recordedType = unreferencedObject(gc);
    void* otherType = unreferencedObject(gc);
    // The weak references are held so that they can be asked after the collection; they do not
    // keep their targets alive.
    TVgc::GCWeakRef* recordedRef = hold(gc->weakRefFor(recordedType));
    TVgc::GCWeakRef* otherRef = hold(gc->weakRefFor(otherType));
    void* object = hold(gc->allocate(32, TVgc::GC::ContainsPointers));
    // Reports the object directly with the address of recordedType as its type word. That record
    // is then the one thing that leads to recordedType, while otherType has none.
    sampler->scriptObjectCreated(object, addressOf(recordedType));
    recordedType = otherType = nullptr;
    collectFromRootsOnly();
    EXPECT_NE(recordedRef->get(), nullptr);
    EXPECT_EQ(otherRef->get(), nullptr);
    // Internal allocations are off, so the allocations above wrote nothing and the first record is
    // the one reported by hand. Its address is still set because the object is held.
    EXPECT_EQ(records().front().address, addressOf(object));
}

// Marks a sample due whenever the marker traces it.
class SamplerDueWhenTraced : public TVgc::GCTraceableObject {
public:
    explicit SamplerDueWhenTraced(Sampler* sampler) : m_sampler(sampler) {}
    bool gcTrace(TVgc::GC*, size_t) override
    {
        // Runs in the middle of marking, so the sample that follows should find the collector's
        // own frame on the stack.
        m_sampler->markSampleDue();
        return false;
    }

private:
    Sampler* m_sampler;
};

// Marks a sample due from inside the collector's work, before the sweep or before the reap as
// m_atSweep says. It is made as a local around the work, so it listens for that round alone.
class SamplerDueInCollectorHooks : public TVgc::GCEventListener {
public:
    SamplerDueInCollectorHooks(TVgc::GC* gc, Sampler* sampler, bool atSweep)
        : GCEventListener(gc), m_sampler(sampler), m_atSweep(atSweep)
    {
    }
    void presweep() override
    {
        if (m_atSweep)
            m_sampler->markSampleDue();
    }
    void prereap() override
    {
        if (!m_atSweep)
            m_sampler->markSampleDue();
    }

private:
    Sampler* m_sampler;
    bool m_atSweep;
};

TEST_F(SamplerMemoryTest, SamplesTakenDuringCollectorWorkShowItsFrame)
{
    SKIP_UNDER_COLLECTOR_STRESS("the stress modes collect at other times");
    sampler->startSampling();
    // Counted once more: the reap below scans no stack.
    CallStackEntry script(core, hold(core->internCString("[script]")));
    enum class Work { Mark, Sweep, Reap };
    struct Case {
        const char* frame;
        Work work;
    };
    const Case cases[] = {{"[mark]", Work::Mark}, {"[sweep]", Work::Sweep}, {"[reap]", Work::Reap}};
    for (const Case& c : cases) {
        sampler->clearSamples();
        // One full interval for each round, so that a sample is due by the clock as well as by the
        // mark.
        g_memorySamplerNow += 1000;
        switch (c.work) {
        case Work::Mark:
            // Held, so that marking from the roots reaches it and calls its gcTrace().
            hold(new (gc) SamplerDueWhenTraced(&*sampler));
            collectFromRootsOnly();
            break;
        case Work::Sweep: {
            SamplerDueInCollectorHooks hooks(gc, &*sampler, true);
            collectFromRootsOnly();
            break;
        }
        case Work::Reap: {
            SamplerDueInCollectorHooks hooks(gc, &*sampler, false);
            core->newStringFromUtf8CString("reaped");
            gc->zeroCountTable().reap(false);
            break;
        }
        }
        // Names are interned, so comparing pointers is enough to recognise the frame.
        String* expected = core->internCString(c.frame);
        bool found = false;
        // A due sample may also be taken as the work begins, with the script's stack.
        for (const Sampler::Sample& sample : recordsOfKind(Sampler::kStackSample)) {
            ASSERT_GE(sample.depth, 1) << c.frame;
            ASSERT_LE(sample.depth, 2) << c.frame;
            // Frames are stored innermost first, which puts the script at depth - 1. With depth 2
            // the collector's frame is at 0 and the script at 1; with depth 1 the script is at 0.
            EXPECT_EQ(sample.frames[sample.depth - 1].name, script.pseudoName()) << c.frame;
            found = found || (sample.depth == 2 && sample.frames[0].name == expected);
        }
        EXPECT_TRUE(found) << c.frame;
    }
}

} // namespace
} // namespace razuvez
