/*
 * Checks the 16.16 steps that setBitmapFillMatrix stores in a fill's BitmapFill record, which lead
 * from a device pixel back to a bitmap pixel. The fixture binds one 8 by 8 bitmap to its fill and
 * hands out the record; a test then sets the matrix through the fill and reads the steps through
 * that reference. One test runs points forward in doubles and expects the steps to undo it, the
 * others cover a flattened matrix and a fill without a bitmap.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "player/display/DrawingFillMatrix.h"
#include "player/render/bitmap/BitmapFormat.h"
#include "player/render/bitmap/SBitmapCore.h"
#include "player/render/raster/FillRecords.h"
#include "player/render/raster/RColor.h"
#include "tests/player/display/TestMatrices.h"

namespace coreplayer {
namespace {

MATRIX placed(float a, float b, float c, float d, int32_t tx, int32_t ty)
{
    MATRIX m = test::floatMatrix(a, b, c, d);
    m.tx = tx;
    m.ty = ty;
    return m;
}

// Bitmap pixel -> device pixel, in doubles: the forward mapping the steps
// must undo.
void forward(const MATRIX& m, double& x, double& y)
{
    // Both sums are taken before either is stored, because x and y are references and ny still
    // needs the old x.
    const double nx = MATRIX::getA(m) * x + MATRIX::getC(m) * y + m.tx;
    const double ny = MATRIX::getB(m) * x + MATRIX::getD(m) * y + m.ty;
    x = nx;
    y = ny;
}

class DrawingFillMatrixTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(core.createBits(bmArgb32, 8, 8, nullptr, false, true)); }

    BitmapFill& bitmapFill(const MATRIX& fillMatrix, bool clipped)
    {
        fill.setBitmap(nullptr, &core, fillMatrix, clipped, false);
        return *fill.bitmapFill();
    }

    SBitmapCore core;
    RColor fill;
};

TEST_F(DrawingFillMatrixTest, StepsTakeEachDevicePixelBackToItsBitmapPixel)
{
    const MATRIX turned = placed(14.142136f, 14.142136f, -14.142136f, 14.142136f, 300, -40);
    const MATRIX object = placed(0.4f, 0, 0, 0.3f, 1000, 2000);
    // The cell's place in the order shows in the result: bitmap pixel (0, 0) is at x 300 after
    // turned, which gives 0.4 * (1.5 * 300 - 20) + 1000 = 1172 with the cell before the object,
    // but 1.5 * 1120 - 20 = 1660 with it after.
    const MATRIX cell = placed(1.5f, 0, 0, 1, -20, 0);
    const struct {
        const char* what;
        const MATRIX* cell;
        bool after;
    } cases[] = {{"no cell", nullptr, false}, {"cell before", &cell, false}, {"cell after", &cell, true}};
    for (const auto& c : cases) {
        BitmapFill& record = bitmapFill(turned, false);
        setBitmapFillMatrix(fill, object, c.cell, c.after, 4);
        for (const auto& [bx, by] : {std::pair{0.0, 0.0}, {7.0, 0.0}, {3.0, 5.0}, {-2.0, 9.0}}) {
            double x = bx, y = by;
            forward(turned, x, y);
            if (c.cell && !c.after)
                forward(cell, x, y);
            forward(object, x, y);
            if (c.cell && c.after)
                forward(cell, x, y);
            x /= 4;
            y /= 4;
            // Without a cell, bitmap pixel (0, 0) goes to (300, -40), then (1120, 1988), then
            // (280, 497) after the division by 4; the steps must turn that back into (0, 0).
            const double backX = (record.a * x + record.c * y + record.tx) / 65536.0;
            const double backY = (record.b * x + record.d * y + record.ty) / 65536.0;
            EXPECT_NEAR(backX, bx, 1.0 / 256) << c.what << " " << bx << "," << by;
            EXPECT_NEAR(backY, by, 1.0 / 256) << c.what << " " << bx << "," << by;
        }
    }
}

TEST_F(DrawingFillMatrixTest, ZeroVerticalScaleStillDraws)
{
    // 20 twips a bitmap pixel across, nothing down; the object at factor 4 shows
    // a twip as a fifth of a device unit: one bitmap pixel per device pixel.
    const MATRIX flat = placed(20, 0, 0, 0, 0, 0);
    const MATRIX object = placed(0.2f, 0, 0, 0.2f, 0, 0);
    // A matrix that flattens y has no inverse, so d needs a set value: one pixel per device pixel
    // when clipped, the largest int when not.
    struct Case {
        bool clipped;
        int32_t d;
    } cases[] = {
        {true, 65536},
        {false, INT32_MAX},
    };
    for (const Case& c : cases) {
        BitmapFill& record = bitmapFill(flat, c.clipped);
        setBitmapFillMatrix(fill, object, nullptr, false, 4);
        EXPECT_NEAR(record.a, 65536, 2) << c.clipped;
        EXPECT_EQ(record.b, 0);
        EXPECT_EQ(record.c, 0);
        EXPECT_EQ(record.d, c.d) << c.clipped;
    }
}

TEST_F(DrawingFillMatrixTest, OnlyBitmapFillsAreTouched)
{
    // A solid fill has no BitmapFill record, so the call has nowhere to put steps and must leave
    // the fill as it is.
    fill.setSolid(nullptr, 1, 2, 3, 255);
    setBitmapFillMatrix(fill, MATRIX{}, nullptr, false, 4);
    EXPECT_EQ(fill.kind(), RColor::kSolid);
    EXPECT_EQ(fill.bitmapFill(), nullptr);
}

} // namespace
} // namespace coreplayer
