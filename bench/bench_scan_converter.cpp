// The scan converter at factor 4 against cairo's image backend (cairo_fill,
// default anti-aliasing) on the same polygons, one thread, every shape of a
// case in one paint pass: 2000 small star outlines on 1024x768, a large disc
// and polygon opaque and at 50 % alpha (lines are stroked in
// bench_strokes). Goal: at least cairo's speed in each case.
//
// Gradient fills: a 1024x1024 rectangle filled with a linear, radial or focal
// gradient, padded or repeated, at factor 4 (and, printed without a goal, at
// factor 8, whose spans dither a float ramp), against pixman compositing the
// same gradient over an a8r8g8b8 image. Goal: at least pixman's speed for
// linear and radial gradients, 0.7 of it for focal ones.

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pixman.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "BenchSupport.h"
#include "platform/ios/system/BackgroundThreadManager.h"
#include "player/core/player/BackgroundWorkerPool.h"
#include "player/render/bitmap/CpuCount.h"
#include "player/render/raster/FillRecords.h"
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
        // A linear congruential generator that wraps at 32 bits. The fixed seed gives the same
        // stars in each run and to both sides. From 7 the first step yields 3429651764, which puts
        // the first centre at (87, 343).
        seed = seed * 1103515245u + 12345u;
        // Centres lie in 10..1009 by 10..759, so with a radius of 8 no star reaches past the edge
        // of 1024x768.
        const double cx = 10 + (seed >> 8) % 1000, cy = 10 + (seed >> 18) % 750;
        BenchPolygon star;
        for (int k = 0; k < 10; ++k) {
            // Ten points 36 degrees apart, alternating between radius 8 and 3.5, make a
            // five-pointed star.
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
    // 256 points, a step of pi/128 apart, make the full circle; it spans 12 to 1012 in both
    // directions.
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
        // Even points get 440 to 500 and odd ones 380 to 440. The first step from seed 5 gives 440
        // + 50 = 490, so the outline starts at (1002, 512).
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
                // The index wraps, so the last point is joined to the first and the outline is
                // closed.
                BenchPoint a = polygon[i], b = polygon[(i + 1) % polygon.size()];
                coreplayer::REdge edge;
                edge.rule = coreplayer::REdge::kNonZero;
                edge.direction = 1;
                int32_t ay = int32_t(std::lrint(a.y * kFactor)), by = int32_t(std::lrint(b.y * kFactor));
                // An edge that is level after rounding crosses no sub-pixel row and adds nothing
                // to the winding; its neighbours still bound the area.
                if (ay == by)
                    continue;
                // Edges are stored with y1 above y2, and direction keeps which way the outline
                // ran, as the non-zero rule needs. From y = 10 to y = 2 the rounded values are 40
                // and 8; they are swapped to 8 and 40 and direction becomes 255.
                if (ay > by) {
                    std::swap(a, b);
                    std::swap(ay, by);
                    edge.direction = 255;
                }
                edge.x1 = int32_t(std::lrint(a.x * kFactor));
                edge.y1 = ay;
                edge.x2 = int32_t(std::lrint(b.x * kFactor));
                edge.y2 = by;
                // Edges hold the address of this object's own fill, so a scene must not be copied
                // or moved; the cases share it through a shared_ptr.
                edge.fill0 = &m_fill;
                m_edges.push_back(edge);
            }
        }
        // Linked once the vector is complete, since push_back may move the edges and leave earlier
        // pointers dangling. Writing i + 1 < size() also keeps an empty scene from wrapping below
        // zero.
        for (size_t i = 0; i + 1 < m_edges.size(); ++i)
            m_edges[i].next = &m_edges[i + 1];
        // The same colour as in cairoPaint, which gives its components in red, green, blue order
        // as 200, 90, 40.
        m_fill.setSolid(nullptr, 40, 90, 200, alpha);
    }

    // The paint pass with its bands: cpus decides how many workers join.
    // The context lives across passes, as a render target's does, so that
    // its bands keep their allocators.
    void paintBanded(int32_t cpus)
    {
        // This comes before the override below: poolFor may build a pool and leave the processor
        // count at cpus + 1, which the next line then replaces with cpus.
        coreplayer::BackgroundWorkerPool::install(cpus > 0 ? &poolFor(cpus) : nullptr);
        coreplayer::overrideCpuCount(cpus);
        coreplayer::RasterContext& context = m_bandedContext;
        context.setAllowsBackgroundWork(cpus > 0);
        beginScene(context);
        context.paintDirtyBits();
        m_fill.releasePrepared();
        // The override and the installed pool are global to the process, so both are reset before
        // the next case runs.
        coreplayer::overrideCpuCount(0);
        coreplayer::BackgroundWorkerPool::install(nullptr);
    }

    // The shell's pool handing out that many workers (it keeps one more
    // back), made once per count.
    static vyr::BackgroundThreadManager& poolFor(int32_t workers)
    {
        static std::map<int32_t, std::unique_ptr<vyr::BackgroundThreadManager>> pools;
        std::unique_ptr<vyr::BackgroundThreadManager>& pool = pools[workers];
        if (!pool) {
            // The manager is built while the processor count reads one more than the workers
            // wanted, to make up for the one it keeps back: 5 for 4 workers. The pools are static,
            // so scenes share them and they last until the program ends.
            coreplayer::overrideCpuCount(workers + 1);
            pool = std::make_unique<vyr::BackgroundThreadManager>();
        }
        return *pool;
    }

    void paint()
    {
        // A new context for each pass, so its setup is part of the time, as cairo_create is on
        // cairo's side.
        coreplayer::RasterContext context;
        beginScene(context);
        // Rows are counted in sub-pixels: 1024 * 4 = 4096 of them.
        context.renderRuns(0, kHeight * kFactor);
        m_fill.releasePrepared();
    }

