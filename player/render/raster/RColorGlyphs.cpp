// Glyph run fills: a text object's glyph images composited over the spans
// that its area's edges give, grey (kind 4) or LCD (kind 3).

#include <memory>
#include <new>

#include "player/render/raster/GlyphRowPainter.h"
#include "player/render/raster/GlyphRunList.h"
#include "player/render/raster/RColor.h"
#include "player/render/raster/RasterContext.h"

namespace coreplayer {

// The list, and a row painter for each band and one for the main context:
// painters keep the row they gathered, so bands on several threads need
// their own. Each is made on first use on its own thread and dropped when
// the fill is prepared again, as its entries may have changed.
struct GlyphRunFill {
    static constexpr int32_t kMainPainter = RColor::kMaxBands;

    std::unique_ptr<GlyphRunList> list;
    std::unique_ptr<GlyphRowPainter> painters[RColor::kMaxBands + 1];

    GlyphRowPainter* painterFor(const RasterContext& context)
    {
        const int32_t band = context.bandIndex();
        std::unique_ptr<GlyphRowPainter>& painter =
            painters[band >= 0 && band < RColor::kMaxBands ? band : kMainPainter];
        if (!painter)
            painter.reset(new (std::nothrow) GlyphRowPainter(*list));
        return painter.get();
    }
    void dropPainters()
    {
        for (std::unique_ptr<GlyphRowPainter>& painter : painters)
            painter.reset();
    }
};

void RColor::setGlyphRun(GlyphRunList* list, bool lcd)
{
    // Through the solid kind, so that a run this fill held goes first.
    setKind(kSolid);
    auto* record = new (std::nothrow) GlyphRunFill;
    if (!record) {
        delete list;
        becomeInvisibleSolid();
        return;
    }
    setKind(lcd ? kGlyphsLcd : kGlyphsGrey);
    record->list.reset(list);
    m_kindData = record;
    // The colour field of a pixel only partly inside the text's area adds
    // nothing: the area is whole pixels.
    m_color = WidePixel{};
    m_blend = kTransparent;
}

GlyphRunList* RColor::glyphRun() const
{
    return isGlyphKind(m_kind) && m_kindData ? static_cast<GlyphRunFill*>(m_kindData)->list.get() : nullptr;
}

void RColor::prepareGlyphRun()
{
    auto* record = static_cast<GlyphRunFill*>(m_kindData);
    if (!record || !record->list)
        return;
    record->dropPainters();
    m_blendRun = m_kind == kGlyphsLcd ? glyphLcdBlendRun : glyphGreyBlendRun;
    m_blend = kTransparent;
}

void RColor::deleteGlyphRunRecord()
{
    delete static_cast<GlyphRunFill*>(m_kindData);
    m_kindData = nullptr;
}

void RColor::glyphGreyBlendRun(RColor& fill, int32_t x0, int32_t x1, WidePixel* buffer)
{
    if (GlyphRowPainter* painter = static_cast<GlyphRunFill*>(fill.m_kindData)->painterFor(*fill.m_context))
        painter->compositeGrey(fill.m_context->row().rowY, x0, x1, buffer);
}

void RColor::glyphLcdBlendRun(RColor& fill, int32_t x0, int32_t x1, WidePixel* buffer)
{
    if (GlyphRowPainter* painter = static_cast<GlyphRunFill*>(fill.m_kindData)->painterFor(*fill.m_context))
        painter->compositeLcd(fill.m_context->row().rowY, x0, x1, buffer);
}

} // namespace coreplayer
