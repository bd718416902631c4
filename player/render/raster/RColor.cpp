/*
 * Takes a fill from set-up to release. A setter picks the kind and fills its colour and record,
 * prepare binds the fill to a raster context and installs the functions its runs go through, and
 * releasePrepared undoes that but leaves the kind in place. Solid and clear runs are painted here.
 * A band paints with a copy from forBand that shares the fill's solid pattern and, except for
 * shaders, its record, so both must outlive the copies.
 */
#include "player/render/raster/RColor.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "player/geom/ColorTransform.h"
#include "player/render/bitmap/SBitmapCore.h"
#include "player/render/raster/BlendModes.h"
#include "player/render/raster/FillRecords.h"
#include "player/render/raster/LayerStack.h"
#include "player/render/raster/PixelRows.h"
#include "player/render/raster/RasterContext.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

namespace {

// The multiplier is fixed point with 256 as one, and the offset is added after scaling. A value of
// 200 with multiplier 128 and offset 10 gives 25600 >> 8 = 100, then 110. Clamping lets callers
// pack the result into a byte.
int32_t transformChannel(int32_t value, const ColorTransform::Pair& pair)
{
    return std::clamp((value * pair.multiplier >> 8) + pair.offset, 0, 255);
}

bool isIdentityTransform(const ColorTransform& t)
{
    for (const ColorTransform::Pair* pair : {&t.alpha, &t.red, &t.green, &t.blue}) {
        if (pair->multiplier != 256 || pair->offset != 0)
            return false;
    }
    return true;
}

// The memory goes back through systemFree, which runs no destructor, so a record must not rely on
// one to release anything.
template <typename Record>
void* newRecord()
{
    return new (TVgc::systemAlloc(sizeof(Record))) Record();
}

// Errs towards transparent: multiplier 128 with offset 255 still maps alpha 255 to 255, yet counts
// as lowering.
bool isAlphaLowering(const ColorTransform& t)
{
    return t.alpha.multiplier < 256 || t.alpha.offset < 0;
}

uint32_t transformStraightArgb(uint32_t argb, const ColorTransform& t)
{
    const uint32_t alpha = uint32_t(transformChannel(int32_t(argb >> 24), t.alpha));
    const uint32_t red = uint32_t(transformChannel(int32_t(argb >> 16 & 0xff), t.red));
    const uint32_t green = uint32_t(transformChannel(int32_t(argb >> 8 & 0xff), t.green));
    const uint32_t blue = uint32_t(transformChannel(int32_t(argb & 0xff), t.blue));
    return alpha << 24 | red << 16 | green << 8 | blue;
}

int32_t bytesPerDestinationPixel(int32_t kind)
{
    return kind == kDestination555 ? 2 : kind == kDestinationOpaque32 || kind == kDestinationAlpha32 ? 4 : 0;
}

// The address of pixel x of the context's row, null outside the buffer.
uint8_t* destinationPixel(RasterContext& context, int32_t x, int32_t bytes)
{
    RasterRowState& row = context.row();
    if (!row.pixels || bytes == 0)
        return nullptr;
    // Summed in 64 bits and checked before a pointer is formed. With pixelXOffset 10, x 5 and 4
    // bytes a pixel, the pixel starts 60 bytes past rowOffset, and its last byte must be mapped
    // too.
    const int64_t at = row.rowOffset + (int64_t(row.pixelXOffset) + x) * bytes;
    return at >= 0 && at + bytes <= row.mappedBytes ? row.pixels + at : nullptr;
}

} // namespace

RColor::RColor() = default;

RColor::~RColor()
{
    // Comes first because it needs the kind and record that freeKindData frees. It returns early
    // for an unprepared fill, whose layer stack is therefore released below.
    releasePrepared();
    freeKindData();
    setLayerStack(nullptr);
}

RColor* RColor::forBand(RasterContext& context)
{
    const int32_t band = context.bandIndex();
    // A copy returns itself, and an index outside 0..14 gets the fill itself. Each band fills only
    // the slot of its own index.
    if (band < 0 || band >= kMaxBands || m_isBandCopy)
        return this;
    if (!m_bandCopies[band])
        m_bandCopies[band] = makeBandCopy(context);
    return m_bandCopies[band];
}

