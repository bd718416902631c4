#include "player/render/bitmap/SBitmapCore.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "player/render/bitmap/SharedCoreHandle.h"
#include "vm/gc/SystemAlloc.h"
#include "vm/platform/PlatformOutput.h"

namespace coreplayer {

namespace {

// Entries 12 and 28 repeat their predecessors: content was authored against
// these exact values.
constexpr uint8_t kRgb555Expand[32] = {0,   15,  23,  31,  39,  47,  55,  63,  71,  79,  87,
                                       95,  95,  111, 119, 127, 135, 143, 151, 159, 167, 175,
                                       183, 191, 199, 207, 215, 223, 223, 239, 247, 255};

bool paletteHasAlpha(const BitmapPalette* palette)
{
    if (!palette)
        return false;
    const uint32_t count = std::min(palette->count, BitmapPalette::kMaxColors);
    for (uint32_t i = 0; i < count; ++i) {
        if (palette->colors[i] >> 24 != 0xff)
            return true;
    }
    return false;
}

uint8_t alphaAt(const uint8_t* row32, int32_t x)
{
    return row32[4 * x + 3];
}

int32_t clampTo(int32_t value, int32_t limit)
{
    return value >= limit ? limit - 1 : value < 0 ? 0 : value;
}

} // namespace

SBitmapCore::SBitmapCore() = default;

SBitmapCore::~SBitmapCore()
{
    if (m_sharedHandle)
        m_sharedHandle->release(true);
    releaseBits();
}

bool SBitmapCore::createBits(uint32_t format, int32_t width, int32_t height, const BitmapPalette* palette,
                             bool alignRowsTo32, bool noMipLevels)
{
    // A second creation would otherwise lose the memory of the first.
    releaseBits();
    m_lockCount = 0;
    m_hasAlpha = paletteHasAlpha(palette);
    m_noMipLevels = noMipLevels;
    m_format.set(format);
    m_width.set(width);
    m_height.set(height);
    m_readPixel = width != 0 && height != 0 ? readerFor(format) : readPixelBlack;
    int64_t rowBytes = rowBytesFor(format, width);
    if (alignRowsTo32)
        rowBytes = (rowBytes + 31) & ~int64_t(31);
    const bool rowFits = rowBytes >= 0 && rowBytes <= kMaxByteSize;
    m_rowBytes.set(rowFits ? int32_t(rowBytes) : 0);
    if (format == bmPlatform32)
        return true;
    if (palette && format <= bmIndexed8) {
        m_palette = new (TVgc::systemAlloc(sizeof(BitmapPalette), TVgc::kSystemAllocZero)) BitmapPalette();
        // More entries than the block holds would write past it.
        m_palette->count = std::min(palette->count, BitmapPalette::kMaxColors);
        std::memcpy(m_palette->colors, palette->colors, m_palette->count * sizeof(uint32_t));
    }
    // Negative sizes would multiply into a plausible byte count and address
    // memory before the buffer.
    const int64_t size = rowBytes * height;
    if (width < 0 || height < 0 || !rowFits || size < 1 || size > kMaxByteSize)
        return false;
    m_bits.set(static_cast<uint8_t*>(TVgc::systemAlloc(size_t(size), TVgc::kSystemAllocZero)));
    return true;
}

bool SBitmapCore::createBitsWithLogicalSize(uint32_t format, int32_t logicalWidth, int32_t logicalHeight,
                                            int32_t storageWidth, int32_t storageHeight,
                                            const BitmapPalette* palette, bool alignRowsTo32,
                                            bool noMipLevels)
{
    const bool created = createBits(format, storageWidth, storageHeight, palette, alignRowsTo32, noMipLevels);
    m_width.set(logicalWidth);
    m_height.set(logicalHeight);
    return created;
}

void SBitmapCore::setFormat(uint32_t format)
{
    m_format.set(format);
    m_readPixel = readerFor(format);
}

void SBitmapCore::lockBits(bool forUpload)
{
    if (forUpload)
        m_borderChecked = false;
    if (m_format.get() == bmPlatform32)
        return;
    if (m_lockCount++ > 0 && m_lockedBits.get())
        return;
    m_lockedBits.set(m_bits.get());
}

void SBitmapCore::unlockBits()
{
    if (m_format.get() == bmPlatform32)
        return;
    // An unpaired unlock would drive the count negative, and the next lock
    // would then hand out pixels with no holder counted.
    if (m_lockCount == 0) {
        TVgc::logMessage("warning: bitmap unlocked more often than locked\n");
        return;
    }
    if (--m_lockCount == 0)
        m_lockedBits.set(nullptr);
}

void SBitmapCore::releaseBits()
{
    TVgc::systemFreeNonNull(m_palette);
    m_palette = nullptr;
    uint8_t* bits = m_bits.get();
    if (!bits)
        return;
    m_lockedBits.set(nullptr);
    m_rowBytes.set(0);
    TVgc::systemFree(bits);
    m_bits.set(nullptr);
}

void SBitmapCore::analyzeBorder()
{
    if (m_borderChecked)
        return;
    m_clearBorder = false;
    if (m_format.get() != bmArgb32 || int64_t(m_width.get()) * m_height.get() > kMaxBorderPixels)
        return;
    lockBits();
    if (m_lockedBits.get()) {
        m_clearBorder = frameIsTransparent();
        m_borderChecked = true;
    }
    unlockBits();
}

bool SBitmapCore::frameIsTransparent()
{
    const int32_t height = m_height.get();
    for (int32_t y = 0; y < height; ++y) {
        const int32_t width = m_width.get();
        const uint8_t* row = m_lockedBits.get() + int64_t(y) * m_rowBytes.get();
        if (y == 0 || y == height - 1) {
            for (int32_t x = 0; x < width; ++x) {
                if (alphaAt(row, x) != 0)
                    return false;
            }
        } else if (alphaAt(row, 0) != 0 || alphaAt(row, width - 1) != 0) {
            return false;
        }
    }
    return true;
}

SBitmapCore::PixelReader SBitmapCore::readerFor(uint32_t format)
{
    static constexpr PixelReader kReaders[] = {readPixel1,  readPixel2,  readPixel4,     readPixel8,
                                               readPixel16, readPixel32, readPixelSource};
    return format < sizeof kReaders / sizeof kReaders[0] ? kReaders[format] : readPixelBlack;
}

const uint8_t* SBitmapCore::clampedRow(int32_t& x, int32_t y)
{
    const int32_t height = m_height.get();
    const int32_t width = m_width.get();
    const uint8_t* base = m_lockedBits.get();
    // A core whose memory could not be made, or that is not locked, has
    // nothing to read.
    if (!base)
        return nullptr;
    x = clampTo(x, width);
    return base + int64_t(clampTo(y, height)) * m_rowBytes.get();
}

uint32_t SBitmapCore::paletteColor(uint32_t index) const
{
    return m_palette ? m_palette->colors[index] : 0;
}

void SBitmapCore::readIndexed(int32_t x, int32_t y, int32_t bits, WidePixel& out)
{
    const uint8_t* row = clampedRow(x, y);
    if (!row) {
        out = WidePixel{};
        return;
    }
    const int32_t perByte = 8 / bits;
    const int32_t shift = 8 - bits * (x % perByte + 1);
    const uint32_t index = uint32_t(row[x / perByte] >> shift) & ((1u << bits) - 1);
    out = WidePixel::fromWord(paletteColor(index));
}

void SBitmapCore::readPixel1(SBitmapCore& core, int32_t x, int32_t y, WidePixel& out)
{
    core.readIndexed(x, y, 1, out);
}

void SBitmapCore::readPixel2(SBitmapCore& core, int32_t x, int32_t y, WidePixel& out)
{
    core.readIndexed(x, y, 2, out);
}

void SBitmapCore::readPixel4(SBitmapCore& core, int32_t x, int32_t y, WidePixel& out)
{
    core.readIndexed(x, y, 4, out);
}

void SBitmapCore::readPixel8(SBitmapCore& core, int32_t x, int32_t y, WidePixel& out)
{
    core.readIndexed(x, y, 8, out);
}

void SBitmapCore::readPixel16(SBitmapCore& core, int32_t x, int32_t y, WidePixel& out)
{
    const uint8_t* row = core.clampedRow(x, y);
    if (!row) {
        out = WidePixel{};
        return;
    }
    uint16_t word;
    std::memcpy(&word, row + 2 * x, sizeof word);
    out = WidePixel{kRgb555Expand[word & 31], kRgb555Expand[word >> 5 & 31], kRgb555Expand[word >> 10 & 31], 255};
}

void SBitmapCore::readPixel32(SBitmapCore& core, int32_t x, int32_t y, WidePixel& out)
{
    if (core.m_clearBorder
        && (x < 1 || y < 1 || x >= core.m_width.get() - 1 || y >= core.m_height.get() - 1)) {
        out = WidePixel{};
        return;
    }
    const uint8_t* row = core.clampedRow(x, y);
    if (!row) {
        out = WidePixel{};
        return;
    }
    uint32_t word;
    std::memcpy(&word, row + 4 * x, sizeof word);
    out = WidePixel::fromWord(word);
}

// No pixel source can be attached yet, and a core without one reads as
// transparent black.
void SBitmapCore::readPixelSource(SBitmapCore&, int32_t, int32_t, WidePixel& out)
{
    out = WidePixel{};
}

void SBitmapCore::readPixelBlack(SBitmapCore&, int32_t, int32_t, WidePixel& out)
{
    out = WidePixel{0, 0, 0, 255};
}

} // namespace coreplayer