private:
    // The fill prepared for this context and every edge handed to it afresh:
    // a pass leaves the edges linked into its buckets.
    void beginScene(coreplayer::RasterContext& context)
    {
        // No bitmap or rectangle is passed, so the pixel buffer is attached by hand, with rows of
        // 1024 * 4 bytes, and the bounds are given in whole pixels. The fill is prepared once the
        // context has its factor and destination, and before the edges that use it are added.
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

    // Not cleared between passes, so a half-transparent fill blends over the result of the pass
    // before. cairo's surface is kept across its loop in the same way.
    std::vector<uint32_t> m_pixels;
    std::vector<coreplayer::REdge> m_edges;
    coreplayer::RColor m_fill;
    coreplayer::RasterContext m_bandedContext;
};

void cairoPaint(cairo_t* cr, const std::vector<BenchPolygon>& polygons, double alpha)
{
    // The winding rule is the counterpart of kNonZero on the converter's edges; with another rule
    // the two could fill different areas.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    // All outlines go into one path and one fill, as the converter gets them all in one edge list.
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
    // The benchmarks run after this function has returned, so the closures share ownership of the
    // scene. It is also built here, outside the timed loop.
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
    // Zero is the baseline: no pool is installed and the context may not use background work.
    for (int32_t cpus : {0, 1, 2, 4, 8}) {
        benchmark::RegisterBenchmark((std::string(name) + "/banded/workers:" + std::to_string(cpus)).c_str(),
                                     [scene, cpus](benchmark::State& state) {
                                         for (auto _ : state)
                                             scene->paintBanded(cpus);
                                     })
            ->Unit(benchmark::kMicrosecond);
    }
}

enum class GradientKind { kLinear, kRadial, kFocal };

struct GradientCase {
    const char* name;
    GradientKind kind;
    bool repeat;
};

constexpr GradientCase kGradientCases[] = {
    {"linear_pad", GradientKind::kLinear, false}, {"linear_repeat", GradientKind::kLinear, true},
    {"radial_pad", GradientKind::kRadial, false}, {"radial_repeat", GradientKind::kRadial, true},
    {"focal_pad", GradientKind::kFocal, false},   {"focal_repeat", GradientKind::kFocal, true},
};

// Opaque stops: orange, a dark blue and a pale green.
constexpr uint8_t kStopRatios[] = {0, 128, 255};
constexpr uint32_t kStopColors[] = {0xffff8020, 0xff102060, 0xffa0f0b0};
// A fraction of the gradient's radius. GradientScene passes it as 0.5 * 256 = 128, and
// pixmanGradient multiplies it by the radius in pixels.
constexpr double kFocus = 0.5;
// Gradients are turned by 30 degrees: pixman paints a horizontal linear
// gradient by computing one row and copying it, which measures no
// gradient.
constexpr double kAngle = M_PI / 6;
// A padded gradient spans the rectangle; a repeated one a quarter of it.
double gradientSpanPixels(const GradientCase& c)
{
    return c.repeat ? kWidth / 4.0 : double(kWidth);
}