// The functions, flags and pattern are taken as they stand, so the fill must be prepared before
// and later changes do not reach the copy. The position key keeps its initial kNoPosition, as the
// parent's colour may belong to another pixel.
RColor* RColor::makeBandCopy(RasterContext& band)
{
    auto* copy = new (band.tempAlloc().alloc(sizeof(RColor), false)) RColor();
    copy->m_isBandCopy = true;
    copy->m_depthKey = m_depthKey;
    // The main thread may be writing a clear fill's colour field while a
    // band copies it; it only ever holds zero. A shader fill's holds the
    // last pixel the main part ran, which a band computes again.
    copy->m_color = m_kind == kClear || m_kind == kShader ? WidePixel{} : m_color;
    copy->m_context = &band;
    copy->m_blend = m_blend;
    copy->m_kind = m_kind;
    copy->m_flags = m_flags;
    copy->m_savedKind = m_savedKind;
    copy->m_drawRun = m_drawRun;
    copy->m_blendRun = m_blendRun;
    copy->m_pixelColor = m_pixelColor;
    copy->m_solid = m_solid;
    copy->m_kindData = m_kind == kShader && m_kindData ? shaderBandRecord(band) : m_kindData;
    copy->m_layerStack = m_layerStack ? m_layerStack->cloneInto(band.tempAlloc()) : nullptr;
    copy->m_clipChain = m_clipChain ? m_clipChain->forBand(band) : nullptr;
    return copy;
}

// The copies live in their bands' temporary memory, which owns them and
// everything they made.
void RColor::clearBandCopies()
{
    std::fill_n(m_bandCopies, kMaxBands, nullptr);
}

void RColor::setKind(uint8_t kind)
{
    // Setting the same kind again keeps the record and its contents. It also stops a second switch
    // to clear from saving clear as the kind to restore.
    if (kind == m_kind)
        return;
    // Must precede the change of m_kind, which decides how the old record is freed.
    freeKindRecord();
    if (kind == kClear)
        m_savedKind = m_kind;
    m_kind = kind;
    switch (kind) {
    case kGradient:
        m_kindData = newRecord<GradientFill>();
        break;
    case kBitmap:
        m_kindData = newRecord<BitmapFill>();
        break;
    case kShader:
        m_kindData = newRecord<ShaderFill>();
        break;
    case kTriangleBitmap:
        m_kindData = newRecord<TriangleBitmapFill>();
        break;
    default:
        break;
    }
}

// The kind check guards the cast, since m_kindData is untyped and holds whatever record the
// current kind made.
GradientFill* RColor::gradient() const
{
    return m_kind == kGradient ? static_cast<GradientFill*>(m_kindData) : nullptr;
}

BitmapFill* RColor::bitmapFill() const
{
    return m_kind == kBitmap ? static_cast<BitmapFill*>(m_kindData) : nullptr;
}

ShaderFill* RColor::shaderFill() const
{
    return m_kind == kShader ? static_cast<ShaderFill*>(m_kindData) : nullptr;
}

TriangleBitmapFill* RColor::triangleFill() const
{
    return m_kind == kTriangleBitmap ? static_cast<TriangleBitmapFill*>(m_kindData) : nullptr;
}

// The transform is applied to the record's copy of the stops, so the caller's stay unchanged. The
// focal field's low 9 bits are sign-extended: 255 stays 255, 256 becomes -256 and 511 becomes -1.
void RColor::setGradient(const ColorTransform* transform, bool linear, uint8_t mode, int32_t focalField,
                         const MATRIX& matrix, const GradientStops& stops)
{
    m_color = WidePixel{0, 0, 255, 255};
    GradientFill& record = gradientForSetUp();
    record.mode = mode;
    // A signed 9-bit field.
    record.focalPoint = int16_t(int32_t(uint32_t(focalField) << 23) >> 23);
    if (focalField != 0 || (!linear && (mode & GradientFill::kSpreadMask) != 0))
        record.type = GradientFill::kFocalRadial;
    else
        record.type = linear ? GradientFill::kLinear : GradientFill::kRadial;
    record.fillMatrix = matrix;
    record.stops = stops;
    record.stops.count = uint8_t(std::min<int32_t>(stops.count, GradientStops::kMaxStops));
    const bool transforms = transform && !isIdentityTransform(*transform);
    // Opaque until a stop shows otherwise, tested on the transformed colour; with no stops it
    // stays opaque.
    m_blend = kOpaque;
    for (int32_t i = 0; i < record.stops.count; ++i) {
        if (transforms)
            record.stops.colors[i] = transformStraightArgb(record.stops.colors[i], *transform);
        if (record.stops.colors[i] >> 24 != 255)
            m_blend = kTransparent;
    }
}

GradientFill& RColor::gradientForSetUp()
{
    setKind(kGradient);
    // setKind keeps the record of a fill that is already a gradient, so the old ramp has to be
    // given back here.
    releaseGradient();
    return *gradient();
}

