// The scan converter at factor 4 against cairo's image backend (cairo_fill,
// default anti-aliasing) on the same polygons, one thread, every shape of a
// case in one paint pass: 2000 small star outlines on 1024x768, a large disc
// and polygon opaque and at 50 % alpha (lines are stroked in
// bench_strokes). Goal: at least cairo's speed in each case.

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "BenchSupport.h"
#include "player/render/bitmap/CpuCount.h"
#include "player/render/raster/RColor.h"
#include "player/render/raster/REdge.h"
#include "player/render/raster/RasterContext.h"

namespace {

constexpr int32_t kWidth = 1024;
constexpr int32_t kHeight = 1024;
constexpr int32_t kFactor = 4;

struct BenchPoint {
    double x, y;
};
using BenchPolygon = std::vector<BenchPoint>;

std::vector<BenchPolygon> smallStars()
{
    std::vector<BenchPolygon> stars;
    uint32_t seed = 7;
    for (int i = 0; i < 2000; ++i) {
        seed = seed * 1103515245u + 12345u;
        const double cx = 10 + (seed >> 8) % 1000, cy = 10 + (seed >> 18) % 750;
        BenchPolygon star;
        for (int k = 0; k < 10; ++k) {
            const double radius = k % 2 ? 3.5 : 8.0, angle = k * M_PI / 5;
            star.push_back({cx + radius * std::cos(angle), cy + radius * std::sin(angle)});
        }
        stars.push_back(star);
    }
    return stars;
}

std::vector<BenchPolygon> disc()
{
    BenchPolygon polygon;
    for (int k = 0; k < 256; ++k)
        polygon.push_back({512 + 500 * std::cos(k * M_PI / 128), 512 + 500 * std::sin(k * M_PI / 128)});
    return {polygon};
}

// A large polygon of straight edges: a 64-point star whose radii vary
// irregularly between 380 and 500 pixels, filling most of 1024x1024.
std::vector<BenchPolygon> largePolygon()
{
    BenchPolygon polygon;
    uint32_t seed = 5;
    for (int k = 0; k < 64; ++k) {
        seed = seed * 1103515245u + 12345u;
        const double radius = (k % 2 ? 380 : 440) + (seed >> 16) % 61, angle = k * M_PI / 32;
        polygon.push_back({512 + radius * std::cos(angle), 512 + radius * std::sin(angle)});
    }
    return {polygon};
}

// The scan converter's side: edges in sub-pixels, one fill per case.
class ConverterScene {
public:
    ConverterScene(const std::vector<BenchPolygon>& polygons, int alpha) : m_pixels(size_t(kWidth) * kHeight)
    {
        for (const BenchPolygon& polygon : polygons) {
            for (size_t i = 0; i < polygon.size(); ++i) {
                BenchPoint a = polygon[i], b = polygon[(i + 1) % polygon.size()];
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
                edge.fill0 = &m_fill;
                m_edges.push_back(edge);
            }
        }
        for (size_t i = 0; i + 1 < m_edges.size(); ++i)
            m_edges[i].next = &m_edges[i + 1];
        m_fill.setSolid(nullptr, 40, 90, 200, alpha);
    }

    // The paint pass with its bands: cpus decides how many workers join.
    // The context lives across passes, as a render target's does, so that
    // its bands keep their allocators.
    void paintBanded(int32_t cpus)
    {
        coreplayer::overrideCpuCount(cpus);
        coreplayer::RasterContext& context = m_bandedContext;
        context.setAllowsBackgroundWork(cpus > 0);
        beginScene(context);
        context.paintDirtyBits();
        m_fill.releasePrepared();
        coreplayer::overrideCpuCount(0);
    }

    void paint()
    {
        coreplayer::RasterContext context;
        beginScene(context);
        context.renderRuns(0, kHeight * kFactor);
        m_fill.releasePrepared();
    }

private:
    // The fill prepared for this context and every edge handed to it afresh:
    // a pass leaves the edges linked into its buckets.
    void beginScene(coreplayer::RasterContext& context)
    {
        context.beginPaint(nullptr, nullptr, kFactor);
        context.attachDestination(reinterpret_cast<uint8_t*>(m_pixels.data()), kWidth * 4, kHeight,
                                  coreplayer::kDestinationAlpha32);
        context.setPaintBounds(coreplayer::SRECT{0, kWidth, 0, kHeight});
        context.resetEdges();
        m_fill.releasePrepared();
        m_fill.prepare(&context);
        for (coreplayer::REdge& edge : m_edges)
            edge.bucketNext = nullptr;
        context.addEdges(m_edges.data(), &m_fill, nullptr, nullptr);
    }

    std::vector<uint32_t> m_pixels;
    std::vector<coreplayer::REdge> m_edges;
    coreplayer::RColor m_fill;
    coreplayer::RasterContext m_bandedContext;
};

void cairoPaint(cairo_t* cr, const std::vector<BenchPolygon>& polygons, double alpha)
{
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    for (const BenchPolygon& polygon : polygons) {
        cairo_move_to(cr, polygon[0].x, polygon[0].y);
        for (size_t i = 1; i < polygon.size(); ++i)
            cairo_line_to(cr, polygon[i].x, polygon[i].y);
        cairo_close_path(cr);
    }
    cairo_set_source_rgba(cr, 200 / 255.0, 90 / 255.0, 40 / 255.0, alpha);
    cairo_fill(cr);
}

using Case = std::function<void(benchmark::State&)>;

void registerCase(const char* name, const std::vector<BenchPolygon>& polygons, int alpha)
{
    auto scene = std::make_shared<ConverterScene>(polygons, alpha);
    bench::registerPair(std::string(name) + "/converter",
                        Case([scene](benchmark::State& state) {
                            for (auto _ : state)
                                scene->paint();
                        }),
                        std::string(name) + "/cairo",
                        Case([polygons, alpha](benchmark::State& state) {
                            cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
                            for (auto _ : state) {
                                cairo_t* cr = cairo_create(surface);
                                cairoPaint(cr, polygons, alpha / 255.0);
                                cairo_destroy(cr);
                            }
                            cairo_surface_destroy(surface);
                        }),
                        0);
}

// Printed without a goal: how banded painting scales with workers.
void registerBanded(const char* name, const std::vector<BenchPolygon>& polygons)
{
    auto scene = std::make_shared<ConverterScene>(polygons, 255);
    for (int32_t cpus : {0, 1, 2, 4, 8}) {
        benchmark::RegisterBenchmark((std::string(name) + "/banded/workers:" + std::to_string(cpus)).c_str(),
                                     [scene, cpus](benchmark::State& state) {
                                         for (auto _ : state)
                                             scene->paintBanded(cpus);
                                     })
            ->Unit(benchmark::kMicrosecond);
    }
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    registerCase("stars2000", smallStars(), 255);
    registerCase("disc", disc(), 255);
    registerCase("disc_half", disc(), 128);
    registerCase("polygon", largePolygon(), 255);
    registerCase("polygon_half", largePolygon(), 128);
    registerBanded("disc", disc());
    registerBanded("stars2000", smallStars());
    bench::runWithRatios({"/converter", "/cairo",
                          "Speed of the scan converter at factor 4 over cairo's anti-aliased fill (goal: at least 1.0)",
                          true, 24, nullptr});
    return 0;
}
