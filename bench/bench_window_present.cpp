// How the default render mode's software frame reaches a window on Mesa:
// the stage view painting straight into the window's memory, shown through
// SDL's window surface over the painted rectangle, against the stage view
// presenting through the software display context, whose unlock uploads the
// painted rows into its texture and whose present draws it over the window
// and swaps. Each iteration fills the painted rectangle (a whole 768 x 1024
// screen, and a 256 x 128 change) and presents the frame; the time is the
// processor time of the whole process, Mesa's threads included. Needs a
// display (DISPLAY, an Xvfb server will do).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "host/eagl/EaglContext.h"
#include "host/uikit/DeviceProfile.h"
#include "host/window/SdlWindow.h"
#include "platform/ios/CTStageView.h"
#include "player/render/surface/PlatformBitmap.h"
#include "vm/gc/SpinLock.h"

namespace {

constexpr int32_t kWidth = 768;
constexpr int32_t kHeight = 1024;
TVgc::SpinLock g_benchPresentLock;

struct Change {
    int32_t width;
    int32_t height;
};
constexpr Change kChanges[] = {{kWidth, kHeight}, {256, 128}};

// The window of the whole run, and the error that kept it from opening.
struct BenchWindow {
    std::unique_ptr<host::SdlWindow> window;
    std::string error;
};

BenchWindow& benchWindow()
{
    static BenchWindow made = [] {
        BenchWindow opened;
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) {
            opened.error = "no display (DISPLAY)";
            return opened;
        }
        static host::DeviceProfile profile = host::DeviceProfile::ofThisMachine();
        profile.screenWidth = kWidth;
        profile.screenHeight = kHeight;
        profile.scale = 1;
        opened.window = host::SdlWindow::open("bench", profile, 1, &opened.error);
        if (opened.window)
            host::EaglContext::useDisplay(opened.window->nativeWindow().display);
        return opened;
    }();
    return made;
}

void paintAndPresent(vyr::CTStageView& view, const Change& change, uint32_t word)
{
    const coreplayer::SRECT area{0, change.width, 0, change.height};
    coreplayer::PlatformBitmap* surface = view.platformBitmap();
    view.enterWindowSection();
    if (surface->lock(&area)) {
        for (int32_t y = 0; y < change.height; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(surface->getBits() + int64_t(y) * surface->getRowBytes());
            std::fill(row, row + change.width, word);
        }
        surface->unlock();
    }
    view.present(area);
    view.leaveWindowSection();
    view.presentFrame();
}

void BM_WindowPresent(benchmark::State& state)
{
    BenchWindow& opened = benchWindow();
    if (!opened.window) {
        state.SkipWithError(opened.error.c_str());
        return;
    }
    const bool throughGl = state.range(0) != 0;
    const Change& change = kChanges[state.range(1)];
    std::shared_ptr<host::EaglContext> gl = throughGl ? vyr::CTStageView::shellContext() : nullptr;
    if (throughGl && !gl) {
        state.SkipWithError("EGL makes no OpenGL ES 1 context");
        return;
    }
    vyr::CTStageView view(*opened.window, g_benchPresentLock, gl);
    if (throughGl && !view.displayContext()) {
        state.SkipWithError("the software display context could not be set up");
        return;
    }
    state.SetLabel(std::string(throughGl ? "texture upload and swap" : "window surface") + ", " +
                   std::to_string(change.width) + "x" + std::to_string(change.height));
    uint32_t word = 0xff102030;
    for (auto _ : state) {
        paintAndPresent(view, change, word);
        word ^= 0x00ffffff;
        opened.window->pumpEvents();
    }
}
BENCHMARK(BM_WindowPresent)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
