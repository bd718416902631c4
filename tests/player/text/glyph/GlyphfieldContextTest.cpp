// The distance-field rasterizer: normalisation into the unit square, and
// rendering judged pixel by pixel against an exact-distance oracle over
// hand-made contours and DejaVu Sans outlines loaded by FreeType.

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "GlyphRasterOracle.h"
#include "player/text/glyph/GlyphfieldContext.h"

namespace coreplayer::test {
namespace {

// Images come from createGlyphImage, so the holder gives them back through its counterpart instead
// of delete.
struct ImageDeleter {
    void operator()(GlyphImage* image) const { releaseGlyphImage(image); }
};
using ImageHolder = std::unique_ptr<GlyphImage, ImageDeleter>;

ImageHolder coverageImage(uint16_t width, uint16_t height)
{
    ImageHolder image(createGlyphImage(GlyphImage::kCoverage, width, height, 0));
    // A value that is neither blank nor full, so a pixel the renderer leaves unwritten stands out.
    // The tests for blank images rely on it: a zero there proves that the renderer cleared the
    // pixel.
    std::fill_n(image->pixels, image->pixelBytes(), uint8_t(0x77));
    return image;
}

// The first corner is repeated at the end because contours are not closed for the caller. The
// order of the corners sets the winding direction; passing y0 and y1 exchanged reverses it, which
// is how the ring below gets its hole.
void addSquare(std::vector<GlyphPoint>& points, float x0, float y0, float x1, float y1)
{
    points.push_back({GlyphPoint::kMove, x0, y0, 0, 0});
    points.push_back({GlyphPoint::kLine, x1, y0, 0, 0});
    points.push_back({GlyphPoint::kLine, x1, y1, 0, 0});
    points.push_back({GlyphPoint::kLine, x0, y1, 0, 0});
    points.push_back({GlyphPoint::kLine, x0, y0, 0, 0});
}

// An outline already in image pixels, rendered through the identity.
GlyphfieldOutline pixelOutline(std::vector<GlyphPoint> points)
{
    GlyphfieldOutline outline;
    // The count has to be taken before the move, which empties the parameter.
    outline.pointCount = uint32_t(points.size());
    outline.points = std::move(points);
    return outline;
}

GlyphRenderTransform identityWith(float outside, float inside)
{
    GlyphRenderTransform t;
    t.outsideCutoff = outside;
    t.insideCutoff = inside;
    return t;
}

// Every pixel within one level of the oracle's, samples at a cutoff aside.
void expectMatchesOracle(const GlyphfieldOutline& outline, const GlyphRenderTransform& t, const GlyphImage& image)
{
    const GlyphRasterOracle oracle(outline, t);
    int32_t failures = 0;
    for (int32_t row = 0; row < image.height; ++row) {
        for (int32_t column = 0; column < image.width; ++column) {
            const OracleSample expected = oracle.sample(column, row);
            const int32_t actual = image.pixels[row * image.width + column];
            // The order of the conditions matters: failures++ runs last, so it counts real
            // mismatches, and the first five are reported instead of flooding the log. One level
            // of difference is allowed because both sides cut a fraction to an integer, and float
            // and double can fall on different sides of a step.
            if (std::abs(actual - expected.coverage) > 1 && !oracle.nearCutoff(expected.distance) && failures++ < 5)
                ADD_FAILURE() << "pixel " << column << "," << row << ": " << actual << " against "
                              << expected.coverage << " (distance " << expected.distance << ")";
        }
    }
}

class GlyphfieldContextTest : public ::testing::Test {
protected:
    void SetUp() override { context = GlyphfieldContext::create(nullptr); }
    void TearDown() override { GlyphfieldContext::destroy(context); }

    // Each call renders into a fresh image filled with 0x77, so nothing carries over from an
    // earlier render.
    ImageHolder render(const GlyphfieldOutline& outline, const GlyphRenderTransform& t, uint16_t width,
                       uint16_t height)
    {
        ImageHolder image = coverageImage(width, height);
        context->renderGlyph(&outline, t, image.get());
        return image;
    }

