#include "player/swf/FillBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "player/core/player/CorePlayer.h"
#include "player/display/ColorTransformOps.h"
#include "player/display/DisplayList.h"
#include "player/display/SCharacter.h"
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

int32_t wrap(int64_t value)
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

int32_t shiftedLeft(int32_t value, int32_t bits)
{
    return static_cast<int32_t>(static_cast<uint32_t>(value) << bits);
}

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

// m followed by a scale of 1/factor, in the player's matrix form.
MATRIX pixelMatrix(const MATRIX& m, int32_t factor, const CorePlayer* player)
{
    MATRIX out = m;
    if (factor == 1)
        return out;
    MATRIX scale;
    if (MATRIX::playerUsesFloat(player))
        MATRIX::setScaleFloat(scale, 1.0f / static_cast<float>(factor), 1.0f / static_cast<float>(factor));
    else
        MATRIX::setScaleFixed(MATRIX::kOne / factor, MATRIX::kOne / factor, scale);
    MATRIX::concat(out, scale, out);
    return out;
}

// A 2-D matrix of plain floats, translations included.
struct FloatMatrix {
    float a, b, c, d, tx, ty;

    static FloatMatrix fromMatrix(const MATRIX& m)
    {
        return FloatMatrix{static_cast<float>(MATRIX::getA(m)), static_cast<float>(MATRIX::getB(m)),
                           static_cast<float>(MATRIX::getC(m)), static_cast<float>(MATRIX::getD(m)),
                           static_cast<float>(m.tx), static_cast<float>(m.ty)};
    }

    // m1 first, then m2.
    static FloatMatrix concat(const FloatMatrix& m1, const FloatMatrix& m2)
    {
        return FloatMatrix{m1.a * m2.a + m1.b * m2.c, m1.a * m2.b + m1.b * m2.d,    m1.c * m2.a + m1.d * m2.c,
                           m1.c * m2.b + m1.d * m2.d, m1.tx * m2.a + m1.ty * m2.c + m2.tx,
                           m1.tx * m2.b + m1.ty * m2.d + m2.ty};
    }

    // A singular matrix inverts to the identity.
    FloatMatrix inverted() const
    {
        const float det = a * d - b * c;
        if (det == 0)
            return FloatMatrix{1, 0, 0, 1, 0, 0};
        const float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        return FloatMatrix{ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
    }
};

// The fill matrix followed by the object's matrix and a scale of 1/factor,
// inverted in doubles into 16.16 coefficients and a 16.16 translation: from
// device pixels to fill space. The identity when the product is singular or
// a value leaves the 32-bit range.
MATRIX deviceInverse(const MATRIX& object, const MATRIX& fillMatrix, int32_t factor)
{
    const double fa = MATRIX::getA(fillMatrix), fb = MATRIX::getB(fillMatrix);
    const double fc = MATRIX::getC(fillMatrix), fd = MATRIX::getD(fillMatrix);
    const double oa = MATRIX::getA(object), ob = MATRIX::getB(object);
    const double oc = MATRIX::getC(object), od = MATRIX::getD(object);
    const double k = 1.0 / factor;
    const double a = (fa * oa + fb * oc) * k, b = (fa * ob + fb * od) * k;
    const double c = (fc * oa + fd * oc) * k, d = (fc * ob + fd * od) * k;
    const double tx = (fillMatrix.tx * oa + fillMatrix.ty * oc + object.tx) * k;
    const double ty = (fillMatrix.tx * ob + fillMatrix.ty * od + object.ty) * k;
    double ia, ib = 0, ic = 0, id;
    if (b == 0 && c == 0) {
        if (a == 0 || d == 0)
            return MATRIX{};
        ia = 1 / a;
        id = 1 / d;
    } else {
        const double det = a * d - b * c;
        if (det == 0)
            return MATRIX{};
        ia = d / det;
        ib = -b / det;
        ic = -c / det;
        id = a / det;
    }
    const double values[6] = {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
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
    out.tx = shiftedLeft(out.tx, 16);
    out.ty = shiftedLeft(out.ty, 16);
    dst.tx = shiftedLeft(dst.tx, 16);
    dst.ty = shiftedLeft(dst.ty, 16);
    MATRIX::concat(out, dst, out);
    return out;
}

// out (16.16 translations), then a cell in device units and a scale to
// pixels, inverted in floats.
MATRIX cellInverseInFloats(const MATRIX& out, const MATRIX& cellMatrix, int32_t factor)
{
    FloatMatrix cell = FloatMatrix::fromMatrix(cellMatrix);
    cell.tx *= kOne16;
    cell.ty *= kOne16;
    const float k = 1.0f / static_cast<float>(factor);
    const FloatMatrix pixels{k, 0, 0, k, 0, 0};
    const FloatMatrix inverse =
        FloatMatrix::concat(FloatMatrix::concat(FloatMatrix::fromMatrix(out), cell), pixels).inverted();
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
    if (spread) {
        m.tx = wrap(int64_t{m.tx} * 255);
        m.ty = wrap(int64_t{m.ty} * 255);
    } else {
        m.tx = shiftedLeft(m.tx, 8);
        m.ty = shiftedLeft(m.ty, 8);
    }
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
    fill.setKind(RColor::kGradient);
    GradientFill& record = *fill.gradient();
    record.type = type;
    record.cachedRamp = nullptr;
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
    if (owner && owner->aborting())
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
    MATRIX dst = deviceUnits ? m_parser.matrix() : pixelMatrix(m_parser.matrix(), factor, player);
    dst.tx = shiftedLeft(dst.tx, 8);
    dst.ty = shiftedLeft(dst.ty, 8);
    scaleGradientTranslation(out, spread);
    MATRIX::concat(out, dst, out);
    if (cellMatrix && cellAfter) {
        MATRIX cell = *cellMatrix;
        scaleGradientTranslation(cell, spread);
        MATRIX::concat(out, cell, out);
    }
    if (deviceUnits)
        out = pixelMatrix(out, factor, player);
    MATRIX::invert(out, record.deviceToGradient, player);
    finishInverse(record.deviceToGradient);
}

void FillBuilder::buildBitmapMatrix(RColor& fill, const MATRIX* cellMatrix, bool cellAfter)
{
    BitmapFill& record = *fill.bitmapFill();
    const int32_t factor = m_parser.rasterContext->factor();
    MATRIX inverse;
    if (!cellMatrix && swfVersion() >= kDoubleInverseVersion && MATRIX::playerUsesFloat(moviePlayer()))
        inverse = deviceInverse(m_parser.matrix(), record.fillMatrix, factor);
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
    const MATRIX dst = deviceUnits ? m_parser.matrix() : pixelMatrix(m_parser.matrix(), factor, player);
    MATRIX out = fillMatrix;
    if (cellMatrix && !cellAfter)
        MATRIX::concatFloat(out, *cellMatrix, out, false);
    out = productInSixteenths(out, dst, MATRIX::playerUsesFloat(player));
    if (cellMatrix && cellAfter && version >= kFloatCellVersion)
        return cellInverseInFloats(out, *cellMatrix, factor);
    if (cellMatrix && cellAfter) {
        MATRIX cell = *cellMatrix;
        cell.tx = shiftedLeft(cell.tx, 16);
        cell.ty = shiftedLeft(cell.ty, 16);
        MATRIX::concatFloat(out, cell, out, false);
    }
    if (version >= kDeviceUnitVersion)
        out = pixelMatrix(out, factor, player);
    MATRIX inverse;
    MATRIX::invert(out, inverse, player);
    return inverse;
}

} // namespace coreplayer
