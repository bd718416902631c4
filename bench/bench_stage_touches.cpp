// A two-finger zoom of 1,000 moves, one finger resting and the other
// spreading, against the same number of SDL event round trips (push, then
// poll) with only SDL's events subsystem up. The zoom goes through the
// stage view's touch handling, the shell's player and its view into the
// pointer dispatch over a one-sprite movie, whose sprite records what it
// hears (gestures: the player's default input mode takes no touch
// points); a second run stops at the stage view's sink, which tells the
// stage view's share. The goal: a move through the player costs at most three
// round trips. Heap allocations (operator new) per move are printed; each
// gesture record is a systemAlloc block.

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/HeapAllocationCount.h"
#include "host/runloop/VirtualClock.h"
#include "host/runloop/VirtualRunLoop.h"
#include "host/view/HeadlessView.h"
#include "platform/ios/CTGlobals.h"
#include "platform/ios/MovieStage.h"
#include "platform/ios/ShellLoop.h"
#include "platform/ios/ShellStageInput.h"
#include "platform/ios/app/CTAppStageView.h"
#include "platform/ios/player/CTPlayer.h"
#include "platform/ios/stage/CTStageTouches.h"
#include "platform/ios/stage/CTUtilities.h"
#include "player/core/player/PointerInput.h"
#include "player/core/player/ScriptEventReceiver.h"
#include "player/core/runtime/VyrRuntime.h"
#include "player/display/DisplayList.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/swf/TagDispatchHost.h"
#include "tests/platform/ios/FirstSprite.h"
#include "tools/swf/MovieDescription.h"
#include "tools/swf/MovieWriter.h"
#include "vm/gc/RCObject.h"

namespace {

constexpr int32_t kMoves = 1000;

// A square in a sprite under the fingers' whole path, whether a point is
// one stage pixel or two.
constexpr const char* kSpriteMovie = R"(movie version 10 size 1000px 1334px rate 60
shape 1 version 3
  fill solid #2050c0
  move 0 0
  fill0 1
  to 960px 0
  to 960px 1000px
  to 0 1000px
  to 0 0
end
sprite 2 frames 1
  place 1 depth 1
  frame
end
place 2 depth 1 matrix translate 20px 100px
frame
)";

// The sprite's listeners: the gestures they heard and the last event's
// stage x, kept without allocating.
class RecordingDispatcher : public coreplayer::ScriptEventReceiver {
public:
    bool hasListener(coreplayer::BroadcastType) const override { return false; }
    void dispatchBroadcast(const coreplayer::BroadcastEvent&) override {}
    bool dispatchPointerEvent(const coreplayer::PointerEvent& event) override
    {
        if (event.gesture)
            ++gestures;
        lastX = event.stageX;
        return true;
    }

    int64_t gestures = 0;
    int32_t lastX = 0;
};

class RecordedObject : public TVgc::RCObject {};

// Movies without script code whose one scripted node is the sprite.
class SpriteTagHost : public coreplayer::TagDispatchHost {
public:
    using TagDispatchHost::TagDispatchHost;
    void handleAbcBlock(const uint8_t*, int32_t, coreplayer::ScriptPlayer*, bool) override {}
    bool bindSymbolClass(coreplayer::ScriptPlayer*, uint16_t, const char*) override { return true; }
    void runPendingScripts() override {}
    coreplayer::ScriptEventReceiver* eventReceiver(const coreplayer::SObject* node) const override
    {
        return node == sprite ? &dispatcher : nullptr;
    }

    const coreplayer::SObject* sprite = nullptr;
    mutable RecordingDispatcher dispatcher;
};

