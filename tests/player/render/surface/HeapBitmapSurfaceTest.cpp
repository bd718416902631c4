// Heap drawing surfaces: pixel blocks and row bytes per format, the drawing
// context over the same memory with its clip, borrowed pixels, and sizes
// whose row bytes or block would wrap in 32 bits.

#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "player/render/surface/HeapBitmapSurface.h"

namespace coreplayer {
namespace {

// Every surface in these tests is constructed with this lock; at namespace scope it outlives them
// all.
TVgc::SpinLock g_heapSurfaceLock;

// Counts allocations and, for borrowed pixels, maps a buffer of its own at
// lock time as the GL surfaces do.
class HeapSurfaceProbe : public HeapBitmapSurface {
public:
    HeapSurfaceProbe(int32_t width, int32_t height, uint32_t format, uint32_t flags)
        : HeapBitmapSurface(g_heapSurfaceLock, width, height, format, flags)
    {
    }

    // Surfaces with pixels of their own take the base class's path; the borrowed ones get a zeroed
    // buffer each time this runs.
    bool mapBits() override
    {
        if (!(flags() & kSurfaceBorrowedPixels))
            return HeapBitmapSurface::mapBits();
        mapped.assign(size_t(width()) * size_t(height()), 0);
        // Row bytes are width * 4, so a borrowed surface here must have a 32-bit format. The
        // pixels belong to the vector and last as long as it is not resized.
        setPixels(reinterpret_cast<uint8_t*>(mapped.data()), width() * 4);
        return true;
    }

    std::vector<uint32_t> mapped;
    int allocations = 0;

protected:
    uint8_t* allocatePixels(int32_t width, int32_t height, int32_t bitsPerPixel, int32_t rowBytes) override
    {
        // Counted before the base class is called, so a failed allocation counts too and 0 means
        // none was tried.
        ++allocations;
        return HeapBitmapSurface::allocatePixels(width, height, bitsPerPixel, rowBytes);
    }
};

// For 32-bit formats, with the surface locked. The offset is in bytes, since row bytes need not
// equal width * 4, and is widened to 64 bits before the product.
uint32_t heapSurfacePixel(PlatformBitmap& surface, int32_t x, int32_t y)
{
    return *reinterpret_cast<const uint32_t*>(surface.getBits() + int64_t(y) * surface.getRowBytes() + x * 4);
}

struct HeapSurfaceFormatCase {
    int32_t width;
    int32_t height;
    uint32_t format;
    // Whether createContext succeeds; a refused surface must also report itself invalid, with 0
    // row bytes.
    bool created;
    int32_t rowBytes;
    int32_t bitsPerComponent;
    bool hasContext;
};

TEST(HeapBitmapSurface, PixelsAndContextPerFormat)
{
    // Row bytes are exactly width times pixel size: five 16-bit pixels take 10 bytes, not rounded
    // up to 12. Format 7 and width 0 are refused.
    const HeapSurfaceFormatCase cases[] = {
        {4, 3, kPlatformPremultiplied32, true, 16, 8, true},
        {4, 3, kPlatformOpaque32, true, 16, 8, true},
        {1, 1, kPlatformPremultiplied32, true, 4, 8, true},
        // The drawing backend has no 1-5-5-5 pixels: pixels, no context.
        {5, 3, kPlatform555, true, 10, 5, false},
        {4, 3, 7, false, 0, 8, false},
        {0, 3, kPlatformPremultiplied32, false, 0, 8, false},
    };
    for (const HeapSurfaceFormatCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " format " << c.format);
        HeapSurfaceProbe surface(c.width, c.height, c.format, kSurfaceCpuAddressable);
        EXPECT_EQ(surface.createContext(), c.created);
        EXPECT_EQ(surface.isValid(), c.created);
        EXPECT_EQ(surface.getRowBytes(), c.rowBytes);
        EXPECT_EQ(surface.bitsPerComponent(), c.bitsPerComponent);
        EXPECT_EQ(surface.cgContext() != nullptr, c.hasContext);
        // A refused surface has no pixels to lock or measure.
        if (!c.created)
            continue;
        ASSERT_TRUE(surface.lock(nullptr));
        // The block starts on a 16-byte boundary even where a row is only 4 or 10 bytes long.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(surface.getBits()) % 16, 0u);
        EXPECT_EQ(surface.byteSize(), int64_t(c.rowBytes) * c.height);
        surface.unlock();
    }
}

TEST(HeapBitmapSurface, RowBytesOrBlockPastTheLimitAreRefusedBeforeAllocating)
{
    struct {
        int32_t width;
        int32_t height;
    } cases[] = {
        // 4 x 2^30 row bytes are 0 in 32 bits.
        {1 << 30, 1},
        // Row bytes past 31 bits.
        {600000000, 1},
        // 4.8e9 bytes, 505,032,704 after a 32-bit wrap.
        {30000, 40000},
    };
    // In the last case a row is 120,000 bytes and passes by itself; only the product with the
    // height goes over, so both sizes need checking.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        HeapSurfaceProbe surface(c.width, c.height, kPlatformPremultiplied32, kSurfaceCpuAddressable);
        EXPECT_FALSE(surface.createContext());
        // Zero calls show that the size is refused before the allocator is asked, not because
        // memory ran out.
        EXPECT_EQ(surface.allocations, 0);
        EXPECT_FALSE(surface.isValid());
        EXPECT_EQ(surface.getRowBytes(), 0);
        // With no pixels the lock must fail, so a caller cannot go on to a null or short block.
        EXPECT_FALSE(surface.lock(nullptr));
    }
}

