// Glyphs per second of the scan converter against FreeType's grey rasteriser
// (FT_Outline_Render) on the same polygons: every glyph of DejaVu Sans at 12,
// 24 and 96 pixels, its unhinted outline flattened by the outline collector's
// line mode and snapped to 1/64 pixel beforehand.

#include <cstdlib>
#include <cstring>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include "BenchSupport.h"
#include "FontEngineBenchSupport.h"
#include "player/text/fontengine/scaler/OutlineCollector.h"
#include "player/text/fontengine/scaler/ScanConverter.h"

namespace {

using namespace fontengine;

// Prepares polygons once per size and then times two rasterisers on them. FreeType loads each
// glyph, Decomposer passes its outline to the collector, which flattens the curves, and the
// resulting points are snapped and stored in 26.6 units. One pass through the scan converter then
// yields the pixel box that freeType needs for its bitmap. Our side works in 16.16 with y down, so
// coordinates are scaled by 1024 between the two, and y is flipped on the way out of FreeType and
// again on the way back.
FontEngineClientCallbacks gClient = {bench::allocateBlock, bench::reallocateBlock, bench::freeBlock, nullptr};
FT_Library gLibrary = nullptr;

// contourEnds holds the index of the last point of each contour, inclusive, as FT_Outline expects.
// In box, right minus left is the width and bottom minus top the height, so right and bottom lie
// just outside.
struct Polygon {
    std::vector<FT_Vector> points; // 26.6, device y down
    std::vector<short> contourEnds;
    int32_t box[4] = {}; // pixel box: left, top, right, bottom
};

// Adapts FreeType's outline callbacks to the collector's handlers. FreeType reports only the new
// points of a segment, so last remembers where the previous one ended and supplies pt0.
struct Decomposer {
    OutlineCollector* collector;
    FixedPoint16 last;

    // 26.6 to 16.16 is a factor of 65536 / 64 = 1024, and y changes sign because FreeType's y
    // points up. The point (64, 128), one pixel right and two up, becomes (65536, -131072).
    static FixedPoint16 device(const FT_Vector* v) { return {int32_t(v->x * 1024), int32_t(-v->y * 1024)}; }
    static int send(void* user, int type, FixedPoint16 a, FixedPoint16 b, FixedPoint16 c)
    {
        Decomposer* d = static_cast<Decomposer*>(user);
        OutlineCollector* collector = d->collector;
        PathElement e;
        e.type = type;
        e.pt0 = d->last;
        // The end point is the last one the segment type uses: c for a cubic, b for a quadratic, a
        // for a move or line. This must come after pt0 has taken the old value.
        d->last = type == PathElement::kCubic ? c : type == PathElement::kQuadratic ? b : a;
        e.pt1 = a;
        e.pt2 = b;
        e.pt3 = c;
        const OutlineSinkHandlers* h = collector->handlers;
        auto handler = type == PathElement::kMove ? h->moveTo : type == PathElement::kLine ? h->lineTo
                     : type == PathElement::kQuadratic ? h->quadTo : h->cubicTo;
        // Handlers return true on success, while FT_Outline_Decompose goes on only as long as it
        // gets 0.
        return handler(collector, e) ? 0 : 1;
    }
    static int moveTo(const FT_Vector* to, void* user) { return send(user, PathElement::kMove, device(to), {}, {}); }
    static int lineTo(const FT_Vector* to, void* user) { return send(user, PathElement::kLine, device(to), {}, {}); }
    static int conicTo(const FT_Vector* c, const FT_Vector* to, void* user)
    {
        return send(user, PathElement::kQuadratic, device(c), device(to), {});
    }
    static int cubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user)
    {
        return send(user, PathElement::kCubic, device(c1), device(c2), device(to));
    }
};

// Rounds a 16.16 value to the nearest 1/64 pixel, a multiple of 1024, with halves going up: 1500
// gives 1024, 1536 gives 2048 and -1536 gives -1024. The sum is formed in 64 bits so that values
// near the int32_t limit do not overflow.
int32_t snap(int32_t v) { return int32_t((int64_t(v) + 512) & ~int64_t(1023)); }

// Sends a whole polygon to the converter: reset, then each contour as one move and its lines, then
// close. The converter can be rendered or asked for its box only after the close. No line back to
// the first point is sent, so closing a contour is left to the converter.
void feed(ScanConverter* converter, const Polygon& polygon)
{
    resetScanConverter(converter);
    size_t start = 0;
    for (short end : polygon.contourEnds) {
        for (size_t i = start; i <= size_t(end); ++i) {
            PathElement e;
            e.type = i == start ? PathElement::kMove : PathElement::kLine;
            // Polygon points already have y down, so they are only scaled here, not negated.
            e.pt1 = {int32_t(polygon.points[i].x * 1024), int32_t(polygon.points[i].y * 1024)};
            (i == start ? converter->handlers->moveTo : converter->handlers->lineTo)(converter, e);
        }
        start = size_t(end) + 1;
    }
    closeScanConverter(converter);
}

