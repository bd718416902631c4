#pragma once

#include <cstdint>
#include <memory>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace host {

// A 2D drawing context over pixels someone else owns, so that device text
// and other drawing land in the memory the rasterizer writes. The pixels
// must outlive the context.
class BitmapDrawingContext {
public:
    enum class PixelKind : uint8_t {
        kOpaque32,
        kPremultiplied32,
    };

    // Null when the backend refuses the size or stride.
    static std::unique_ptr<BitmapDrawingContext> create(uint8_t* pixels, int32_t width, int32_t height,
                                                        int32_t rowBytes, PixelKind kind);
    ~BitmapDrawingContext();
    BitmapDrawingContext(const BitmapDrawingContext&) = delete;
    BitmapDrawingContext& operator=(const BitmapDrawingContext&) = delete;

    void save();
    void restore();
    // Narrows the clip to a pixel rectangle until the matching restore.
    void clipToRect(int32_t x, int32_t y, int32_t width, int32_t height);
    // The whole surface is drawn into again until the matching restore.
    void resetClip();

    // Colours are components from 0 to 1, not premultiplied.
    void setFillColor(double red, double green, double blue, double alpha);
    void setStrokeColor(double red, double green, double blue, double alpha);
    // Moves the origin of what is drawn next until the matching restore.
    void translate(double x, double y);
    void fillRect(double x, double y, double width, double height);
    // One segment at the current line width (1 until changed).
    void strokeSegment(double x1, double y1, double x2, double y2);
    // Paints the fill colour through a coverage image (one byte a pixel,
    // rows of rowBytes, a multiple of 4) whose top left corner is at (x, y).
    void fillMask(int32_t x, int32_t y, const uint8_t* coverage, int32_t width, int32_t height, int32_t rowBytes);
    // Pending drawing reaches the pixels.
    void flush();

    int32_t width() const;
    int32_t height() const;
    cairo_t* cairo() const { return m_cairo; }

private:
    BitmapDrawingContext(cairo_surface_t* surface, cairo_t* cairo);

    cairo_surface_t* m_surface;
    cairo_t* m_cairo;
    double m_fill[4] = {0, 0, 0, 1};
    double m_stroke[4] = {0, 0, 0, 1};
};

} // namespace host
