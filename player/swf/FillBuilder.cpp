#include "player/swf/FillBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "player/core/player/CorePlayer.h"
#include "player/display/ColorTransformOps.h"
#include "player/display/DisplayList.h"
#include "player/display/SCharacter.h"
#include "player/geom/AffineMatrix.h"
#include "player/geom/ArgbColor.h"
#include "player/render/bitmap/SBitmapCore.h"
#include "player/render/raster/FillRecords.h"
#include "player/render/raster/RColor.h"
#include "player/render/raster/RasterContext.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/ShapeParser.h"

namespace coreplayer {

namespace {

constexpr uint8_t kGradientBit = 0x10;
constexpr uint8_t kBitmapBit = 0x40;
constexpr uint8_t kSolidType = 0x00;
constexpr uint8_t kRadialType = 0x12;
constexpr uint8_t kFocalRadialType = 0x13;
// Versions whose fill matrices are built in device units rather than
// pixels, whose bitmap fills may be inverted in doubles, and whose cell
// mapping after the shape's matrix is inverted in floats.
constexpr int32_t kDeviceUnitVersion = 7;
constexpr int32_t kDoubleInverseVersion = 8;
constexpr int32_t kFloatCellVersion = 9;
// A bitmap translation from here on does not fit a 16.16 value.
constexpr int32_t kLargeTranslation = 32768;
constexpr float kOne16 = 65536.0f;

// A float result into 32 bits: values beyond the range stop at its ends.
int32_t saturated(double value)
{
    return static_cast<int32_t>(std::lrint(std::clamp(value, double{INT32_MIN}, double{INT32_MAX})));
}

uint32_t transformedChannel(uint32_t channel, const ColorTransform::Pair& pair)
{
    const uint16_t value = static_cast<uint16_t>(((int32_t(channel) * pair.multiplier) >> 8) + pair.offset);
    if (value >> 8 == 0)
        return value;
    return static_cast<int16_t>(value) <= 0 ? 0 : 255;
}

bool lowersAlpha(const ColorTransform& transform)
{
    return transform.alpha.multiplier < 256 || transform.alpha.offset < 0;
}

// The fill matrix followed by the object's matrix and a scale of 1/factor,
// inverted in doubles into 16.16 coefficients and a 16.16 translation: from
// device pixels to fill space. The identity when the product is singular or
// a value leaves the 32-bit range.
MATRIX gradientDeviceMatrix(const MATRIX& object, const MATRIX& fillMatrix, int32_t factor)
{
    using Affine = AffineMatrix<double>;
    const Affine m = Affine::concat(Affine::of(fillMatrix), Affine::of(object)).scaledBy(1.0 / factor);
    double ia, ib = 0, ic = 0, id;
    if (m.b == 0 && m.c == 0) {
        if (m.a == 0 || m.d == 0)
            return MATRIX{};
        ia = 1 / m.a;
        id = 1 / m.d;
    } else {
        if (m.singular())
            return MATRIX{};
        const Affine inverse = m.inverted();
        ia = inverse.a;
        ib = inverse.b;
        ic = inverse.c;
        id = inverse.d;
    }
    const double values[6] = {ia, ib, ic, id, -(ia * m.tx + ic * m.ty), -(ib * m.tx + id * m.ty)};
    int32_t fixed[6];
    for (int32_t i = 0; i < 6; ++i) {
        const double scaled = values[i] * 65536.0;
        if (!(std::fabs(scaled) <= double{INT32_MAX}))
            return MATRIX{};
        fixed[i] = static_cast<int32_t>(std::lrint(scaled));
    }
    return MATRIX{fixed[0], fixed[1], fixed[2], fixed[3], fixed[4], fixed[5], MATRIX::kFixed};
}

// out followed by dst, computed in floats, with out's translation in twips
// and the result's in 16.16; kept in float form or brought to fixed form.
MATRIX productWithLargeTranslation(MATRIX out, MATRIX dst, bool floatForm)
{
    float oa, ob, oc, od, da, db, dc, dd;
    if (floatForm) {
        MATRIX::toFloat(out);
        MATRIX::toFloat(dst);
        oa = out.fa(), ob = out.fb(), oc = out.fc(), od = out.fd();
        da = dst.fa(), db = dst.fb(), dc = dst.fc(), dd = dst.fd();
    } else {
        MATRIX::toFixed(out);
        MATRIX::toFixed(dst);
        oa = static_cast<float>(out.a) / kOne16, ob = static_cast<float>(out.b) / kOne16;
        oc = static_cast<float>(out.c) / kOne16, od = static_cast<float>(out.d) / kOne16;
        da = static_cast<float>(dst.a) / kOne16, db = static_cast<float>(dst.b) / kOne16;
        dc = static_cast<float>(dst.c) / kOne16, dd = static_cast<float>(dst.d) / kOne16;
    }
    const float a = oa * da + ob * dc, b = oa * db + ob * dd;
    const float c = oc * da + od * dc, d = oc * db + od * dd;
    const auto tx = static_cast<float>(out.tx), ty = static_cast<float>(out.ty);
    MATRIX r;
    r.tx = saturated((tx * da + ty * dc + static_cast<float>(dst.tx)) * kOne16);
    r.ty = saturated((tx * db + ty * dd + static_cast<float>(dst.ty)) * kOne16);
    if (floatForm) {
        r.setFloats(a, b, c, d);
        return r;
    }
    r.a = saturated(a * kOne16);
    r.b = saturated(b * kOne16);
    r.c = saturated(c * kOne16);
    r.d = saturated(d * kOne16);
    r.form = MATRIX::kFixed;
    return r;
}

// out followed by dst with the translations carried as 16.16 values; those
// that do not fit one, whichever their sign, take the float product.
MATRIX productInSixteenths(MATRIX out, MATRIX dst, bool floatForm)
{
    if (std::llabs(out.tx) >= kLargeTranslation || std::llabs(out.ty) >= kLargeTranslation)
        return productWithLargeTranslation(out, dst, floatForm);
    scaleTranslation(out, MATRIX::kOne);
    scaleTranslation(dst, MATRIX::kOne);
    MATRIX::concat(out, dst, out);
    return out;
}

// out (16.16 translations), then a cell in device units and a scale to
// pixels, inverted in floats.
MATRIX cellInverseInFloats(const MATRIX& out, const MATRIX& cellMatrix, int32_t factor)
{
    using FloatMatrix = AffineMatrix<float>;
    FloatMatrix cell = FloatMatrix::of(cellMatrix);
    cell.tx *= kOne16;
    cell.ty *= kOne16;
    const float k = 1.0f / static_cast<float>(factor);
    const FloatMatrix pixels{k, 0, 0, k, 0, 0};
    const FloatMatrix inverse = FloatMatrix::concat(FloatMatrix::concat(FloatMatrix::of(out), cell), pixels).inverted();
    MATRIX result;
    result.setFloats(inverse.a, inverse.b, inverse.c, inverse.d);
    result.tx = saturated(inverse.tx);
    result.ty = saturated(inverse.ty);
    return result;
}

// Gradient translations: repeating and reflecting spreads scale by 255,
// padding by 256.
void scaleGradientTranslation(MATRIX& m, bool spread)
{
    scaleTranslation(m, spread ? 255 : 256);
}

// A fill's finished inverse: fixed form, marked as made here.
void finishInverse(MATRIX& inverse)
{
    MATRIX::toFixed(inverse);
    inverse.form = MATRIX::kFixedInverting;
}

} // namespace

int32_t FillBuilder::morphValue(int32_t start, int32_t end, int32_t ratio)
{
    return start - static_cast<int32_t>((int64_t(ratio) * (start - end) + 0x7fff) >> 16);
}

ChannelColor FillBuilder::morphColor(const ChannelColor& start, const ChannelColor& end, int32_t ratio)
{
    uint16_t w0[4] = {start.blue, start.green, start.red, start.alpha};
    uint16_t w1[4] = {end.blue, end.green, end.red, end.alpha};
    uint16_t out[4];
    interpolateWords(w0, w1, ratio, out);
    return ChannelColor{out[0], out[1], out[2], out[3]};
}

int32_t FillBuilder::swfVersion() const
{
    return m_parser.movie() ? m_parser.movie()->swfVersion() : 0;
}

CorePlayer* FillBuilder::moviePlayer() const
{
    return m_parser.movie() ? m_parser.movie()->player() : nullptr;
}

CorePlayer* FillBuilder::listPlayer() const
{
    return m_parser.displayList() ? m_parser.displayList()->player() : nullptr;
}

void FillBuilder::storeColor(RColor& fill, ChannelColor color)
{
    ColorTransformOps::apply(m_parser.colorTransform, &color, 1);
    fill.setSolid(nullptr, color.red, color.green, color.blue, color.alpha);
}

void FillBuilder::checkPosition()
{
    SwfStream& stream = m_parser.stream();
    if (stream.position() < 0 || stream.position() > stream.dataLength())
        stream.setError();
}

void FillBuilder::transformGradientColors(const ColorTransform& transform, uint8_t& count, uint32_t* colors)
{
    if (!transform.flags)
        return;
    count = static_cast<uint8_t>(std::min<int32_t>(count, GradientStops::kMaxStops));
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t c = colors[i];
        colors[i] = transformedChannel(c >> 24, transform.alpha) << 24 |
                    transformedChannel(c >> 16 & 0xff, transform.red) << 16 |
                    transformedChannel(c >> 8 & 0xff, transform.green) << 8 |
                    transformedChannel(c & 0xff, transform.blue);
    }
}

