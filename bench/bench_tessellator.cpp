// Fill tessellation of random self-crossing polygons with curves: the
// sweep, vertex build and triangulation of the player's tessellator against
// GLU's tessellator given the same flattened contours, in vertices per
// second (goal: at least GLU's rate).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "player/gpu/tess/GluTessellation.h"
#include "player/gpu/tess/TessShapes.h"

namespace {

using coreplayer::tess_test::Contour;
using coreplayer::tess_test::Polygon;
using coreplayer::tess_test::TessShape;

// Half a pixel of 20 twips, squared.
constexpr float kTolerance = 100;

// One entry of shapes and the entry of flattened at the same index describe the same polygon set.
// The vertices member totals the flattened points of all of them, and both benchmarks report it as
// their work per iteration.
struct PolygonSet {
    std::vector<std::vector<Contour>> shapes;
    std::vector<std::vector<Polygon>> flattened;
    int64_t vertices = 0;
};

// Adds one fill path to the shape's mesh and takes it through sweep, vertex build and
// triangulation in that order. The contours must all be in before the sweep.
void tessellate(TessShape& shape, const std::vector<Contour>& contours, bool evenOdd)
{
    coreplayer::GpuFillPath& path = shape.mesh.addFillPath(1, evenOdd);
    for (const Contour& c : contours)
        coreplayer::tess_test::addContour(shape, c, {&path});
    path.sweep();
    shape.mesh.buildVertices(kTolerance);
    path.triangulate();
}

const PolygonSet& polygonSet()
{
    // Built once, on the first call. Both benchmarks fetch it before their loops, so generation
    // and flattening stay out of the timing.
    static const PolygonSet set = [] {
        PolygonSet s;
        // The fixed seed gives the same polygons in each run.
        std::mt19937 random(2026);
        for (int i = 0; i < 200; ++i) {
            s.shapes.push_back(coreplayer::tess_test::randomContours(random, 20000));
            TessShape shape;
            tessellate(shape, s.shapes.back(), true);
            s.flattened.push_back(coreplayer::tess_test::flattenedContours(shape));
            // The xy array holds two numbers a point, so 10 entries count as 5 vertices.
            for (const Polygon& p : s.flattened.back())
                s.vertices += int64_t(p.xy.size() / 2);
        }
        return s;
    }();
    return set;
}

void BM_TessellatorFill(benchmark::State& state, bool evenOdd)
{
    const PolygonSet& set = polygonSet();
    for (auto _ : state) {
        for (const std::vector<Contour>& contours : set.shapes) {
            // A new shape each time keeps the path just added at index 0, where the count is read.
            TessShape shape;
            tessellate(shape, contours, evenOdd);
            benchmark::DoNotOptimize(shape.mesh.fillPaths()[0]->triangles().count());
        }
    }
    // Counts the flattened vertices although curves went in, so the rate has the same unit as
    // GLU's.
    state.SetItemsProcessed(state.iterations() * set.vertices);
}

void BM_GluFill(benchmark::State& state, bool evenOdd)
{
    const PolygonSet& set = polygonSet();
    // One tessellator object serves all shapes and iterations, so its construction is not timed.
    coreplayer::tess_test::GluTessellation glu;
    for (auto _ : state) {
        for (const std::vector<Polygon>& polygons : set.flattened)
            benchmark::DoNotOptimize(glu.tessellate(polygons, evenOdd).size());
    }
    state.SetItemsProcessed(state.iterations() * set.vertices);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    for (bool evenOdd : {true, false}) {
        const char* rule = evenOdd ? "/evenOdd" : "/nonZero";
        bench::registerPair(std::string("BM_TessellatorFill") + rule, BM_TessellatorFill,
                            std::string("BM_GluFill") + rule, BM_GluFill, 0, evenOdd);
    }
    // Asking for the set here builds it before the benchmarks run.
    std::printf("%lld flattened vertices in %zu shapes per iteration\n",
                static_cast<long long>(polygonSet().vertices), polygonSet().shapes.size());
    bench::runWithRatios(
        {"TessellatorFill", "GluFill", "Vertices per second against GLU (goal 1.0 or more):", true, 30, nullptr});
    return 0;
}
