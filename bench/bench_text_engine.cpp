// The text engine's script classes against what they stand on. Goals:
//
// - the text-engine lock, acquired and released with no other holder (its
//   registration with the thread's heap entry frame included): at most 3x
//   a std::mutex lock and unlock pair;
// - ElementFormat.getFontMetrics 10,000 times from compiled code: at most
//   1.5x the font engine's metric queries of the same font called directly.
//
// The compiled method is `on` of the event tests' class Listeners, bound
// here to the metrics loop.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "ApiSceneBenchSupport.h"
#include "BenchSupport.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/player/TextEngineLockState.h"
#include "player/core/vm/CodeContextScope.h"
#include "player/core/vm/MovieScriptEnv.h"
#include "player/text/FontEngineHost.h"
#include "player/text/TextEngineLock.h"
#include "player/text/fontengine/font/FontObject.h"
#include "player/text/fontengine/font/device/FontLibraryContext.h"
#include "vm/gc/HeapEntryFrame.h"

namespace {

using namespace coreplayer;
using namespace coreplayer::api;

constexpr int32_t kQueries = 10000;
constexpr const char16_t kFamily[] = u"DejaVu Sans";

using Case = std::function<void(benchmark::State&)>;

razuvez::Atom g_format = razuvez::undefinedAtom;

razuvez::Atom metricsLoop(razuvez::VmObject*, razuvez::VmObject*, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    const razuvez::Multiname getFontMetrics = frame.publicName("getFontMetrics");
    for (int32_t query = 0; query < kQueries; ++query)
        benchmark::DoNotOptimize(frame.callProperty(getFontMetrics, g_format));
    return razuvez::undefinedAtom;
}

class EngineScene : public bench::ListenersMovieScene {
public:
    using ApiCallFixture::core;
    using ApiCallFixture::raised;

    EngineScene() : ListenersMovieScene(&metricsLoop) {}

    bool start()
    {
        startScript();
        loadMovie("engine.swfd", "abc data " + swfbuild::hexOperand(block.stub()) + "\nframe\n");
        return showFirstFrame() && makeFormat() && makeMethod("metrics") && findFont();
    }

    void stop()
    {
        g_format = razuvez::undefinedAtom;
        stopScript();
    }

    FontEngineHost* host = nullptr;
    const fontengine::FontObject* font = nullptr;

private:
    bool makeFormat()
    {
        return !raised([&] {
                    CodeContextScope scope(core, core->movieScriptEnv(&movie->scriptSide())->codeContext());
                    razuvez::VmObject* descriptionClass = toplevel->apiClass(classes::zephyl_text_engine_FontDescription);
                    razuvez::Atom description[2] = {descriptionClass->toAtom(),
                                                    core->internCString("DejaVu Sans")->toAtom()};
                    const razuvez::Atom made = descriptionClass->construct(1, description);
                    razuvez::VmObject* formatClass = toplevel->apiClass(classes::zephyl_text_engine_ElementFormat);
                    razuvez::Atom format[3] = {formatClass->toAtom(), made, core->atomFromDouble(24)};
                    g_format = hold(razuvez::atomObject(formatClass->construct(2, format)))->toAtom();
                }).raised;
    }

    // The font getFontMetrics resolves the description to.
    bool findFont()
    {
        host = FontEngineHost::instance(*player->globals(), toplevel);
        int32_t error = 0;
        font = fontengine::resolveDeviceFont(
            &error, host->libraryContext(),
            {reinterpret_cast<const uint16_t*>(kFamily), int32_t(std::char_traits<char16_t>::length(kFamily)), 0, 0});
        return font != nullptr;
    }
};

EngineScene* g_scene = nullptr;

void metricsThroughScript(benchmark::State& state) { g_scene->runBatches(state); }

void metricsDirect(benchmark::State& state)
{
    const fontengine::FontObject* font = g_scene->font;
    for (auto _ : state) {
        for (int32_t query = 0; query < kQueries; ++query) {
            int32_t values[20];
            values[0] = int32_t(fontengine::getUnitsPerEm(font));
            fontengine::getStrikeoutMetrics(font, &values[1], &values[2]);
            fontengine::getUnderlineMetrics(font, &values[3], &values[4]);
            fontengine::getBaselines(font, &values[5], &values[6], &values[7], &values[8]);
            fontengine::getSubscriptMetrics(font, &values[9], &values[10], &values[11], &values[12]);
            fontengine::getSuperscriptMetrics(font, &values[13], &values[14], &values[15], &values[16]);
            fontengine::getLineMetrics(font, &values[17], &values[18], &values[19]);
            benchmark::DoNotOptimize(values);
        }
    }
}

void lockThroughEngine(benchmark::State& state)
{
    TVgc::HeapEntryFrame frame;
    TextEngineLockState& lockState = g_scene->host->textEngineLock();
    for (auto _ : state) {
        TextEngineLock hold(lockState);
        benchmark::DoNotOptimize(hold.acquire(false));
    }
}

void lockDirect(benchmark::State& state)
{
    std::mutex mutex;
    for (auto _ : state) {
        mutex.lock();
        benchmark::ClobberMemory();
        mutex.unlock();
    }
}

void registerCases()
{
    bench::registerPair("getFontMetrics10000/script", Case(&metricsThroughScript), "getFontMetrics10000/direct",
                        Case(&metricsDirect), 0);
    bench::registerPair("textEngineLock/script", Case(&lockThroughEngine), "textEngineLock/direct", Case(&lockDirect),
                        0);
}

} // namespace

int main(int argc, char** argv)
{
    return bench::runInScene(argc, argv, g_scene, "text engine", [] {
        registerCases();
        bench::runWithRatios({"/script", "/direct",
                              "The text engine's classes over the engine's own calls (goals: lock 3, metrics 1.5)",
                              false, 28, nullptr});
    });
}
