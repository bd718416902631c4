// The drawing lists' fill and stroke values become the style objects the
// renderer paints: every kind, float matrices as their 16.16 records, and a
// bitmap fill without a bitmap.

#include <gtest/gtest.h>

#include <new>

#include "player/gpu/GpuPathSink.h"
#include "player/gpu/renderer/GpuBitmapFill.h"
#include "player/gpu/renderer/GpuGradientFill.h"
#include "player/gpu/renderer/GpuSolidFill.h"
#include "player/gpu/renderer/GpuStyleValues.h"
#include "player/render/bitmap/SBitmapCore.h"

namespace coreplayer {
namespace {

// The same scale comes out in either storage form: 2.0 is kept as a float or as 131072 in 16.16.
// The translation is a plain integer in both, so it is assigned once, after the branch.
MATRIX scaleMatrix(float sx, float sy, int32_t tx, int32_t ty, bool floatForm)
{
    MATRIX m;
    if (floatForm)
        m.setFloats(sx, 0, 0, sy);
    else
        MATRIX::setScaleFixed(static_cast<int32_t>(sx * 65536), static_cast<int32_t>(sy * 65536), m);
    m.tx = tx;
    m.ty = ty;
    return m;
}

TEST(GpuStyleValues, GradientsKeepTheirStopsAndTakeFixedMatrices)
{
    struct Case {
        GpuFill::GradientKind kind;
        GpuFill::Spread spread;
        bool floatForm;
        GpuGradientFill::Type type;
        float a;
        float tx;
    };
    // Expected numbers follow from the scale of 2.0 set below. Linear: 2 * 32768 = 65536 across,
    // starting half of that before the translation, at 100 - 32768. Radial and focal: 2 * 16384 =
    // 32768, with the translation left at 100. Rows with floatForm true expect the same magnitudes
    // as the fixed ones, so a float matrix read as raw 16.16 would fail here.
    const Case cases[] = {
        {GpuFill::kLinear, GpuFill::kPad, false, GpuGradientFill::kLinear, 65536, 100 - 32768},
        {GpuFill::kLinear, GpuFill::kReflect, true, GpuGradientFill::kLinear, 65536, 100 - 32768},
        {GpuFill::kRadial, GpuFill::kRepeat, true, GpuGradientFill::kRadial, 32768, 100},
        {GpuFill::kFocalRadial, GpuFill::kPad, false, GpuGradientFill::kFocal, 32768, 100},
    };
    for (const Case& c : cases) {
        GpuFill value;
        value.kind = GpuFill::kGradient;
        value.gradientKind = c.kind;
        value.spread = c.spread;
        value.stopCount = 2;
        value.colors[0] = 0xff102030;
        // The first stop is opaque and this one is not, so the translucent check below passes only
        // if one such stop is enough.
        value.colors[1] = 0x80405060;
        value.ratios[1] = 255;
        value.focalRatio = 1.0f;
        value.linearRgb = true;
        value.matrix = scaleMatrix(2.0f, 1.0f, 100, 0, c.floatForm);
        auto fill = GpuStyleValues::fillStyle(value);
        // Fatal on a mismatch, because the static_cast that follows does no check of its own and
        // would read another type's fields.
        ASSERT_EQ(fill->kind, GpuFillStyle::kGradient);
        auto* gradient = static_cast<GpuGradientFill*>(fill.get());
        EXPECT_EQ(gradient->type, c.type);
        EXPECT_EQ(gradient->spread, static_cast<int32_t>(c.spread));
        EXPECT_EQ(gradient->interpolation, GpuGradientFill::kLinearRgb);
        EXPECT_EQ(gradient->count, 2);
        EXPECT_EQ(gradient->colors[1], 0x80405060u);
        EXPECT_EQ(gradient->ratios[1], 255);
        EXPECT_TRUE(fill->translucent);
        // The input of 1.0 comes out as 250 / 256, short of the edge. That fraction is exact in
        // binary, so plain equality holds.
        EXPECT_EQ(gradient->focal, 0.9765625f);
        EXPECT_EQ(gradient->matrix[0], c.a) << c.kind << " " << c.floatForm;
        EXPECT_EQ(gradient->matrix[4], c.tx) << c.kind << " " << c.floatForm;
    }
}

TEST(GpuStyleValues, SolidsAndBitmaps)
{
    GpuFill solid;
    // Alpha 0xfe is one step below opaque, the closest value that must still count as translucent.
    solid.argb = 0xfe000000;
    auto solidFill = GpuStyleValues::fillStyle(solid);
    ASSERT_EQ(solidFill->kind, GpuFillStyle::kSolid);
    EXPECT_EQ(static_cast<GpuSolidFill*>(solidFill.get())->argb, 0xfe000000u);
    EXPECT_TRUE(solidFill->translucent);

    GpuFill missing;
    missing.kind = GpuFill::kBitmap;
    auto missingFill = GpuStyleValues::fillStyle(missing);
    ASSERT_EQ(missingFill->kind, GpuFillStyle::kSolid);
    EXPECT_EQ(static_cast<GpuSolidFill*>(missingFill.get())->argb, 0xffff0000u);

    // Declared before the styles that point at it, so it is destroyed after them.
    SBitmapCore core;
    core.setHasAlpha(true);
    GpuFill bitmap;
    bitmap.kind = GpuFill::kBitmap;
    bitmap.bitmap = &core;
    bitmap.repeat = true;
    bitmap.matrix = scaleMatrix(20.0f, 0.5f, 3, 4, true);
    auto plain = GpuStyleValues::fillStyle(bitmap);
    ASSERT_EQ(plain->kind, GpuFillStyle::kBitmap);
    auto* plainBitmap = static_cast<GpuBitmapFill*>(plain.get());
    EXPECT_EQ(plainBitmap->bitmap, &core);
    EXPECT_TRUE(plain->translucent);
    EXPECT_EQ(plainBitmap->repeat, 1);
    EXPECT_EQ(plainBitmap->smooth, 0);
    EXPECT_EQ(plainBitmap->projective, 0);
    // Unlike a gradient's, this matrix keeps its scale as given: 20.0 becomes 1310720 in 16.16 and
    // comes back as 20.0.
    const float expected[6] = {20.0f, 0, 0, 0.5f, 3, 4};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(plainBitmap->matrix[i], expected[i]) << i;

    bitmap.perspective = true;
    // The last of the sixteen entries, so a copy that stops early shows.
    bitmap.uvtMatrix[15] = 7.0f;
    auto projected = GpuStyleValues::fillStyle(bitmap);
    auto* projectedBitmap = static_cast<GpuBitmapFill*>(projected.get());
    EXPECT_EQ(projectedBitmap->projective, 1);
    EXPECT_EQ(projectedBitmap->matrix4[15], 7.0f);
}

TEST(GpuStyleValues, StrokesKeepTheirShapeAndFill)
{
    GpuStroke value;
    value.width = 60;
    // An 8.8 value: 0x0300 is 768, and 768 / 256 gives the 3.0 expected below.
    value.miterLimit = 0x0300;
    value.joint = GpuStroke::kMiterJoint;
    // The two caps differ so that swapping start and end would be noticed.
    value.startCap = GpuStroke::kSquareCap;
    value.endCap = GpuStroke::kNoCap;
    value.scaleMode = 6;
    // The kind is left at its default, which the solid case above shows to be a solid fill; the
    // cast at the end relies on that.
    value.fill.argb = 0xff00ff00;
    auto style = GpuStyleValues::lineStyle(value);
    EXPECT_EQ(style->width, 60.0f);
    EXPECT_EQ(style->miterLimit, 3.0f);
    EXPECT_EQ(style->join, GpuLineStyle::kMiterJoin);
    EXPECT_EQ(style->startCap, GpuLineStyle::kSquareCap);
    EXPECT_EQ(style->endCap, GpuLineStyle::kNoCap);
    EXPECT_EQ(style->noScale, 6);
    ASSERT_NE(style->fill, nullptr);
    EXPECT_EQ(static_cast<GpuSolidFill*>(style->fill.get())->argb, 0xff00ff00u);
}

} // namespace
} // namespace coreplayer