    GlyphfieldContext* context = nullptr;
};

// The longer side, 100, times 1.4 gives a square of 140. In x the margin is (140 - 100) / 2 = 20,
// or 1/7; in y it is (140 - 50) / 2 = 45, so the flat box spans 45/140 to 95/140. Both axes share
// one scale, which keeps the glyph's proportions.
TEST_F(GlyphfieldContextTest, NormalisationCentresWithASeventhMargin)
{
    GlyphOutline outline;
    outline.xmin = 10;
    outline.ymin = 20;
    outline.xmax = 110;
    outline.ymax = 70;
    outline.glyphCode = 65;
    addSquare(outline.points, 10, 20, 110, 70);
    // Turned into a curve so that the control point is checked too: x is (60 - 10 + 20) / 140 =
    // 0.5, and y, on the box's top edge, is 45/140.
    outline.points[2].type = GlyphPoint::kCurve;
    outline.points[2].cx = 60;
    outline.points[2].cy = 20;
    const auto result = context->normalizeOutline(&outline);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->tag, GlyphfieldOutline::kTag);
    // The size counts 80 for the header and 20 for each of the five points.
    EXPECT_EQ(result->totalSize, 80u + 20u * 5u);
    EXPECT_EQ(result->pointCount, 5u);
    EXPECT_EQ(result->glyphCode, 65);
    EXPECT_FLOAT_EQ(result->scale, 1.0f / 140);
    EXPECT_FLOAT_EQ(result->emSize, 1024.0f / 140);
    EXPECT_FLOAT_EQ(result->xmin, 1.0f / 7);
    EXPECT_FLOAT_EQ(result->xmax, 6.0f / 7);
    EXPECT_FLOAT_EQ(result->ymin, 45.0f / 140);
    EXPECT_FLOAT_EQ(result->ymax, 95.0f / 140);
    EXPECT_FLOAT_EQ(result->points[2].x, 6.0f / 7);
    EXPECT_FLOAT_EQ(result->points[2].cx, 0.5f);
    EXPECT_FLOAT_EQ(result->points[2].cy, 45.0f / 140);

