// The render traversal of a 10,000-node tree, against the frame of a 60 Hz
// display (16.7 ms). Each frame moves 1 % of the nodes, spread over the
// tree (a mix of sprites and shapes), then runs the display list's
// calculation pass and the render update over its dirty rectangles with
// the edges queued on the list's raster context; nothing is painted. Goal:
// below a third of the display frame (5.5 ms) in Release; the "budget"
// counter is the share of the 16.7 ms a frame takes.
//
// The tree: 100 sprites on the stage, each holding 9 sprites of 10 shapes
// (one solid square shape character), on an 800x600 stage at factor 4.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "player/display/DirtyRects.h"
#include "player/display/RenderTarget.h"
#include "player/render/surface/PlatformBitmap.h"
#include "tests/player/display/RenderScene.h"
#include "vm/gc/SpinLock.h"

namespace {

using coreplayer::MATRIX;
using coreplayer::SObject;
using coreplayer::SRECT;

constexpr double kDisplayFrameMs = 1000.0 / 60;
constexpr int32_t kStageWidth = 800;
constexpr int32_t kStageHeight = 600;
constexpr int32_t kTwips = 20;
constexpr int32_t kOuterSprites = 100;
constexpr int32_t kInnerSprites = 9;
constexpr int32_t kShapesPerSprite = 10;
// Nodes of one outer sprite's subtree, itself included.
constexpr int32_t kSubtreeNodes = 1 + kInnerSprites * (1 + kShapesPerSprite);
constexpr int32_t kNodes = kOuterSprites * kSubtreeNodes;
// One node in each run of this many, in tree order, moves per frame.
constexpr int32_t kMoveStride = 100;

TVgc::SpinLock g_surfaceLock;

// The stage's back buffer as far as the calculation pass needs it: a size,
// so that the stage target tracks dirty rectangles; it is never locked.
class StageSurface : public coreplayer::PlatformBitmap {
public:
    StageSurface() : PlatformBitmap(g_surfaceLock, kStageWidth, kStageHeight, coreplayer::kPlatformPremultiplied32, 0) {}
    bool isValid() const override { return true; }
};

class TraversalScene : public coreplayer::test::RenderScene {
public:
    void TestBody() override {}

    void start()
    {
        SetUp();
        coreplayer::StageMatrixRequest request;
        request.frame = SRECT{0, kStageWidth * kTwips, 0, kStageHeight * kTwips};
        request.view = SRECT{0, kStageWidth, 0, kStageHeight};
        request.shift = 2;
        list->computeStageMatrix(request);
        list->stageTarget()->setSurface(&m_surface);
        buildTree();
        frame();
    }
    void stop()
    {
        list->stageTarget()->setSurface(nullptr);
        TearDown();
    }

    // Moves one node of each run of kMoveStride, a different one each frame.
    void moveNodes()
    {
        ++m_frame;
        for (int32_t run = 0; run < kNodes / kMoveStride; ++run) {
            const int32_t index = run * kMoveStride + (run * 37 + m_frame * 11) % kMoveStride;
            SObject* node = m_tree[size_t(index)];
            MATRIX m = node->matrix();
            m.tx += (m_frame & 1) ? 3 * kTwips : -3 * kTwips;
            node->setMatrixField(m);
            node->setDirty(SObject::kChanged);
        }
    }

    // The calculation pass, then the render update over each dirty
    // rectangle as the frame pass runs it, the queued edges dropped unpainted.
    // Answers the nodes drawn.
    int32_t frame()
    {
        list->calculate();
        SRECT rects[coreplayer::DirtyRects::kCapacity];
        const int32_t count = list->stageTarget()->paintRects(rects);
        coreplayer::RasterContext& raster = list->rasterContext();
        for (int32_t i = 0; i < count; ++i) {
            raster.beginPaint(&m_surface, &rects[i], list->stageTarget()->antialiasFactor());
            raster.resetEdges();
            raster.setClipRects(&rects[i], 1);
            coreplayer::RenderTransform transform = coreplayer::RenderTransform::identity(player);
            transform.matrix = list->stageMatrix();
            root()->update(raster, transform, nullptr, nullptr, false);
            m_queued += raster.depthCounter() >> 16;
            raster.resetEdges();
        }
        list->stageTarget()->clearDirty();
        return count;
    }

    int64_t queued() const { return m_queued; }

private:
    // Tree order: each outer sprite, then each of its inner sprites followed
    // by its shapes.
    void buildTree()
    {
        const SRECT square{0, 10 * kTwips, 0, 10 * kTwips};
        coreplayer::SCharacter* shape = rectShape(square, 0xff3366cc);
        coreplayer::SCharacter* sprite = record(coreplayer::SCharacter::kSprite, 39, SRECT{}, {});
        for (int32_t o = 0; o < kOuterSprites; ++o) {
            SObject* outer = add(root(), sprite, o + 1, (o % 10) * 80 * kTwips, (o / 10) * 60 * kTwips);
            m_tree.push_back(outer);
            for (int32_t i = 0; i < kInnerSprites; ++i) {
                SObject* inner = add(outer, sprite, i + 1, (i % 3) * 24 * kTwips, (i / 3) * 18 * kTwips);
                m_tree.push_back(inner);
                for (int32_t s = 0; s < kShapesPerSprite; ++s)
                    m_tree.push_back(add(inner, shape, s + 1, (s % 5) * 2 * kTwips, (s / 5) * 3 * kTwips));
            }
        }
    }

    StageSurface m_surface;
    std::vector<SObject*> m_tree;
    int32_t m_frame = 0;
    int64_t m_queued = 0;
};

void BM_MoveOnePercent(benchmark::State& state)
{
    TraversalScene scene;
    scene.start();
    int64_t rects = 0;
    const int64_t queuedBefore = scene.queued();
    for (auto _ : state) {
        scene.moveNodes();
        rects += scene.frame();
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["budget"] =
        benchmark::Counter(frames * kDisplayFrameMs / 1000, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["rects"] = static_cast<double>(rects) / frames;
    state.counters["queued"] = static_cast<double>(scene.queued() - queuedBefore) / frames;
    if (scene.queued() == queuedBefore)
        state.SkipWithError("nothing was queued");
    scene.stop();
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RegisterBenchmark("BM_MoveOnePercent", BM_MoveOnePercent)->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
