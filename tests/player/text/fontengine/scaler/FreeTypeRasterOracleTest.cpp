// FreeType's grey rasteriser, the outside judge, against the scan converter on
// every glyph of DejaVu Sans: FreeType's unhinted outline is flattened by the
// outline collector's line mode and snapped to 1/64 pixel, and both
// rasterisers fill that same polygon.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include "player/text/fontengine/FontEngineTestClient.h"
#include "player/text/fontengine/scaler/OutlineCollector.h"
#include "player/text/fontengine/scaler/ScanConverter.h"

namespace fontengine {
namespace freetype_raster_oracle_test {

// Each entry of contourEnds is the index of a contour's last point, inclusive, as in FT_Outline.
// The edge back to the contour's first point is implied.
struct Polygon {
    std::vector<FT_Vector> points; // 26.6, device y down
    std::vector<short> contourEnds;
};

// FreeType's outline into the collector, 26.6 to 16.16 with y turned down.
struct Decomposer {
    OutlineCollector* collector;
    // FreeType's callbacks pass only the new points, while a PathElement also needs its start, so
    // the current point is remembered here.
    FixedPoint16 last;

    // From 1/64 to 1/65536 is a factor of 1024: one pixel, 64, becomes 65536.
    static FixedPoint16 device(const FT_Vector* v) { return {int32_t(v->x * 1024), int32_t(-v->y * 1024)}; }

