#include "player/display/DrawingFillMatrix.h"

#include <algorithm>
#include <cmath>

#include "player/render/raster/FillRecords.h"
#include "player/render/raster/RColor.h"

namespace coreplayer {

namespace {

// What a repeating fill's missing scale becomes.
constexpr double kTinyScale = 1e-6;

int32_t wrap(int64_t value)
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

void scaleTranslation(MATRIX& m, int32_t times)
{
    m.tx = wrap(int64_t{m.tx} * times);
    m.ty = wrap(int64_t{m.ty} * times);
}

struct Affine {
    double a, b, c, d, tx, ty;

    static Affine of(const MATRIX& m)
    {
        return Affine{MATRIX::getA(m), MATRIX::getB(m), MATRIX::getC(m), MATRIX::getD(m), double(m.tx), double(m.ty)};
    }

    // first, then second.
    static Affine concat(const Affine& m1, const Affine& m2)
    {
        return Affine{m1.a * m2.a + m1.b * m2.c,          m1.a * m2.b + m1.b * m2.d,          m1.c * m2.a + m1.d * m2.c,
                      m1.c * m2.b + m1.d * m2.d,          m1.tx * m2.a + m1.ty * m2.c + m2.tx, m1.tx * m2.b + m1.ty * m2.d + m2.ty};
    }

    bool singular() const { return a * d - b * c == 0; }

    Affine inverted() const
    {
        const double det = a * d - b * c;
        const double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        return Affine{ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
    }
};

int32_t saturatedFixed(double value)
{
    if (std::isnan(value))
        return 0;
    return static_cast<int32_t>(std::lrint(std::clamp(value * 65536.0, double{INT32_MIN}, double{INT32_MAX})));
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
    scaleTranslation(square, record->mode & GradientFill::kSpreadMask ? 255 : 256);
    MATRIX device = objectMatrix;
    scaleTranslation(device, 256);
    MATRIX::concat(square, device, square);
    if (cellMatrix && cellAfter) {
        MATRIX cell = *cellMatrix;
        scaleTranslation(cell, 256);
        MATRIX::concat(square, cell, square);
    }
    if (factor > 1) {
        MATRIX pixels;
        if (MATRIX::playerUsesFloat(player))
            MATRIX::setScaleFloat(pixels, 1.0f / static_cast<float>(factor), 1.0f / static_cast<float>(factor));
        else
            MATRIX::setScaleFixed(MATRIX::kOne / factor, MATRIX::kOne / factor, pixels);
        MATRIX::concat(square, pixels, square);
    }
    MATRIX::invert(square, record->deviceToGradient, player);
    MATRIX::toFixed(record->deviceToGradient);
    record->deviceToGradient.form = MATRIX::kFixedInverting;
}

void setBitmapFillMatrix(RColor& fill, const MATRIX& objectMatrix, const MATRIX* cellMatrix, bool cellAfter, int32_t factor)
{
    BitmapFill* record = fill.bitmapFill();
    if (!record)
        return;
    Affine product = Affine::of(record->fillMatrix);
    if (cellMatrix && !cellAfter)
        product = Affine::concat(product, Affine::of(*cellMatrix));
    product = Affine::concat(product, Affine::of(objectMatrix));
    if (cellMatrix && cellAfter)
        product = Affine::concat(product, Affine::of(*cellMatrix));
    const double pixels = 1.0 / factor;
    product = Affine::concat(product, Affine{pixels, 0, 0, pixels, 0, 0});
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
    const Affine inverse = product.singular() ? Affine{1, 0, 0, 1, 0, 0} : product.inverted();
    record->a = saturatedFixed(inverse.a);
    record->b = saturatedFixed(inverse.b);
    record->c = saturatedFixed(inverse.c);
    record->d = saturatedFixed(inverse.d);
    record->tx = saturatedFixed(inverse.tx);
    record->ty = saturatedFixed(inverse.ty);
}

} // namespace coreplayer