    // No extent: the factor is 1.4 and the point lands at its offset.
    GlyphOutline dot;
    // A box without extent would otherwise mean dividing by zero. The side counts as 1, so the
    // square is 1.4 and the margin 0.7, which puts the point in the middle at 0.5.
    dot.xmin = dot.xmax = 5;
    dot.ymin = dot.ymax = 5;
    dot.points.push_back({GlyphPoint::kMove, 5, 5, 0, 0});
    const auto single = context->normalizeOutline(&dot);
    EXPECT_FLOAT_EQ(single->scale, 1 / 1.4f);
    EXPECT_FLOAT_EQ(single->points[0].x, 0.7f / 1.4f);
    EXPECT_FALSE(context->normalizeOutline(nullptr));
}

TEST_F(GlyphfieldContextTest, ShapesMatchTheOracle)
{
    struct Case {
        const char* name;
        std::vector<GlyphPoint> points;
        float outside;
        float inside;
    };
    std::vector<Case> cases;
    {
        Case square{"square at fractions", {}, -0.56f, 0.5f};
        addSquare(square.points, 3.3f, 4.7f, 17.6f, 12.2f);
        cases.push_back(square);
        // Edges lying exactly on rows and columns test the tie rules: a corner on a row must be
        // counted once, not twice or not at all.
        Case edges{"square on whole rows", {}, -0.56f, 0.5f};
        addSquare(edges.points, 3, 4, 17, 12);
        cases.push_back(edges);
        Case ring{"ring with a hole", {}, -0.7f, 0.3f};
        addSquare(ring.points, 2, 2, 22, 22);
        // y runs from 16.5 to 8.5, opposite to the outer square, so the windings cancel to 0 and
        // the middle is a hole.
        addSquare(ring.points, 8.5f, 16.5f, 16.5f, 8.5f);
        cases.push_back(ring);
        Case nested{"nested, same direction", {}, -0.56f, 0.5f};
        addSquare(nested.points, 2, 2, 22, 22);
        // Same direction as the outer square, so the winding in the middle is 2. Under the
        // non-zero rule it stays filled, where an even-odd rule would leave a hole.
        addSquare(nested.points, 8.5f, 8.5f, 16.5f, 16.5f);
        cases.push_back(nested);
        Case above{"across row 0 and column 0", {}, -0.56f, 0.5f};
        // Part of the shape lies at negative coordinates. Edges left of column 0 still have to
        // count towards the winding of the pixels to their right.
        addSquare(above.points, -3.5f, -2.5f, 10.5f, 6.5f);
        cases.push_back(above);
        // The control point is 28 pixels from the chord's midpoint, which makes 12 segments, and
        // the wide cutoffs spread the soft edge over more than two pixels.
        Case curve{"curved", {}, -1.2f, 1.1f};
        curve.points.push_back({GlyphPoint::kMove, 2, 20, 0, 0});
        curve.points.push_back({GlyphPoint::kCurve, 22, 20, 12, -8});
        curve.points.push_back({GlyphPoint::kLine, 2, 20, 0, 0});
        cases.push_back(curve);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GlyphfieldOutline outline = pixelOutline(c.points);
        const GlyphRenderTransform t = identityWith(c.outside, c.inside);
        const ImageHolder image = render(outline, t, 26, 26);
        expectMatchesOracle(outline, t, *image);
    }
}

TEST_F(GlyphfieldContextTest, WindingAndInteriors)
{
    // Deep inside a large square: beyond every window, fully covered.
    std::vector<GlyphPoint> big;
    addSquare(big, 2, 2, 60, 60);
    // The sampled pixel is 29 pixels from the nearest edge, so its coverage has to come from the
    // winding, not from a distance.
    EXPECT_EQ(render(pixelOutline(big), identityWith(-0.56f, 0.5f), 64, 64)->pixels[31 * 64 + 31], 255);

    // 255 nested squares of one direction are inside at the centre, 256 wrap
    // to outside.
    for (const int32_t count : {255, 256}) {
        std::vector<GlyphPoint> squares;
        for (int32_t i = 0; i < count; ++i) {
            // Half sides run from 10 to 22.75, so the squares stay inside the 64-pixel image and
            // the centre is at least 10 pixels from each edge.
            const float half = 10 + 0.05f * float(i);
            addSquare(squares, 32 - half, 32 - half, 32 + half, 32 + half);
        }
        const ImageHolder image = render(pixelOutline(squares), identityWith(-0.56f, 0.5f), 64, 64);
        EXPECT_EQ(image->pixels[32 * 64 + 32], count == 255 ? 255 : 0) << count;
    }
}

TEST_F(GlyphfieldContextTest, EqualCutoffsGiveAHardEdge)
{
    std::vector<GlyphPoint> points;
    addSquare(points, 3.3f, 4.7f, 17.6f, 12.2f);
    const GlyphfieldOutline outline = pixelOutline(points);
    // With equal cutoffs there is no ramp, and dividing by their difference would be dividing by
    // zero. Columns 4 to 17 and rows 5 to 11 come out full. Row 12 is a close call: 12.2f is
    // slightly less than 12.2, so the distance falls just short of 0.2 and the row stays empty.
    const GlyphRenderTransform t = identityWith(0.2f, 0.2f);
    const ImageHolder image = render(outline, t, 24, 24);
    const GlyphRasterOracle oracle(outline, t);
    for (int32_t row = 0; row < 24; ++row) {
        for (int32_t column = 0; column < 24; ++column) {
            const uint8_t pixel = image->pixels[row * 24 + column];
            EXPECT_TRUE(pixel == 0 || pixel == 255);
            EXPECT_EQ(pixel, oracle.sample(column, row).distance >= 0.2 ? 255 : 0) << column << "," << row;
        }
    }
}

TEST_F(GlyphfieldContextTest, DegenerateInputsLeaveTheImageBlank)
{
    std::vector<GlyphPoint> square;
    addSquare(square, 2, 2, 10, 10);
    GlyphfieldOutline wrong = pixelOutline(square);
    // Any value other than kTag will do: the points are a valid square, so the tag alone has to
    // stop the drawing.
    wrong.tag = 0x494D5032;
    const GlyphfieldOutline& wrongTag = wrong;
    const GlyphfieldOutline single = pixelOutline({{GlyphPoint::kMove, 5, 5, 0, 0}});
    // Three points but no segment between them, since each one starts a new contour.
    const GlyphfieldOutline moves =
        pixelOutline({{GlyphPoint::kMove, 5, 5, 0, 0}, {GlyphPoint::kMove, 9, 9, 0, 0}, {GlyphPoint::kMove, 2, 9, 0, 0}});
    for (const GlyphfieldOutline* outline : {&wrongTag, &single, &moves}) {
        const ImageHolder image = render(*outline, identityWith(-0.56f, 0.5f), 12, 12);
        for (size_t i = 0; i < image->pixelBytes(); ++i)
            ASSERT_EQ(image->pixels[i], 0) << i;
    }
    ImageHolder image = coverageImage(12, 12);
    context->renderGlyph(nullptr, identityWith(-0.56f, 0.5f), image.get());
    EXPECT_EQ(image->pixels[0], 0);
    // With zero width there is no pixel to check; the call just has to return.
    ImageHolder empty(createGlyphImage(GlyphImage::kCoverage, 0, 12, 0));
    context->renderGlyph(&wrongTag, identityWith(-0.56f, 0.5f), empty.get());
}

TEST_F(GlyphfieldContextTest, UnreasonableCutoffsAndPointsStayDefined)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<GlyphPoint> square;
    addSquare(square, 2, 2, 10, 10);
    struct Case {
        float outside;
        float inside;
        uint8_t centre;
    };
    // The sampled pixel is 4 pixels inside the square. With cutoffs of 1e30 either way, it falls
    // in the middle of the ramp, 127.5, cut to 127. In the last case the inside cutoff is still
    // usable and 4 is beyond it, hence 255.
    const Case cases[] = {{nan, nan, 0}, {-1e30f, 1e30f, 127}, {-inf, inf, 0}, {nan, 0.5f, 255}};
    for (const Case& c : cases) {
        const ImageHolder image = render(pixelOutline(square), identityWith(c.outside, c.inside), 12, 12);
        EXPECT_EQ(image->pixels[6 * 12 + 6], c.centre) << c.outside << " " << c.inside;
    }
    // Points at NaN and at huge coordinates draw nothing and end.
    std::vector<GlyphPoint> wild{{GlyphPoint::kMove, nan, 3, 0, 0},
                                 {GlyphPoint::kLine, 1e30f, 5, 0, 0},
                                 {GlyphPoint::kCurve, 4, 4, 1e38f, -1e38f},
                                 {GlyphPoint::kLine, nan, nan, 0, 0}};
    // The image is dropped unchecked: the test is that rendering ends.
    render(pixelOutline(wild), identityWith(-0.56f, 0.5f), 12, 12);
}