// The rectangle's four edges and a gradient fill whose square is centred on
// it, mapped as display code maps it: pixels times 256 into +-2^22.
class GradientScene {
public:
    GradientScene(const GradientCase& c, int32_t factor) : m_pixels(size_t(kWidth) * kHeight), m_factor(factor)
    {
        const int32_t right = kWidth * factor;
        const int32_t bottom = kHeight * factor;
        // Only the left and right sides are needed, as level edges add nothing. Their directions
        // are opposite, so the winding is non-zero between them and back to zero on the right.
        for (const int32_t x : {0, right}) {
            coreplayer::REdge edge;
            edge.rule = coreplayer::REdge::kNonZero;
            edge.direction = x == 0 ? 1 : 255;
            edge.x1 = edge.x2 = x;
            edge.y1 = 0;
            edge.y2 = bottom;
            edge.fill0 = &m_fill;
            m_edges.push_back(edge);
        }
        m_edges[0].next = &m_edges[1];
        coreplayer::GradientStops stops;
        stops.count = 3;
        for (int32_t i = 0; i < 3; ++i) {
            stops.ratios[i] = kStopRatios[i];
            stops.colors[i] = kStopColors[i];
        }
        const uint8_t spread = c.repeat ? 8 : 0;
        const int32_t focal = c.kind == GradientKind::kFocal ? int32_t(kFocus * 256) : 0;
        m_fill.setGradient(nullptr, c.kind == GradientKind::kLinear, spread, focal, coreplayer::MATRIX{}, stops);
        // setGradient gets a default matrix, and the mapping from device to gradient is then
        // written straight into the fill, so this has to come after that call.
        coreplayer::MATRIX& m = m_fill.gradient()->deviceToGradient;
        // Padded, the step is 2^23 / 1024 * 256 = 2^21. Taken as a 16.16 factor on pixels times
        // 256, it carries 1024 pixels to 1024 * 256 * 2^21 / 65536 = 2^23, the full width of the
        // square from -2^22 to 2^22.
        const double step = double(1 << 23) / gradientSpanPixels(c) * 256;
        // With d equal to a and b the negative of c, this is a turn with one scale for both axes.
        // The gradient runs along (cos, sin) of kAngle, the direction from p1 to p2 in
        // pixmanGradient.
        m.a = m.d = int32_t(std::lrint(step * std::cos(kAngle)));
        m.c = int32_t(std::lrint(step * std::sin(kAngle)));
        m.b = -m.c;
        // The rectangle's centre maps to the square's.
        m.tx = -(m.a + m.c) * (kWidth / 2) / 256;
        m.ty = -(m.b + m.d) * (kWidth / 2) / 256;
        m.form = coreplayer::MATRIX::kFixedInverting;
    }

    void paint()
    {
        coreplayer::RasterContext context;
        context.beginPaint(nullptr, nullptr, m_factor);
        context.attachDestination(reinterpret_cast<uint8_t*>(m_pixels.data()), kWidth * 4, kHeight,
                                  coreplayer::kDestinationAlpha32);
        context.setPaintBounds(coreplayer::SRECT{0, kWidth, 0, kHeight});
        context.resetEdges();
        // prepare takes the context, so it follows beginPaint, and releasePrepared at the end
        // pairs with it before that local context goes away.
        m_fill.prepare(&context);
        for (coreplayer::REdge& edge : m_edges)
            edge.bucketNext = nullptr;
        context.addEdges(m_edges.data(), &m_fill, nullptr, nullptr);
        context.renderRuns(0, kHeight * m_factor);
        m_fill.releasePrepared();
    }

private:
    std::vector<uint32_t> m_pixels;
    std::vector<coreplayer::REdge> m_edges;
    coreplayer::RColor m_fill;
    int32_t m_factor;
};

pixman_fixed_t pixmanFixed(double value)
{
    return pixman_double_to_fixed(value);
}