void RColor::setBitmap(const ColorTransform* transform, SBitmapCore* core, const MATRIX& matrix, bool clipped,
                       bool smoothed)
{
    m_color = WidePixel{};
    m_blend = kTransparent;
    if (!core || core->width() == 0 || core->height() == 0) {
        becomeInvisibleSolid();
        return;
    }
    setKind(kBitmap);
    BitmapFill& record = *bitmapFill();
    record.fillMatrix = matrix;
    record.core = core;
    record.fillType = uint8_t(BitmapFill::kFillTypeBase | (clipped ? BitmapFill::kClipped : 0) |
                              (smoothed ? 0 : BitmapFill::kNotSmoothed));
    record.transform = transform ? *transform : ColorTransform{};
    m_blend = core->hasAlpha() || (transform && isAlphaLowering(*transform)) ? kTransparent : kOpaque;
}

// Frees the former kind's record, so a reference to it must not be used after this call.
void RColor::becomeInvisibleSolid()
{
    setKind(kSolid);
    m_color = WidePixel{};
    m_blend = kTransparent;
}

void RColor::setSolid(const ColorTransform* transform, int32_t red, int32_t green, int32_t blue, int32_t alpha)
{
    setKind(kSolid);
    // The transform expects straight channels, so it precedes premultiplication. Alpha 255 with
    // multiplier 128 becomes 127, and an untransformed red of 200 is then stored as 128 * 200 >> 8
    // = 100.
    if (transform && !isIdentityTransform(*transform)) {
        red = transformChannel(red, transform->red);
        green = transformChannel(green, transform->green);
        blue = transformChannel(blue, transform->blue);
        alpha = transformChannel(alpha, transform->alpha);
    }
    if (alpha >= 255) {
        m_blend = kOpaque;
        alpha = 255;
    } else {
        m_blend = kTransparent;
        red = (alpha + 1) * red >> 8;
        green = (alpha + 1) * green >> 8;
        blue = (alpha + 1) * blue >> 8;
    }
    m_color = WidePixel{uint16_t(blue), uint16_t(green), uint16_t(red), uint16_t(alpha)};
}

// Keeps the three pointers non-null, so runs can be called on an unprepared fill and paint
// nothing.
void RColor::installNothing()
{
    m_drawRun = drawNothing;
    m_blendRun = blendNothing;
    m_pixelColor = clearPixel;
}

void RColor::prepare(RasterContext* context)
{
    // A prepared fill stays bound to its context; releasePrepared must come before preparing it
    // for another.
    if (prepared())
        return;
    m_context = context;
    installNothing();
    if (!context || !context->hasDestination())
        return;
    // A bitmap fill with nothing to sample becomes a solid fill here.
    if (m_kind == kBitmap)
        prepareBitmap();
    else if (m_kind == kTriangleBitmap)
        prepareTriangle();
    // Reads the kind afresh: the bitmap step may have made the fill solid, which then needs
    // prepareSolid.
    switch (m_kind) {
    case kSolid:
        prepareSolid();
        break;
    case kGradient:
        prepareGradient();
        break;
    case kShader:
        prepareShader();
        break;
    case kClear:
        prepareClear();
        break;
    case kGlyphsLcd:
    case kGlyphsGrey:
        prepareGlyphRun();
        break;
    // Bitmaps and triangles were handled above; a clip keeps the do-nothing functions but still
    // counts as prepared.
    case kBitmap:
    case kTriangleBitmap:
    case kClip:
        break;
    default:
        return;
    }
    m_flags |= kPreparedFlag;
    m_positionKey = kNoPosition;
}

// Matches the functions already installed, so the swap works only after prepare. A solid fill
// needs none, as blendSolidRun reads m_blend on each run. Band copies take both values when made,
// so this must happen before them.
void RColor::useTransparentRuns()
{
    m_blend = kTransparent;
    if (m_blendRun == bitmapSpan || m_blendRun == bitmapBlendRunUnscaled)
        m_blendRun = bitmapBlendRun;
    else if (m_blendRun == triangleSpan)
        m_blendRun = triangleBlendRun;
    else if (m_blendRun == gradientSpan)
        m_blendRun = gradientBlendRun;
}

void RColor::prepareSolid()
{
    m_solid = new (TVgc::systemAlloc(sizeof(SolidColor))) SolidColor();
    uint32_t word;
    argbFromWidePixels(&word, &m_color, 1);
    // A 16-bit destination always gets the dithered pattern.
    m_solid->prepare(word);
    m_drawRun = drawSolidRun;
    m_blendRun = blendSolidRun;
    m_pixelColor = clearPixel;
}

