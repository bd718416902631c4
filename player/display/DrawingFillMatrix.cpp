/*
 * Builds the device-to-fill matrices that the samplers read from the fill records. Each setter
 * fetches its record from the RColor, chains the fill's matrix, an optional cell, the object's
 * matrix and the step down to pixels, inverts the product and writes it back into the record.
 * Gradients do this with MATRIX calls and scaled translations; bitmaps and shaders share
 * fillToDevicePixels in doubles and round to 16.16 at the very end.
 */
#include "player/display/DrawingFillMatrix.h"

#include <algorithm>
#include <cmath>

#include "player/geom/AffineMatrix.h"
#include "player/render/raster/FillRecords.h"
#include "player/render/raster/RColor.h"

namespace coreplayer {

namespace {

// What a repeating fill's missing scale becomes.
constexpr double kTinyScale = 1e-6;

using Affine = AffineMatrix<double>;

// The clamp comes before the cast so that large values keep their sign: 0.5 gives 32768, while
// 40000 would need 2,621,440,000 and is held at INT32_MAX. NaN would pass through the clamp, so it
// is caught first.
int32_t saturatedFixed(double value)
{
    if (std::isnan(value))
        return 0;
    return static_cast<int32_t>(std::lrint(std::clamp(value * 65536.0, double{INT32_MIN}, double{INT32_MAX})));
}

// The fill's matrix (its own pixels to the drawing's twips), then the
// object's and the scale to device pixels.
Affine fillToDevicePixels(const MATRIX& fillMatrix, const MATRIX& objectMatrix, const MATRIX* cellMatrix, bool cellAfter,
                          int32_t factor)
{
    Affine product = Affine::of(fillMatrix);
    if (cellMatrix && !cellAfter)
        product = Affine::concat(product, Affine::of(*cellMatrix));
    product = Affine::concat(product, Affine::of(objectMatrix));
    if (cellMatrix && cellAfter)
        product = Affine::concat(product, Affine::of(*cellMatrix));
    const double pixels = 1.0 / factor;
    return Affine::concat(product, Affine{pixels, 0, 0, pixels, 0, 0});
}

} // namespace

void setGradientFillMatrix(RColor& fill, const MATRIX& objectMatrix, const MATRIX* cellMatrix, bool cellAfter, int32_t factor,
                           const CorePlayer* player)
{
    GradientFill* record = fill.gradient();
    if (!record)
        return;
    MATRIX square = record->fillMatrix;
    if (cellMatrix && !cellAfter) {
        MATRIX cell = *cellMatrix;
        MATRIX::concat(square, cell, square);
    }
    // A cell applied before the object is already folded in here with its plain translation, so
    // one scaling covers both. A cell applied after meets a product whose translation is already
    // scaled, and so needs its own factor of 256 below.
    scaleTranslation(square, record->mode & GradientFill::kSpreadMask ? 255 : 256);
    MATRIX device = objectMatrix;
    scaleTranslation(device, 256);
    MATRIX::concat(square, device, square);
    if (cellMatrix && cellAfter) {
        MATRIX cell = *cellMatrix;
        scaleTranslation(cell, 256);
        MATRIX::concat(square, cell, square);
    }
    square = scaledToPixels(square, factor, player);
    MATRIX::invert(square, record->deviceToGradient, player);
    MATRIX::toFixed(record->deviceToGradient);
    record->deviceToGradient.form = MATRIX::kFixedInverting;
}

void setBitmapFillMatrix(RColor& fill, const MATRIX& objectMatrix, const MATRIX* cellMatrix, bool cellAfter, int32_t factor)
{
    BitmapFill* record = fill.bitmapFill();
    if (!record)
        return;
    Affine product = fillToDevicePixels(record->fillMatrix, objectMatrix, cellMatrix, cellAfter, factor);
    // A singular product that matches neither case goes to inverted() unchanged. The inverse of
    // 1e-6 is 1,000,000, more than 16.16 can hold, so saturatedFixed pins such a step at
    // INT32_MAX.
    if (product.singular()) {
        if (record->fillType & BitmapFill::kClipped) {
            if (product.d == 0)
                product.d = 1;
        } else if (product.b == 0 && product.c == 0) {
            if (product.a == 0)
                product.a = kTinyScale;
            if (product.d == 0)
                product.d = kTinyScale;
        }
    }
    const Affine inverse = product.inverted();
    record->a = saturatedFixed(inverse.a);
    record->b = saturatedFixed(inverse.b);
    record->c = saturatedFixed(inverse.c);
    record->d = saturatedFixed(inverse.d);
    record->tx = saturatedFixed(inverse.tx);
    record->ty = saturatedFixed(inverse.ty);
}

void setShaderFillMatrix(RColor& fill, const MATRIX& objectMatrix, int32_t factor)
{
    ShaderFill* record = fill.shaderFill();
    if (!record)
        return;
    const Affine inverse = fillToDevicePixels(record->fillMatrix, objectMatrix, nullptr, false, factor).inverted();
    MATRIX& steps = record->deviceToFill;
    steps.a = saturatedFixed(inverse.a);
    steps.b = saturatedFixed(inverse.b);
    steps.c = saturatedFixed(inverse.c);
    steps.d = saturatedFixed(inverse.d);
    steps.tx = saturatedFixed(inverse.tx);
    steps.ty = saturatedFixed(inverse.ty);
    steps.form = MATRIX::kFixed;
}

} // namespace coreplayer
