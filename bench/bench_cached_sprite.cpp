// A 500 x 500 pixel sprite of 400 overlapping squares, some of them turned,
// moved by a whole pixel each frame for 100 frames on an 800 x 600 stage at
// factor 4, painted in software: drawn from its bitmap cache, and drawn
// uncached as the anchor. Each frame is the display list's whole pass (the
// calculation, the caches' validation, the paint of its dirty rectangles);
// the first frame, which draws the cache, is left out of the timing. Goal:
// the cached frames at least 5 times faster ("speedup" of the cached case,
// against the uncached case's time measured in the same run).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

#include "player/display/DisplayList.h"
#include "player/display/RenderTarget.h"
#include "player/render/cache/BitmapCacheTarget.h"
#include "player/render/surface/HeapBitmapSurface.h"
#include "player/render/surface/SurfaceLock.h"
#include "tests/player/display/RenderScene.h"

namespace {

using coreplayer::MATRIX;
using coreplayer::SObject;
using coreplayer::SRECT;

constexpr int32_t kStageWidth = 800;
constexpr int32_t kStageHeight = 600;
constexpr int32_t kTwips = 20;
constexpr int32_t kSpriteSide = 500;
constexpr int32_t kGrid = 20;
constexpr int32_t kSquare = 40;
constexpr int32_t kFrames = 100;

class SpriteScene : public coreplayer::test::RenderScene {
public:
    SpriteScene()
        : m_surface(coreplayer::sharedSurfaceLock(), kStageWidth, kStageHeight, coreplayer::kPlatformOpaque32, 0x100)
    {
    }

    void TestBody() override {}

    bool start(bool cached)
    {
        SetUp();
        if (!m_surface.createContext())
            return false;
        coreplayer::StageMatrixRequest request;
        request.frame = SRECT{0, kStageWidth * kTwips, 0, kStageHeight * kTwips};
        request.view = SRECT{0, kStageWidth, 0, kStageHeight};
        request.shift = 2;
        list->computeStageMatrix(request);
        list->stageTarget()->setSurface(&m_surface);
        buildSprite();
        if (cached)
            m_sprite->setCacheAsBitmapProperty(true);
        list->renderPending();
        return !cached || m_sprite->activeBitmapCache();
    }
    void stop()
    {
        list->stageTarget()->setSurface(nullptr);
        TearDown();
    }

    // The sprite a pixel further right, and the frame that shows it.
    void frame()
    {
        MATRIX m = m_sprite->matrix();
        m.tx += ++m_moves % kFrames == 0 ? -(kFrames - 1) * kTwips : kTwips;
        m_sprite->setMatrixField(m);
        m_sprite->setDirty(SObject::kChanged);
        list->renderPending();
    }

private:
    // Squares on a grid of 25 pixels, each 40 wide, every third turned.
    void buildSprite()
    {
        coreplayer::SCharacter* sprite = record(coreplayer::SCharacter::kSprite, 39, SRECT{}, {});
        const SRECT square{0, kSquare * kTwips, 0, kSquare * kTwips};
        coreplayer::SCharacter* shapes[3] = {rectShape(square, 0xff3366cc), rectShape(square, 0xffcc6633),
                                              rectShape(square, 0xc066cc33)};
        m_sprite = add(root(), sprite, 1, 20 * kTwips, 40 * kTwips);
        const int32_t step = (kSpriteSide - kSquare) / (kGrid - 1);
        for (int32_t i = 0; i < kGrid * kGrid; ++i) {
            SObject* node = add(m_sprite, shapes[i % 3], i + 1, (i % kGrid) * step * kTwips,
                                (i / kGrid) * step * kTwips);
            if (i % 3 == 0) {
                MATRIX m = node->matrix();
                m.b = MATRIX::kOne / 4;
                m.c = -MATRIX::kOne / 4;
                node->setMatrixField(m);
            }
        }
    }

    coreplayer::HeapBitmapSurface m_surface;
    SObject* m_sprite = nullptr;
    int32_t m_moves = 0;
};

// Seconds a run of 100 frames took, uncached: the cached case's anchor.
double g_uncachedRunSeconds = 0;

void moveSprite(benchmark::State& state, bool cached)
{
    SpriteScene scene;
    if (!scene.start(cached)) {
        state.SkipWithError(cached ? "the sprite is not drawn from its cache" : "no stage surface");
        return;
    }
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int32_t i = 0; i < kFrames; ++i)
            scene.frame();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    scene.stop();
    const double perRun = seconds / double(state.iterations());
    state.counters["frame_ms"] = perRun * 1000 / kFrames;
    if (!cached)
        g_uncachedRunSeconds = perRun;
    else if (g_uncachedRunSeconds > 0)
        state.counters["speedup"] = g_uncachedRunSeconds / perRun;
}

void BM_UncachedSprite(benchmark::State& state)
{
    moveSprite(state, false);
}

void BM_CachedSprite(benchmark::State& state)
{
    moveSprite(state, true);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RegisterBenchmark("BM_UncachedSprite", BM_UncachedSprite)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_CachedSprite", BM_CachedSprite)->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
