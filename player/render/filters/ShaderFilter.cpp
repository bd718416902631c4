/*
 * Draws a shader program's output over a window of a 32-bit destination. apply places the limit in
 * the destination, grows and clamps it to that window, copies the source into a surface with a
 * one-pixel border, locks both and hands the window's rows to runFilterRows. Each call of
 * ShaderFilterBands::run makes its own context and covers its rows in at most two passes, one four
 * lanes wide and one for the columns left over. The bands share the padded pixels, which they
 * read, and a failure flag that apply checks after the rows are done.
 */
#include "player/render/filters/ShaderFilter.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <limits>
#include <memory>

#include "player/render/filters/FilterBands.h"
#include "player/render/filters/FilterRecord.h"
#include "player/render/raster/shader/ShaderInterpreter.h"
#include "player/render/raster/shader/ShaderRunContext.h"
#include "player/render/surface/HeapBitmapSurface.h"
#include "player/render/surface/PlatformBitmap.h"

namespace coreplayer {

namespace {

constexpr int32_t kOutput = 0;
constexpr int32_t kSource = 1;
constexpr int32_t kPixelBytes = 4;
// An image's sides are 16-bit for the interpreter.
constexpr int64_t kMaxSide = std::numeric_limits<uint16_t>::max();

bool is32(const PlatformBitmap& surface)
{
    return surface.format() == kPlatformOpaque32 || surface.format() == kPlatformPremultiplied32;
}

// Takes 64 bits so that callers can add and multiply first and narrow afterwards; the result fits
// int32_t because both ends do. low must not exceed high.
int32_t clampTo(int64_t value, int32_t low, int32_t high)
{
    return int32_t(std::clamp<int64_t>(value, low, high));
}

// Steps of one pixel along a row and one row down, and where a sample is
// taken from a coordinate.
void setSteps(ShaderInterpreter& shader, int32_t slot, float offset)
{
    shader.setSlotValue(slot, ShaderInterpreter::kDx, 1.0f);
    shader.setSlotValue(slot, ShaderInterpreter::kDy, 0.0f);
    shader.setSlotValue(slot, ShaderInterpreter::kRowDx, 0.0f);
    shader.setSlotValue(slot, ShaderInterpreter::kRowDy, 1.0f);
    shader.setSlotValue(slot, ShaderInterpreter::kOffsetX, offset);
    shader.setSlotValue(slot, ShaderInterpreter::kOffsetY, offset);
}

// Lane k of a slot at (x + k, y), where its rows start too.
void placeLanes(ShaderInterpreter& shader, int32_t slot, float x, float y)
{
    const std::array<float, 4> xs{x, x + 1, x + 2, x + 3};
    const std::array<float, 4> ys{y, y, y, y};
    shader.setSlotLanes(slot, ShaderInterpreter::kX, xs);
    shader.setSlotLanes(slot, ShaderInterpreter::kRowX, xs);
    shader.setSlotLanes(slot, ShaderInterpreter::kY, ys);
    shader.setSlotLanes(slot, ShaderInterpreter::kRowY, ys);
}

// Describes four byte channels per pixel. Both sides are cut to 16 bits, so they must be at most
// 65535 on arrival: 65536 would become 0.
ShaderInputDescriptor describe(int32_t width, int32_t height, uint8_t* pixels, int32_t rowBytes)
{
    return ShaderInputDescriptor{uint16_t(width), uint16_t(height),
                                 ShaderInputDescriptor::infoOf(ShaderInputDescriptor::kBytes, 4, uint32_t(rowBytes)),
                                 pixels};
}

// The filtered window of the destination, its rows cut into bands. The
// output image a pass is given ends where the band's part of the window
// ends, so a program that samples its own output reads nothing another band
// writes and nothing outside what is locked.
struct ShaderFilterBands {
    // Refers to the record's own pointer and takes no share of it, so the record has to keep the
    // program until the rows are done.
    const std::shared_ptr<const ShaderProgram>& program;
    uint8_t* padded;
    int32_t paddedRowBytes;
    int32_t paddedWidth;
    int32_t paddedHeight;
    uint8_t* window;
    int32_t windowRowBytes;
    int32_t width;
    // The program's coordinates of the window's first pixel centre.
    float x;
    float y;
    std::atomic<bool> failed{false};

    // Columns [column, column + count) of the band's rows, lanes at a time.
    void runPass(ShaderInterpreter& shader, int32_t firstRow, int32_t rows, int32_t column, int32_t count,
                 int32_t lanes) const
    {
        // The image starts at the pass's first column and reaches to the window's right edge, not
        // just to the end of the pass. In a window 10 wide the first pass writes 8 columns of an
        // image 10 wide, and the second writes 2 columns of an image 2 wide.
        shader.descriptor(kOutput) = describe(width - column, rows,
                                              window + int64_t(firstRow) * windowRowBytes + int64_t(column) * kPixelBytes,
                                              windowRowBytes);
        // The first pixel of this image is column and firstRow away from the window's corner, so
        // the coordinates move by the same amounts. Without that, each band would repeat the top
        // of the picture.
        placeLanes(shader, kOutput, x + float(column), y + float(firstRow));
        placeLanes(shader, kSource, -0.5f + float(column), -0.5f + float(firstRow));
        runShaderProgram(shader, count, rows, lanes);
    }