void FillBuilder::readFillStyle(RColor& fill)
{
    SwfStream& stream = m_parser.stream();
    const uint8_t type = stream.readU8();
    if (type & kGradientBit) {
        readGradient(fill, type, false);
    } else if (type & kBitmapBit) {
        readBitmapFill(fill, type, false);
    } else if (type == kSolidType) {
        ChannelColor color;
        stream.readChannelColor(color, m_parser.hasAlpha);
        storeColor(fill, color);
    } else {
        stream.setError();
        return;
    }
    checkPosition();
}

void FillBuilder::readMorphFillStyle(RColor& fill)
{
    SwfStream& stream = m_parser.stream();
    const uint8_t type = stream.readU8();
    if (type & kGradientBit) {
        readGradient(fill, type, true);
    } else if (type & kBitmapBit) {
        readBitmapFill(fill, type, true);
    } else {
        // A morph shape rejects no type: anything else is solid.
        ChannelColor start, end;
        stream.readChannelColor(start, m_parser.hasAlpha);
        stream.readChannelColor(end, m_parser.hasAlpha);
        storeColor(fill, morphColor(start, end, m_parser.morphRatio));
    }
    checkPosition();
}

void FillBuilder::readGradient(RColor& fill, uint8_t type, bool morph)
{
    SwfStream& stream = m_parser.stream();
    const int32_t ratio = m_parser.morphRatio;
    MATRIX matrix;
    stream.readMatrix(matrix);
    if (morph) {
        MATRIX end;
        stream.readMatrix(end);
        if (stream.error())
            return;
        MATRIX start = matrix;
        MATRIX::interpolate(start, end, ratio, matrix, listPlayer());
    }
    if (stream.error())
        return;
    const uint8_t g = stream.readU8();
    GradientFill& record = fill.gradientForSetUp();
    record.type = type;
    record.fillMatrix = matrix;
    record.mode = g >> 4;
    record.stops.count = g & 0xf;
    bool transparent = false;
    for (int32_t i = 0; i < record.stops.count; ++i) {
        int32_t stopRatio = stream.readU8();
        uint32_t color = stream.readRgb(m_parser.hasAlpha);
        transparent |= color >> 24 != 255;
        if (morph) {
            const int32_t endRatio = stream.readU8();
            const uint32_t endColor = stream.readRgb(m_parser.hasAlpha);
            transparent |= endColor >> 24 != 255;
            stopRatio = morphValue(stopRatio, endRatio, ratio) & 0xff;
            color = interpolateRgba(color, endColor, ratio);
        }
        record.stops.ratios[i] = static_cast<uint8_t>(stopRatio);
        record.stops.colors[i] = color;
    }
    const ColorTransform& transform = m_parser.colorTransform;
    if (transform.flags) {
        transformGradientColors(transform, record.stops.count, record.stops.colors);
        transparent |= lowersAlpha(transform);
    }
    fill.setBlend(transparent ? RColor::kTransparent : RColor::kOpaque);
    if (type == kFocalRadialType) {
        const int32_t start = static_cast<int16_t>(stream.readU16());
        if (morph) {
            const int32_t end = static_cast<int16_t>(stream.readU16());
            record.focalPoint = static_cast<int16_t>(start + ((int64_t(end - start) * ratio + 0x8000) >> 16));
        } else {
            record.focalPoint = static_cast<int16_t>(start);
        }
        return;
    }
    record.focalPoint = 0;
    if (type == kRadialType && (record.mode & GradientFill::kSpreadMask))
        record.type = kFocalRadialType;
}

