/*
 * Redraws a picture turned or mirrored into a new pixel buffer at the device's scale. The
 * orientation first picks a transform t in points, which maps the picture's w by h rectangle onto
 * the output rectangle. That transform is then set between a flip of the picture's rows and a flip
 * of the output, and cairo draws the source pixels through the combined matrix. The buffer drawn
 * into becomes the new PlatformImage's pixels.
 */
#include "host/uikit/ImageOrientation.h"

#include <cairo.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "host/coregraphics/BitmapDrawingContext.h"
#include "host/uikit/DeviceProfile.h"
#include "host/uikit/PlatformImage.h"

namespace host {

namespace {

// The system's affine transforms, each new step applied before the ones
// already in the matrix, as its transform functions compose them.
void translate(cairo_matrix_t& m, double x, double y) { cairo_matrix_translate(&m, x, y); }
void scale(cairo_matrix_t& m, double x, double y) { cairo_matrix_scale(&m, x, y); }
void rotate(cairo_matrix_t& m, double radians) { cairo_matrix_rotate(&m, radians); }

} // namespace

std::shared_ptr<const PlatformImage> imageRotatedToOrientation(const std::shared_ptr<const PlatformImage>& image,
                                                               int32_t orientation)
{
    if (!image || orientation < 0 || orientation > 7)
        return nullptr;
    if (orientation == PlatformImage::kUp)
        return image;
    const double pi = std::numbers::pi;
    // The picture's size in points.
    const double w = image->width() / image->scale();
    const double h = image->height() / image->scale();
    const bool turnsSideways = orientation == PlatformImage::kLeft || orientation == PlatformImage::kRight ||
                               orientation == PlatformImage::kLeftMirrored ||
                               orientation == PlatformImage::kRightMirrored;
    cairo_matrix_t t;
    cairo_matrix_init_identity(&t);
    switch (orientation) {
    case PlatformImage::kDown:
        // Steps take effect last to first: the half turn moves the picture to negative coordinates
        // and the translation brings it back, so (0, 0) lands on (w, h).
        translate(t, w, h);
        rotate(t, pi);
        break;
    case PlatformImage::kLeft:
        // The turn takes (x, y) to (y, -x), and adding w makes it (y, w - x), inside the h by w
        // output.
        translate(t, 0, w);
        rotate(t, -pi / 2);
        break;
    case PlatformImage::kRight:
        translate(t, h, 0);
        rotate(t, pi / 2);
        break;
    case PlatformImage::kUpMirrored:
        translate(t, w, 0);
        scale(t, -1, 1);
        break;
    case PlatformImage::kDownMirrored:
        translate(t, 0, h);
        scale(t, 1, -1);
        break;
    case PlatformImage::kLeftMirrored:
        translate(t, h, w);
        scale(t, -1, 1);
        rotate(t, -pi / 2);
        break;
    default:
        // Only kRightMirrored gets here: (x, y) turns to (-y, x) and then mirrors to (y, x), which
        // is already in range, so no translation is needed.
        scale(t, -1, 1);
        rotate(t, pi / 2);
        break;
    }
    const double deviceScale = DeviceProfile::current().scale;
    const double outWidth = turnsSideways ? h : w;
    const double outHeight = turnsSideways ? w : h;
    const int32_t pixelsWide = int32_t(std::lround(outWidth * deviceScale));
    const int32_t pixelsHigh = int32_t(std::lround(outHeight * deviceScale));
    std::vector<uint32_t> out(size_t(pixelsWide) * size_t(pixelsHigh));
    std::unique_ptr<BitmapDrawingContext> context =
        BitmapDrawingContext::create(reinterpret_cast<uint8_t*>(out.data()), pixelsWide, pixelsHigh, pixelsWide * 4,
                                     BitmapDrawingContext::PixelKind::kPremultiplied32);
    // Cairo reads this buffer in place without copying it, so it must outlive picture.
    std::vector<uint32_t> source = image->premultipliedPixels();
    cairo_surface_t* picture = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(source.data()), CAIRO_FORMAT_ARGB32, image->width(), image->height(),
        image->width() * 4);
    if (!context || cairo_surface_status(picture) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(picture);
        return nullptr;
    }
    // The image context's points at the device's scale, then the flip the
    // system's drawing of a picture needs in it, then the orientation's
    // transform; the picture is drawn into (0, 0, w, h) with its first row
    // at the top of that rectangle's far side, as the system draws it.
    cairo_matrix_t m;
    cairo_matrix_init_scale(&m, deviceScale, deviceScale);
    if (turnsSideways) {
        scale(m, -1, 1);
        translate(m, -h, 0);
    } else {
        scale(m, 1, -1);
        translate(m, 0, -h);
    }
    // The first operand is applied first: t, then the output flip and the device scale.
    cairo_matrix_multiply(&m, &t, &m);
    translate(m, 0, h);
    scale(m, 1, -1);
    // Added last, so applied first: pixels become points before the rows are flipped. With w = 4,
    // h = 2, kRight and device scale 2, the corner (0, 0) goes to (0, 2) by the row flip, (0, 0)
    // by t, (2, 0) by the output flip and (4, 0) by the scale, the top right of a 4 by 8 pixel
    // result.
    scale(m, w / image->width(), h / image->height());
    cairo_t* cr = context->cairo();
    cairo_save(cr);
    cairo_set_matrix(cr, &m);
    cairo_set_source_surface(cr, picture, 0, 0);
    // The filter belongs to the pattern that the line before it made, so it must be set after it.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_rectangle(cr, 0, 0, image->width(), image->height());
    cairo_fill(cr);
    // Also drops the pattern's hold on picture, so the destroy below can free it while source is
    // alive.
    cairo_restore(cr);
    // Pending drawing has to reach the pixels before out is moved into the result.
    context->flush();
    cairo_surface_destroy(picture);
    return std::make_shared<PlatformImage>(pixelsWide, pixelsHigh, PlatformImage::AlphaKind::kPremultipliedFirst,
                                           std::move(out), deviceScale);
}

} // namespace host
