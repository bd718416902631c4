// Lines stroked by StrokeBuilder into edges and painted by the scan
// converter at factor 4, one thread, against cairo_stroke (default
// anti-aliasing) of the same paths on 1024x768: 2000 eight-segment
// polylines 1, 3 and 8 px wide with round joins and caps, bevel joins and
// miter joins (flat caps), and 2000 short one-pixel lines. Goal: at least
// cairo's speed at 1 and 3 px, 0.8 of it with round joins and caps at 8 px.

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BenchPlayer.h"
#include "BenchSupport.h"
#include "player/display/StrokeBuilder.h"
#include "player/render/raster/RColor.h"
#include "player/render/raster/REdge.h"
#include "player/render/raster/RasterContext.h"

namespace {

using coreplayer::CURVE;
using coreplayer::SPOINT;
using coreplayer::StrokeBuilder;

// Times two ways of painting the same lines and reports their speed ratio. Seeded generators make
// the lines in pixels, and registerCase turns a set of lines, a width and a style into a pair of
// benchmarks. One side holds a StrokeScene, which converts the points to quarter-pixel curves once
// and then builds, renders and frees the edges on each pass; the other hands the points to cairo
// as doubles. The scenes share the one player that main creates, so it must live until the last
// run.
constexpr int32_t kWidth = 1024;
constexpr int32_t kHeight = 768;
constexpr int32_t kFactor = 4;

struct BenchPoint {
    double x, y;
};
using Polyline = std::vector<BenchPoint>;

// Random walks of eight segments of 8 to 40 pixels, turning by up to
// 150 degrees, kept on the page.
std::vector<Polyline> polylines()
{
    std::vector<Polyline> out;
    // A fixed seed gives the same walks in every run, so timings stay comparable.
    uint32_t seed = 3;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        // The low bits of such a generator repeat after few steps, so a draw takes bits 8 to 23,
        // giving 0 to 65535.
        return (seed >> 8) & 0xffff;
    };
    for (int i = 0; i < 2000; ++i) {
        // Starts lie at x 20 to 1003 and y 20 to 747; braces evaluate left to right, so x takes
        // its draw before y.
        Polyline line{{20.0 + next() % 984, 20.0 + next() % 728}};
        double angle = next() % 360 * M_PI / 180;
        for (int k = 0; k < 8; ++k) {
            // The cast comes before the subtraction because the draw is unsigned: 100 must give
            // -50 degrees, not wrap to a huge turn.
            angle += (int(next() % 301) - 150) * M_PI / 180;
            const double length = 8 + next() % 33;
            const BenchPoint& at = line.back();
            // The new point is complete before push_back may move the storage that at refers to,
            // so at must not be read afterwards. Clamping can shorten a segment: from x 1010, a
            // step of 30 to the right ends at 1014.
            line.push_back({std::clamp(at.x + length * std::cos(angle), 10.0, kWidth - 10.0),
                            std::clamp(at.y + length * std::sin(angle), 10.0, kHeight - 10.0)});
        }
        out.push_back(line);
    }
    return out;
}

// The short one-pixel lines the converter's own benchmark once filled as
// outlines.
std::vector<Polyline> shortLines()
{
    std::vector<Polyline> out;
    uint32_t seed = 11;
    for (int i = 0; i < 2000; ++i) {
        seed = seed * 1103515245u + 12345u;
        // One generator step yields both coordinates. The far end reaches at most (1019, 746.5),
        // so no line leaves the page.
        const double x = (seed >> 8) % 1000, y = (seed >> 18) % 740 + 0.5;
        out.push_back({{x, y}, {x + 20, y + 7}});
    }
    return out;
}

// Ties the stroker's flags to the cairo join and cap for the same shape; a mismatch would make the
// ratio compare different work.
struct Style {
    const char* name;
    uint32_t flags;
    cairo_line_join_t join;
    cairo_line_cap_t cap;
};

constexpr uint32_t kFlatCaps = StrokeBuilder::kNoCap << StrokeBuilder::kStartCapShift |
                               StrokeBuilder::kNoCap << StrokeBuilder::kEndCapShift;
// Miters within twice the width; cairo's default limit is larger, but
// the sharper corners would be cut by us and bevelled by cairo alike.
constexpr int32_t kMiterLimit = 2 * 256;

// Our side: every stroke built into edges and painted in one pass.
class StrokeScene {
public:
    // Converts everything once, outside the timed loop. A width of 3 pixels becomes 12 units, the
    // same scale that units() gives the points.
    StrokeScene(coreplayer::CorePlayer* player, const std::vector<Polyline>& lines, double width, uint32_t flags)
        : m_player(player), m_width(int32_t(std::lrint(width * kFactor))), m_flags(flags),
          m_pixels(size_t(kWidth) * kHeight)
    {
        for (const Polyline& line : lines) {
            std::vector<CURVE> segments;
            // Each curve joins a point to the one before it, so the nine points of a walk give
            // eight segments.
            for (size_t i = 1; i < line.size(); ++i) {
                CURVE c;
                CURVE::setLine(c, units(line[i - 1]), units(line[i]));
                segments.push_back(c);
            }
            m_paths.push_back(segments);
        }
        m_fill.setSolid(nullptr, 40, 90, 200, 255);
    }