TEST(HeapBitmapSurface, DrawingLandsInThePixelsInsideTheClip)
{
    // Pixels are 32-bit words with alpha on top, then red, green and blue. Red 1 at alpha 128/255
    // is stored premultiplied, so both bytes are 0x80.
    const struct {
        uint32_t format;
        uint32_t painted;
    } cases[] = {
        {kPlatformPremultiplied32, 0x80800000u},
        // An opaque surface's alpha byte carries no meaning.
        {kPlatformOpaque32, 0x00800000u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format);
        HeapSurfaceProbe surface(6, 4, c.format, kSurfaceCpuAddressable);
        ASSERT_TRUE(surface.createContext());
        ASSERT_TRUE(surface.lock(nullptr));
        // Cleared by hand so that pixels outside the clip have a known value to keep.
        std::fill_n(reinterpret_cast<uint32_t*>(surface.getBits()), 6 * 4, 0u);

        host::BitmapDrawingContext* context = surface.cgContext();
        ASSERT_NE(context, nullptr);
        EXPECT_EQ(context->width(), 6);
        EXPECT_EQ(context->height(), 4);
        cairo_t* cr = context->cairo();
        // Source replaces the pixel instead of blending, so the result doesn't depend on what was
        // there and the second paint gives the same value.
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_rgba(cr, 1, 0, 0, 128 / 255.0);
        // The save must come before the clip, for restore to bring back the unclipped state.
        context->save();
        context->clipToRect(1, 1, 2, 2);
        cairo_paint(cr);
        context->restore();
        // Cairo may hold drawing back; the flush has to come before the pixels are read directly.
        cairo_surface_flush(cairo_get_target(cr));

        // Leaves the alpha byte out of the comparison for opaque surfaces, on both the expected
        // and the found side.
        const uint32_t mask = c.format == kPlatformOpaque32 ? 0x00ffffffu : 0xffffffffu;
        for (int32_t y = 0; y < 4; ++y) {
            for (int32_t x = 0; x < 6; ++x) {
                // The clip starts at 1,1 and is 2 wide and 2 high: columns 1 and 2 of rows 1 and
                // 2.
                const bool inside = x >= 1 && x < 3 && y >= 1 && y < 3;
                EXPECT_EQ(heapSurfacePixel(surface, x, y) & mask, inside ? c.painted & mask : 0u)
                    << "pixel " << x << "," << y;
            }
        }

        // The clip ends at restore.
        cairo_paint(cr);
        cairo_surface_flush(cairo_get_target(cr));
        EXPECT_EQ(heapSurfacePixel(surface, 5, 3) & mask, c.painted & mask);
        surface.unlock();
    }
}

TEST(HeapBitmapSurface, BorrowedPixelsHaveNoContextUntilAnAddressIsSet)
{
    HeapSurfaceProbe surface(4, 4, kPlatformPremultiplied32, kSurfaceBorrowedPixels | kSurfaceCpuAddressable);
    // Creation succeeds without allocating, yet the surface isn't valid: the pixels come later,
    // from outside.
    ASSERT_TRUE(surface.createContext());
    EXPECT_EQ(surface.allocations, 0);
    EXPECT_FALSE(surface.isValid());
    EXPECT_EQ(surface.cgContext(), nullptr);

    // Two pairs of bounds, 1 to 3 and 0 to 2, which gives the 2 x 2 context expected below.
    const SRECT rows{1, 3, 0, 2};
    ASSERT_TRUE(surface.lock(&rows));
    // The lock has mapped pixels, but that alone makes no context; the address must be handed over
    // first.
    EXPECT_EQ(surface.cgContext(), nullptr);
    surface.setBorrowedPixels(surface.getBits());
    host::BitmapDrawingContext* context = surface.cgContext();
    ASSERT_NE(context, nullptr);
    // The context covers the locked rectangle only.
    EXPECT_EQ(context->width(), 2);
    EXPECT_EQ(context->height(), 2);
    // Asking again gives the same context, so state set on it is kept between calls.
    EXPECT_EQ(surface.cgContext(), context);

    // Dropping the address takes the context away even while the surface is still locked.
    surface.dropBorrowedPixels();
    EXPECT_EQ(surface.cgContext(), nullptr);
    surface.unlock();
}

TEST(HeapBitmapSurface, SecondCreateContextReplacesThePixels)
{
    HeapSurfaceProbe surface(8, 8, kPlatformPremultiplied32, kSurfaceCpuAddressable);
    ASSERT_TRUE(surface.createContext());
    ASSERT_TRUE(surface.createContext());
    // The second call allocates anew instead of keeping the first block.
    EXPECT_EQ(surface.allocations, 2);
    ASSERT_TRUE(surface.lock(nullptr));
    cairo_t* cr = surface.cgContext()->cairo();
    cairo_set_source_rgb(cr, 0, 0, 1);
    cairo_paint(cr);
    cairo_surface_flush(cairo_get_target(cr));
    // Opaque blue in the last pixel, read through getBits: the context must draw into the current
    // block, over its full size, and not into the one it replaced.
    EXPECT_EQ(heapSurfacePixel(surface, 7, 7), 0xff0000ffu);
    surface.unlock();
}

} // namespace
} // namespace coreplayer
