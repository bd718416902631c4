// Background decoding of a character: one job per core at a time, a
// synchronous build that waits for a queued job instead of decoding again,
// cancellation that waits for a running decode, releases postponed to the
// job's end, the done-signal of a dropped job, and an abort inside a
// decode that still wakes waiters. The races run in loops.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "BitmapTagFixture.h"
#include "player/render/bitmap/DecodeJob.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/HeapEntryFrame.h"
#include "vm/gc/HeapFixture.h"

namespace coreplayer {
namespace {

using namespace bitmaptest;

// A decoder for the kind whose data starts "ATF" that counts its decodes
// and can be held inside one.
std::atomic<int> g_jobDecodes{0};
// While this is set a decode can't finish, so a test must clear it before joining the worker,
// which spins on it.
std::atomic<bool> g_jobHold{false};
std::atomic<bool> g_jobInside{false};

void countingDecoder(BitsBuilder& builder)
{
    if (builder.headerOnly)
        return;
    // Set before the wait, because a test waits for this flag and only then lets go of the hold;
    // the other way round both threads would wait for ever.
    g_jobInside = true;
    while (g_jobHold.load())
        std::this_thread::yield();
    ++g_jobDecodes;
    builder.core.createBits(bmArgb32, 2, 2, nullptr, false, false);
    g_jobInside = false;
}

// Jobs are owned here but not started, so each test picks the thread and the moment for run() and
// complete(). Clearing the list deletes them, which has to wait until no thread uses the raw
// pointer any more.
class HeldJobsExecutor : public BackgroundExecutor {
public:
    void submit(BackgroundJob* job) override { jobs.emplace_back(job); }
    std::vector<std::unique_ptr<BackgroundJob>> jobs;
};

class ReadyClient : public DecodeJobClient {
public:
    void bitmapReady() override { ++ready; }
    int ready = 0;
};

class DecodeJobTest : public testing::Test {
protected:
    void SetUp() override
    {
        registerImageDecoder(kDecoderAtf, countingDecoder);
        g_jobDecodes = 0;
        g_jobHold = false;
    }
    void TearDown() override
    {
        g_jobHold = false;
        registerImageDecoder(kDecoderAtf, nullptr);
    }

    static Bytes atfTag() { return makeTag(kTagImage, Bytes{'A', 'T', 'F', 0}); }

    static void waitUntilInside()
    {
        while (!g_jobInside.load())
            std::this_thread::yield();
    }

