// A paint pass over a square dirty area at factor 4 (the background, a disc
// and a star across it), painted by the calling thread alone and with the
// bands the rasterizer chooses, side by side for growing sides. Elapsed
// time shows where the workers start to pay for their wake-ups and waits;
// processor time shows what they cost the process. The smallest banded
// area is chosen from these figures. The "bands" counter is the number of
// workers the pass used.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ios/system/BackgroundThreadManager.h"
#include "player/core/player/BackgroundWorkerPool.h"
#include "player/render/raster/PixelRows.h"
#include "player/render/raster/RColor.h"
#include "player/render/raster/REdge.h"
#include "player/render/raster/RasterContext.h"

namespace {

constexpr int32_t kFactor = 4;

struct Point {
    double x, y;
};

// Outlines at the given side in pixels: a disc filling most of the square
// and a ten-pointed star over it.
std::vector<std::vector<Point>> outlines(double side)
{
    std::vector<Point> disc;
    for (int k = 0; k < 64; ++k)
        disc.push_back({side / 2 + side * 0.45 * std::cos(k * M_PI / 32), side / 2 + side * 0.45 * std::sin(k * M_PI / 32)});
    std::vector<Point> star;
    for (int k = 0; k < 10; ++k) {
        const double radius = side * (k % 2 ? 0.2 : 0.48);
        star.push_back({side / 2 + radius * std::cos(k * M_PI / 5), side / 2 + radius * std::sin(k * M_PI / 5)});
    }
    return {disc, star};
}

std::vector<coreplayer::REdge> edgesOf(const std::vector<Point>& outline, coreplayer::RColor* fill)
{
    std::vector<coreplayer::REdge> edges;
    for (size_t i = 0; i < outline.size(); ++i) {
        Point a = outline[i], b = outline[(i + 1) % outline.size()];
        coreplayer::REdge edge;
        edge.rule = coreplayer::REdge::kNonZero;
        edge.direction = 1;
        int32_t ay = int32_t(std::lrint(a.y * kFactor)), by = int32_t(std::lrint(b.y * kFactor));
        if (ay == by)
            continue;
        if (ay > by) {
            std::swap(a, b);
            std::swap(ay, by);
            edge.direction = 255;
        }
        edge.x1 = int32_t(std::lrint(a.x * kFactor));
        edge.y1 = ay;
        edge.x2 = int32_t(std::lrint(b.x * kFactor));
        edge.y2 = by;
        edge.fill0 = fill;
        edges.push_back(edge);
    }
    for (size_t i = 0; i + 1 < edges.size(); ++i)
        edges[i].next = &edges[i + 1];
    return edges;
}

// The context lives across passes, as a render target's does, so that its
// bands keep their allocators.
class DirtySquare {
public:
    DirtySquare(int32_t side, bool bands) : m_side(side), m_pixels(size_t(side) * size_t(side))
    {
        m_context.setAllowsBackgroundWork(bands);
        const std::vector<std::vector<Point>> shapes = outlines(side);
        m_discEdges = edgesOf(shapes[0], &m_disc);
        m_starEdges = edgesOf(shapes[1], &m_star);
    }
    ~DirtySquare() { m_context.releaseBackground(); }

    int32_t paint()
    {
        m_context.beginPaint(nullptr, nullptr, kFactor);
        m_context.attachDestination(reinterpret_cast<uint8_t*>(m_pixels.data()), m_side * 4, m_side,
                                    coreplayer::kDestinationOpaque32);
        m_context.setPaintBounds(coreplayer::SRECT{0, m_side, 0, m_side});
        m_context.resetEdges();
        m_context.addBackground(0xf0f0e0, false, nullptr, 0);
        queue(m_discEdges, m_disc, 0xd02020, 255);
        queue(m_starEdges, m_star, 0x2050c0, 160);
        m_context.paintDirtyBits();
        return m_context.lastBandCount();
    }

private:
    void queue(std::vector<coreplayer::REdge>& edges, coreplayer::RColor& fill, uint32_t rgb, int32_t alpha)
    {
        fill.releasePrepared();
        fill.setSolid(nullptr, int32_t(rgb >> 16), int32_t(rgb >> 8 & 0xff), int32_t(rgb & 0xff), alpha);
        fill.prepare(&m_context);
        for (coreplayer::REdge& edge : edges)
            edge.bucketNext = nullptr;
        m_context.addEdges(edges.data(), &fill, nullptr, nullptr);
    }

    int32_t m_side;
    std::vector<uint32_t> m_pixels;
    coreplayer::RasterContext m_context;
    coreplayer::RColor m_disc;
    coreplayer::RColor m_star;
    std::vector<coreplayer::REdge> m_discEdges;
    std::vector<coreplayer::REdge> m_starEdges;
};

void registerSide(int32_t side)
{
    for (bool bands : {false, true}) {
        const std::string name = "dirty" + std::to_string(side) + "x" + std::to_string(side) + (bands ? "/bands" : "/alone");
        benchmark::RegisterBenchmark(name.c_str(),
                                     [side, bands](benchmark::State& state) {
                                         DirtySquare square(side, bands);
                                         int32_t used = 0;
                                         for (auto _ : state)
                                             used = square.paint();
                                         state.counters["bands"] = used;
                                     })
            ->MeasureProcessCPUTime()
            ->UseRealTime()
            ->Unit(benchmark::kMicrosecond);
    }
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    for (int32_t side : {60, 90, 120, 150, 180, 240, 320, 480})
        registerSide(side);
    // The shell's pool of this machine: one worker per CPU, one kept back.
    vyr::BackgroundThreadManager pool;
    coreplayer::BackgroundWorkerPool::install(&pool);
    benchmark::RunSpecifiedBenchmarks();
    coreplayer::BackgroundWorkerPool::install(nullptr);
    benchmark::Shutdown();
    return 0;
}
