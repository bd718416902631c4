// One display-link tick of the shell's player through its timer glue, with
// a one-frame movie playing that has nothing to draw, against what waking
// for a display frame costs the process at the least: an expired timerfd's
// wake-up through epoll. Goal: the tick at most twice the wake-up. The
// tick's heap allocations are counted beside it.

#include <benchmark/benchmark.h>
#include <sys/epoll.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "HeapAllocationCount.h"
#include "host/runloop/VirtualClock.h"
#include "host/runloop/VirtualRunLoop.h"
#include "host/view/HeadlessView.h"
#include "platform/ios/CTGlobals.h"
#include "platform/ios/MovieStage.h"
#include "platform/ios/ShellLoop.h"
#include "platform/ios/player/CTPlayer.h"
#include "player/core/player/PlayerEntryGuard.h"
#include "player/core/runtime/VyrRuntime.h"
#include "player/swf/ScriptCoreTagHost.h"
#include "tools/swf/MovieDescription.h"
#include "tools/swf/MovieWriter.h"

namespace {

constexpr uint64_t kDisplayPeriodMs = 17;

// The runtime started with the shell's globals and player, a one-frame
// movie without shapes playing on its stage; kept until the process ends,
// as the runtime's exit handlers use the clock and loop.
class PlayingMovie {
public:
    PlayingMovie()
    {
        m_clock.install();
        host::RunLoop::installMain(&m_loop);
        vyr::CTGlobals::install();
        const std::filesystem::path folder = std::filesystem::temp_directory_path()
                                             / ("display-link-tick-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        const std::string path = (folder / "one-frame.swf").string();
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
        auto makeHost = [this] { m_tagHost = std::make_unique<coreplayer::ScriptCoreTagHost>(m_player); };
        if (!coreplayer::PlayerEntryGuard::run(*m_player, makeHost)) {
            m_error = "no script core tag host";
            return;
        }
        m_stage = std::make_unique<vyr::MovieStage>(*m_player, host::HeadlessView::current(), *m_tagHost);
        if (!m_stage->load(path, m_error))
            return;
        std::filesystem::remove_all(folder);
        if (!m_player->displaySettings().movieStarted) {
            m_error = "the movie does not play";
            return;
        }
        // The first tick starts the tick statistics, which count the rest.
        tick();
    }

    const std::string& error() const { return m_error; }

    // What a display-link firing does, one display period later.
    void tick()
    {
        m_clock.advanceMs(kDisplayPeriodMs);
        m_player->onDisplayLinkTick();
    }

    int32_t ticksCounted() const { return m_player->timerGlue()->doPlayInvocations(); }

private:
    bool writeMovie(const std::string& path)
    {
        const std::vector<uint8_t> bytes = swfbuild::MovieWriter::write(
            swfbuild::MovieDescription::build("one-frame.swfd", "movie version 10 size 550px 400px rate 60\nframe\n",
                                              ".")
                .movie);
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out)
            m_error = "the movie could not be written to " + path;
        return bool(out);
    }

    host::VirtualClock m_clock{0};
    host::VirtualRunLoop m_loop{m_clock};
    vyr::CTPlayer* m_player = nullptr;
    std::unique_ptr<coreplayer::ScriptCoreTagHost> m_tagHost;
    std::unique_ptr<vyr::MovieStage> m_stage;
    std::string m_error;
};

PlayingMovie& playing()
{
    static PlayingMovie* movie = new PlayingMovie();
    return *movie;
}

void BM_DisplayLinkTickThroughTheTimerGlue(benchmark::State& state)
{
    PlayingMovie& movie = playing();
    if (!movie.error().empty()) {
        state.SkipWithError(movie.error().c_str());
        return;
    }
    const int32_t countedBefore = movie.ticksCounted();
    const uint64_t allocationsBefore = bench::heapAllocations();
    int64_t ticks = 0;
    for (auto _ : state) {
        movie.tick();
        ++ticks;
    }
    if (movie.ticksCounted() - countedBefore != ticks) {
        state.SkipWithError("not every firing ran a tick");
        return;
    }
    state.counters["mallocsPerTick"] = double(bench::heapAllocations() - allocationsBefore) / double(ticks);
}
BENCHMARK(BM_DisplayLinkTickThroughTheTimerGlue)->Unit(benchmark::kNanosecond);

// A timer armed already expired, and the epoll wait that it wakes.
void BM_ExpiredTimerfdWakeUpThroughEpoll(benchmark::State& state)
{
    const int timer = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    const int poll = epoll_create1(EPOLL_CLOEXEC);
    epoll_event watched{};
    watched.events = EPOLLIN;
    if (timer < 0 || poll < 0 || epoll_ctl(poll, EPOLL_CTL_ADD, timer, &watched) != 0) {
        state.SkipWithError("no timerfd or epoll");
        return;
    }
    const itimerspec expired{{0, 0}, {0, 1}};
    for (auto _ : state) {
        epoll_event ready{};
        uint64_t expirations = 0;
        if (timerfd_settime(timer, 0, &expired, nullptr) != 0 || epoll_wait(poll, &ready, 1, -1) != 1
            || read(timer, &expirations, sizeof expirations) != sizeof expirations) {
            state.SkipWithError("the timer's wake-up failed");
            break;
        }
    }
    close(poll);
    close(timer);
}
BENCHMARK(BM_ExpiredTimerfdWakeUpThroughEpoll)->Unit(benchmark::kNanosecond);

} // namespace

BENCHMARK_MAIN();