// The same gradient as a pixman source image.
pixman_image_t* pixmanGradient(const GradientCase& c)
{
    pixman_gradient_stop_t stops[3];
    for (int32_t i = 0; i < 3; ++i) {
        const uint32_t argb = kStopColors[i];
        stops[i].x = pixmanFixed(kStopRatios[i] / 255.0);
        // Multiplying by 257 repeats the byte in both halves of the 16-bit channel: 0xff becomes
        // 0xffff and 0x80 becomes 0x8080, so full intensity stays full.
        stops[i].color = pixman_color_t{uint16_t((argb >> 16 & 0xff) * 257), uint16_t((argb >> 8 & 0xff) * 257),
                                        uint16_t((argb & 0xff) * 257), uint16_t((argb >> 24) * 257)};
    }
    const double centre = kWidth / 2.0;
    // Half the span: 512 pixels padded, 128 repeated.
    const double radius = gradientSpanPixels(c) / 2;
    const double cosine = std::cos(kAngle);
    const double sine = std::sin(kAngle);
    pixman_image_t* image;
    if (c.kind == GradientKind::kLinear) {
        // The end points lie one radius either side of the centre along the turned axis. Padded,
        // that is about (68.6, 256) to (955.4, 768).
        const pixman_point_fixed_t p1{pixmanFixed(centre - radius * cosine), pixmanFixed(centre - radius * sine)};
        const pixman_point_fixed_t p2{pixmanFixed(centre + radius * cosine), pixmanFixed(centre + radius * sine)};
        image = pixman_image_create_linear_gradient(&p1, &p2, stops, 3);
    } else {
        // The focus is the centre of an inner circle of radius zero. For a focal gradient it is
        // moved along the turned axis, 256 pixels when padded; for a radial one it stays on the
        // centre.
        const double focus = c.kind == GradientKind::kFocal ? kFocus * radius : 0;
        const pixman_point_fixed_t inner{pixmanFixed(centre + focus * cosine), pixmanFixed(centre + focus * sine)};
        const pixman_point_fixed_t outer{pixmanFixed(centre), pixmanFixed(centre)};
        image = pixman_image_create_radial_gradient(&inner, &outer, 0, pixmanFixed(radius), stops, 3);
    }
    pixman_image_set_repeat(image, c.repeat ? PIXMAN_REPEAT_NORMAL : PIXMAN_REPEAT_PAD);
    return image;
}

double megapixels(benchmark::State& state)
{
    // Answers plain pixels, 1,048,576 per iteration, despite the name; both callers divide by 1e6,
    // and kIsRate then divides by the elapsed time.
    return double(state.iterations()) * kWidth * kHeight;
}

void registerGradientCase(const GradientCase& c)
{
    const std::string name = std::string("gradient/") + c.name;
    // Two converter rows per gradient but one from pixman, which has no such factor; main compares
    // both with it.
    for (const int32_t factor : {4, 8}) {
        auto scene = std::make_shared<GradientScene>(c, factor);
        benchmark::RegisterBenchmark((name + "/f" + std::to_string(factor) + "/converter").c_str(),
                                     [scene](benchmark::State& state) {
                                         for (auto _ : state)
                                             scene->paint();
                                         state.counters["Mpixel/s"] = benchmark::Counter(
                                             megapixels(state) / 1e6, benchmark::Counter::kIsRate);
                                     })
            ->Repetitions(3)
            ->DisplayAggregatesOnly(true);
    }
    benchmark::RegisterBenchmark((name + "/pixman").c_str(),
                                 [c](benchmark::State& state) {
                                     // The image borrows this memory, so the vector has to outlive
                                     // target, which is released at the end of the case.
                                     std::vector<uint32_t> pixels(size_t(kWidth) * kHeight, 0xff808080);
                                     pixman_image_t* target = pixman_image_create_bits(
                                         PIXMAN_a8r8g8b8, kWidth, kHeight, pixels.data(), kWidth * 4);
                                     pixman_image_t* source = pixmanGradient(c);
                                     for (auto _ : state) {
                                         pixman_image_composite32(PIXMAN_OP_OVER, source, nullptr, target, 0, 0, 0,
                                                                  0, 0, 0, kWidth, kHeight);
                                     }
                                     state.counters["Mpixel/s"] =
                                         benchmark::Counter(megapixels(state) / 1e6, benchmark::Counter::kIsRate);
                                     pixman_image_unref(source);
                                     pixman_image_unref(target);
                                 })
        ->Repetitions(3)
        ->DisplayAggregatesOnly(true);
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
    for (const GradientCase& c : kGradientCases)
        registerGradientCase(c);
    // The endings must match the names registered above. The banded cases end in their worker
    // count, which is none of these endings.
    bench::runWithRatios(std::vector<bench::RatioFormat>{
        {"/converter", "/cairo",
         "Speed of the scan converter at factor 4 over cairo's anti-aliased fill (goal: at least 1.0)", true, 24,
         nullptr},
        {"/f4/converter", "/pixman",
         "Speed of gradient fills at factor 4 over pixman's gradients composited over an image (goal: at least 1.0 "
         "linear and radial, 0.7 focal)",
         true, 36, nullptr},
        {"/f8/converter", "/pixman", "The same at factor 8, dithered from a float ramp (no goal)", true, 36,
         nullptr}});
    return 0;
}
