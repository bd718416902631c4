// The player's message queue: four threads post network messages that the
// main thread drains through the run loop's wake-up and serviceAsync, each
// delivery inside the entry guard, against a std::mutex +
// std::condition_variable + std::deque queue in the same shape. Goal: at
// least 0.8 times the yardstick's messages per second. Then the run loop's
// wake-up round trip (eventfd through epoll, there and back between two
// threads) against a condition-variable ping-pong. Goal: within 2 times its
// latency.

#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "BenchPlayer.h"
#include "BenchSupport.h"
#include "host/runloop/EpollRunLoop.h"
#include "player/core/player/PlayerAsyncTask.h"

namespace {

constexpr int kProducers = 4;
constexpr int kMessagesPerProducer = 5000;
constexpr int kMessages = kProducers * kMessagesPerProducer;
// Set far above what a drain of 20,000 messages needs, so that the time limit does not shape the
// result.
constexpr int32_t kBudgetMs = 1000000;

// Both queues count here, and each iteration starts it again from 0. Relaxed order is enough,
// since the count guards no other data.
std::atomic<int64_t> g_delivered{0};

class CountedMessage : public coreplayer::NetworkASyncMessageImpl {
public:
    void deliver(coreplayer::PlayerAsyncTask&) override { g_delivered.fetch_add(1, std::memory_order_relaxed); }
};

// A main player whose wake-up is the run loop's.
class LoopPlayer : public coreplayer::CorePlayer {
public:
    // The loop holds a plain pointer to this player from here on, so it may be run only while the
    // player lives.
    LoopPlayer(coreplayer::PlatformGlobals* globals, TVgc::GC* gc, host::RunLoop& loop)
        : CorePlayer(globals, gc, nullptr), m_loop(loop)
    {
        m_loop.setWakeHandler(&LoopPlayer::onWake, this);
    }
    // Only wakes the loop. The servicing then happens in onWake, on the thread that is inside
    // runOnce, and not on the thread that asked.
    void requestAsyncService() override { m_loop.wake(); }

private:
    static void onWake(void* self) { static_cast<LoopPlayer*>(self)->serviceAsyncWhenIdle(kBudgetMs); }
    host::RunLoop& m_loop;
};

host::EpollRunLoop* g_loop = nullptr;
LoopPlayer* g_player = nullptr;
coreplayer::PlayerAsyncTask* g_task = nullptr;

// Starting and joining the four threads is part of the timed iteration, as it is in the yardstick,
// so that cost weighs on both sides.
void BM_PlayerQueuePostAndDrain(benchmark::State& state)
{
    for (auto _ : state) {
        g_delivered.store(0, std::memory_order_relaxed);
        std::vector<std::thread> producers;
        for (int p = 0; p < kProducers; ++p) {
            producers.emplace_back([] {
                for (int i = 0; i < kMessagesPerProducer; ++i)
                    g_task->post(new CountedMessage());
            });
        }
        // Draining starts while the producers are still posting. One wake-up may deliver many
        // messages or none, so the count ends the loop and not the number of wake-ups. The -1 sets
        // no timeout: each wait relies on a wake-up to end it.
        while (g_delivered.load(std::memory_order_relaxed) < kMessages) {
            if (!g_loop->runOnce(-1))
                state.SkipWithError("the run loop's wait failed");
        }
        // Every message has been posted by now, but a producer may still be returning from its
        // last post. A joinable std::thread must not be destroyed, so the join has to come before
        // the vector goes.
        for (std::thread& producer : producers)
            producer.join();
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
}

struct YardstickMessage {
    void deliver() { g_delivered.fetch_add(1, std::memory_order_relaxed); }
};

void BM_YardstickQueuePostAndDrain(benchmark::State& state)
{
    std::mutex lock;
    std::condition_variable posted;
    std::deque<YardstickMessage*> queue;
    for (auto _ : state) {
        g_delivered.store(0, std::memory_order_relaxed);
        std::vector<std::thread> producers;
        for (int p = 0; p < kProducers; ++p) {
            producers.emplace_back([&] {
                for (int i = 0; i < kMessagesPerProducer; ++i) {
                    auto* message = new YardstickMessage();
                    bool wasEmpty;
                    {
                        std::lock_guard<std::mutex> hold(lock);
                        // The consumer sleeps only when the queue is empty, so only the message
                        // that ends the emptiness needs a notification. The test and the push
                        // share one lock; otherwise the consumer could empty the queue in between
                        // and sleep on with a message waiting.
                        wasEmpty = queue.empty();
                        queue.push_back(message);
                    }
                    if (wasEmpty)
                        posted.notify_one();
                }
            });
        }
        // The consumer does the counting itself, so it enters the wait only while a message is
        // still to come, and after number 20,000 it leaves without waiting again.
        while (g_delivered.load(std::memory_order_relaxed) < kMessages) {
            YardstickMessage* message;
            {
                std::unique_lock<std::mutex> hold(lock);
                posted.wait(hold, [&] { return !queue.empty(); });
                message = queue.front();
                queue.pop_front();
            }
            // Delivered and deleted outside the lock, so that producers can go on pushing
            // meanwhile.
            message->deliver();
            delete message;
        }
        for (std::thread& producer : producers)
            producer.join();
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
}

// One round trip: the main thread wakes the echo thread's loop, whose
// handler wakes the main thread's loop.
void BM_PlayerRunLoopWakeRoundTrip(benchmark::State& state)
{
    host::EpollRunLoop mainLoop;
    host::EpollRunLoop echoLoop;
    std::atomic<bool> stop{false};
    // Handlers are a plain function and a pointer, so the lambda captures nothing and gets the
    // main loop as its target. The main loop needs no handler: its runOnce only has to return.
    echoLoop.setWakeHandler([](void* target) { static_cast<host::EpollRunLoop*>(target)->wake(); }, &mainLoop);
    std::thread echo([&] {
        while (!stop.load(std::memory_order_acquire))
            echoLoop.runOnce(-1);
    });
    for (auto _ : state) {
        echoLoop.wake();
        // The echo may arrive before this wait begins. The eventfd keeps it, so runOnce then
        // returns at once.
        mainLoop.runOnce(-1);
    }
    // The flag has to be set before the wake-up. The other way round, the echo thread could wake,
    // still read false and block again with no wake-up to follow, and join would hang.
    stop.store(true, std::memory_order_release);
    echoLoop.wake();
    echo.join();
}

void BM_YardstickRunLoopWakeRoundTrip(benchmark::State& state)
{
    std::mutex lock;
    std::condition_variable toEcho;
    std::condition_variable toMain;
    bool echoPending = false;
    bool mainPending = false;
    bool stop = false;
    std::thread echo([&] {
        std::unique_lock<std::mutex> hold(lock);
        for (;;) {
            // The flag is what carries the message. It catches a notification sent before the wait
            // began and sends spurious wake-ups back to sleep.
            toEcho.wait(hold, [&] { return echoPending || stop; });
            if (stop)
                return;
            echoPending = false;
            mainPending = true;
            toMain.notify_one();
        }
    });
    for (auto _ : state) {
        std::unique_lock<std::mutex> hold(lock);
        echoPending = true;
        toEcho.notify_one();
        // Waiting releases the mutex, which is what lets the echo thread take its turn.
        toMain.wait(hold, [&] { return mainPending; });
        mainPending = false;
    }
    {
        // Set under the lock, so the change cannot fall between the echo thread's test of the flag
        // and its sleep, where the notification would be lost.
        std::lock_guard<std::mutex> hold(lock);
        stop = true;
    }
    toEcho.notify_one();
    echo.join();
}

} // namespace

int main(int argc, char** argv)
{
    return bench::runPlayerBenchmarks(argc, argv, [](auto& globals, const auto& collector) {
        host::EpollRunLoop loop;
        if (!loop.valid())
            return 1;
        // The loop lives on this callback's stack. The player is built on it and the task on the
        // player, and the player is deleted before the loop goes out of scope.
        g_loop = &loop;
        g_player = new LoopPlayer(&globals, collector.gc(), loop);
        g_task = new coreplayer::PlayerAsyncTask(globals.asyncTasks(), g_player);
        bench::registerPair("BM_PlayerQueuePostAndDrain", BM_PlayerQueuePostAndDrain, "BM_YardstickQueuePostAndDrain",
                            BM_YardstickQueuePostAndDrain, 0);
        bench::registerPair("BM_PlayerRunLoopWakeRoundTrip", BM_PlayerRunLoopWakeRoundTrip, "BM_YardstickRunLoopWakeRoundTrip",
                            BM_YardstickRunLoopWakeRoundTrip, 0);
        // This compares times, so the throughput goal is turned over: 1 / 0.8 = 1.25.
        bench::runWithRatios({"Player", "Yardstick",
                              "time against the yardstick (queue goal <= 1.25, i.e. >= 0.8x its messages per second; "
                              "wake-up goal <= 2)",
                              false, 36, nullptr});
        delete g_player;
        return 0;
    });
}