// DejaVu Sans glyphs in the 1024 em square, y down, as FreeType reads them.
class FreeTypeOutlines {
public:
    FreeTypeOutlines()
    {
        // The face is opened only if the library started, and a failed open resets it to null, so
        // ready() can report either failure.
        if (FT_Init_FreeType(&m_library) == 0 && FT_New_Face(m_library, TEXT_DEJAVU_SANS, 0, &m_face) != 0)
            m_face = nullptr;
    }
    ~FreeTypeOutlines()
    {
        // The face belongs to the library and has to be released before it.
        if (m_face)
            FT_Done_Face(m_face);
        FT_Done_FreeType(m_library);
    }
    bool ready() const { return m_face; }

    // Requires ready(). If the glyph cannot be loaded the result has no points, which the caller
    // catches by checking their number.
    GlyphOutline outline(char32_t code)
    {
        GlyphOutline result;
        const FT_UInt index = FT_Get_Char_Index(m_face, code);
        if (FT_Load_Glyph(m_face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0)
            return result;
        // FT_LOAD_NO_SCALE leaves coordinates in font units, so they are brought to the 1024 em
        // here: an em of 2048 units gives 0.5. This has to be set before decomposing, because the
        // callbacks use it for every point.
        m_scale = 1024.0 / m_face->units_per_EM;
        // The callbacks append to this local through the pointer, which is meant for use only
        // while FT_Outline_Decompose runs.
        m_target = &result;
        // The empty slot is the cubic callback. TrueType outlines consist of lines and quadratic
        // curves, so it is not called; a font with cubic curves would need one.
        FT_Outline_Funcs funcs{moveTo, lineTo, conicTo, nullptr, 0, 0};
        FT_Outline_Decompose(&m_face->glyph->outline, &funcs, this);
        FT_BBox box;
        // The control box also takes in control points off the curve, so it can be larger than the
        // ink but never smaller.
        FT_Outline_Get_CBox(&m_face->glyph->outline, &box);
        result.xmin = float(box.xMin * m_scale);
        result.xmax = float(box.xMax * m_scale);
        // Flipping y exchanges the ends: the font's highest point becomes the smallest y.
        result.ymin = float(-box.yMax * m_scale);
        result.ymax = float(-box.yMin * m_scale);
        result.glyphCode = int32_t(index);
        return result;
    }

private:
    static FreeTypeOutlines& self(void* user) { return *static_cast<FreeTypeOutlines*>(user); }
    GlyphPoint point(int32_t type, const FT_Vector* to, const FT_Vector* control = nullptr) const
    {
        GlyphPoint p{type, float(to->x * m_scale), float(-to->y * m_scale), 0, 0};
        if (control) {
            p.cx = float(control->x * m_scale);
            p.cy = float(-control->y * m_scale);
        }
        return p;
    }
    static int moveTo(const FT_Vector* to, void* user)
    {
        self(user).m_target->points.push_back(self(user).point(GlyphPoint::kMove, to));
        ++self(user).m_target->contourCount;
        // Zero tells FreeType to go on; any other value would stop the decomposition and cut the
        // outline short.
        return 0;
    }
    static int lineTo(const FT_Vector* to, void* user)
    {
        self(user).m_target->points.push_back(self(user).point(GlyphPoint::kLine, to));
        return 0;
    }
    static int conicTo(const FT_Vector* control, const FT_Vector* to, void* user)
    {
        self(user).m_target->points.push_back(self(user).point(GlyphPoint::kCurve, to, control));
        return 0;
    }

    FT_Library m_library = nullptr;
    FT_Face m_face = nullptr;
    double m_scale = 1;
    GlyphOutline* m_target = nullptr;
};

TEST_F(GlyphfieldContextTest, DejaVuGlyphsMatchTheOracle)
{
    FreeTypeOutlines fonts;
    // Checked first because outline() uses the face without testing it.
    ASSERT_TRUE(fonts.ready());
    for (const char32_t code : {U'O', U'e', U'g'}) {
        const GlyphOutline source = fonts.outline(code);
        ASSERT_GT(source.points.size(), 4u);
        const auto outline = context->normalizeOutline(&source);
        for (const float size : {12.0f, 24.0f, 48.0f}) {
            SCOPED_TRACE(testing::Message() << char(code) << " at " << size);
            const float m = size / outline->emSize;
            GlyphRenderTransform t = identityWith(-0.56f, 0.5f);
            t.a = t.d = m;
            // Fractions keep the outline off the pixel grid, so its edges seldom meet a sample
            // exactly.
            t.tx = 0.3f;
            t.ty = 0.6f;
            t.scale = m;
            const uint16_t extent = uint16_t(std::floor(m + 1));
            const ImageHolder image = render(*outline, t, extent, extent);
            expectMatchesOracle(*outline, t, *image);
            int64_t sum = 0;
            for (size_t i = 0; i < image->pixelBytes(); ++i)
                sum += image->pixels[i];
            // Two blank images would agree with each other, so matching the oracle is not enough.
            // The sum must exceed that of size full pixels, such as 12 * 255 = 3060 at size 12.
            EXPECT_GT(sum, 255 * size) << "some ink";
        }
    }
}

} // namespace
} // namespace coreplayer::test
