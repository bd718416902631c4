/*
 * Turns the plain fill and stroke values of a drawing into style objects that the caller owns. The
 * kind of a fill picks the object, and a stroke's paint goes through the same choice, so a line
 * can carry a solid colour, a gradient or a bitmap.
 */
#include "player/gpu/renderer/GpuStyleValues.h"

#include "player/gpu/GpuPathSink.h"
#include "player/gpu/renderer/GpuBitmapFill.h"
#include "player/gpu/renderer/GpuGradientFill.h"
#include "player/gpu/renderer/GpuSolidFill.h"
#include "player/gpu/renderer/ShapeRecordReader.h"
#include "player/render/bitmap/SBitmapCore.h"

namespace coreplayer {

namespace {

// The style objects take 16.16 records; a drawing's matrix may be float.
MATRIX fixedForm(const MATRIX& matrix)
{
    // The conversion works in place, so it gets a copy and the drawing's own matrix stays as it
    // was.
    MATRIX fixed = matrix;
    MATRIX::toFixed(fixed);
    return fixed;
}

GpuGradientFill::Type gradientType(GpuFill::GradientKind kind)
{
    switch (kind) {
    case GpuFill::kRadial:
        return GpuGradientFill::kRadial;
    case GpuFill::kFocalRadial:
        return GpuGradientFill::kFocal;
    // A gradient that is neither radial nor focal is painted as linear, unknown kinds included.
    default:
        return GpuGradientFill::kLinear;
    }
}

} // namespace

std::unique_ptr<GpuFillStyle> GpuStyleValues::fillStyle(const GpuFill& value)
{
    switch (value.kind) {
    case GpuFill::kGradient:
        return gradientStyle(value);
    case GpuFill::kBitmap:
        return bitmapStyle(value);
    // A kind that is neither gradient nor bitmap falls back to the value's plain colour, so the
    // result is never null.
    default:
        return std::make_unique<GpuSolidFill>(value.argb);
    }
}

std::unique_ptr<GpuFillStyle> GpuStyleValues::gradientStyle(const GpuFill& value)
{
    auto fill = std::make_unique<GpuGradientFill>(gradientType(value.gradientKind));
    fill->setStops(value.stopCount, value.colors, value.ratios);
    fill->setSpread(value.spread);
    fill->setInterpolation(value.linearRgb ? GpuGradientFill::kLinearRgb : GpuGradientFill::kRgb);
    fill->setFocal(value.focalRatio);
    fill->setMatrix(fixedForm(value.matrix));
    return fill;
}

std::unique_ptr<GpuFillStyle> GpuStyleValues::bitmapStyle(const GpuFill& value)
{
    // This has to come first, since the alpha question below goes through the bitmap pointer.
    if (!value.bitmap)
        return std::make_unique<GpuSolidFill>(ShapeRecordReader::kMissingBitmap);
    auto fill = std::make_unique<GpuBitmapFill>();
    fill->bitmap = value.bitmap;
    fill->translucent = value.bitmap->hasAlpha();
    fill->repeat = value.repeat ? 1 : 0;
    fill->smooth = value.smooth ? 1 : 0;
    fill->setMatrix(fixedForm(value.matrix));
    // The plain matrix is set in either case; the perspective matrix is added only when the value
    // asks for it.
    if (value.perspective)
        fill->setMatrix4(value.uvtMatrix);
    return fill;
}

std::unique_ptr<GpuLineStyle> GpuStyleValues::lineStyle(const GpuStroke& value)
{
    auto style = std::make_unique<GpuLineStyle>();
    // The line style takes ownership of its paint, which is built just as a fill's would be.
    style->setFill(fillStyle(value.fill));
    style->setWidth(static_cast<uint32_t>(value.width));
    style->setMiterLimit(static_cast<uint32_t>(value.miterLimit));
    style->join = value.joint;
    style->startCap = value.startCap;
    style->endCap = value.endCap;
    style->noScale = value.scaleMode;
    return style;
}

} // namespace coreplayer