    static void run(void* data, int32_t firstRow, int32_t rows)
    {
        auto& band = *static_cast<ShaderFilterBands*>(data);
        const std::unique_ptr<ShaderRunContext> context = ShaderRunContext::create(band.program, false);
        if (!context) {
            // One band without a context makes apply answer false, while the other bands still
            // run. Relaxed order is enough for a flag that publishes no other data.
            band.failed.store(true, std::memory_order_relaxed);
            return;
        }
        ShaderInterpreter& shader = context->interpreter();
        // Steps, offsets and the source image are the same for both passes, so they are set once
        // here; runPass sets what depends on the column.
        setSteps(shader, kOutput, -0.5f);
        setSteps(shader, kSource, 0.5f);
        shader.descriptor(kSource) = describe(band.paddedWidth, band.paddedHeight, band.padded, band.paddedRowBytes);
        // A width of 10 gives 8 columns in fours and a rest of 2. A width of 3 skips the first
        // pass, and a multiple of four skips the second.
        const int32_t whole = band.width & ~3;
        if (whole)
            band.runPass(shader, firstRow, rows, 0, whole, 4);
        if (const int32_t rest = band.width - whole)
            band.runPass(shader, firstRow, rows, whole, rest, rest);
    }
};

} // namespace

// Extensions as large as script can set them stop at the ends of the
// coordinate range rather than wrap around.
SRECT ShaderFilter::growBounds(const FilterRecord& record, const SRECT& limit, int32_t unit)
{
    // The products are formed in 64 bits before clamping. With unit 20, an xmin of 100 and a left
    // extension of 3 give 100 - 60 = 40.
    constexpr int32_t low = std::numeric_limits<int32_t>::min(), high = std::numeric_limits<int32_t>::max();
    return SRECT{clampTo(limit.xmin - int64_t(record.leftExtension) * unit, low, high),
                 clampTo(limit.xmax + int64_t(record.rightExtension) * unit, low, high),
                 clampTo(limit.ymin - int64_t(record.topExtension) * unit, low, high),
                 clampTo(limit.ymax + int64_t(record.bottomExtension) * unit, low, high)};
}

bool ShaderFilter::equals(const FilterRecord& a, const FilterRecord& b)
{
    return a.shader == b.shader && a.leftExtension == b.leftExtension && a.rightExtension == b.rightExtension &&
           a.topExtension == b.topExtension && a.bottomExtension == b.bottomExtension;
}

bool ShaderFilter::apply(PlatformBitmap& source, const SRECT& sourceRect, PlatformBitmap& destination,
                         const SRECT& destinationRect, const SRECT& limit) const
{
    if (!m_record.program || !is32(source) || !is32(destination) || !source.isValid() || !destination.isValid())
        return false;
    const int32_t sourceWidth = source.width(), sourceHeight = source.height();
    // The padded copy is two pixels wider and higher than the source, so it is the padded size
    // that must fit 16 bits.
    if (sourceWidth + 2 > kMaxSide || sourceHeight + 2 > kMaxSide || destination.width() > kMaxSide)
        return false;
    // Where the limit lands in the destination, grown by the extensions.
    const int64_t dx = int64_t(destinationRect.xmin) - sourceRect.xmin;
    // dx and dy lead from source to destination coordinates. A source at 0 landing on 10 gives dx
    // 10, so a limit starting at 0 with a left extension of 3 opens the window at column 7.
    const int64_t dy = int64_t(destinationRect.ymin) - sourceRect.ymin;
    const SRECT window{clampTo(limit.xmin + dx - m_record.leftExtension, 0, destination.width()),
                       clampTo(limit.xmax + dx + m_record.rightExtension, 0, destination.width()),
                       clampTo(limit.ymin + dy - m_record.topExtension, 0, destination.height()),
                       clampTo(limit.ymax + dy + m_record.bottomExtension, 0, destination.height())};
    // Nothing visible to draw counts as success, and it is settled before the copy is allocated.
    if (window.isEmpty())
        return true;

    HeapBitmapSurface padded(source.spinLock(), sourceWidth + 2, sourceHeight + 2, source.format(),
                             kSurfaceCpuAddressable);
    if (!padded.createContext())
        return false;
    const SRECT paddedArea{0, sourceWidth + 2, 0, sourceHeight + 2};
    // The whole copy is cleared before the source goes in at (1, 1), which leaves the border
    // transparent. Since the program samples this copy, what it writes to the destination cannot
    // change what it reads, even if both are one surface.
    PlatformBitmap::fillRect(&padded, paddedArea, 0);
    PlatformBitmap::copyPixels(source, padded, SRECT{0, sourceWidth, 0, sourceHeight}, SPOINT{1, 1}, nullptr, nullptr,
                               true, nullptr);
    if (!padded.lock(nullptr))
        return false;
    if (!destination.lock(&window)) {
        // From here on the padded surface is locked, so each way out has to unlock it.
        padded.unlock(true);
        return false;
    }
    int32_t paddedRowBytes = 0, windowRowBytes = 0;
    uint8_t* paddedPixels = PlatformBitmap::pixelAddress(padded, paddedArea, &paddedRowBytes);
    uint8_t* windowPixels = PlatformBitmap::pixelAddress(destination, window, &windowRowBytes);
    bool drawn = paddedPixels && windowPixels;
    if (drawn) {
        const int32_t width = window.xmax - window.xmin;
        ShaderFilterBands bands{m_record.program,
                                paddedPixels,
                                paddedRowBytes,
                                sourceWidth + 2,
                                sourceHeight + 2,
                                windowPixels,
                                windowRowBytes,
                                width,
                                float(window.xmin - dx) + 0.5f,
                                float(window.ymin - dy) + 0.5f};
        runFilterRows(width, window.ymax - window.ymin, &ShaderFilterBands::run, &bands);
        drawn = !bands.failed.load(std::memory_order_relaxed);
    }
    destination.unlock(false);
    padded.unlock(true);
    return drawn;
}

} // namespace coreplayer
