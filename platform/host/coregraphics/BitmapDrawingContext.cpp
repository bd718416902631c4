/*
 * Lets cairo draw straight into pixels the caller owns, which must stay valid as long as the
 * context lives. create hands out an object only when both the surface and the cairo context are
 * usable, so the other methods do no checks.
 */
#include "platform/host/coregraphics/BitmapDrawingContext.h"

#include <cairo.h>

namespace host {

std::unique_ptr<BitmapDrawingContext> BitmapDrawingContext::create(uint8_t* pixels, int32_t width, int32_t height,
                                                                   int32_t rowBytes, PixelKind kind)
{
    if (!pixels || width <= 0 || height <= 0)
        return nullptr;
    // RGB24 also takes 32 bits a pixel but ignores the top byte; ARGB32 expects colours
    // premultiplied by alpha.
    const cairo_format_t format = kind == PixelKind::kOpaque32 ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32;
    cairo_surface_t* surface = cairo_image_surface_create_for_data(pixels, format, width, height, rowBytes);
    // Cairo reports failure, a bad stride included, through an error object and not null, so the
    // status is asked and the object still destroyed.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_t* cr = cairo_create(surface);
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        return nullptr;
    }
    return std::unique_ptr<BitmapDrawingContext>(new BitmapDrawingContext(surface, cr));
}

BitmapDrawingContext::BitmapDrawingContext(cairo_surface_t* surface, cairo_t* cairo)
    : m_surface(surface)
    , m_cairo(cairo)
{
}

BitmapDrawingContext::~BitmapDrawingContext()
{
    cairo_destroy(m_cairo);
    // Finishing ends cairo's use of the pixels even if another reference keeps the surface.
    cairo_surface_finish(m_surface);
    cairo_surface_destroy(m_surface);
}

void BitmapDrawingContext::save()
{
    cairo_save(m_cairo);
}

void BitmapDrawingContext::restore()
{
    cairo_restore(m_cairo);
}

void BitmapDrawingContext::clipToRect(int32_t x, int32_t y, int32_t width, int32_t height)
{
    cairo_rectangle(m_cairo, x, y, width, height);
    // Clips intersect: only restore widens the area again.
    cairo_clip(m_cairo);
}

int32_t BitmapDrawingContext::width() const
{
    return cairo_image_surface_get_width(m_surface);
}

int32_t BitmapDrawingContext::height() const
{
    return cairo_image_surface_get_height(m_surface);
}

} // namespace host