    TestBitmapHost host;
    HeldJobsExecutor executor;
    ReadyClient client;
};

// The work is split in two: run() makes the pixels and ends the queued state, then complete()
// enters the item in the cache and tells the client. A second request made before run() gets null
// instead of another job.
TEST_F(DecodeJobTest, AJobDecodesOnAWorkerAndCompletesOnThePlayerThread)
{
    CharacterCore character(atfTag());
    DecodeJob* job = startBackgroundDecode(*character.core, host, nullptr, executor, &client);
    ASSERT_NE(job, nullptr);
    EXPECT_TRUE(character.core->decodeQueued());
    EXPECT_EQ(startBackgroundDecode(*character.core, host, nullptr, executor, &client), nullptr)
        << "a second request while queued";
    std::thread worker([job] { job->run(); });
    worker.join();
    EXPECT_FALSE(character.core->decodeQueued());
    EXPECT_TRUE(character.core->hasBits());
    EXPECT_EQ(host.cache.count(1), 0u) << "tracked only on completion";
    job->complete();
    EXPECT_EQ(host.cache.count(1), 1u);
    EXPECT_EQ(client.ready, 1);
    EXPECT_EQ(g_jobDecodes, 1);
}

// The worker sleeps from 0 to 980 microseconds, so over the rounds the build can come before,
// during or after the job. In each order it must return with pixels from a single decode: it waits
// for a job that hasn't ended and uses the bits of one that has.
TEST_F(DecodeJobTest, ASynchronousBuildWaitsForTheQueuedJob)
{
    for (int round = 0; round < 50; ++round) {
        g_jobDecodes = 0;
        CharacterCore character(atfTag());
        DecodeJob* job = startBackgroundDecode(*character.core, host, nullptr, executor, &client);
        ASSERT_NE(job, nullptr);
        std::thread worker([job, round] {
            std::this_thread::sleep_for(std::chrono::microseconds(round * 20));
            job->run();
        });
        buildCharacterBits(*character.core, host, nullptr, false);
        EXPECT_TRUE(character.core->hasBits());
        worker.join();
        job->complete();
        EXPECT_EQ(g_jobDecodes, 1) << "round " << round;
        executor.jobs.clear();
    }
}

TEST_F(DecodeJobTest, CancelWaitsForARunningDecode)
{
    for (int round = 0; round < 20; ++round) {
        CharacterCore character(atfTag());
        DecodeJob* job = startBackgroundDecode(*character.core, host, nullptr, executor, &client);
        g_jobHold = true;
        g_jobInside = false;
        std::thread worker([job] { job->run(); });
        waitUntilInside();
        std::atomic<bool> cancelled{false};
        std::thread canceller([&] {
            job->cancel();
            cancelled = true;
        });
        // The pause gives a cancel() that doesn't wait the time to return and be caught. The hold
        // is cleared only afterwards, and before the canceller is joined, since cancel() can't
        // return until the decode ends.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        EXPECT_FALSE(cancelled.load()) << "cancel returned while the decode ran";
        g_jobHold = false;
        canceller.join();
        worker.join();
        EXPECT_TRUE(cancelled.load());
        EXPECT_FALSE(character.core->decodeRunning());
        job->complete();
        EXPECT_EQ(client.ready, 0) << "a cancelled job announces nothing";
        executor.jobs.clear();
    }
}

TEST_F(DecodeJobTest, ReleasesDuringTheDecodeHappenWhenItEnds)
{
    CharacterCore character(atfTag());
    DecodeJob* job = startBackgroundDecode(*character.core, host, nullptr, executor, &client);
    g_jobHold = true;
    g_jobInside = false;
    std::thread worker([job] { job->run(); });
    waitUntilInside();
    // This has to return while the decode is held; if it waited, the next line would never clear
    // the hold. The release stays pending past the end of run() and is carried out by complete().
    character.core->releaseBits(false);
    g_jobHold = false;
    worker.join();
    EXPECT_TRUE(character.core->hasBits()) << "the release waits for the job's end";
    job->complete();
    EXPECT_FALSE(character.core->hasBits());
    EXPECT_EQ(host.cache.bytes(0), 0u);
}

// The job is never run here; doneSignal() alone ends the queued state. A build already waiting is
// woken without the job having decoded, and one that comes later finds nothing queued and decodes
// for itself, so a count of 0 or 1 is right and 2 is not.
TEST_F(DecodeJobTest, ADroppedJobsDoneSignalWakesWaiters)
{
    for (int round = 0; round < 20; ++round) {
        g_jobDecodes = 0;
        CharacterCore character(atfTag());
        DecodeJob* job = startBackgroundDecode(*character.core, host, nullptr, executor, &client);
        std::atomic<bool> woke{false};
        std::thread waiter([&] {
            buildCharacterBits(*character.core, host, nullptr, false);
            woke = true;
        });
        std::this_thread::sleep_for(std::chrono::microseconds(round * 30));
        job->doneSignal();
        waiter.join();
        EXPECT_TRUE(woke.load());
        EXPECT_FALSE(character.core->decodeQueued());
        EXPECT_LE(g_jobDecodes, 1) << "a waiter that came after the signal builds for itself";
        executor.jobs.clear();
    }
}

// Stands for an out-of-memory abort inside the decode: the worker's entry
// frame undoes what it knows, as the abort does before its long jump.
std::atomic<bool> g_abortQueuedAfterUnwind{true};

// Unlike a real abort this returns to its caller, so run() still goes through its normal ending
// after the frame's records have been undone.
void abortingDecoder(BitsBuilder& builder)
{
    if (builder.headerOnly)
        return;
    TVgc::HeapEntryFrame* frame = TVgc::GCHeap::instance()->currentFrame();
    ASSERT_NE(frame, nullptr);
    frame->unwindAll();
    // Read while the decoder is still running, this shows that the unwinding, not the job's normal
    // end, cleared the queued state. The flag starts as true, so a decoder that was never called
    // would fail the test too.
    g_abortQueuedAfterUnwind = builder.core.decodeQueued();
}

class DecodeJobAbortTest : public TVgc::HeapFixture {
protected:
    void SetUp() override
    {
        HeapFixture::SetUp();
        registerImageDecoder(kDecoderAtf, abortingDecoder);
    }
    void TearDown() override
    {
        registerImageDecoder(kDecoderAtf, nullptr);
        HeapFixture::TearDown();
    }
};

TEST_F(DecodeJobAbortTest, AnAbortInsideTheDecodeWakesWhoeverWaits)
{
    TestBitmapHost host;
    HeldJobsExecutor executor;
    CharacterCore character(makeTag(kTagImage, Bytes{'A', 'T', 'F', 0}));
    ASSERT_NE(startBackgroundDecode(*character.core, host, nullptr, executor, nullptr), nullptr);
    std::thread worker([&] {
        // The frame is entered on the worker's own stack before run(), so that currentFrame()
        // finds it inside the decoder and what the job records for an abort lands in it.
        TVgc::HeapEntryFrame frame;
        executor.jobs[0]->run();
    });
    worker.join();
    EXPECT_FALSE(g_abortQueuedAfterUnwind.load());
    EXPECT_FALSE(character.core->decodeRunning());
}

} // namespace
} // namespace coreplayer
