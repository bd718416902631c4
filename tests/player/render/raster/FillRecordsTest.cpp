// Set-ups of gradient, bitmap and shader fills and the records their kinds own.

#include <gtest/gtest.h>

#include <vector>

#include "player/geom/ColorTransform.h"
#include "player/render/bitmap/SBitmapCore.h"
#include "player/render/raster/FillRecords.h"
#include "player/render/raster/PixelRows.h"
#include "player/render/raster/RColor.h"
#include "player/render/raster/RasterContext.h"
#include "player/render/raster/shader/ShaderInterpreter.h"
#include "tests/player/render/raster/shader/ShaderProgramAssembler.h"

namespace coreplayer {
namespace {

// Builds a stop table from ratio and colour pairs, keeping the order given. The running count
// serves as the write index, so it ends as the number of stops. Colours are 0xAARRGGBB with
// straight alpha: 0x80405060 is a stop of alpha 0x80.
GradientStops recordStops(std::initializer_list<std::pair<uint8_t, uint32_t>> stops)
{
    GradientStops out;
    for (const auto& [ratio, color] : stops) {
        out.ratios[out.count] = ratio;
        out.colors[out.count] = color;
        ++out.count;
    }
    return out;
}

// Walks one fill through a chain of kinds. An accessor gives its record only while the fill has
// the matching kind and null otherwise, so the null checks after a change show that the former
// record is no longer reachable.
TEST(FillRecordsTest, KindsOwnTheirRecordsAndAChangeOfKindReplacesThem)
{
    RColor fill;
    EXPECT_EQ(fill.gradient(), nullptr);
    fill.setKind(RColor::kGradient);
    GradientFill* gradient = fill.gradient();
    ASSERT_NE(gradient, nullptr);
    EXPECT_EQ(gradient->type, 0);
    EXPECT_EQ(gradient->stops.count, 0);
    // Marks the record with a value other than its initial 0, so that setting the same kind again
    // can be seen to leave the contents alone as well as the address.
    gradient->type = GradientFill::kRadial;
    fill.setKind(RColor::kGradient);
    EXPECT_EQ(fill.gradient(), gradient) << "the same kind keeps its record";
    EXPECT_EQ(gradient->type, GradientFill::kRadial);

    fill.setKind(RColor::kShader);
    EXPECT_EQ(fill.gradient(), nullptr);
    ASSERT_NE(fill.shaderFill(), nullptr);
    EXPECT_EQ(fill.shaderFill()->interpreter, nullptr);
    // Going clear gives up the shader record but remembers the kind. restoreKind() can therefore
    // bring back the kind, not the former record's contents.
    fill.setKind(RColor::kClear);
    EXPECT_EQ(fill.shaderFill(), nullptr);
    EXPECT_EQ(fill.savedKind(), RColor::kShader);
    fill.restoreKind();
    ASSERT_NE(fill.shaderFill(), nullptr) << "back from clear with a fresh record";
    fill.setKind(RColor::kBitmap);
    EXPECT_NE(fill.bitmapFill(), nullptr);
    // Plain bitmaps and triangle bitmaps have separate records, so moving between the two kinds
    // also swaps one for the other.
    fill.setKind(RColor::kTriangleBitmap);
    EXPECT_EQ(fill.bitmapFill(), nullptr);
    ASSERT_NE(fill.triangleFill(), nullptr);
    EXPECT_EQ(fill.triangleFill()->mapping.maxU, 0);
    fill.setSolid(nullptr, 1, 2, 3, 255);
    EXPECT_EQ(fill.triangleFill(), nullptr);
}

// Checks what setShader() stores in the fill's record and what it writes into the interpreter it
// is handed. The fill keeps a pointer to the caller's interpreter, here a local of the test, not a
// copy.
TEST(FillRecordsTest, ShaderSetUpKeepsItsMatrixTransformAndInterpreter)
{
    RColor fill;
    // Gives the fill another kind first, so that setShader() has to change the kind and create the
    // record.
    fill.setSolid(nullptr, 1, 2, 3, 255);
    MATRIX matrix;
    matrix.tx = 40;
    ColorTransform redder;
    redder.red.offset = 30;
    shaderasm::Assembler source(4);
    source.advance();
    ShaderInterpreter interpreter(ShaderProgram::make(source.bytes()));
    // Slot 3 gets two flags beforehand. Set-up must clear kStreamed and leave kConstant, which the
    // exact comparison at the end of the test checks.
    interpreter.setSlotFlags(3, ShaderInterpreter::kStreamed | ShaderInterpreter::kConstant);
    fill.setShader(&redder, matrix, &interpreter);
    ASSERT_NE(fill.shaderFill(), nullptr);
    EXPECT_EQ(fill.blend(), RColor::kTransparent);
    EXPECT_EQ(fill.shaderFill()->fillMatrix.tx, 40);
    EXPECT_EQ(fill.shaderFill()->transform.red.offset, 30);
    EXPECT_EQ(fill.shaderFill()->interpreter, &interpreter);
    // The output is one run of 256 16-bit pixels; every slot steps a pixel
    // along x and a row along y, and none is streamed.
    const ShaderInputDescriptor& output = interpreter.descriptor(0);
    EXPECT_EQ(output.width, 256);
    EXPECT_EQ(output.height, 1);
    EXPECT_EQ(output.info, 0x80041u);
    EXPECT_EQ(output.data, nullptr);
    for (int32_t slot = 0; slot < ShaderInterpreter::kSlots; ++slot) {
        EXPECT_EQ(interpreter.slotValue(slot, ShaderInterpreter::kDx), 1.0f);
        EXPECT_EQ(interpreter.slotValue(slot, ShaderInterpreter::kDy), 0.0f);
        EXPECT_EQ(interpreter.slotValue(slot, ShaderInterpreter::kRowDx), 0.0f);
        EXPECT_EQ(interpreter.slotValue(slot, ShaderInterpreter::kRowDy), 1.0f);
        // The steps are the same for all slots and do not show the fill matrix's shift of 40. The
        // x offset is half a step to the left of zero.
        EXPECT_EQ(interpreter.slotValue(slot, ShaderInterpreter::kOffsetX), -0.5f);
        EXPECT_EQ(interpreter.slotFlags(slot) & ShaderInterpreter::kStreamed, 0u);
    }
    EXPECT_EQ(interpreter.slotFlags(3), ShaderInterpreter::kConstant);
}

// The type depends on three inputs. A linear request stays linear whatever the mode. A radial one
// is plain only if mode and focal field are both 0, and either mode 4 or focal 0x80 makes it
// focal. Transparency is judged separately, from the stops' alpha after the colour transform.
TEST(FillRecordsTest, GradientSetUpTypesTransformsAndTransparency)
{
    const GradientStops opaque = recordStops({{0, 0xff102030}, {255, 0xff405060}});
    const GradientStops seeThrough = recordStops({{0, 0xff102030}, {128, 0x80405060}, {255, 0xff000000}});
    MATRIX matrix;
    matrix.tx = 77;
    struct Case {
        const char* what;
        bool linear;
        uint8_t mode;
        int32_t focal;
        // Held by reference, so the stop tables have to be declared before the cases and outlive
        // them. In seeThrough only the middle stop is translucent, which shows that looking at the
        // two end stops would not be enough.
        const GradientStops& stops;
        int32_t type;
        uint8_t blend;
    } const cases[] = {
        {"linear", true, 0, 0, opaque, GradientFill::kLinear, RColor::kOpaque},
        {"radial", false, 0, 0, opaque, GradientFill::kRadial, RColor::kOpaque},
        {"radial with reflect", false, 4, 0, opaque, GradientFill::kFocalRadial, RColor::kOpaque},
        {"linear with repeat stays linear", true, 8, 0, opaque, GradientFill::kLinear, RColor::kOpaque},
        {"focal field", false, 0, 0x80, opaque, GradientFill::kFocalRadial, RColor::kOpaque},
        {"translucent stop", true, 1, 0, seeThrough, GradientFill::kLinear, RColor::kTransparent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RColor fill;
        fill.setGradient(nullptr, c.linear, c.mode, c.focal, matrix, c.stops);
        ASSERT_EQ(fill.kind(), RColor::kGradient);
        const GradientFill& record = *fill.gradient();
        EXPECT_EQ(record.type, c.type);
        EXPECT_EQ(record.mode, c.mode);
        EXPECT_EQ(fill.blend(), c.blend);
        EXPECT_EQ(record.fillMatrix.tx, 77);
        EXPECT_EQ(record.stops.count, c.stops.count);
        // A gradient fill's own colour is opaque white, whatever colours its stops have.
        EXPECT_EQ(fill.color().red, 255);
        EXPECT_EQ(fill.color().alpha, 255);
    }
    RColor focal;
    // 0x1c0 is 448. Bit 8 is the sign of the 9-bit field, so the value becomes 448 - 512 = -64.
    focal.setGradient(nullptr, false, 0, 0x1c0, matrix, opaque);
    EXPECT_EQ(focal.gradient()->focalPoint, -64) << "a signed 9-bit field";

    ColorTransform halfAlpha;
    // The pairs are a multiplier, where 256 means one, and an offset. Alpha 255 becomes 255 * 128
    // / 256 = 127, or 0x7f, so opaque stops turn into a transparent fill.
    halfAlpha.alpha = {128, 0};
    // Red 0x10 plus 255 is 271 and is clamped to 255. Green and blue stay 0x20 and 0x30, since the
    // stored colours are not multiplied by the new alpha.
    halfAlpha.red = {256, 255};
    RColor transformed;
    transformed.setGradient(&halfAlpha, true, 0, 0, matrix, opaque);
    EXPECT_EQ(transformed.blend(), RColor::kTransparent);
    EXPECT_EQ(transformed.gradient()->stops.colors[0], 0x7fff2030u) << "straight colours, transformed and clamped";
}

// First checks how setBitmap() chooses kind, blend and fill type, then what preparation does with
// a core that passed set-up but has no pixels.
TEST(FillRecordsTest, BitmapSetUpAndABitmapWithoutPixels)
{
    MATRIX matrix;
    SBitmapCore opaqueCore;
    // Only the header is set, with rows of 16 bytes for four 32-bit pixels. That is enough for
    // setBitmap(), which accepts the core by its size.
    opaqueCore.setHeader(bmArgb32, 4, 4, 16, false, false);
    SBitmapCore alphaCore;
    alphaCore.setHeader(bmArgb32, 4, 4, 16, true, false);
    SBitmapCore empty;
    empty.setHeader(bmArgb32, 0, 4, 0, false, false);
    ColorTransform fade;
    fade.alpha = {200, 0};
    ColorTransform darken;
    // An offset of -1 takes alpha 255 to 254, so even this smallest reduction must make the fill
    // transparent although the multiplier is one.
    darken.alpha = {256, -1};
    struct Case {
        const char* what;
        SBitmapCore* core;
        const ColorTransform* transform;
        bool clipped, smoothed;
        // The clipped case changes clipping and smoothing together, so it fixes the combined fill
        // type 0x43 and not which setting accounts for which low bit.
        uint8_t kind, blend, fillType;
    } const cases[] = {
        {"opaque core", &opaqueCore, nullptr, false, true, RColor::kBitmap, RColor::kOpaque, 0x40},
        {"clipped, not smoothed", &opaqueCore, nullptr, true, false, RColor::kBitmap, RColor::kOpaque, 0x43},
        {"core with alpha", &alphaCore, nullptr, false, true, RColor::kBitmap, RColor::kTransparent, 0x40},
        {"fading transform", &opaqueCore, &fade, false, true, RColor::kBitmap, RColor::kTransparent, 0x40},
        {"negative alpha offset", &opaqueCore, &darken, false, true, RColor::kBitmap, RColor::kTransparent, 0x40},
        {"no core", nullptr, nullptr, false, true, RColor::kSolid, RColor::kTransparent, 0},
        {"core without area", &empty, nullptr, false, true, RColor::kSolid, RColor::kTransparent, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RColor fill;
        fill.setBitmap(c.transform, c.core, matrix, c.clipped, c.smoothed);
        EXPECT_EQ(fill.kind(), c.kind);
        EXPECT_EQ(fill.blend(), c.blend);
        // The bitmap record exists only for kBitmap. A null core or one without area gives a solid
        // fill of alpha 0 instead, so there the colour is checked and the record is not touched.
        if (c.kind == RColor::kBitmap) {
            EXPECT_EQ(fill.bitmapFill()->fillType, c.fillType);
            EXPECT_EQ(fill.bitmapFill()->core, c.core);
        } else {
            EXPECT_EQ(fill.color().alpha, 0);
        }
    }

    // Sized but without pixels and nothing to build them from: preparation
    // turns the fill into colour 0, which paints nothing.
    std::vector<uint32_t> pixels(4, 0x11223344);
    RasterContext context;
    context.attachDestination(reinterpret_cast<uint8_t*>(pixels.data()), 16, 1, kDestinationAlpha32);
    RColor fill;
    fill.setBitmap(nullptr, &opaqueCore, matrix, false, true);
    fill.prepare(&context);
    ASSERT_TRUE(fill.prepared());
    EXPECT_EQ(fill.kind(), RColor::kSolid);
    EXPECT_EQ(fill.blend(), RColor::kTransparent);
    WidePixel below[4];
    for (WidePixel& p : below)
        p = WidePixel{10, 20, 30, 40};
    fill.blendRun(0, 4, below);
    // The initializer's third value is red and its fourth alpha, so 30 and 40 are the values the
    // pixel had before the run was blended.
    EXPECT_EQ(below[3].red, 30);
    EXPECT_EQ(below[3].alpha, 40);
}

} // namespace
} // namespace coreplayer