// The runtime started with the shell's globals and player, the sprite's
// movie on its stage, a stage view attached and the window's input going
// to the player; kept until the process ends, as the runtime's exit
// handlers use the clock and loop.
class SpriteStage {
public:
    SpriteStage()
    {
        m_clock.install();
        host::RunLoop::installMain(&m_loop);
        vyr::CTGlobals::install();
        const std::filesystem::path folder =
            std::filesystem::temp_directory_path() / ("stage-touches-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        const std::string path = (folder / "sprite.swf").string();
        if (!writeMovie(path))
            return;
        coreplayer::VyrRuntime& runtime = coreplayer::VyrRuntime::instance();
        vyr::ShellOptions options;
        options.contentPath = path;
        runtime.start(folder.u16string().c_str(), vyr::contentUrl(options).c_str(), false, false, nullptr);
        m_player = static_cast<vyr::CTPlayer*>(runtime.player());
        if (!m_player) {
            m_error = "the runtime made no player";
            return;
        }
        m_window = &host::HeadlessView::current();
        m_tagHost = std::make_unique<SpriteTagHost>(m_player);
        m_stageView = std::make_unique<vyr::CTAppStageView>(*m_window, vyr::CTUtilities::scale());
        m_player->attachStageView(m_stageView.get());
        m_stage = std::make_unique<vyr::MovieStage>(*m_player, *m_window, *m_tagHost);
        if (!m_stage->load(path, m_error))
            return;
        std::filesystem::remove_all(folder);
        coreplayer::SObject* sprite = vyr::stagetest::firstSprite(m_stage->displayList()->rootNode());
        if (!sprite) {
            m_error = "the movie shows no sprite";
            return;
        }
        sprite->setScriptObject(new (m_player->gc()) RecordedObject);
        m_tagHost->sprite = sprite;
        // As the event API counts the sprite's touch and gesture listeners.
        m_stage->displayList()->addListenerCounts(1, 1);
        m_input = std::make_unique<vyr::ShellStageInput>(*m_player, *m_window, m_loop, nullptr);
    }

    const std::string& error() const { return m_error; }
    host::WindowInput& input() { return m_input->windowInput(); }
    const RecordingDispatcher& dispatcher() const { return m_tagHost->dispatcher; }

private:
    bool writeMovie(const std::string& path)
    {
        const std::vector<uint8_t> bytes =
            swfbuild::MovieWriter::write(swfbuild::MovieDescription::build("sprite.swfd", kSpriteMovie, ".").movie);
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out)
            m_error = "the movie could not be written to " + path;
        return bool(out);
    }

    host::VirtualClock m_clock{0};
    host::VirtualRunLoop m_loop{m_clock};
    vyr::CTPlayer* m_player = nullptr;
    host::HeadlessView* m_window = nullptr;
    std::unique_ptr<SpriteTagHost> m_tagHost;
    std::unique_ptr<vyr::CTAppStageView> m_stageView;
    std::unique_ptr<vyr::MovieStage> m_stage;
    std::unique_ptr<vyr::ShellStageInput> m_input;
    std::string m_error;
};

SpriteStage& spriteStage()
{
    static SpriteStage* stage = new SpriteStage();
    return *stage;
}

// One finger rests at (100, 300) points, the other begins at (200, 300)
// and moves a quarter point right at each of the moves.
template <typename Input>
uint64_t zoom(Input& input)
{
    auto a = std::make_shared<host::UITouch>();
    auto b = std::make_shared<host::UITouch>();
    const host::UITouchList both{a, b};
    const host::UITouchList second{b};
    a->x = 100;
    a->y = 300;
    b->x = 200;
    b->y = 300;
    a->phase = b->phase = host::UITouch::kBegan;
    input.touchesBegan(both, 2);
    b->phase = host::UITouch::kMoved;
    const uint64_t before = bench::heapAllocations();
    for (int32_t move = 1; move <= kMoves; ++move) {
        b->x = 200 + move * 0.25;
        input.touchesMoved(second);
    }
    const uint64_t allocations = bench::heapAllocations() - before;
    a->phase = b->phase = host::UITouch::kEnded;
    input.touchesEnded(both);
    return allocations;
}

void zoomMovesThroughThePlayer(benchmark::State& state)
{
    SpriteStage& stage = spriteStage();
    if (!stage.error().empty()) {
        state.SkipWithError(stage.error().c_str());
        return;
    }
    const RecordingDispatcher before = stage.dispatcher();
    uint64_t allocations = 0;
    for (auto _ : state)
        allocations += zoom(stage.input());
    const double moves = double(state.iterations() * kMoves);
    const RecordingDispatcher& heard = stage.dispatcher();
    // The player's default input mode takes gestures, not touch points.
    if (heard.gestures == before.gestures) {
        state.SkipWithError("the sprite heard no gesture");
        return;
    }
    state.SetItemsProcessed(state.iterations() * kMoves);
    state.counters["allocs/move"] = double(allocations) / moves;
    state.counters["gestures/move"] = double(heard.gestures - before.gestures) / moves;
}
BENCHMARK(zoomMovesThroughThePlayer)->Unit(benchmark::kMicrosecond);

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

void zoomMovesIntoTheStageViewsSink(benchmark::State& state)
{
    host::VirtualClock clock;
    host::VirtualRunLoop loop(clock);
    Geometry geometry;
    KeepingSink sink;
    vyr::CTStageTouches touches(geometry, loop);
    touches.setSink(&sink);
    uint64_t allocations = 0;
    for (auto _ : state)
        allocations += zoom(touches);
    state.SetItemsProcessed(state.iterations() * kMoves);
    state.counters["allocs/move"] = double(allocations) / double(state.iterations() * kMoves);
    state.counters["gestures/move"] = double(sink.gestures) / double(state.iterations() * kMoves);
    benchmark::DoNotOptimize(sink.last);
}
BENCHMARK(zoomMovesIntoTheStageViewsSink)->Unit(benchmark::kMicrosecond);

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