    static int send(void* user, int type, FixedPoint16 a, FixedPoint16 b, FixedPoint16 c)
    {
        Decomposer* d = static_cast<Decomposer*>(user);
        PathElement e;
        e.type = type;
        e.pt0 = d->last;
        e.pt1 = a;
        e.pt2 = b;
        e.pt3 = c;
        const OutlineSinkHandlers* h = d->collector->handlers;
        auto handler = type == PathElement::kMove ? h->moveTo : type == PathElement::kLine ? h->lineTo
                     : type == PathElement::kQuadratic ? h->quadTo : h->cubicTo;
        // The element's end is the last point its type uses; taking another would start the next
        // element in the wrong place.
        d->last = type == PathElement::kCubic ? c : type == PathElement::kQuadratic ? b : a;
        // The conventions are opposite: the collector's handlers return nonzero to go on, whereas
        // FreeType stops decomposing at a nonzero result.
        return handler(d->collector, e) ? 0 : 1;
    }
    static int moveTo(const FT_Vector* to, void* user) { return send(user, PathElement::kMove, device(to), {}, {}); }
    static int lineTo(const FT_Vector* to, void* user) { return send(user, PathElement::kLine, device(to), {}, {}); }
    static int conicTo(const FT_Vector* control, const FT_Vector* to, void* user)
    {
        return send(user, PathElement::kQuadratic, device(control), device(to), {});
    }
    static int cubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user)
    {
        return send(user, PathElement::kCubic, device(c1), device(c2), device(to));
    }
};

// Rounds to the nearest multiple of 1024, halves upwards: 1535 gives 1024, 1536 gives 2048 and
// -512 gives 0. The sum is 64-bit so that adding 512 cannot overflow.
int32_t snap(int32_t v)
{
    return int32_t((int64_t(v) + 512) & ~int64_t(1023));
}

// Collects the outline as lines and reads the resulting words back as a polygon. The words are
// allocated through output and stay with the caller, which reuses them for the next glyph.
Polygon flatten(FT_Outline* outline, OutlineCollector& collector, GlyphOutline& words, test::TestClient& output)
{
    resetOutlineCollector(&collector, &words, OutlineCollector::kLines);
    Decomposer decomposer{&collector, {}};
    const FT_Outline_Funcs funcs = {Decomposer::moveTo, Decomposer::lineTo, Decomposer::conicTo, Decomposer::cubicTo,
                                    0, 0};
    FT_Outline_Decompose(outline, &funcs, &decomposer);
    finishOutline(&collector, &output, &words);
    Polygon polygon;
    // A step of three, type then x and y, works only because line mode leaves nothing but moves
    // and lines. A contour is closed off when the next move turns up, the last one after the loop.
    for (int32_t i = 0; i < words.wordCount; i += 3) {
        if (words.words[i] == PathElement::kMove && !polygon.points.empty())
            polygon.contourEnds.push_back(short(polygon.points.size() - 1));
        // Snapped values are multiples of 1024, so the division to 26.6 is exact.
        polygon.points.push_back({snap(words.words[i + 1]) / 1024, snap(words.words[i + 2]) / 1024});
    }
    if (!polygon.points.empty())
        polygon.contourEnds.push_back(short(polygon.points.size() - 1));
    return polygon;
}

// Contours are summed with their signs, so a hole wound the other way subtracts; the absolute
// value comes last because the overall direction is not fixed. A one-pixel square sums to 8192,
// and 8192 / 2 / 64 / 64 is 1.
double shoelaceArea(const Polygon& polygon)
{
    double twice = 0;
    size_t start = 0;
    for (short end : polygon.contourEnds) {
        for (size_t i = start; i <= size_t(end); ++i) {
            const FT_Vector& a = polygon.points[i];
            const FT_Vector& b = polygon.points[i == size_t(end) ? start : i + 1];
            twice += double(a.x) * b.y - double(b.x) * a.y;
        }
        start = size_t(end) + 1;
    }
    return std::fabs(twice) / 2 / 64 / 64;
}

// Renders one polygon with both rasterisers at the pixel size given as parameter. The collector
// and converter draw on memory, which must be empty after teardown; the outline words belong to
// output and must be freed through it.
class FreeTypeRasterOracleTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        ASSERT_EQ(FT_Init_FreeType(&library), 0);
        ASSERT_EQ(FT_New_Face(library, FONTENGINE_DEJAVU_SANS, 0, &face), 0);
        ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, FT_UInt(GetParam())), 0);
        initOutlineCollector(&collector, &memory, &error);
        initScanConverter(&converter, &memory, &error);
    }
    void TearDown() override
    {
        freeOutlineCollector(&collector);
        freeScanConverter(&converter);
        if (words.words)
            output.free(&output, words.words);
        // The face goes before its library, which would otherwise destroy it first and leave the
        // pointer dangling.
        FT_Done_Face(face);
        FT_Done_FreeType(library);
        EXPECT_EQ(memory.liveBlocks(), 0u);
    }

    // Our coverage of the polygon, with its pixel box.
    std::vector<uint8_t> ours(const Polygon& polygon, int32_t box[4])
    {
        resetScanConverter(&converter);
        size_t start = 0;
        for (short end : polygon.contourEnds) {
            for (size_t i = start; i <= size_t(end); ++i) {
                PathElement e;
                e.type = i == start ? PathElement::kMove : PathElement::kLine;
                // Back to 16.16 without loss, so both rasterisers see identical corners.
                e.pt1 = {int32_t(polygon.points[i].x * 1024), int32_t(polygon.points[i].y * 1024)};
                (i == start ? converter.handlers->moveTo : converter.handlers->lineTo)(&converter, e);
            }
            start = size_t(end) + 1;
        }
        // The contours are closed before the byte count is asked for and the buffer is sized from
        // it.
        closeScanConverter(&converter);
        std::vector<uint8_t> pixels(scanConverterByteCount(&converter));
        GlyphBitmap bitmap;
        bitmap.pixels = pixels.data();
        bitmap.capacity = pixels.size();
        renderCoverage(&converter, &bitmap);
        box[0] = converter.pixelXMin;
        box[1] = converter.pixelYMin;
        box[2] = converter.pixelXMax;
        box[3] = converter.pixelYMax;
        return pixels;
    }

    // FreeType's coverage of the same polygon over the same box.
    std::vector<uint8_t> freeTypes(const Polygon& polygon, const int32_t box[4])
    {
        const int32_t width = box[2] - box[0];
        const int32_t height = box[3] - box[1];
        std::vector<FT_Vector> points = polygon.points;
        std::vector<char> tags(points.size(), FT_CURVE_TAG_ON);
        std::vector<short> ends = polygon.contourEnds;
        // Shifts the polygon to the box's lower left corner and turns y up again, as FreeType
        // expects. With a box bottom at 10 pixels, a point at y = 3 pixels lands at 640 - 192 =
        // 448, seven pixels up.
        for (FT_Vector& p : points)
            p = {p.x - box[0] * 64, box[3] * 64 - p.y};
        FT_Outline outline = {};
        outline.n_points = short(points.size());
        outline.n_contours = short(ends.size());
        outline.points = points.data();
        outline.tags = tags.data();
        outline.contours = ends.data();
        std::vector<uint8_t> pixels(size_t(width) * height);
        FT_Bitmap bitmap = {};
        bitmap.rows = unsigned(height);
        bitmap.width = unsigned(width);
        // A positive pitch stores the top row first, the order of our own bitmap, so the two can
        // be compared index by index.
        bitmap.pitch = width;
        bitmap.buffer = pixels.data();
        bitmap.num_grays = 256;
        bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
        // A glyph without ink, such as a space, has an empty box and nothing to render.
        if (width > 0 && height > 0) {
            EXPECT_EQ(FT_Outline_Get_Bitmap(library, &outline, &bitmap), 0);
        }
        return pixels;
    }

    FT_Library library = nullptr;
    FT_Face face = nullptr;
    test::TestClient memory;
    test::TestClient output;
    int32_t error = 0;
    OutlineCollector collector;
    ScanConverter converter;
    GlyphOutline words;
};

