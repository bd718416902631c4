// A two-finger zoom of 1,000 moves through the stage view's touch handling
// into a sink that keeps what it gets, against the same number of SDL event
// round trips (push, then poll) with only SDL's events subsystem up. The
// goal: a move costs at most three round trips. Heap allocations (operator
// new) per move are printed; each gesture record is a systemAlloc block.

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "bench/HeapAllocationCount.h"
#include "platform/host/runloop/VirtualClock.h"
#include "platform/host/runloop/VirtualRunLoop.h"
#include "platform/ios/stage/CTStageTouches.h"
#include "player/core/player/PointerInput.h"

namespace {

constexpr int32_t kMoves = 1000;

class Geometry : public vyr::CTStageTouches::Geometry {
public:
    vyr::StagePoint scaledPoint(vyr::StagePoint p) override { return {p.x * 2, p.y * 2}; }
    double boundsHeight() override { return 667; }
};

class KeepingSink : public vyr::StageInputSink {
public:
    void postMouseEvent(int32_t kind, double x, double y) override { last = kind + x + y; }
    void postDoubleClick(double x, double y) override { last = x + y; }
    void postTouchEvent(coreplayer::TouchEventData& data) override { last = data.x + data.y; }
    void postGestureEvent(coreplayer::GestureEventData& data) override
    {
        last = data.scaleX;
        ++gestures;
    }

    double last = 0;
    int64_t gestures = 0;
};

void zoomMoves(benchmark::State& state)
{
    host::VirtualClock clock;
    host::VirtualRunLoop loop(clock);
    Geometry geometry;
    KeepingSink sink;
    vyr::CTStageTouches touches(geometry, loop);
    touches.setSink(&sink);
    auto a = std::make_shared<host::UITouch>();
    auto b = std::make_shared<host::UITouch>();
    const host::UITouchList both{a, b};
    const host::UITouchList second{b};
    uint64_t allocations = 0;
    for (auto _ : state) {
        a->x = 100;
        a->y = 300;
        b->x = 200;
        b->y = 300;
        a->phase = b->phase = host::UITouch::kBegan;
        touches.touchesBegan(both, 2);
        b->phase = host::UITouch::kMoved;
        const uint64_t before = bench::heapAllocations();
        for (int32_t move = 1; move <= kMoves; ++move) {
            b->x = 200 + move * 0.25;
            touches.touchesMoved(second);
        }
        allocations += bench::heapAllocations() - before;
        a->phase = b->phase = host::UITouch::kEnded;
        touches.touchesEnded(both);
    }
    state.SetItemsProcessed(state.iterations() * kMoves);
    state.counters["allocs/move"] = double(allocations) / double(state.iterations() * kMoves);
    state.counters["gestures/move"] = double(sink.gestures) / double(state.iterations() * kMoves);
    benchmark::DoNotOptimize(sink.last);
}
BENCHMARK(zoomMoves)->Unit(benchmark::kMicrosecond);

void sdlRoundTrips(benchmark::State& state)
{
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    SDL_Event event{};
    event.type = SDL_FINGERMOTION;
    for (auto _ : state) {
        for (int32_t move = 1; move <= kMoves; ++move) {
            event.tfinger.x = float(move) / kMoves;
            SDL_PushEvent(&event);
            SDL_Event out;
            while (SDL_PollEvent(&out))
                benchmark::DoNotOptimize(out.tfinger.x);
        }
    }
    state.SetItemsProcessed(state.iterations() * kMoves);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}
BENCHMARK(sdlRoundTrips)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
