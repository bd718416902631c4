// Whole frames of the demo movie played as `vyr --headless` plays it: the
// runtime started with the shell's globals and player, the display link
// ticking on a virtual clock, each movie frame stepped through the script
// core's tag host, painted by the display list and presented by the stage
// view. The time is the processor time of the whole process per movie frame
// (two display-link ticks), the painting workers' included. Goal: a third
// less than before script entries stopped asking the system for the
// thread's stack and small frames stopped going to the workers.

#include <benchmark/benchmark.h>

#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "host/runloop/VirtualClock.h"
#include "host/runloop/VirtualRunLoop.h"
#include "host/view/HeadlessView.h"
#include "platform/ios/CTGlobals.h"
#include "platform/ios/player/CTPlayer.h"
#include "platform/ios/app/CTAppStageView.h"
#include "platform/ios/MovieStage.h"
#include "platform/ios/ShellLoop.h"
#include "player/core/player/PlayerEntryGuard.h"
#include "player/core/runtime/VyrRuntime.h"
#include "player/swf/ScriptCoreTagHost.h"

namespace {

constexpr int64_t kTicksPerMovieFrame = 2;

// What `vyr --headless demo.swf` has when its loop starts; kept until the
// process ends, as the runtime's exit handlers use the clock and loop.
class HeadlessDemo {
public:
    HeadlessDemo()
    {
        m_clock.install();
        host::RunLoop::installMain(&m_loop);
        vyr::CTGlobals::install();
        coreplayer::VyrRuntime& runtime = coreplayer::VyrRuntime::instance();
        vyr::ShellOptions options;
        options.contentPath = VYR_DEMO_MOVIE;
        const std::u16string folder = std::filesystem::path(VYR_DEMO_MOVIE).parent_path().u16string();
        runtime.start(folder.c_str(), vyr::contentUrl(options).c_str(), false, false, nullptr);
        m_player = static_cast<vyr::CTPlayer*>(runtime.player());
        if (!m_player) {
            m_error = "the runtime made no player";
            return;
        }
        auto makeHost = [this] { m_tagHost = std::make_unique<coreplayer::ScriptCoreTagHost>(m_player); };
        if (!coreplayer::PlayerEntryGuard::run(*m_player, makeHost)) {
            m_error = "no script core tag host";
            return;
        }
        m_stage = std::make_unique<vyr::MovieStage>(*m_player, host::HeadlessView::current(), *m_tagHost);
        if (!m_stage->load(VYR_DEMO_MOVIE, m_error))
            return;
        m_stageView = std::make_unique<vyr::CTAppStageView>(host::HeadlessView::current(), 1.0);
        if (m_stageView->animation().clock() == vyr::CTStageAnimation::Clock::kStopped) {
            m_error = "the display link did not start";
            return;
        }
        m_frames = std::make_unique<Frames>(*m_stage);
        m_shell = std::make_unique<vyr::ShellLoop>(*m_player, m_loop, m_frames.get());
    }

    const std::string& error() const { return m_error; }

    bool playMovieFrame()
    {
        vyr::ShellOptions options;
        options.headless = true;
        options.frames = kTicksPerMovieFrame;
        return m_shell->run(options) == vyr::ShellLoop::Stop::Frames;
    }

    int32_t framesShown() const { return m_stage->framesShown(); }

private:
    class Frames : public vyr::TickObserver {
    public:
        explicit Frames(vyr::MovieStage& stage) : m_stage(stage) {}
        bool afterTicks() override
        {
            std::string error;
            return m_stage.catchUp(error);
        }

    private:
        vyr::MovieStage& m_stage;
    };

    host::VirtualClock m_clock{0};
    host::VirtualRunLoop m_loop{m_clock};
    vyr::CTPlayer* m_player = nullptr;
    std::unique_ptr<coreplayer::ScriptCoreTagHost> m_tagHost;
    std::unique_ptr<vyr::MovieStage> m_stage;
    std::unique_ptr<vyr::CTAppStageView> m_stageView;
    std::unique_ptr<Frames> m_frames;
    std::unique_ptr<vyr::ShellLoop> m_shell;
    std::string m_error;
};

HeadlessDemo& demo()
{
    static HeadlessDemo* played = new HeadlessDemo();
    return *played;
}

void BM_DemoHeadlessFrame(benchmark::State& state)
{
    HeadlessDemo& played = demo();
    if (!played.error().empty()) {
        state.SkipWithError(played.error().c_str());
        return;
    }
    const int32_t shownBefore = played.framesShown();
    for (auto _ : state) {
        if (!played.playMovieFrame()) {
            state.SkipWithError("the shell loop stopped before its ticks");
            return;
        }
    }
    state.counters["frames"] = played.framesShown() - shownBefore;
}
BENCHMARK(BM_DemoHeadlessFrame)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
