// Shape and morph shape records, as the movie builder writes them, read by
// the GL renderer's drawing into mesh groups and drawn on Mesa's OpenGL ES:
// where their fills land, how a morph follows its ratio, what a mask build
// keeps, and records that cannot be read.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "player/display/RenderTransform.h"
#include "player/gpu/GpuPathSink.h"
#include "player/gpu/renderer/GLRenderer.h"
#include "player/gpu/renderer/GLRendererDrawing.h"
#include "player/gpu/renderer/GpuLineStyle.h"
#include "player/gpu/renderer/GpuMeshGroup.h"
#include "player/gpu/renderer/GpuMorphMeshGroup.h"
#include "player/swf/ShapeParser.h"
#include "tests/player/gpu/glsl/GlslContextFixture.h"
#include "tests/player/gpu/renderer/RendererDoubles.h"
#include "tools/swf/RecordSink.h"
#include "tools/swf/RecordWriter.h"

namespace coreplayer {
namespace {
namespace gpushapes {

using swfbuild::RecordWriter;
using swfbuild::ShapeRecord;

// Builds shape and morph records in memory, has the drawing half of the GL renderer turn them into
// meshes, draws those in one white frame after another and reads the pixels back. The byte
// builders write the styles and edge records, Records puts a parser over the bytes, and the
// fixture owns the screen, the renderer and the drawing made from it. Coordinates are written in
// twips and come out as pixels through the toPixels matrix, so the probes can be given in whole
// pixels. Meshes are also looked into directly, for what a picture cannot show: fill rules, line
// styles and the number of morph builds.
constexpr swfbuild::Rgba kRed{255, 0, 0, 255};
constexpr swfbuild::Rgba kBlue{0, 0, 255, 255};
constexpr swfbuild::ShapeForm kAlphaShape{.alpha = true};
// Twips in a pixel.
constexpr int32_t kTwips = 20;

// An argument left empty stays empty in the record, so that part of the drawing state is not
// mentioned and the value set by an earlier record goes on. Style numbers count from 1.
ShapeRecord styleChange(std::optional<std::pair<int32_t, int32_t>> move, std::optional<uint32_t> fill0,
                        std::optional<uint32_t> line = std::nullopt)
{
    ShapeRecord record = ShapeRecord::change();
    record.moveTo = move;
    record.fill0 = fill0;
    record.line = line;
    return record;
}

// A closed square of side pixels with its corner at (x, y) pixels, filled
// on its left with fill.
std::vector<ShapeRecord> pixelSquare(int32_t x, int32_t y, int32_t side, uint32_t fill)
{
    // Edge records hold distances, not positions: with a side of 16 the four edges are 320 twips
    // right, down, left and up, and they end where the move began.
    const int32_t s = side * kTwips;
    return {styleChange(std::pair{x * kTwips, y * kTwips}, fill), ShapeRecord::straight(s, 0),
            ShapeRecord::straight(0, s), ShapeRecord::straight(-s, 0), ShapeRecord::straight(0, -s)};
}

// Writes a whole style-and-records body: the style arrays first, then the edges. The bit widths of
// the style numbers come from the same arrays that were just written, so the records always match
// them.
std::vector<uint8_t> solidShapeBytes(const std::vector<swfbuild::Rgba>& fills, const std::vector<ShapeRecord>& edges,
                                     bool withLine = false)
{
    swfbuild::StyleArrays styles;
    for (const swfbuild::Rgba& color : fills)
        styles.fills.push_back({.type = 0x00, .color = color});
    if (withLine)
        styles.lines.push_back({.width = 40, .color = kBlue});
    swfbuild::RecordSink sink;
    RecordWriter::styleArrays(sink, styles, kAlphaShape, true);
    std::vector<ShapeRecord> records = edges;
    // The default record closes the list. It goes onto a copy, so callers pass edges without it
    // and can use them again.
    records.push_back(ShapeRecord{});
    RecordWriter::shapeRecords(sink, records, RecordWriter::fillBitsOf(styles), RecordWriter::lineBitsOf(styles),
                               kAlphaShape);
    return sink.take();
}

// A morph body from its end edges' offset on: one fill from red to blue,
// no lines, the start and the end edges. offsetChange moves the offset.
std::vector<uint8_t> redToBlueMorphBytes(const std::vector<ShapeRecord>& start, const std::vector<ShapeRecord>& end,
                                         int32_t offsetChange = 0)
{
    swfbuild::RecordSink sink;
    // Holds the place of the offset, which is not known until the start edges have been written;
    // it is filled in at the end.
    sink.u32(0);
    sink.u8(1);
    RecordWriter::morphFillStyle(sink, {{.type = 0x00, .color = kRed}, {.type = 0x00, .color = kBlue}});
    sink.u8(0);
    swfbuild::Shape edges;
    // The edges are written without styles, yet the writer is given one empty fill, so that style
    // number 1, which the squares use, has a style behind it.
    edges.styles.fills.resize(1);
    edges.records = start;
    edges.records.push_back(ShapeRecord{});
    RecordWriter::shapeWithoutStyles(sink, edges, kAlphaShape);
    const size_t endEdges = sink.size();
    edges.records = end;
    edges.records.push_back(ShapeRecord{});
    RecordWriter::shapeWithoutStyles(sink, edges, kAlphaShape);
    std::vector<uint8_t> body = sink.take();
    // The offset counts from the byte after its own four-byte field: end edges starting at byte 40
    // give 36. The sum is made in 64 bits, so an offsetChange of either sign is applied before the
    // value is cut to 32.
    const auto offset = uint32_t(int64_t(endEdges) - 4 + offsetChange);
    // Lowest byte first, the order in which SWF stores its integers.
    for (size_t i = 0; i < 4; ++i)
        body[i] = uint8_t(offset >> (8 * i));
    return body;
}

// Keeps a body and the parser reading it together. The parser is given a pointer into bytes, so
// bytes must be declared first: members are initialised in the order of their declaration,
// whatever the initialiser list says.
struct Records {
    explicit Records(std::vector<uint8_t> data)
        : bytes(std::move(data)), parser(nullptr, nullptr, bytes.data(), 0, int32_t(bytes.size()), MATRIX())
    {
        // The builders write colours with an alpha byte. Without this the parser would take three
        // bytes for a colour and read the rest of the body out of step.
        parser.hasAlpha = true;
    }
    std::vector<uint8_t> bytes;
    ShapeParser parser;
};

// Pixels are 0xRRGGBBAA, so shift 24 gives red and shift 0 alpha. The result is signed, which lets
// two channels be subtracted without wrapping.
int32_t channelOf(uint32_t rgba, int32_t shift)
{
    return int32_t((rgba >> shift) & 0xff);
}

// Gives the tests a 64 by 64 pixel screen, a renderer that draws through its own operations and
// the drawing object under test.
class GLRendererShapesTest : public GlslContextFixture {
protected:
    static constexpr int32_t kSize = 64;

