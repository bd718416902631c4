#include "player/render/raster/RColor.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "player/geom/ColorTransform.h"
#include "player/render/raster/BlendModes.h"
#include "player/render/raster/LayerStack.h"
#include "player/render/raster/PixelRows.h"
#include "player/render/raster/RasterContext.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

namespace {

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

int32_t bytesPerDestinationPixel(int32_t kind)
{
    return kind == kDestination555 ? 2 : kind == kDestinationOpaque32 || kind == kDestinationAlpha32 ? 4 : 0;
}

// The address of pixel x of the context's row, null outside the buffer.
uint8_t* destinationPixel(RasterContext& context, int32_t x, int32_t bytes)
{
    RasterRowState& row = context.row();
    if (!row.rowPointer || bytes == 0)
        return nullptr;
    uint8_t* at = row.rowPointer + (int64_t(row.pixelXOffset) + x) * bytes;
    const uint8_t* end = row.pixels + int64_t(row.rowBytes) * row.surfaceHeight;
    return at >= row.pixels && at + bytes <= end ? at : nullptr;
}

} // namespace

RColor::RColor() = default;

RColor::~RColor()
{
    releasePrepared();
    freeKindData();
    setLayerStack(nullptr);
}

void RColor::setKind(uint8_t kind)
{
    if (kind == m_kind)
        return;
    if (kind == kClear)
        m_savedKind = m_kind;
    m_kind = kind;
}

void RColor::setSolid(const ColorTransform* transform, int32_t red, int32_t green, int32_t blue, int32_t alpha)
{
    setKind(kSolid);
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

void RColor::installNothing()
{
    m_drawRun = drawNothing;
    m_blendRun = blendNothing;
    m_pixelColor = clearPixel;
}

void RColor::prepare(RasterContext* context)
{
    if (prepared())
        return;
    m_context = context;
    installNothing();
    if (!context || !context->hasDestination())
        return;
    switch (m_kind) {
    case kSolid:
        prepareSolid();
        break;
    case kClear:
        prepareClear();
        break;
    case kClip:
        break;
    default:
        return;
    }
    m_flags |= kPreparedFlag;
    m_positionKey = kNoPosition;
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
    if (stack != m_layerStack)
        delete m_layerStack;
    m_layerStack = stack;
}

void RColor::releasePrepared()
{
    if (!prepared())
        return;
    m_flags &= uint8_t(~kPreparedFlag);
    TVgc::systemFree(m_solid);
    m_solid = nullptr;
    setLayerStack(nullptr);
    m_context = nullptr;
    installNothing();
}

void RColor::freeKindData()
{
    TVgc::systemFree(m_bounds);
    m_bounds = nullptr;
}

RColor::Bounds& RColor::bounds()
{
    if (!m_bounds)
        m_bounds = new (TVgc::systemAlloc(sizeof(Bounds))) Bounds();
    return *m_bounds;
}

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

// With a blend mode the colour first passes the tables of the fill's groups
// that apply at the level being composited.
void RColor::blendSolidRun(RColor& fill, int32_t x0, int32_t x1, WidePixel* buffer)
{
    const int32_t count = x1 - x0;
    if (fill.m_blend <= kTransparent) {
        blendOverConstant(fill.m_color, buffer, count);
        return;
    }
    WidePixel color = fill.m_color;
    if (fill.m_layerStack)
        fill.m_layerStack->applyTables(&color, 1);
    blendSpanWithMode(&color, buffer, count, fill.m_blend, true);
}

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

void RColor::blendClearRun(RColor&, int32_t x0, int32_t x1, WidePixel* buffer)
{
    std::fill_n(buffer, std::max(x1 - x0, 0), WidePixel{});
}

void RColor::clearColor(RColor& fill, int32_t)
{
    fill.m_color = WidePixel{};
}

} // namespace coreplayer