// Composite glyphs overlap their components, and FreeType adds the areas of
// overlapping edges inside a cell before it clamps: there the exact coverage
// lies below FreeType's and below the polygon's summed area.
bool isComposite(FT_Face face, FT_UInt glyph)
{
    // Without recursion FreeType leaves a composite unresolved and reports it by its format. This
    // overwrites the face's glyph slot, so the outline must be loaded again afterwards.
    return FT_Load_Glyph(face, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP | FT_LOAD_NO_RECURSE) == 0 &&
           face->glyph->format == FT_GLYPH_FORMAT_COMPOSITE;
}

TEST_P(FreeTypeRasterOracleTest, EveryGlyphCoversItsAreaAndAgreesWithFreeType)
{
    int compared = 0;
    int composites = 0;
    for (FT_Long glyph = 0; glyph < face->num_glyphs; ++glyph) {
        const bool composite = isComposite(face, FT_UInt(glyph));
        ASSERT_EQ(FT_Load_Glyph(face, FT_UInt(glyph), FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP), 0);
        const Polygon polygon = flatten(&face->glyph->outline, collector, words, output);
        int32_t box[4] = {};
        const std::vector<uint8_t> mine = ours(polygon, box);
        ASSERT_EQ(error, 0) << "glyph " << glyph;
        const std::vector<uint8_t> theirs = freeTypes(polygon, box);
        double sum = 0;
        double theirSum = 0;
        for (size_t i = 0; i < mine.size(); ++i) {
            sum += mine[i];
            theirSum += theirs[i];
            if (composite)
                continue;
            const int difference = std::abs(int(mine[i]) - int(theirs[i]));
            // The rasterisers may round differently, by up to 2 levels of 255.
            ASSERT_LE(difference, 2) << "glyph " << glyph << " pixel " << i % size_t(box[2] - box[0]) << ","
                                     << i / size_t(box[2] - box[0]);
        }
        const double area = shoelaceArea(polygon);
        // Allows one level of rounding per pixel of the box, plus a little for the floating sums:
        // 510 pixels give 2.01 pixels of area.
        const double rounding = double(mine.size()) / 255 + 0.01;
        if (composite) {
            EXPECT_LE(sum / 255, area + rounding) << "glyph " << glyph;
            // The same 2 levels per pixel as above, but applied to the total and only as an upper
            // bound.
            EXPECT_LE(sum, theirSum + 2 * double(mine.size())) << "glyph " << glyph;
            ++composites;
        } else {
            EXPECT_NEAR(sum / 255, area, rounding) << "glyph " << glyph;
            ++compared;
        }
    }
    // Keeps the test from passing emptily, should the font hold few glyphs or nearly all be sorted
    // into one kind.
    EXPECT_GT(compared, 3000);
    EXPECT_GT(composites, 100);
}

// Names the instances 12px, 24px and 48px; test names may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(DejaVuSans, FreeTypeRasterOracleTest, ::testing::Values(12, 24, 48),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "px"; });

} // namespace freetype_raster_oracle_test
} // namespace fontengine
