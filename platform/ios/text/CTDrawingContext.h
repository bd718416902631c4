#pragma once

// The device's drawing context over a surface: its 2D context clipped to a
// rectangle of the surface, the clip given back when the context goes.

#include "player/geom/SRect.h"
#include "player/text/device/DrawingContext.h"

namespace host {
class BitmapDrawingContext;
}

namespace coreplayer {
class CGBitmapSurface;
}

namespace vyr {

class CTDrawingContext final : public coreplayer::DrawingContext {
public:
    // Without a clip, the surface's extent. The surface's pixel (0, 0) shows
    // the device pixel (originX, originY): a field's cached surface holds
    // only the field's area.
    CTDrawingContext(coreplayer::CGBitmapSurface* surface, const coreplayer::SRECT* clip, int32_t originX = 0,
                     int32_t originY = 0);
    ~CTDrawingContext() override;
    CTDrawingContext(const CTDrawingContext&) = delete;
    CTDrawingContext& operator=(const CTDrawingContext&) = delete;

    coreplayer::CGBitmapSurface* surface() const { return m_surface; }
    const coreplayer::SRECT& clip() const { return m_clip; }

    // Where the surface's pixels start in device pixels: at the context's
    // origin, moved to the region's corner for a surface over a region of a
    // larger one.
    int32_t originX() const;
    int32_t originY() const;

private:
    coreplayer::CGBitmapSurface* m_surface;
    int32_t m_originX;
    int32_t m_originY;
    coreplayer::SRECT m_clip;
    host::BitmapDrawingContext* m_graphics;
};

} // namespace vyr
