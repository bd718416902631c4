#include <new>

#include "player/core/player/CorePlayer.h"
#include "player/display/DisplayList.h"
#include "player/display/SObject.h"
#include "player/display/DrawingFillMatrix.h"
#include "player/display/RectangleEdges.h"
#include "player/render/bitmap/SBitmapCore.h"
#include "player/render/raster/RColor.h"
#include "player/render/raster/RasterContext.h"
#include "player/render/surface/HeapBitmapSurface.h"
#include "player/text/device/DrawingContext.h"
#include "player/text/field/RichEditField.h"
#include "player/text/field/TextBitmapSource.h"
#include "vm/gc/SpinLock.h"

namespace coreplayer {

namespace {

// The cached surfaces are the fields' own; the lock only guards their locks.
TVgc::SpinLock g_bitmapCacheLock;

} // namespace

// With a frame, the field's bounds in device pixels and the pixel the frame's
// right and bottom lines stand on; else the box the text is laid out in.
SRECT RichEditField::deviceTextArea(SRECT& frame) const
{
    if (!(m_flags & (kBorder | kBackground)))
        return m_layoutRect;
    MATRIX::transformRect(m_deviceMatrix, m_fieldBounds, frame);
    return SRECT{frame.xmin, frame.xmax + 1, frame.ymin, frame.ymax + 1};
}

// A surface of the area's size, the one of the last drawing while the size
// stays.
bool RichEditField::prepareBitmapCache(int32_t width, int32_t height)
{
    if (m_bitmapCache && m_bitmapCache->width() == width && m_bitmapCache->height() == height)
        return true;
    m_bitmapCore.reset();
    m_bitmapCache.reset();
    auto surface = std::unique_ptr<HeapBitmapSurface>(new (std::nothrow) HeapBitmapSurface(
        g_bitmapCacheLock, width, height, kPlatformPremultiplied32, kSurfaceCpuAddressable));
    if (!surface || !surface->createContext())
        return false;
    if (m_player) {
        auto* source = new (std::nothrow) TextBitmapSource(m_player->bitmapCache(), *surface, *this);
        if (!source)
            return false;
        surface->setAccountingItem(source);
        source->track();
    }
    m_bitmapCache = std::move(surface);
    return true;
}

void RichEditField::releaseBitmapCache()
{
    if (!m_bitmapCache)
        return;
    if (m_owner) {
        m_owner->releaseRenderData();
        m_owner->setDirty(SObject::kChanged);
    }
    m_bitmapCore.reset();
    m_bitmapCache.reset();
}

// The field drawn into the surface, whose corner shows the area's.
void RichEditField::drawIntoBitmapCache(const SRECT& area, const SRECT& frame)
{
    PlatformBitmap::fillRect(m_bitmapCache.get(), SRECT{0, m_bitmapCache->width(), 0, m_bitmapCache->height()}, 0);
    std::unique_ptr<DrawingContext> drawing(DrawingContext::create(m_bitmapCache.get(), nullptr, area.xmin, area.ymin));
    if (drawing)
        drawThrough(*drawing, frame);
}

void RichEditField::drawThrough(DrawingContext& drawing, const SRECT& frame)
{
    m_device->beginDraw(&drawing);
    if (m_flags & (kBorder | kBackground))
        m_device->drawFrame(frame.xmin, frame.ymin, frame.xmax, frame.ymax, borderColor, backgroundColor,
                            m_flags & kBorder, m_flags & kBackground);
    if (!(m_flags & kNoRedrawOnEdit) && !m_layoutRect.isEmpty()) {
        m_device->setClip(m_layoutRect.xmin, m_layoutRect.ymin, m_layoutRect.xmax, m_layoutRect.ymax);
        drawVisibleLines();
    }
    m_device->endDraw();
}

// The same drawing as the cached surface's, at the target's own pixels.
void RichEditField::drawDirect(CGBitmapSurface& target, const SRECT& clip)
{
    updateDeviceMatrix();
    if (!m_useDeviceMatrix || !drawsDeviceText())
        return;
    SRECT frame;
    const SRECT area = deviceTextArea(frame);
    if (area.isEmpty() || area.xmax <= area.xmin || area.ymax <= area.ymin)
        return;
    std::unique_ptr<DrawingContext> drawing(DrawingContext::create(&target, &clip));
    if (drawing)
        drawThrough(*drawing, frame);
}

void RichEditField::buildDeviceTextEdges(RasterContext* context, REdge*& edges, RColor*& fills)
{
    updateDeviceMatrix();
    if (!m_useDeviceMatrix || ownerIsClipLayer())
        return;
    SRECT frame;
    const SRECT area = deviceTextArea(frame);
    if (area.isEmpty() || area.xmax <= area.xmin || area.ymax <= area.ymin)
        return;
    if (!prepareBitmapCache(area.xmax - area.xmin, area.ymax - area.ymin))
        return;
    drawIntoBitmapCache(area, frame);
    if (!m_bitmapCore)
        m_bitmapCore = std::make_unique<SBitmapCore>();
    m_bitmapCore->initFromPlatformBitmap(m_bitmapCache.get(), m_bitmapCache->width(), m_bitmapCache->height());
    auto* fill = new (std::nothrow) RColor;
    if (!fill)
        return;
    // Bitmap pixels onto device pixels at the area's corner, then onto the
    // rasterizer's units.
    MATRIX atArea;
    atArea.tx = area.xmin;
    atArea.ty = area.ymin;
    fill->setBitmap(nullptr, m_bitmapCore.get(), atArea, true, false);
    const int32_t factor = context ? context->factor() : DisplayList::getAntialiasFactor(displayList(), m_player);
    MATRIX toRaster;
    MATRIX::setScaleFixed(factor * MATRIX::kOne, factor * MATRIX::kOne, toRaster);
    setBitmapFillMatrix(*fill, toRaster, nullptr, false, factor);
    fill->setDepthKey(1);
    fill->setNextInList(fills);
    fills = fill;
    if (context)
        fill->prepare(context);
    MATRIX identity;
    MATRIX::setIdentity(identity, m_player);
    const SRECT raster{area.xmin * factor, area.xmax * factor, area.ymin * factor, area.ymax * factor};
    buildRectangleEdges(raster, identity, fill, displayList(), &edges, nullptr, *m_player, nullptr);
}

} // namespace coreplayer
