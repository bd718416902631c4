// A shape of 1,000 edges (a solid fill, a linear gradient fill and a line
// style) parsed and built into scan-converter edges, as every rebuild of a
// shape does, against cairo building the same path in device units and
// asking cairo_fill_extents. Goal: at least cairo's speed, and no
// allocation per rebuild beyond the edge blocks and the shape's own fill
// records (printed as allocations per build).

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <new>
#include <vector>

#include "BenchPlayer.h"
#include "BenchSupport.h"
#include "player/display/EdgeBuilder.h"
#include "player/display/LineStroker.h"
#include "player/display/ShapeEdgeWalk.h"
#include "player/render/raster/RColor.h"
#include "player/render/raster/REdge.h"
#include "player/swf/ShapeParser.h"
#include "tests/player/swf/ShapeBits.h"

namespace {

// Builds one closed outline, encodes it as shape records and times parsing and edge building
// against cairo's fill extents over the same segments. This counter is raised by the replaced
// global operator new below, and buildEdges() takes its difference around each build. main() makes
// the outline and the bytes once, and both cases refer to them, so they have to live until the
// benchmarks have run.
std::atomic<int64_t> g_allocations{0};

} // namespace

// Replaces the allocator for the whole program, so the benchmark library's allocations are counted
// too. That is why readers use differences and not the total.
void* operator new(size_t size)
{
    // Relaxed order is enough: the number is a plain tally and publishes no other data.
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like a failure, so an empty request asks for one
    // byte.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

// Has to pair with the malloc above; the sized form below does the same, as the compiler may call
// either.
void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, size_t) noexcept
{
    std::free(p);
}

