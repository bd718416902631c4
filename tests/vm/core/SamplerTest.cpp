/*
 * Checks the sampler's timing and life cycle: how many stack samples a check writes and with which
 * times, what stopping, clearing, pausing and disabling leave behind, and how call-stack entries
 * and the clock thread take part. Tests set the time by hand and grant the clock thread its
 * intervals through two atomics, so no result hangs on real time. Each test gets its sampler from
 * newSampler(), marks a sample due, has it taken, and reads the stack samples back with readAll().
 * The clock must be open whenever a running sampler is stopped, disabled or destroyed.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>
#include <vector>

#include "ExceptionTestSupport.h"
#include "vm/core/CallStackEntry.h"
#include "vm/core/Sampler.h"

namespace razuvez {
namespace {

uint64_t g_samplerNow = 0;
uint64_t samplerTestClock() { return g_samplerNow; }

// The clock thread's interval ends when the test grants a tick, or at once
// while the clock is open (so that stopping can join the thread).
std::atomic<int32_t> g_clockTicks{0};
std::atomic<bool> g_clockOpen{false};
void samplerTestSleep()
{
    for (;;) {
        if (g_clockOpen.load())
            return;
        // A tick is used up by the exchange, so one grant ends just one interval. A failed
        // exchange, which the weak form may also give without cause, simply goes round again.
        int32_t ticks = g_clockTicks.load();
        if (ticks > 0 && g_clockTicks.compare_exchange_weak(ticks, ticks - 1))
            return;
        std::this_thread::yield();
    }
}

class SamplerTest : public ExceptionFixture {
protected:
    void SetUp() override
    {
        ExceptionFixture::SetUp();
        g_samplerNow = 10000;
        g_clockTicks = 0;
        g_clockOpen = false;
    }

    void TearDown() override
    {
        dropSampler();
        ExceptionFixture::TearDown();
    }

    Sampler& newSampler()
    {
        // The old sampler is destroyed here with the clock open. Left to emplace(), it would be
        // destroyed with the clock shut, and joining its thread could wait for ever.
        dropSampler();
        return held.emplace(core, samplerTestClock, samplerTestSleep);
    }

    void dropSampler()
    {
        // Opened for the join and shut again afterwards, so that the thread of the next sampler
        // starts out blocked. The core is not told, so a test that attached its sampler detaches
        // it first.
        g_clockOpen = true;
        held.reset();
        g_clockOpen = false;
    }

    // The stack samples among the records (the names the tests make are
    // recorded as allocations too).
    std::vector<Sampler::Sample> readAll(const Sampler& sampler)
    {
        int32_t count = 0;
        const uint8_t* cursor = sampler.samples(count);
        std::vector<Sampler::Sample> read;
        for (int32_t i = 0; i < count; ++i) {
            Sampler::Sample sample;
            // Read before the kind is looked at, because reading is what moves the cursor past a
            // record, wanted or not.
            sampler.readSample(cursor, sample);
            if (sample.kind == Sampler::kStackSample)
                read.push_back(sample);
        }
        return read;
    }

    String* name(const char* text) { return core->newStringFromUtf8CString(text); }

    std::optional<Sampler> held;
};

TEST_F(SamplerTest, ACheckAfterMissedMillisecondsWritesOneSamplePerMillisecondOnTheGrid)
{
    struct Case {
        uint64_t elapsed;
        size_t samples;
        uint64_t firstTime;
        uint64_t lastSampleTime;
    };
    // From 10000, 5400 elapsed gives five samples, the first at 11400 and the last at 15400, while
    // lastSampleTime() goes to 15000: the odd 400 is carried over to the next check. After only
    // 300 one sample is still written, at 10300, and the grid stays at 10000.
    const Case cases[] = {
        {5400, 5, 11400, 15000},
        {300, 1, 10300, 10000},
        {1000, 1, 11000, 11000},
    };
    for (const Case& c : cases) {
        // Set back before sampling starts, since the elapsed time of each case is counted from
        // 10000.
        g_samplerNow = 10000;
        Sampler& sampler = newSampler();
        sampler.startSampling();
        CallStackEntry outer(core, name("[outer]"));
        CallStackEntry inner(core, name("[inner]"));
        g_samplerNow += c.elapsed;
        // Does the clock thread's part; without the mark the check below would write nothing,
        // however much time had gone by.
        sampler.markSampleDue();
        sampler.takePendingSamples();
        const std::vector<Sampler::Sample> read = readAll(sampler);
        ASSERT_EQ(read.size(), c.samples) << c.elapsed;
        EXPECT_EQ(read.front().time, c.firstTime) << c.elapsed;
        EXPECT_EQ(read.back().time, g_samplerNow) << c.elapsed;
        EXPECT_EQ(sampler.lastSampleTime(), c.lastSampleTime) << c.elapsed;
        for (const Sampler::Sample& sample : read) {
            EXPECT_EQ(sample.kind, Sampler::kStackSample);
            ASSERT_EQ(sample.depth, 2);
            EXPECT_EQ(sample.frames[0].name, inner.pseudoName()) << "innermost first";
            EXPECT_EQ(sample.frames[1].name, outer.pseudoName());
            EXPECT_EQ(sample.frames[0].method(), nullptr);
        }
    }
}

TEST_F(SamplerTest, NothingIsWrittenWithoutADueSampleAStackOrActiveSampling)
{
    Sampler& sampler = newSampler();
    sampler.startSampling();
    // Three intervals go by on the clock, but the check looks for the due mark first and leaves
    // the buffer alone.
    g_samplerNow += 3000;
    sampler.takePendingSamples();
    EXPECT_EQ(readAll(sampler).size(), 0u) << "not due";

    sampler.markSampleDue();
    sampler.takePendingSamples();
    EXPECT_EQ(readAll(sampler).size(), 0u) << "no call-stack entry";

    CallStackEntry frame(core, name("[frame]"));
    // There is a stack now and a sample is marked due, so the pause is the only thing left to
    // prevent a record.
    sampler.pauseSampling();
    sampler.markSampleDue();
    sampler.takePendingSamples();
    EXPECT_EQ(readAll(sampler).size(), 0u) << "paused";
}

TEST_F(SamplerTest, StoppingFreesTheBufferAndStartsANewEpochAsClearingDoes)
{
    Sampler& sampler = newSampler();
    sampler.startSampling();
    EXPECT_TRUE(sampler.isActive());
    EXPECT_TRUE(sampler.isClockRunning());
    EXPECT_GE(sampler.bufferSize(), Sampler::kSmallestBufferSize);
    CallStackEntry frame(core, name("[frame]"));
    g_samplerNow += 2000;
    sampler.markSampleDue();
    sampler.takePendingSamples();

    sampler.clearSamples();
    // Not 0 to begin with, so that the 0 is known to come from samples().
    int32_t count = -1;
    sampler.samples(count);
    EXPECT_EQ(count, 0);
    // Clearing counts as one new epoch and the stop below as a second. Records from before either
    // of them are gone, which a changed epoch tells.
    EXPECT_EQ(sampler.epoch(), 1u);

    // Stopping joins the clock thread, which would otherwise stay in samplerTestSleep(). TearDown
    // shuts the clock again.
    g_clockOpen = true;
    sampler.stopSampling();
    EXPECT_FALSE(sampler.isClockRunning());
    EXPECT_FALSE(sampler.isActive());
    EXPECT_EQ(sampler.bufferSize(), 0u);
    EXPECT_EQ(sampler.samples(count), nullptr);
    EXPECT_EQ(sampler.epoch(), 2u);
}

// Disabling stops sampling (buffer and clock go) and keeps it from starting
// until the sampler is enabled again.
TEST_F(SamplerTest, ADisabledSamplerStopsAndStartsNoMore)
{
    Sampler& sampler = newSampler();
    sampler.startSampling();
    // Needed before configure(), as disabling a running sampler joins its thread too. It stays
    // open for the later start, whose thread then runs its intervals without waiting for ticks.
    g_clockOpen = true;
    sampler.configure(false, false);
    EXPECT_FALSE(sampler.isEnabled());
    EXPECT_FALSE(sampler.isActive());
    EXPECT_FALSE(sampler.isClockRunning());
    EXPECT_EQ(sampler.bufferSize(), 0u);
    sampler.startSampling();
    EXPECT_FALSE(sampler.isActive());
    // Enabling alone starts nothing; the start at once is only noted here, and sampling begins
    // with the explicit call.
    sampler.configure(true, true);
    EXPECT_TRUE(sampler.startsAtOnce());
    sampler.startSampling();
    EXPECT_TRUE(sampler.isActive());
}

// The core's start-up makes its own sampler, which observes the collector,
// starts it when it is configured to start at once, and makes it once.
TEST_F(SamplerTest, TheCoresStartUpMakesItsOwnSamplerOnce)
{
    // Set before initSampler(), which reads it to decide whether the new sampler starts. That
    // sampler is the core's own and is not kept in held.
    core->sampleAtOnce = true;
    core->initSampler();
    Sampler* own = core->sampler();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(gc->memoryObserver(), own);
    EXPECT_TRUE(own->isActive());
    core->initSampler();
    EXPECT_EQ(core->sampler(), own);
}

// A push samples the stack it finds; a pop samples the stack it leaves.
TEST_F(SamplerTest, PushingAndPoppingAFrameTakeTheSamplesThatFellDue)
{
    Sampler& sampler = newSampler();
    // Call-stack entries reach the sampler through the core, so without this a push or pop would
    // take no samples.
    core->setSampler(&sampler);
    sampler.startSampling();
    CallStackEntry outer(core, sampler.pseudoFrameName("[outer]"));
    EXPECT_EQ(outer.pseudoName(), core->internCString("[outer]"));
    std::vector<int32_t> depths;
    {
        g_samplerNow += 1000;
        sampler.markSampleDue();
        // The name is made before the entry is pushed, and its allocation may already take the due
        // sample. In both cases the stack holds only outer, which gives depth 1.
        CallStackEntry inner(core, name("[inner]"));
        g_samplerNow += 1000;
        // Taken when inner is popped at the end of the block, while it still counts, which gives
        // depth 2.
        sampler.markSampleDue();
    }
    for (const Sampler::Sample& sample : readAll(sampler))
        depths.push_back(sample.depth);
    core->setSampler(nullptr);
    EXPECT_EQ(depths, (std::vector<int32_t>{1, 2}));
}

TEST_F(SamplerTest, EachIntervalOfTheClockThreadMarksASampleDue)
{
    Sampler& sampler = newSampler();
    sampler.startSampling();
    EXPECT_FALSE(sampler.isSampleDue());
    // Lets the blocked thread through one interval, so it can mark a sample due once and no more.
    g_clockTicks = 1;
    // Bounded: the thread needs only to be scheduled.
    for (int spins = 0; !sampler.isSampleDue() && spins < 100000000; ++spins)
        std::this_thread::yield();
    EXPECT_TRUE(sampler.isSampleDue());
    // No call-stack entry exists here, so nothing is written, but the due mark is cleared all the
    // same.
    sampler.takePendingSamples();
    EXPECT_FALSE(sampler.isSampleDue());
}

} // namespace
} // namespace razuvez