    // The pixels are not cleared between passes, just as cairoStroke keeps its surface, so after
    // the first pass both sides paint over their earlier result.
    void paint()
    {
        coreplayer::REdge* chain = nullptr;
        {
            // The block ends the builder's life before the chain goes to the context.
            StrokeBuilder stroker(m_player, nullptr, &chain, kFactor);
            stroker.setLineFlags(m_flags, kMiterLimit);
            for (const std::vector<CURVE>& path : m_paths) {
                stroker.setLineStyle(m_width, &m_fill);
                for (const CURVE& c : path)
                    stroker.addSegment(c);
                stroker.finishStroke();
            }
        }
        coreplayer::RasterContext& context = m_context;
        context.beginPaint(nullptr, nullptr, kFactor);
        // The 4 is the bytes of a 32-bit pixel, not kFactor: a row takes 1024 * 4 = 4096 bytes.
        context.attachDestination(reinterpret_cast<uint8_t*>(m_pixels.data()), kWidth * 4, kHeight,
                                  coreplayer::kDestinationAlpha32);
        context.setPaintBounds(coreplayer::SRECT{0, kWidth, 0, kHeight});
        // The context outlives the pass, while the edges it was given last time have been freed.
        context.resetEdges();
        m_fill.prepare(&context);
        context.addEdges(chain, &m_fill, nullptr, nullptr);
        // These rows are subdivided, 768 * 4 = 3072 of them, while the paint bounds above are in
        // whole pixels.
        context.renderRuns(0, kHeight * kFactor);
        m_fill.releasePrepared();
        // Comes after rendering, which still needs the chain; without it each pass would leave its
        // edges behind.
        coreplayer::EdgeBuilder::freeEdges(*m_player, chain);
    }

private:
    // Rounds to the nearest quarter pixel: 20.3 becomes 81.2, then 81.
    static SPOINT units(const BenchPoint& p)
    {
        return SPOINT{int32_t(std::lrint(p.x * kFactor)), int32_t(std::lrint(p.y * kFactor))};
    }

    coreplayer::CorePlayer* m_player;
    int32_t m_width;
    uint32_t m_flags;
    std::vector<std::vector<CURVE>> m_paths;
    std::vector<uint32_t> m_pixels;
    coreplayer::RColor m_fill;
    // Lives across passes, as a render target's does, keeping its
    // allocators.
    coreplayer::RasterContext m_context;
};

void cairoStroke(benchmark::State& state, const std::vector<Polyline>& lines, double width, const Style& style)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    for (auto _ : state) {
        // The context's creation and destruction are timed; the surface is made once, outside the
        // loop.
        cairo_t* cr = cairo_create(surface);
        cairo_set_line_width(cr, width);
        cairo_set_line_join(cr, style.join);
        cairo_set_line_cap(cr, style.cap);
        // The shared constant gives cairo 512 / 256.0 = 2.0.
        cairo_set_miter_limit(cr, kMiterLimit / 256.0);
        cairo_set_source_rgba(cr, 200 / 255.0, 90 / 255.0, 40 / 255.0, 1);
        for (const Polyline& line : lines) {
            // Starts a new subpath, so one cairo_stroke covers all the lines. Each line needs at
            // least one point.
            cairo_move_to(cr, line[0].x, line[0].y);
            for (size_t i = 1; i < line.size(); ++i)
                cairo_line_to(cr, line[i].x, line[i].y);
        }
        cairo_stroke(cr);
        cairo_destroy(cr);
    }
    cairo_surface_destroy(surface);
}

using Case = std::function<void(benchmark::State&)>;

void registerCase(const std::string& name, coreplayer::CorePlayer* player, const std::vector<Polyline>& lines,
                  double width, const Style& style)
{
    auto scene = std::make_shared<StrokeScene>(player, lines, width, style.flags);
    // The runs start after this call returns, so the closures own what they use: the scene through
    // a shared pointer, the lines as a copy, since main passes shortLines() as a temporary.
    bench::registerPair(name + "/stroker",
                        Case([scene](benchmark::State& state) {
                            for (auto _ : state)
                                scene->paint();
                        }),
                        name + "/cairo",
                        Case([lines, width, style](benchmark::State& state) { cairoStroke(state, lines, width, style); }),
                        0);
}

} // namespace

int main(int argc, char** argv)
{
    return bench::runPlayerBenchmarks(argc, argv, [](auto& globals, const auto& collector) {
        bench::Version13Movie root;
        coreplayer::CorePlayer* player = globals.createPlatformPlayer(collector.gc());
        player->setRootMovie(&root);
        const Style styles[] = {
            {"round", StrokeBuilder::kRoundJoin, CAIRO_LINE_JOIN_ROUND, CAIRO_LINE_CAP_ROUND},
            {"bevel", StrokeBuilder::kBevelJoin | kFlatCaps, CAIRO_LINE_JOIN_BEVEL, CAIRO_LINE_CAP_BUTT},
            {"miter", StrokeBuilder::kMiterJoin | kFlatCaps, CAIRO_LINE_JOIN_MITER, CAIRO_LINE_CAP_BUTT},
        };
        const std::vector<Polyline> walks = polylines();
        for (double width : {1.0, 3.0, 8.0})
            for (const Style& style : styles)
                registerCase("polylines2000_" + std::to_string(int(width)) + "px_" + style.name, player, walks, width, style);
        // Bevel with flat caps; a line of one segment has no join, so only the caps count.
        registerCase("lines2000_1px", player, shortLines(), 1.0, styles[1]);
        bench::runWithRatios({"/stroker", "/cairo",
                              "Speed of stroking and painting at factor 4 over cairo_stroke (goal: at least 1.0 at 1 and "
                              "3 px, 0.8 with round joins and caps at 8 px)",
                              true, 32, nullptr});
        delete player;
        return 0;
    });
}