namespace {

using coreplayer::CURVE;
using coreplayer::MATRIX;

constexpr int32_t kEdges = 1000;
// Signed 16-bit fields reach 32767. The largest coordinate is about 10000 + 10500 + 400 = 20900,
// so positions and deltas fit.
constexpr int32_t kBits = 16;
// Twips to device units at factor 4.
constexpr float kScale = 4.0f / 20.0f;

// The shape's outline in twips: a wavy ring of curves and lines, closed.
struct Segment {
    // Coordinates are absolute. A segment starts where the previous one ended; cx, cy is the
    // control point of a quadratic curve and is ignored for a line.
    bool line;
    int32_t cx, cy, x, y;
};

std::vector<Segment> outline()
{
    std::vector<Segment> out;
    for (int32_t i = 1; i <= kEdges; ++i) {
        // a is the angle of the segment's end, am the angle halfway along it, where the control
        // point goes.
        const double a = 2 * M_PI * i / kEdges, am = 2 * M_PI * (i - 0.5) / kEdges;
        const double r = 9000 + 1500 * std::sin(a * 23), rm = 9000 + 1500 * std::sin(am * 23) + 400;
        const int32_t x = static_cast<int32_t>(10000 + r * std::cos(a)), y = static_cast<int32_t>(10000 + r * std::sin(a));
        const int32_t cx = static_cast<int32_t>(10000 + rm * std::cos(am)), cy = static_cast<int32_t>(10000 + rm * std::sin(am));
        // Every third segment is a line: 333 lines and 667 curves.
        out.push_back({i % 3 == 0, cx, cy, x, y});
    }
    // Closes the ring exactly on the start point that shapeBytes() and cairoExtents() use. Without
    // it, truncating a value just under 10000 would leave 9999 and a gap.
    out.back().x = 19000;
    out.back().y = 10000;
    return out;
}

std::vector<uint8_t> shapeBytes(const std::vector<Segment>& segments)
{
    coreplayer::test::ShapeBits bits;
    // Fills: solid, then a linear gradient of two stops under the identity.
    bits.u8(2).u8(0x00).u8(200).u8(90).u8(40);
    bits.u8(0x10).ub(1, 0).ub(1, 0).ub(5, 0);
    bits.u8(2).u8(0).u8(255).u8(0).u8(0).u8(255).u8(0).u8(0).u8(255);
    // One 60-twip black line.
    bits.u8(1).u16(60).u8(0).u8(0).u8(0);
    // Sets the index widths used by the style change below: two bits for a fill (0 to 3) and one
    // for a line (0 or 1).
    bits.ub(4, 2).ub(4, 1);
    // Move to the start with fill 1 on the left, fill 2 on the right, line 1.
    bits.ub(1, 0).ub(5, 0x01 | 0x02 | 0x04 | 0x08).ub(5, kBits).sb(kBits, 19000).sb(kBits, 10000);
    bits.ub(2, 1).ub(2, 2).ub(1, 1);
    int32_t penX = 19000, penY = 10000;
    for (const Segment& s : segments) {
        if (s.line) {
            // The width field holds the bit count less two, 14 for 16. Both deltas are then
            // written in that width.
            bits.ub(1, 1).ub(1, 1).ub(4, kBits - 2).ub(1, 1).sb(kBits, s.x - penX).sb(kBits, s.y - penY);
        } else {
            bits.ub(1, 1).ub(1, 0).ub(4, kBits - 2);
            // The end point is relative to the control point, not to the pen: from 19000 over
            // 19010 to 19030 the x deltas are 10 and 20.
            bits.sb(kBits, s.cx - penX).sb(kBits, s.cy - penY).sb(kBits, s.x - s.cx).sb(kBits, s.y - s.cy);
        }
        penX = s.x;
        penY = s.y;
    }
    // Six zero bits, a style change with no flags, end the records.
    bits.ub(1, 0).ub(5, 0);
    return bits.bytes;
}

// Stands where the line stroker will be: takes the segments.
class CountingStroker : public coreplayer::LineStroker {
public:
    void setLineFlags(uint32_t, int32_t) override {}
    void setLineStyle(int32_t, coreplayer::RColor*) override {}
    // Counting alone keeps the cost of real stroking out of the measured time.
    void addSegment(const CURVE&) override { ++segments; }
    void finishStroke() override {}
    int64_t segments = 0;
};

MATRIX deviceMatrix()
{
    MATRIX m;
    m.form = MATRIX::kFloat;
    m.setFloats(kScale, 0, 0, kScale);
    return m;
}

void buildEdges(benchmark::State& state, coreplayer::CorePlayer* player, const std::vector<uint8_t>& bytes)
{
    const MATRIX matrix = deviceMatrix();
    CountingStroker stroker;
    int64_t edges = 0, allocations = 0;
    for (auto _ : state) {
        // The reader and the walk live in the inner block, so allocations made by their
        // destructors count as well. Freeing the results comes after the second reading.
        const int64_t before = g_allocations.load(std::memory_order_relaxed);
        coreplayer::REdge* chain = nullptr;
        coreplayer::RColor* fills = nullptr;
        {
            coreplayer::ShapeParser reader(nullptr, nullptr, bytes.data(), 0, static_cast<int32_t>(bytes.size()),
                                           matrix);
            coreplayer::ShapeEdgeWalk walk(player, &chain, &fills);
            walk.stroker = &stroker;
            walk.buildShape(reader, true, false);
        }
        allocations += g_allocations.load(std::memory_order_relaxed) - before;
        for (const coreplayer::REdge* e = chain; e; e = e->next)
            ++edges;
        benchmark::DoNotOptimize(chain);
        coreplayer::EdgeBuilder::freeEdges(*player, chain);
        while (fills) {
            // The link is read before the record that holds it is deleted.
            coreplayer::RColor* next = fills->nextInList();
            delete fills;
            fills = next;
        }
    }
    state.counters["edges_per_build"] = benchmark::Counter(double(edges) / double(state.iterations()));
    state.counters["allocations_per_build"] = benchmark::Counter(double(allocations) / double(state.iterations()));
}

void cairoExtents(benchmark::State& state, const std::vector<Segment>& segments)
{
    // One pixel suffices, because the extents are asked for and nothing is drawn.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(surface);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    for (auto _ : state) {
        // Drops the last iteration's path, which would otherwise grow with each pass.
        cairo_new_path(cr);
        double px = 19000 * kScale, py = 10000 * kScale;
        cairo_move_to(cr, px, py);
        for (const Segment& s : segments) {
            const double x = s.x * kScale, y = s.y * kScale;
            if (s.line) {
                cairo_line_to(cr, x, y);
            } else {
                const double cx = s.cx * kScale, cy = s.cy * kScale;
                // Cairo takes cubic curves. A quadratic one becomes cubic with control points two
                // thirds of the way from each end to its control point: from 0 over 30 to 60 they
                // are 20 and 40.
                cairo_curve_to(cr, px + 2.0 / 3 * (cx - px), py + 2.0 / 3 * (cy - py), x + 2.0 / 3 * (cx - x),
                               y + 2.0 / 3 * (cy - y), x, y);
            }
            px = x;
            py = y;
        }
        cairo_close_path(cr);
        double extents[4];
        cairo_fill_extents(cr, &extents[0], &extents[1], &extents[2], &extents[3]);
        benchmark::DoNotOptimize(extents);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

} // namespace

int main(int argc, char** argv)
{
    return bench::runPlayerBenchmarks(argc, argv, [](auto& globals, const auto& collector) {
        // Declared before the player and still alive when the player is deleted below.
        bench::Version13Movie root;
        coreplayer::CorePlayer* player = globals.createPlatformPlayer(collector.gc());
        player->setRootMovie(&root);
        const std::vector<Segment> segments = outline();
        const std::vector<uint8_t> bytes = shapeBytes(segments);
        using Case = std::function<void(benchmark::State&)>;
        bench::registerPair("shape1000/edges", Case([player, &bytes](benchmark::State& state) {
                                buildEdges(state, player, bytes);
                            }),
                            "shape1000/cairo", Case([&segments](benchmark::State& state) {
                                cairoExtents(state, segments);
                            }),
                            0);
        // Runs the registered cases before returning, while the captured references are valid.
        bench::runWithRatios({"/edges", "/cairo",
                              "Speed of parsing and edge building over cairo's path and fill extents (goal: at least 1.0)",
                              true, 20, nullptr});
        delete player;
        return 0;
    });
}
