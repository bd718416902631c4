// The frame loop. A tick of a player whose movie runs with nothing to do,
// against the wake-up it stands in for: a timerfd armed to fire at once and
// waited for through epoll. Goal: the tick costs no more than the wake-up.
// Then the frame dispatch of 10,000 timers (10 ms to 5 s) against a
// std::priority_queue scheduler firing the same timers on the same frames.
// Goal: at most 2 times its time per frame.

#include <benchmark/benchmark.h>
#include <sys/epoll.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <queue>
#include <vector>

#include "BenchPlayer.h"
#include "BenchSupport.h"
#include "host/runloop/VirtualClock.h"
#include "player/core/player/IntervalMgr.h"
#include "player/core/player/IntervalTimer.h"

namespace {

constexpr double kFrameMs = 1000.0 / 60;
constexpr int kTimerCount = 10000;
constexpr double kShortestIntervalMs = 10;
constexpr double kLongestIntervalMs = 5000;

// The intervals of the timer set, spread evenly over the range in a fixed shuffle.
std::vector<double> timerIntervals()
{
    std::vector<double> intervals;
    uint32_t state = 12345;
    for (int i = 0; i < kTimerCount; ++i) {
        state = state * 1103515245u + 12345u;
        intervals.push_back(kShortestIntervalMs + (state >> 8) % 4991);
    }
    return intervals;
}

int64_t g_fired = 0;

class CountingTimer : public coreplayer::IntervalTimer {
public:
    using IntervalTimer::IntervalTimer;
    void fire() override { ++g_fired; }
};

coreplayer::CorePlayer* g_player = nullptr;

void startMovie(coreplayer::CorePlayer& player)
{
    player.frameTimer().setMovieFrameInterval(kFrameMs);
    player.frameTimer().movieRunning = true;
    player.frameClock().start(player.getTimer());
}

void BM_PlayerIdleTick(benchmark::State& state)
{
    startMovie(*g_player);
    for (auto _ : state)
        benchmark::DoNotOptimize(g_player->doPlay(true));
}

// The yardstick of the idle tick: one timerfd wake-up through epoll.
void BM_YardstickIdleTick(benchmark::State& state)
{
    const int timer = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    const int poll = epoll_create1(EPOLL_CLOEXEC);
    epoll_event watch = {};
    watch.events = EPOLLIN;
    if (timer < 0 || poll < 0 || epoll_ctl(poll, EPOLL_CTL_ADD, timer, &watch) != 0) {
        state.SkipWithError("no timerfd or epoll");
        return;
    }
    itimerspec soon = {};
    soon.it_value.tv_nsec = 1;
    for (auto _ : state) {
        epoll_event ready;
        uint64_t expirations = 0;
        if (timerfd_settime(timer, 0, &soon, nullptr) != 0 || epoll_wait(poll, &ready, 1, -1) != 1
            || read(timer, &expirations, sizeof expirations) != sizeof expirations) {
            state.SkipWithError("the wake-up failed");
            break;
        }
    }
    close(poll);
    close(timer);
}

void BM_PlayerTimerFrames(benchmark::State& state)
{
    host::VirtualClock clock(1000);
    clock.install();
    startMovie(*g_player);
    coreplayer::IntervalMgr& intervals = g_player->intervals();
    for (const double interval : timerIntervals())
        intervals.add(new CountingTimer(*g_player, interval, true, nullptr));
    g_fired = 0;
    double now = 0;
    for (auto _ : state) {
        const double next = now + kFrameMs;
        clock.advanceMs(static_cast<uint64_t>(std::floor(next) - std::floor(now)));
        now = next;
        intervals.dispatchFrame();
    }
    state.counters["fired/frame"] = static_cast<double>(g_fired) / static_cast<double>(state.iterations());
    intervals.removeAll();
    clock.uninstall();
}

// The yardstick of the timer frames: a heap of due times, popped while due.
void BM_YardstickTimerFrames(benchmark::State& state)
{
    struct Due {
        double time;
        int32_t index;
        bool operator>(const Due& other) const { return time > other.time; }
    };
    const std::vector<double> intervals = timerIntervals();
    std::priority_queue<Due, std::vector<Due>, std::greater<Due>> queue;
    double clock = 1000;
    for (int32_t i = 0; i < kTimerCount; ++i)
        queue.push(Due{clock + intervals[i], i});
    g_fired = 0;
    double now = 0;
    for (auto _ : state) {
        const double next = now + kFrameMs;
        clock += std::floor(next) - std::floor(now);
        now = next;
        while (queue.top().time <= clock) {
            const Due due = queue.top();
            queue.pop();
            ++g_fired;
            const double interval = intervals[due.index];
            double base = due.time;
            if (std::fabs(clock - base) > 2 * interval)
                base = clock + std::fmod(base - clock, interval);
            queue.push(Due{base + interval, due.index});
        }
        benchmark::DoNotOptimize(g_fired);
    }
    state.counters["fired/frame"] = static_cast<double>(g_fired) / static_cast<double>(state.iterations());
}

} // namespace

int main(int argc, char** argv)
{
    return bench::runPlayerBenchmarks(argc, argv, [](auto& globals, const auto& collector) {
        g_player = globals.createPlatformPlayer(collector.gc());
        bench::registerPair("BM_PlayerIdleTick", BM_PlayerIdleTick, "BM_YardstickIdleTick", BM_YardstickIdleTick, 0);
        bench::registerPair("BM_PlayerTimerFrames", BM_PlayerTimerFrames, "BM_YardstickTimerFrames",
                            BM_YardstickTimerFrames, 0);
        bench::runWithRatios({"Player", "Yardstick",
                              "time against the yardstick (idle tick goal <= 1, timer frames goal <= 2)", false, 30,
                              nullptr});
        delete g_player;
        return 0;
    });
}