void RColor::prepareClear()
{
    m_drawRun = clearRun;
    m_blendRun = blendClearRun;
    m_pixelColor = clearColor;
}

void RColor::setLayerStack(LayerStack* stack)
{
    // The fill takes ownership; the comparison keeps a stack that is set twice from being deleted
    // while in use.
    if (stack != m_layerStack)
        delete m_layerStack;
    m_layerStack = stack;
}

// The kind must still be the one prepared, because it picks the release step. The layer stack goes
// too and must be set again before the next use.
void RColor::releasePrepared()
{
    if (!prepared())
        return;
    m_flags &= uint8_t(~kPreparedFlag);
    // Copies point at the pattern and record released below, so no band may still be painting.
    clearBandCopies();
    if (m_kind == kBitmap)
        releaseBitmap();
    else if (m_kind == kTriangleBitmap)
        releaseTriangle();
    else if (m_kind == kGradient)
        releaseGradient();
    else if (m_kind == kShader)
        releaseShader();
    TVgc::systemFree(m_solid);
    m_solid = nullptr;
    setLayerStack(nullptr);
    m_context = nullptr;
    installNothing();
}

// A gradient set up anew while prepared gives its ramp back first.
void RColor::freeKindRecord()
{
    if (!m_isBandCopy)
        releaseGradient();
    if (isGlyphKind(m_kind)) {
        deleteGlyphRunRecord();
        return;
    }
    TVgc::systemFree(m_kindData);
    m_kindData = nullptr;
}

// The bounds outlast a change of kind, since setKind frees only the record.
void RColor::freeKindData()
{
    freeKindRecord();
    TVgc::systemFree(m_bounds);
    m_bounds = nullptr;
}

RColor::Bounds& RColor::bounds()
{
    if (!m_bounds)
        m_bounds = new (TVgc::systemAlloc(sizeof(Bounds))) Bounds();
    return *m_bounds;
}

// Returns at once for a solid fill, whose colour field is already right. A fill switched to clear
// while it still has this function and a context writes zero bytes to the destination pixel.
void RColor::clearPixel(RColor& fill, int32_t x)
{
    if (fill.m_kind != kClear || !fill.m_context)
        return;
    const int32_t bytes = bytesPerDestinationPixel(fill.m_context->surfaceFormat());
    if (uint8_t* at = destinationPixel(*fill.m_context, x, bytes))
        std::memset(at, 0, size_t(bytes));
}

void RColor::drawSolidRun(RColor& fill, int32_t x0, int32_t x1, uint32_t writerFlags)
{
    RasterRowState& row = fill.m_context->row();
    if (SolidFiller filler = solidFillerFor(row.surfaceFormat))
        filler(row, *fill.m_solid, x0, x1, writerFlags & kWriteForceOpaque);
}

// Inside a layer group the colour first passes the tables of the fill's
// groups that apply at the level being composited, whatever the mode: a
// group in normal mode still has its colour transform.
void RColor::blendSolidRun(RColor& fill, int32_t x0, int32_t x1, WidePixel* buffer)
{
    const int32_t count = x1 - x0;
    if (!fill.m_layerStack && fill.m_blend <= kTransparent) {
        blendOverConstant(fill.m_color, buffer, count);
        return;
    }
    // A local copy, so that the tables do not accumulate in m_color from run to run. One pixel is
    // enough because the colour is constant.
    WidePixel color = fill.m_color;
    if (fill.m_layerStack)
        fill.m_layerStack->applyTables(&color, 1);
    blendSpanWithMode(&color, buffer, count, fill.m_blend, true, fill.m_blendShader);
}

// Stops at the first pixel outside the buffer. An unknown surface format gives 0 bytes a pixel and
// so ends the run at once.
void RColor::clearRun(RColor& fill, int32_t x0, int32_t x1, uint32_t)
{
    const int32_t bytes = bytesPerDestinationPixel(fill.m_context->surfaceFormat());
    for (int32_t x = x0; x < x1; ++x) {
        uint8_t* at = destinationPixel(*fill.m_context, x, bytes);
        if (!at)
            break;
        std::memset(at, 0, size_t(bytes));
    }
}

// Replaces what lies below with transparent black instead of blending; a reversed run writes
// nothing.
void RColor::blendClearRun(RColor&, int32_t x0, int32_t x1, WidePixel* buffer)
{
    std::fill_n(buffer, std::max(x1 - x0, 0), WidePixel{});
}

void RColor::clearColor(RColor& fill, int32_t)
{
    fill.m_color = WidePixel{};
}

} // namespace coreplayer