    void SetUp() override
    {
        GlslContextFixture::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone, so it has to
        // be asked for here before the context is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        screen.emplace(context->gl(), kSize, kSize);
        display.layer = &*screen;
        renderer = std::make_unique<GLRenderer>(display);
        ASSERT_TRUE(renderer->initialize());
        // One sample to a pixel keeps edges hard, so the probes can compare whole pixel values.
        renderer->setSuperSampling(1);
        drawing = std::make_unique<GLRendererDrawing>(*renderer);
        // Scales by a twentieth: 640 twips become 32 pixels.
        MATRIX::setScaleFixed(MATRIX::kOne / kTwips, MATRIX::kOne / kTwips, toPixels.matrix);
    }
    void TearDown() override
    {
        // The drawing refers to the renderer and the renderer to the screen's display, so they go
        // in that order, and before the base class takes the context their GL objects live in.
        // After a skipped SetUp these are empty and the resets do nothing.
        drawing.reset();
        renderer.reset();
        screen.reset();
        GlslContextFixture::TearDown();
    }

    void beginWhiteFrame()
    {
        // SRECT lists xmin, xmax, ymin, ymax, so this is the whole screen.
        const SRECT all{0, kSize, 0, kSize};
        ASSERT_TRUE(renderer->beginFrameAndClear(&all, 1, kWhiteArgb));
    }
    // Column x, row y from the top.
    uint32_t at(int32_t x, int32_t y) const { return screen->pixel(x, kSize - 1 - y); }
    // Counts exact matches, so a pixel blended along an edge belongs to no colour's count.
    int32_t countOf(uint32_t pixel) const
    {
        int32_t count = 0;
        for (int32_t y = 0; y < kSize; ++y) {
            for (int32_t x = 0; x < kSize; ++x)
                count += at(x, y) == pixel ? 1 : 0;
        }
        return count;
    }

