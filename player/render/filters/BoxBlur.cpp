/*
 * Blurs rows with a sliding weighted sum and writes the results down columns, so a second pass
 * over the transposed image blurs the other axis and turns it upright. blurRegion clips, scales
 * the widths and settles the pixel format, then blurLocked runs the two passes through a temporary
 * image. The templates hold the algorithm once; Plane8 and Pixel32 supply how a pixel is loaded,
 * weighted and normalised. BlurPlan's weights must keep each channel's complete sum below 65536,
 * since Pixel32 packs two sums into one word.
 */
#include "player/render/filters/BoxBlur.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "player/render/filters/BlurPlan.h"
#include "player/render/surface/HeapBitmapSurface.h"
#include "player/render/surface/PlatformBitmap.h"
#include "vm/gc/GCHeap.h"

namespace coreplayer {

namespace {

constexpr uint32_t kMaxRowLength = 0x3fffffff;
constexpr uint32_t kPairMask = 0x00ff00ff;
// Widths at or below this blur nothing.
constexpr double kNoBlurWidth = 1.00001;

// One channel's running sum for alpha planes.
struct Plane8 {
    using Pixel = uint8_t;
    using Sum = uint32_t;
    static Sum load(Pixel p) { return p; }
    static Sum scaled(Sum v, uint32_t k) { return v * k; }
    // With e 72 and R 233017, a flat row of 200 sums to 14400 and comes back as 200; R one lower
    // would give 199. The product stays within 32 bits because the sum is at most 255 times e.
    static Pixel norm(Sum s, uint32_t R) { return s == 0 ? 0 : Pixel((s * R) >> 24); }
};

// Two channel pairs of a premultiplied pixel, each pair summed side by side
// in one word: (alpha, green) and (red, blue). Every channel's sum stays
// below 65536, so the lanes never carry into each other once a window's
// sum is complete.
struct Pixel32 {
    using Pixel = uint32_t;
    struct Sum {
        uint32_t ag;
        uint32_t rb;
        Sum operator+(Sum o) const { return {ag + o.ag, rb + o.rb}; }
        // A lane may borrow from its neighbour here. Unsigned words wrap, so once the matching
        // additions are in, the complete sum has both lanes right again.
        Sum operator-(Sum o) const { return {ag - o.ag, rb - o.rb}; }
        Sum& operator+=(Sum o) { return *this = *this + o; }
    };
    static Sum load(Pixel p) { return {(p >> 8) & kPairMask, p & kPairMask}; }
    static Sum scaled(Sum v, uint32_t k) { return {v.ag * k, v.rb * k}; }
    static uint32_t lane(uint32_t sum, uint32_t R) { return uint32_t((sum * R) >> 24); }
    static Pixel norm(Sum s, uint32_t R)
    {
        const uint32_t alpha = s.ag >> 16;
        // In a premultiplied pixel no colour exceeds its alpha, so an alpha sum of zero means the
        // colour sums are zero too.
        if (alpha == 0)
            return 0;
        return lane(alpha, R) << 24 | lane(s.ag & 0xffff, R) << 8 | lane(s.rb >> 16, R) << 16 | lane(s.rb & 0xffff, R);
    }
};

template <class K>
void storeAt(uint8_t* out, typename K::Pixel value)
{
    std::memcpy(out, &value, sizeof value);
}

// One pass over a row, edge pixels repeated beyond both ends; output i goes
// to out + i·outStep.
template <class K>
void slideRow(const BlurPlan& plan, const typename K::Pixel* row, uint8_t* out, int64_t outStep)
{
    using Sum = typename K::Sum;
    const uint32_t n = plan.n;
    const uint32_t len = plan.length();
    const uint32_t a = plan.a();
    const Sum first = K::load(row[0]);
    // Before output i the window holds the 2n pixels from i - n to i + n - 1, each weighing a. For
    // output 0 the first pixel stands in for the n positions before the row, so it is counted 2n
    // times here and the loop then swaps n - 1 of those for real pixels.
    Sum window = K::scaled(first, plan.headWeight);
    for (uint32_t k = 1; k < n; ++k)
        window += K::scaled(K::load(row[k]) - first, a);
    auto emit = [&](uint32_t i, Sum entering, Sum leaving) {
        // The pixel entering at i + n adds weight c, and the one leaving at i - n drops from a to
        // c. That leaves both edge taps at c and the 2b + 1 taps between them at a.
        const Sum total = window + K::scaled(entering, plan.c) - K::scaled(leaving, plan.aMinusC);
        storeAt<K>(out + int64_t(i) * outStep, K::norm(total, plan.R));
        // Moves the window one pixel on, now with full weights, ready for output i + 1.
        window += K::scaled(entering - leaving, a);
    };
    // The left tap lies before the row for these outputs, so the first pixel is what leaves.
    for (uint32_t i = 0; i < n; ++i)
        emit(i, K::load(row[i + n]), first);
    for (uint32_t i = n; i < len - n; ++i)
        emit(i, K::load(row[i + n]), K::load(row[i - n]));
    const Sum last = K::load(row[len - 1]);
    // The right tap lies past the end here, so the last pixel keeps entering.
    for (uint32_t i = len - n; i < len; ++i)
        emit(i, last, K::load(row[i - n]));
}

template <class K>
void copyRowTransposed(const typename K::Pixel* row, uint32_t len, uint8_t* out, int64_t outStep)
{
    for (uint32_t k = 0; k < len; ++k)
        storeAt<K>(out + int64_t(k) * outStep, row[k]);
}

template <class K>
void boxBlurPass(const uint8_t* src, int32_t srcStride, uint8_t* dst, int32_t dstStride, uint32_t len, uint32_t rows,
                 uint32_t passes, double width)
{
    using Pixel = typename K::Pixel;
    // With no passes the destination is left untouched, not copied.
    if (passes == 0 || len == 0 || rows == 0)
        return;
    if (len > kMaxRowLength)
        TVgc::GCHeap::failTooLarge();
    BlurPlan plan;
    const bool blurs = BlurPlan::compute(len, plan, width);
    std::vector<Pixel> buffers[2];
    // Two buffers are needed because slideRow still reads row[i - n] after output i is written, so
    // a pass cannot run over its own input.
    if (blurs && passes > 1) {
        buffers[0].resize(len);
        buffers[1].resize(len);
    }
    for (uint32_t r = 0; r < rows; ++r) {
        const Pixel* row = reinterpret_cast<const Pixel*>(src + int64_t(r) * srcStride);
        uint8_t* column = dst + int64_t(r) * int64_t(sizeof(Pixel));
        // Even without a blur the row must go down a column, or the image would stay transposed
        // after the second axis.
        if (!blurs) {
            copyRowTransposed<K>(row, len, column, dstStride);
            continue;
        }
        const Pixel* input = row;
        // All passes but the last stay in row order and alternate buffers; only the last one
        // transposes. Three passes go from the row to buffer 0, to buffer 1, to the column.
        for (uint32_t pass = 0; pass + 1 < passes; ++pass) {
            Pixel* output = buffers[pass & 1].data();
            slideRow<K>(plan, input, reinterpret_cast<uint8_t*>(output), int64_t(sizeof(Pixel)));
            input = output;
        }
        slideRow<K>(plan, input, column, dstStride);
    }
}

struct LockedRegion {
    PlatformBitmap& bitmap;
    bool locked;
    LockedRegion(PlatformBitmap& b, const SRECT& rect) : bitmap(b), locked(b.lock(&rect)) {}
    ~LockedRegion()
    {
        // A failed lock must not be paired with an unlock.
        if (locked)
            bitmap.unlock(false);
    }
};

// Both axes blurred: rows into a transposed temporary, its rows back into
// the destination. Reading all of the source before the second pass writes
// lets source and destination be the same pixels.
bool blurLocked(PlatformBitmap& source, const SRECT& from, PlatformBitmap& destination, const SRECT& to,
                uint32_t quality, double wx, double wy)
{
    LockedRegion sourceLock(source, from);
    if (!sourceLock.locked)
        return false;
    LockedRegion destinationLock(destination, to);
    if (!destinationLock.locked)
        return false;
    int32_t sourceStride = 0;
    int32_t destinationStride = 0;
    const uint8_t* in = PlatformBitmap::pixelAddress(source, from, &sourceStride);
    uint8_t* out = PlatformBitmap::pixelAddress(destination, to, &destinationStride);
    if (!in || !out)
        return false;
    const uint32_t width = uint32_t(from.xmax - from.xmin);
    const uint32_t height = uint32_t(from.ymax - from.ymin);
    std::vector<uint32_t> transposed(size_t(width) * height);
    uint8_t* temporary = reinterpret_cast<uint8_t*>(transposed.data());
    // A row of the temporary is a column of the source, hence height pixels of four bytes.
    const int32_t temporaryStride = int32_t(height * 4);
    // One axis may have no blur while the other has; its width is raised to 1, which makes the
    // pass a plain transposing copy.
    boxBlurPass32(in, sourceStride, temporary, temporaryStride, width, height, quality, std::max(wx, 1.0));
    boxBlurPass32(temporary, temporaryStride, out, destinationStride, height, width, quality, std::max(wy, 1.0));
    return true;
}

} // namespace

void boxBlurPass8(const uint8_t* src, int32_t srcStride, uint8_t* dst, int32_t dstStride, uint32_t len,
                  uint32_t rows, uint32_t passes, double width)
{
    boxBlurPass<Plane8>(src, srcStride, dst, dstStride, len, rows, passes, width);
}

void boxBlurPass32(const uint8_t* src, int32_t srcStride, uint8_t* dst, int32_t dstStride, uint32_t len,
                   uint32_t rows, uint32_t passes, double width)
{
    boxBlurPass<Pixel32>(src, srcStride, dst, dstStride, len, rows, passes, width);
}

bool blurRegion(const BlurAmount& amount, PlatformBitmap& source, const SRECT& sourceRect,
                PlatformBitmap& destination, const SPOINT& point, double scaleX, double scaleY)
{
    SRECT from;
    SRECT to;
    if (!clipCopyRects(source.width(), source.height(), destination.width(), destination.height(), sourceRect, point,
                       from, to))
        return false;
    const uint32_t format = destination.format();
    if (format != kPlatformOpaque32 && format != kPlatformPremultiplied32)
        return false;
    // Only the part of the width beyond one pixel scales, so a width of 1 blurs nothing at any
    // scale. A blur of 4 at scale 2 gives 7, not 8.
    const double wx = (amount.blurX - 1.0) * scaleX + 1.0;
    const double wy = (amount.blurY - 1.0) * scaleY + 1.0;
    const SPOINT at{to.xmin, to.ymin};
    // Nothing to blur still has to deliver the pixels, so this copies them and counts as success.
    if (amount.quality <= 0 || (wx <= kNoBlurWidth && wy <= kNoBlurWidth)) {
        PlatformBitmap::copyPixels(source, destination, from, at, nullptr, nullptr, true, nullptr);
        return true;
    }
    const uint32_t quality = uint32_t(amount.quality);
    if (source.format() == format)
        return blurLocked(source, from, destination, to, quality, wx, wy);
    // The kernel reads pixels in the destination's format.
    const int32_t width = from.xmax - from.xmin;
    const int32_t height = from.ymax - from.ymin;
    HeapBitmapSurface converted(source.spinLock(), width, height, format, kSurfaceCpuAddressable);
    if (!converted.createContext())
        return false;
    // The clipped area lands at the copy's origin, so the blur below reads from 0, 0 while the
    // destination rectangle stays as clipped.
    PlatformBitmap::copyPixels(source, converted, from, SPOINT{0, 0}, nullptr, nullptr, true, nullptr);
    return blurLocked(converted, SRECT{0, width, 0, height}, destination, to, quality, wx, wy);
}

} // namespace coreplayer
