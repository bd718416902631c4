#pragma once

// What the programs measuring the script API on the event tests' movie
// set-up share: the tests' fixture on the application's heap and collector,
// the Listeners block loaded as the main movie with `on` compiled to the
// program's own loop, and the run of the cases inside the scene.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/api/EventTestSupport.h"

namespace bench {

// Garbage the runs leave is collected, outside the timing, past this much.
constexpr uint64_t kCollectAbove = 64u << 20;

// A test fixture as a benchmark's scene: the application's heap and
// collector, not the tests'; pages stay with the heap, so a run measures the
// allocator and not the system's page calls.
template <class Fixture>
class ApplicationHeapScene : public Fixture {
public:
    void TestBody() override {}

    TVgc::HeapSettings settings() const override
    {
        TVgc::HeapSettings heapSettings;
        heapSettings.initialSize = 4096;
        heapSettings.returnMemory = false;
        return heapSettings;
    }
    TVgc::CollectorSettings collectorSettings() const override { return TVgc::CollectorSettings{}; }

    // Collects the runs' garbage once it has grown past the bound; the caller
    // pauses its timing around this.
    void collectIfLarge()
    {
        if (this->gc->allocatorBytesInUse() > kCollectAbove)
            settle();
    }

    // A whole collection with its sweep done, so that none is left to allocations.
    void settle()
    {
        this->gc->collect(false, true);
        this->gc->finishLazySweep();
    }
};

// The Listeners block, its `on` compiled to the program's function, in a
// movie of the program's tags shown as the main display list.
class ListenersMovieScene : public ApplicationHeapScene<coreplayer::api::ApiCallFixture> {
public:
    explicit ListenersMovieScene(coreplayer::api::EventTestBlock::Listener on)
        : block(coreplayer::api::eventTestAssembly(), on)
    {
    }

protected:
    void startScript()
    {
        SetUp();
        recordList = &block.record;
        razuvez::kCompiledAbcRecords = {&recordList, 1};
        host = std::make_unique<coreplayer::ScriptCoreTagHost>(player);
    }

    void stopScript()
    {
        player->setMainDisplayList(nullptr);
        razuvez::kCompiledAbcRecords = {};
        host.reset();
        TearDown();
    }

    // The tags carry the block's stub where their script is to run.
    void loadMovie(const char* fileName, const std::string& tags)
    {
        using namespace coreplayer;
        const std::vector<uint8_t> bytes = swfbuild::MovieWriter::write(
            swfbuild::MovieDescription::build(fileName, "movie version 10\n" + tags, ".").movie);
        movie = hold(new (gc, ScriptPlayer::kAllocFlags) ScriptPlayer(player));
        movie->setTagHost(host.get());
        host->setRootMovie(movie);
        movie->receiveBytes(bytes.data(), static_cast<int32_t>(bytes.size()), true);
        movie->setRunsScript3(true);
        DisplayList* list = hold(DisplayList::create(player));
        movie->setDisplayList(list);
        if (!player->mainDisplayList())
            player->setMainDisplayList(list);
    }

    // The movie at its first frame with the script objects made.
    bool showFirstFrame()
    {
        return !raised([&] { movie->seekToFrame(1, false); }).raised
               && !raised([&] { player->queuedActions().executeQueuedActions(); }).raised;
    }

    // The case's loop: `on` of a new Listeners object, called with an Event
    // of the type.
    bool makeMethod(const char* eventType, bool bubbles = false)
    {
        return !raised([&] {
                    razuvez::VmObject* listenersClass = razuvez::atomObject(coreplayer::api::listenersClassAtom);
                    razuvez::Atom argv[1] = {coreplayer::api::listenersClassAtom};
                    methodReceiver = listenersClass->construct(0, argv);
                    hold(razuvez::atomObject(methodReceiver));
                    method = hold(razuvez::atomObject(get(methodReceiver, "on")));
                    razuvez::VmObject* eventClass = toplevel->apiClass(coreplayer::api::classes::zephyl_events_Event);
                    razuvez::Atom eventArgv[3] = {eventClass->toAtom(), core->internCString(eventType)->toAtom(),
                                                  razuvez::booleanAtom(bubbles)};
                    event = hold(razuvez::atomObject(eventClass->construct(2, eventArgv)))->toAtom();
                }).raised;
    }

    void runMethod()
    {
        razuvez::Atom argv[2] = {methodReceiver, event};
        method->call(1, argv);
    }

public:
    // The case's loop for as long as the benchmark asks, the garbage of every
    // 64 runs collected outside the timing once it has grown large.
    void runBatches(benchmark::State& state)
    {
        uint64_t batches = 0;
        for (auto _ : state) {
            runMethod();
            if (++batches % 64 == 0) {
                state.PauseTiming();
                collectIfLarge();
                state.ResumeTiming();
            }
        }
    }

protected:
    std::unique_ptr<coreplayer::ScriptCoreTagHost> host;
    const coreplayer::api::EventTestBlock block;
    const razuvez::CompiledAbcRecord* recordList = nullptr;
    coreplayer::ScriptPlayer* movie = nullptr;
    razuvez::Atom methodReceiver = razuvez::undefinedAtom;
    razuvez::VmObject* method = nullptr;
    razuvez::Atom event = razuvez::undefinedAtom;
};

// Starts the scene, registers and runs the cases inside it, where a script
// error is caught and reported, then stops it. `current` points at the
// scene while it runs, for the cases to reach.
template <class Scene>
int runInScene(int argc, char** argv, Scene*& current, const char* sceneName, const std::function<void()>& cases)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Scene scene;
    if (!scene.start()) {
        std::fprintf(stderr, "the %s scene did not start\n", sceneName);
        return 1;
    }
    current = &scene;
    int status = 0;
    const coreplayer::RaisedError error = scene.raised(cases);
    if (error.raised) {
        std::fprintf(stderr, "a case raised: %s\n", error.text.c_str());
        status = 1;
    }
    benchmark::Shutdown();
    current = nullptr;
    scene.stop();
    return status;
}

} // namespace bench