void FillBuilder::readBitmapFill(RColor& fill, uint8_t type, bool morph)
{
    SwfStream& stream = m_parser.stream();
    const uint16_t id = stream.readU16();
    MATRIX matrix, end;
    stream.readMatrix(matrix);
    if (morph)
        stream.readMatrix(end);
    if (stream.error())
        return;
    // What a fill whose id names no bitmap draws.
    fill.setSolid(nullptr, 255, 0, 0, 255);
    ScriptPlayer* movie = m_parser.movie();
    SCharacter* character = movie ? movie->findCharacter(id) : nullptr;
    if (!character || character->kind != SCharacter::kBitmap || !character->bitmapCore)
        return;
    fill.setKind(RColor::kBitmap);
    BitmapFill& record = *fill.bitmapFill();
    record.core = character->bitmapCore;
    record.fillType = m_parser.forceSmoothBitmaps ? static_cast<uint8_t>(type & ~BitmapFill::kNotSmoothed) : type;
    record.transform = m_parser.colorTransform;
    record.core->ensureBits();
    if (morph) {
        // Players of versions before 8 keep a morph's bitmap at its start.
        CorePlayer* player = listPlayer();
        const int32_t ratio = player && player->currentSwfVersion() >= 8 ? m_parser.morphRatio : 0;
        MATRIX::interpolate(matrix, end, ratio, record.fillMatrix, player);
        return;
    }
    record.fillMatrix = matrix;
    CorePlayer* owner = character->movie ? character->movie->player() : nullptr;
    if (owner && owner->life().aborting)
        stream.setError();
}

