#include <memory>

#include "player/display/DisplayList.h"
#include "player/display/SObject.h"
#include "player/gpu/GpuDrawing.h"
#include "player/render/raster/GlyphRunList.h"
#include "player/text/device/DrawingContext.h"
#include "player/text/field/RichEditField.h"
#include "player/text/glyph/SGlyphfieldRenderer.h"

namespace coreplayer {

void RichEditField::drawWithGpu(RasterContext* context, GpuDrawing& gpu)
{
    if (!m_owner)
        return;
    if (usesOutlines())
        drawOutlinesWithGpu(context, gpu);
    else
        drawDeviceTextWithGpu();
}

// Glyphs become meshes the renderer keeps on the font, or, drawn by the
// glyph renderer, images the renderer's atlas draws at the end of the
// field; on the GPU a field takes the glyph renderer whatever its
// anti-aliasing asks, where the glyph renderer can draw it. A field with
// nothing to scroll sideways is not clipped.
void RichEditField::drawOutlinesWithGpu(RasterContext* context, GpuDrawing& gpu)
{
    m_device->setDrawTarget(nullptr, nullptr, context);
    SGlyphfieldRenderer* run = nullptr;
    bool marked = false;
    {
        DeviceBracket bracket(*m_device);
        updateDeviceMatrix();
        marked = markForGlyphRenderer();
        run = glyphRunForDrawing();
        if (m_flags & (kBorder | kBackground))
            m_device->drawFrame(m_fieldBounds.xmin, m_fieldBounds.ymin, m_fieldBounds.xmax, m_fieldBounds.ymax,
                                borderColor, backgroundColor, m_flags & kBorder, m_flags & kBackground);
        const bool clipped = maxScrollH() != 0;
        if (clipped)
            m_device->pushGpuClip(m_layoutRect);
        m_device->setGlyphRun(run);
        if (!(m_flags & kNoRedrawOnEdit))
            drawVisibleLines();
        m_device->setGlyphRun(nullptr);
        if (clipped)
            m_device->popGpuClip();
    }
    if (marked)
        unmarkForGlyphRenderer();
    m_device->setDrawTarget(nullptr, nullptr, nullptr);
    if (!run || ownerIsClipLayer())
        return;
    SRECT pixels;
    if (std::unique_ptr<GlyphRunList> glyphs = run->takeRun(pixels))
        glyphs->drawWithGpu(gpu.glyphQuads());
}

bool RichEditField::markForGlyphRenderer()
{
    if (ownerUsesAdvancedAntiAliasing(DisplayList::getAntialiasFactor(displayList(), m_player)))
        return false;
    m_owner->ensureOwnAux().auxFlags |= AuxiliaryFields::kForcesGlyphRenderer;
    updateGlyphfield();
    return true;
}

void RichEditField::unmarkForGlyphRenderer()
{
    m_owner->ensureOwnAux().auxFlags &= ~AuxiliaryFields::kForcesGlyphRenderer;
}

// Each run is drawn once into the field's cached surface, kept as a
// texture and drawn from it while it stays; the runs are cut to the
// field's bounds on the device.
void RichEditField::drawDeviceTextWithGpu()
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
    SRECT bounds;
    MATRIX::transformRect(m_deviceMatrix, m_fieldBounds, bounds);
    m_device->setDeviceBounds(bounds);
    std::unique_ptr<DrawingContext> drawing(DrawingContext::create(m_bitmapCache.get(), nullptr));
    if (!drawing)
        return;
    m_device->beginDraw(drawing.get());
    if (m_flags & (kBorder | kBackground))
        m_device->drawFrame(frame.xmin, frame.ymin, frame.xmax, frame.ymax, borderColor, backgroundColor,
                            m_flags & kBorder, m_flags & kBackground);
    if (!(m_flags & kNoRedrawOnEdit) && !m_layoutRect.isEmpty()) {
        m_device->pushGpuClip(m_layoutRect);
        drawVisibleLines();
        m_device->popGpuClip();
    }
    m_device->endDraw();
}

} // namespace coreplayer