    std::vector<std::string> log;
    RecordingRendererHost display{*this, log};
    std::optional<ScreenLayer> screen;
    std::unique_ptr<GLRenderer> renderer;
    std::unique_ptr<GLRendererDrawing> drawing;
    RenderTransform toPixels;
};

TEST_F(GLRendererShapesTest, ASolidShapeOfLinesAndACurveFillsItsPixelsAndNothingElse)
{
    // A square from (8, 8) to (40, 40) pixels whose lower side is a curve
    // through (24, 48).
    const int32_t s = 32 * kTwips;
    // The curve starts at (40, 40), has its control point at (24, 56) and ends at (8, 40). Halfway
    // along it is at a quarter of 40, half of 56 and a quarter of 40, which is 48, the lowest
    // point of the shape.
    Records shape(solidShapeBytes({kRed}, {styleChange(std::pair{8 * kTwips, 8 * kTwips}, 1),
                                           ShapeRecord::straight(s, 0), ShapeRecord::straight(0, s),
                                           ShapeRecord::curve(-s / 2, s / 2, -s / 2, -s / 2),
                                           ShapeRecord::straight(0, -s)}));
    std::unique_ptr<GpuMesh> mesh(drawing->tessellateShape(shape.parser, 0));
    ASSERT_NE(mesh, nullptr);
    EXPECT_FALSE(shape.parser.error());
    EXPECT_GT(mesh->byteSize(), 0u);
    beginWhiteFrame();
    drawing->drawMesh(*mesh, toPixels, nullptr, 0);
    renderer->endFrame();

    struct Probe {
        int32_t x, y;
        uint32_t pixel;
    };
    // The first probes sit just inside the corners and the curve, the others just outside. At
    // column 9 the curve is near y = 41.4, so row 40 is red; at column 10 it is near 42.3, so row
    // 46 is white.
    const Probe probes[] = {
        {8, 8, kRedPixel},    {39, 8, kRedPixel},    {24, 24, kRedPixel},   {24, 46, kRedPixel},
        {9, 40, kRedPixel},   {7, 24, kWhitePixel},  {40, 24, kWhitePixel}, {24, 7, kWhitePixel},
        {24, 49, kWhitePixel}, {10, 46, kWhitePixel}, {38, 46, kWhitePixel}, {60, 60, kWhitePixel},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(at(p.x, p.y), p.pixel) << p.x << ", " << p.y;
    // The square and the parabolic segment under it: 32 x 32 + 2/3 x 32 x 8.
    // Pixel centres along the outline and the flattened curve's chords,
    // which lie inside it, take a few pixels off.
    const double area = 32.0 * 32.0 + 2.0 / 3.0 * 32.0 * 8.0;
    // The area comes to about 1194.7 pixels.
    EXPECT_NEAR(countOf(kRedPixel), area, 8.0);
    // Red and white must add up to all 4096 pixels, which rules out blended or stray colours.
    EXPECT_EQ(countOf(kRedPixel) + countOf(kWhitePixel), kSize * kSize);
}

TEST_F(GLRendererShapesTest, ExtendedLineStylesAreReadWhenTheFlagsSaySoAndStroked)
{
    // A blue line 4 pixels wide along row 32, under no fill.
    constexpr swfbuild::ShapeForm kExtended{.alpha = true, .lineStyle2 = true};
    swfbuild::StyleArrays styles;
    styles.lines.push_back({.width = 4 * kTwips, .color = kBlue, .flags = 0, .miter = 0});
    swfbuild::RecordSink sink;
    RecordWriter::styleArrays(sink, styles, kExtended, true);
    const std::vector<ShapeRecord> records{styleChange(std::pair{8 * kTwips, 32 * kTwips}, std::nullopt, 1),
                                           ShapeRecord::straight(48 * kTwips, 0), ShapeRecord{}};
    RecordWriter::shapeRecords(sink, records, RecordWriter::fillBitsOf(styles), RecordWriter::lineBitsOf(styles),
                               kExtended);
    Records shape(sink.take());
    // The flag tells the reader that the line styles are in the extended form written above; the
    // bytes themselves do not say so.
    std::unique_ptr<GpuMesh> mesh(drawing->tessellateShape(shape.parser, GpuDrawing::kExtendedLines));
    ASSERT_NE(mesh, nullptr);
    const GpuShapeMesh& built = static_cast<GpuMeshGroup&>(*mesh).meshes()[0]->mesh();
    ASSERT_NE(built.line(1), nullptr);
    // The width is kept in the shape's own units, 80 twips, and is scaled when it is drawn.
    EXPECT_EQ(built.line(1)->width, 4.0f * kTwips);
    beginWhiteFrame();
    drawing->drawMesh(*mesh, toPixels, nullptr, 0);
    renderer->endFrame();
    // The stroke is centred on y = 32 and covers rows 30 to 33, so rows 31 and 32 are blue while
    // 27 and 36 lie clear of it.
    EXPECT_EQ(at(32, 31), kBluePixel);
    EXPECT_EQ(at(32, 32), kBluePixel);
    EXPECT_EQ(at(32, 36), kWhitePixel);
    EXPECT_EQ(at(32, 27), kWhitePixel);
}

TEST_F(GLRendererShapesTest, AMorphShapeIsBuiltOncePerRatioWithItsColourInterpolated)
{
    // A 16-pixel square moving from (8, 8) to (32, 32), red to blue.
    Records morph(redToBlueMorphBytes(pixelSquare(8, 8, 16, 1), pixelSquare(32, 32, 16, 1)));
    std::unique_ptr<GpuMesh> mesh(drawing->tessellateMorph(morph.parser, 0));
    ASSERT_NE(mesh, nullptr);
    auto& group = static_cast<GpuMorphMeshGroup&>(*mesh);
    ASSERT_EQ(group.meshes().size(), 1u);
    // Held by reference over the draws below, so that its count of builds can be followed from
    // case to case.
    const GpuMorphShapeMesh& shape = *group.meshes()[0];
    EXPECT_EQ(shape.fillCount(), 2u);

    struct Case {
        const char* name;
        float ratio;
        int32_t builds;
        int32_t inX, inY;
        uint32_t inside;
        int32_t outX, outY;
    };
    // The builds column is a running total, so the order of the cases matters: drawing ratio 0
    // twice leaves it at 1, and each new ratio adds one. Halfway the square covers 20 to 36 both
    // ways and its colour is half red, half blue.
    const Case cases[] = {
        {"the start", 0.0f, 1, 16, 16, kRedPixel, 40, 40},
        {"the start again", 0.0f, 1, 8, 23, kRedPixel, 28, 30},
        {"the end", 1.0f, 2, 40, 40, kBluePixel, 16, 16},
        {"halfway", 0.5f, 3, 28, 28, 0x800080ff, 16, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        beginWhiteFrame();
        drawing->drawMesh(*mesh, toPixels, nullptr, c.ratio);
        renderer->endFrame();
        EXPECT_EQ(shape.builds(), c.builds);
        const uint32_t inside = at(c.inX, c.inY);
        // Half of 255 is no whole number, so each channel may be off by one.
        for (int32_t shift = 0; shift < 32; shift += 8)
            EXPECT_NEAR(channelOf(inside, shift), channelOf(c.inside, shift), 1) << std::hex << inside;
        EXPECT_EQ(at(c.outX, c.outY), kWhitePixel);
    }
}

TEST_F(GLRendererShapesTest, AShapeBuiltForAMaskIsOneFillUnderTheNonZeroRule)
{
    // Two red squares overlapping in (24, 24) to (32, 32), their outline
    // stroked, and a blue square apart.
    std::vector<ShapeRecord> edges = pixelSquare(8, 8, 24, 1);
    edges[0].line = 1;
    for (const std::vector<ShapeRecord>& more : {pixelSquare(24, 24, 24, 1), pixelSquare(8, 40, 8, 2)})
        edges.insert(edges.end(), more.begin(), more.end());
    const std::vector<uint8_t> bytes = solidShapeBytes({kRed, kBlue}, edges, true);

    Records plain(bytes);
    std::unique_ptr<GpuMesh> plainMesh(drawing->tessellateShape(plain.parser, 0));
    // Mask mode is read while the mesh is built, so it is set around the call. The three builds
    // use the same bytes, each through a parser of its own, and differ in nothing but this.
    drawing->setMaskMode(true, 1, 0);
    Records mask(bytes);
    std::unique_ptr<GpuMesh> maskMesh(drawing->tessellateShape(mask.parser, 0));
    drawing->setMaskMode(false, 0, 0);
    // The builder is itself again after the mask.
    Records after(bytes);
    std::unique_ptr<GpuMesh> afterMesh(drawing->tessellateShape(after.parser, 0));
    ASSERT_NE(plainMesh, nullptr);
    ASSERT_NE(maskMesh, nullptr);
    ASSERT_NE(afterMesh, nullptr);

    struct Expected {
        const char* name;
        const GpuMesh* mesh;
        std::vector<int32_t> fills;
        bool evenOdd;
        bool lines;
    };
    // A mask needs coverage, not colour: both fills are gathered into one path, numbered 1, and
    // the lines are dropped.
    const Expected expected[] = {
        {"plain", plainMesh.get(), {1, 2}, true, true},
        {"mask", maskMesh.get(), {1}, false, false},
        {"after the mask", afterMesh.get(), {1, 2}, true, true},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.name);
        const auto& group = static_cast<const GpuMeshGroup&>(*e.mesh);
        ASSERT_EQ(group.meshes().size(), 1u);
        const GpuShapeMesh& built = group.meshes()[0]->mesh();
        std::vector<int32_t> fills;
        // The order of the paths is compared too, not just which styles are present.
        for (const GpuFillPath* path : built.fillPaths()) {
            fills.push_back(path->styleIndex());
            EXPECT_EQ(path->evenOdd(), e.evenOdd);
        }
        EXPECT_EQ(fills, e.fills);
        EXPECT_EQ(built.hasLinePaths(), e.lines);
    }

    beginWhiteFrame();
    drawing->drawMesh(*plainMesh, toPixels, nullptr, 0);
    renderer->endFrame();
    // Two squares cover this pixel, an even number, so the even-odd rule leaves it open. It lies
    // clear of the 2-pixel strokes around the overlap.
    EXPECT_EQ(at(28, 28), kWhitePixel);
    EXPECT_EQ(at(12, 44), kBluePixel);

    const SRECT all{0, kSize, 0, kSize};
    beginWhiteFrame();
    // The mask is drawn between beginMaskLevel and closeMaskLevel and leaves no colour. What
    // follows is limited to it until popMaskLevel, which must come before the frame ends.
    drawing->setMaskMode(true, 1, 0);
    drawing->beginMaskLevel(all);
    drawing->drawMesh(*maskMesh, toPixels, nullptr, 0);
    drawing->closeMaskLevel();
    drawing->setMaskMode(false, 0, 0);
    GpuFill red;
    red.argb = kRedArgb;
    // fillRectangle sets up the fill and emitRectangle draws with it. The transform is the
    // identity, so the rectangle is in pixels and covers the whole screen.
    ASSERT_TRUE(drawing->fillRectangle(red, RenderTransform{}, nullptr));
    drawing->emitRectangle(0, 0, kSize, kSize);
    drawing->popMaskLevel();
    renderer->endFrame();
    struct Probe {
        int32_t x, y;
        uint32_t pixel;
    };
    // The overlap at (28, 28) is now filled, as both squares wind the same way and the count there
    // is 2, not 0. The blue square's place shows red, since the content gives the colour and the
    // mask just the area.
    const Probe probes[] = {
        {28, 28, kRedPixel}, {12, 12, kRedPixel},   {44, 44, kRedPixel},
        {12, 44, kRedPixel}, {44, 12, kWhitePixel}, {20, 52, kWhitePixel},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(at(p.x, p.y), p.pixel) << p.x << ", " << p.y;
}

TEST_F(GLRendererShapesTest, RecordsThatCannotBeReadGiveNoMesh)
{
    const std::vector<uint8_t> good = solidShapeBytes({kRed}, pixelSquare(8, 8, 16, 1));
    std::vector<uint8_t> unknownFill = good;
    // Byte 0 is the number of fills and byte 1 the type of the first, so this turns a solid fill,
    // 0x00, into a type the reader does not know.
    unknownFill[1] = 0x05;
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"unknown fill type", unknownFill},
        {"records cut short", std::vector<uint8_t>(good.begin(), good.end() - 3)},
        {"nothing", {}},
    };
    // Plain and mask builds are both tried, as a failure has to end either kind.
    for (const bool mask : {false, true}) {
        drawing->setMaskMode(mask, mask ? 1 : 0, 0);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (mask ? " in a mask" : ""));
            Records shape(c.bytes);
            EXPECT_EQ(drawing->tessellateShape(shape.parser, 0), nullptr);
            // A build that fails must also be closed; one left open would run into the next shape.
            EXPECT_FALSE(renderer->tessellator().building());
        }
    }
    drawing->setMaskMode(false, 0, 0);