void FillBuilder::buildFill(RColor& fill, bool prepare, const MATRIX* cellMatrix, bool cellAfter)
{
    RasterContext* context = m_parser.rasterContext;
    if (!context)
        return;
    if (BitmapFill* bitmap = fill.bitmapFill()) {
        buildBitmapMatrix(fill, cellMatrix, cellAfter);
        if (bitmap->core->hasAlpha() || (m_parser.colorTransform.flags && lowersAlpha(m_parser.colorTransform)))
            fill.setBlend(RColor::kTransparent);
        // Without pixels the fill shows the solid colour it was given.
        if (!bitmap->core->hasBits())
            fill.setKind(RColor::kSolid);
    } else if (fill.gradient()) {
        buildGradientMatrix(fill, cellMatrix, cellAfter);
    }
    if (prepare)
        fill.prepare(context);
}

void FillBuilder::buildGradientMatrix(RColor& fill, const MATRIX* cellMatrix, bool cellAfter)
{
    GradientFill& record = *fill.gradient();
    CorePlayer* player = moviePlayer();
    const int32_t factor = m_parser.rasterContext->factor();
    const bool deviceUnits = m_parser.movie() && swfVersion() >= kDeviceUnitVersion;
    const bool spread = record.mode & GradientFill::kSpreadMask;
    MATRIX out = record.fillMatrix;
    if (cellMatrix && !cellAfter) {
        MATRIX cell = *cellMatrix;
        MATRIX::concat(out, cell, out);
    }
    MATRIX dst = deviceUnits ? m_parser.matrix() : scaledToPixels(m_parser.matrix(), factor, player);
    scaleTranslation(dst, 256);
    scaleGradientTranslation(out, spread);
    MATRIX::concat(out, dst, out);
    if (cellMatrix && cellAfter) {
        MATRIX cell = *cellMatrix;
        scaleGradientTranslation(cell, spread);
        MATRIX::concat(out, cell, out);
    }
    if (deviceUnits)
        out = scaledToPixels(out, factor, player);
    MATRIX::invert(out, record.deviceToGradient, player);
    finishInverse(record.deviceToGradient);
}

void FillBuilder::buildBitmapMatrix(RColor& fill, const MATRIX* cellMatrix, bool cellAfter)
{
    BitmapFill& record = *fill.bitmapFill();
    const int32_t factor = m_parser.rasterContext->factor();
    MATRIX inverse;
    if (!cellMatrix && swfVersion() >= kDoubleInverseVersion && MATRIX::playerUsesFloat(moviePlayer()))
        inverse = gradientDeviceMatrix(m_parser.matrix(), record.fillMatrix, factor);
    else
        inverse = composedBitmapInverse(record.fillMatrix, cellMatrix, cellAfter);
    finishInverse(inverse);
    record.a = inverse.a;
    record.b = inverse.b;
    record.c = inverse.c;
    record.d = inverse.d;
    record.tx = inverse.tx;
    record.ty = inverse.ty;
}

// The bitmap's matrix, a cell before it, the shape's matrix, a cell after
// it and the scale to pixels, composed with 16.16 translations and
// inverted.
MATRIX FillBuilder::composedBitmapInverse(const MATRIX& fillMatrix, const MATRIX* cellMatrix, bool cellAfter) const
{
    CorePlayer* player = moviePlayer();
    const int32_t version = swfVersion();
    const int32_t factor = m_parser.rasterContext->factor();
    const bool deviceUnits = m_parser.movie() && version >= kDeviceUnitVersion;
    const MATRIX dst = deviceUnits ? m_parser.matrix() : scaledToPixels(m_parser.matrix(), factor, player);
    MATRIX out = fillMatrix;
    if (cellMatrix && !cellAfter)
        MATRIX::concatFloat(out, *cellMatrix, out, false);
    out = productInSixteenths(out, dst, MATRIX::playerUsesFloat(player));
    if (cellMatrix && cellAfter && version >= kFloatCellVersion)
        return cellInverseInFloats(out, *cellMatrix, factor);
    if (cellMatrix && cellAfter) {
        MATRIX cell = *cellMatrix;
        scaleTranslation(cell, MATRIX::kOne);
        MATRIX::concatFloat(out, cell, out, false);
    }
    if (version >= kDeviceUnitVersion)
        out = scaledToPixels(out, factor, player);
    MATRIX inverse;
    MATRIX::invert(out, inverse, player);
    return inverse;
}

} // namespace coreplayer