std::vector<Polygon> dejaVuPolygons(int pixels)
{
    FT_Face face = nullptr;
    if (FT_New_Face(gLibrary, FONTENGINE_DEJAVU_SANS, 0, &face) || FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixels))) {
        std::fprintf(stderr, "cannot open %s\n", FONTENGINE_DEJAVU_SANS);
        std::exit(1);
    }
    int32_t error = 0;
    OutlineCollector collector;
    initOutlineCollector(&collector, &gClient, &error);
    ScanConverter converter;
    initScanConverter(&converter, &gClient, &error);
    GlyphOutline words;
    std::vector<Polygon> polygons;
    const FT_Outline_Funcs funcs = {Decomposer::moveTo, Decomposer::lineTo, Decomposer::conicTo, Decomposer::cubicTo,
                                    0, 0};
    for (FT_Long glyph = 0; glyph < face->num_glyphs; ++glyph) {
        if (FT_Load_Glyph(face, FT_UInt(glyph), FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP))
            continue;
        // The collector and words are used again for every glyph, and kLines has curves delivered
        // as line segments. The words are freed once, after the loop.
        resetOutlineCollector(&collector, &words, OutlineCollector::kLines);
        Decomposer decomposer{&collector, {}};
        FT_Outline_Decompose(&face->glyph->outline, &funcs, &decomposer);
        finishOutline(&collector, &gClient, &words);
        Polygon polygon;
        // Each point takes three words: type, x and y. A move ends the contour before it, so
        // contours of 3 and 4 points give the ends 2 and 6, the last one added after the loop
        // because no move follows it.
        for (int32_t i = 0; i < words.wordCount; i += 3) {
            if (words.words[i] == PathElement::kMove && !polygon.points.empty())
                polygon.contourEnds.push_back(short(polygon.points.size() - 1));
            // The division is exact because snap leaves a multiple of 1024, so negative values are
            // not affected by truncation.
            polygon.points.push_back({snap(words.words[i + 1]) / 1024, snap(words.words[i + 2]) / 1024});
        }
        // Glyphs without an outline, such as the space, are dropped; they would have no last point
        // to record as a contour end.
        if (polygon.points.empty())
            continue;
        polygon.contourEnds.push_back(short(polygon.points.size() - 1));
        // This pass is only for the box, which is read from the converter before the next glyph
        // resets it.
        feed(&converter, polygon);
        polygon.box[0] = converter.pixelXMin;
        polygon.box[1] = converter.pixelYMin;
        polygon.box[2] = converter.pixelXMax;
        polygon.box[3] = converter.pixelYMax;
        polygons.push_back(std::move(polygon));
    }
    std::free(words.words);
    freeOutlineCollector(&collector);
    freeScanConverter(&converter);
    FT_Done_Face(face);
    return polygons;
}

void ours(benchmark::State& state, const std::vector<Polygon>* polygons)
{
    int32_t error = 0;
    ScanConverter converter;
    initScanConverter(&converter, &gClient, &error);
    // One buffer of 1,048,576 bytes, enough for 1024 by 1024 pixels at a byte each, serves all
    // glyphs, so the loop does not set up a new one per glyph.
    std::vector<uint8_t> pixels(1 << 20);
    GlyphBitmap bitmap;
    bitmap.pixels = pixels.data();
    bitmap.capacity = pixels.size();
    for (auto _ : state) {
        for (const Polygon& polygon : *polygons) {
            feed(&converter, polygon);
            renderCoverage(&converter, &bitmap);
        }
        benchmark::DoNotOptimize(pixels.data());
    }
    freeScanConverter(&converter);
    state.SetItemsProcessed(int64_t(state.iterations() * polygons->size()));
}

// FreeType fills only the spans it covers: the bitmap is cleared first, as
// the scan converter writes every byte of its box.
void freeType(benchmark::State& state, const std::vector<Polygon>* polygons)
{
    std::vector<uint8_t> pixels(1 << 20);
    std::vector<FT_Vector> points;
    std::vector<char> tags;
    std::vector<short> ends;
    for (auto _ : state) {
        for (const Polygon& polygon : *polygons) {
            const int32_t width = polygon.box[2] - polygon.box[0];
            const int32_t height = polygon.box[3] - polygon.box[1];
            // A fresh copy is needed in each round because the points are changed below. Assigning
            // to the same vectors reuses their storage.
            points = polygon.points;
            for (FT_Vector& p : points)
                p = {p.x - polygon.box[0] * 64, polygon.box[3] * 64 - p.y};
            // The curves are already flattened, so every point lies on the outline.
            tags.assign(points.size(), FT_CURVE_TAG_ON);
            ends = polygon.contourEnds;
            FT_Outline outline = {};
            outline.n_points = short(points.size());
            outline.n_contours = short(ends.size());
            outline.points = points.data();
            outline.tags = tags.data();
            outline.contours = ends.data();
            std::memset(pixels.data(), 0, size_t(width) * size_t(height));
            FT_Bitmap target = {};
            target.rows = unsigned(height);
            target.width = unsigned(width);
            // A positive pitch puts the top row first in memory. Rows have no padding, which is
            // why width times height bytes were cleared above.
            target.pitch = width;
            target.buffer = pixels.data();
            target.num_grays = 256;
            target.pixel_mode = FT_PIXEL_MODE_GRAY;
            FT_Raster_Params params = {};
            params.target = &target;
            // With the anti-aliasing flag alone, FreeType writes grey coverage into target instead
            // of calling back for spans.
            params.flags = FT_RASTER_FLAG_AA;
            FT_Outline_Render(gLibrary, &outline, &params);
        }
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations() * polygons->size()));
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    FT_Init_FreeType(&gLibrary);
    std::vector<std::vector<Polygon>*> sizes;
    for (int pixels : {12, 24, 96}) {
        // Allocated on the heap because the benchmarks hold this pointer and run only after the
        // loop has ended.
        auto* polygons = new std::vector<Polygon>(dejaVuPolygons(pixels));
        const std::string name = "dejavu/" + std::to_string(pixels) + "px";
        bench::registerPair(name + "/ours", ours, name + "/freetype", freeType, 0, polygons);
    }
    bench::runWithRatios({"/ours", "/freetype", "FreeType time / our time (glyphs rendered, same polygons)", true, 24,
                          "Geometric mean"});
    benchmark::Shutdown();
    return 0;
}