    const std::vector<ShapeRecord> square = pixelSquare(8, 8, 16, 1);
    // Start and end are the same sound edges, so the offset, pushed 1000 bytes on and past the end
    // of the body, is the one thing wrong.
    Records outside(redToBlueMorphBytes(square, square, 1000));
    EXPECT_EQ(drawing->tessellateMorph(outside.parser, 0), nullptr);
    EXPECT_TRUE(outside.parser.error());

    // Nothing of the failures stays with the builder.
    Records shape(good);
    std::unique_ptr<GpuMesh> mesh(drawing->tessellateShape(shape.parser, 0));
    ASSERT_NE(mesh, nullptr);
    const GpuShapeMesh& built = static_cast<GpuMeshGroup&>(*mesh).meshes()[0]->mesh();
    ASSERT_EQ(built.fillPaths().count(), 1u);
    // An even-odd path shows that the non-zero rule of the failed mask builds did not stay behind.
    EXPECT_TRUE(built.fillPaths()[0]->evenOdd());
    beginWhiteFrame();
    drawing->drawMesh(*mesh, toPixels, nullptr, 0);
    renderer->endFrame();
    EXPECT_EQ(at(16, 16), kRedPixel);
}

} // namespace gpushapes
} // namespace
} // namespace coreplayer
