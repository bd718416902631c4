/*
 * Draws rectangles, line segments and coverage masks through cairo into pixels the caller owns.
 * The caller's memory is used directly, so it must outlive the context, and flush must come before
 * the pixels are read elsewhere. Clip and translation live in the cairo context, while the two
 * colours are fields that each drawing call sets as cairo's source just before it paints.
 */
#include "host/coregraphics/BitmapDrawingContext.h"

#include <cairo.h>

namespace host {

std::unique_ptr<BitmapDrawingContext> BitmapDrawingContext::create(uint8_t* pixels, int32_t width, int32_t height,
                                                                   int32_t rowBytes, PixelKind kind)
{
    if (!pixels || width <= 0 || height <= 0)
        return nullptr;
    // Both formats take 32 bits a pixel; RGB24 ignores the top byte, and ARGB32 holds colours
    // already multiplied by alpha.
    const cairo_format_t format = kind == PixelKind::kOpaque32 ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32;
    cairo_surface_t* surface = cairo_image_surface_create_for_data(pixels, format, width, height, rowBytes);
    // cairo returns an error object and not null, for example for a row length that is not a
    // multiple of four, so the status must be asked. The error object may be destroyed like any
    // other.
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
    // The device's contexts stroke one pixel wide until told otherwise.
    cairo_set_line_width(cr, 1.0);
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
    // Finishing completes pending drawing and lets go of the caller's pixels, even if something
    // else still held a reference to the surface.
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
    // Narrows the clip in force and never widens it: 0 to 10 followed by 5 to 15 leaves 5 to 10.
    // Only resetClip or restore opens it again.
    cairo_clip(m_cairo);
}

void BitmapDrawingContext::resetClip() { cairo_reset_clip(m_cairo); }

void BitmapDrawingContext::setFillColor(double red, double green, double blue, double alpha)
{
    // Fill and stroke are kept apart here because cairo has a single source for both.
    m_fill[0] = red;
    m_fill[1] = green;
    m_fill[2] = blue;
    m_fill[3] = alpha;
}

void BitmapDrawingContext::setStrokeColor(double red, double green, double blue, double alpha)
{
    m_stroke[0] = red;
    m_stroke[1] = green;
    m_stroke[2] = blue;
    m_stroke[3] = alpha;
}

void BitmapDrawingContext::translate(double x, double y)
{
    cairo_translate(m_cairo, x, y);
}

void BitmapDrawingContext::fillRect(double x, double y, double width, double height)
{
    cairo_set_source_rgba(m_cairo, m_fill[0], m_fill[1], m_fill[2], m_fill[3]);
    cairo_rectangle(m_cairo, x, y, width, height);
    cairo_fill(m_cairo);
}

void BitmapDrawingContext::strokeSegment(double x1, double y1, double x2, double y2)
{
    cairo_set_source_rgba(m_cairo, m_stroke[0], m_stroke[1], m_stroke[2], m_stroke[3]);
    cairo_move_to(m_cairo, x1, y1);
    cairo_line_to(m_cairo, x2, y2);
    // The line is centred on the segment: at width 1, a vertical one at x = 3 half covers columns
    // 2 and 3, and one at 3.5 fills column 3.
    cairo_stroke(m_cairo);
}

void BitmapDrawingContext::fillMask(int32_t x, int32_t y, const uint8_t* coverage, int32_t width, int32_t height,
                                    int32_t rowBytes)
{
    if (!coverage || width <= 0 || height <= 0)
        return;
    // cairo only reads the image; it wants a writable pointer all the same.
    cairo_surface_t* mask = cairo_image_surface_create_for_data(const_cast<uint8_t*>(coverage), CAIRO_FORMAT_A8,
                                                                width, height, rowBytes);
    // If cairo refuses the mask's row length, nothing is drawn.
    if (cairo_surface_status(mask) == CAIRO_STATUS_SUCCESS) {
        cairo_set_source_rgba(m_cairo, m_fill[0], m_fill[1], m_fill[2], m_fill[3]);
        // The coverage scales the fill colour's alpha: 255 paints it in full, 0 leaves the pixel
        // alone. The position follows the current translation.
        cairo_mask_surface(m_cairo, mask, x, y);
    }
    cairo_surface_destroy(mask);
}

void BitmapDrawingContext::flush()
{
    cairo_surface_flush(m_surface);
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
