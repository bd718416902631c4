// The bounds of the pixels that match a colour under a mask, and the
// pixel dissolve that visits a rectangle's pixels in the order of a
// maximal-length shift register, a given number at a time.

#include <algorithm>
#include <cstddef>
#include <memory>

#include "player/render/surface/HeapBitmapSurface.h"
#include "player/render/surface/PlatformBitmap.h"

namespace coreplayer {

namespace {

// Feedback masks of maximal-length Galois registers by length, 2 to 32.
constexpr uint32_t kDissolveTaps[33] = {
    0,         0,          0x3,       0x6,       0xc,        0x14,       0x30,      0x60,      0xb8,
    0x110,     0x240,      0x500,     0xca0,     0x1b00,     0x3500,     0x6000,    0xb400,    0x12000,
    0x20400,   0x72000,    0x90000,   0x140000,  0x300000,   0x420000,   0xd80000,  0x1200000, 0x3880000,
    0x7200000, 0x9000000,  0x14000000, 0x32800000, 0x48000000, 0xa3000000};

// The number of binary digits the value needs: 0 for 0, 1 for 1, 9 for 299. Zero is answered apart
// because __builtin_clz is undefined for it.
int32_t bitLength(uint32_t value)
{
    return value == 0 ? 0 : 32 - __builtin_clz(value);
}

bool is32Bit(const PlatformBitmap& surface)
{
    return surface.format() == kPlatformOpaque32 || surface.format() == kPlatformPremultiplied32;
}

// The offset is computed in ptrdiff_t, so a large row number times the row length does not
// overflow 32 bits.
const uint32_t* wordRow(uint8_t* first, int32_t rowBytes, int32_t y)
{
    return reinterpret_cast<const uint32_t*>(first + ptrdiff_t(y) * rowBytes);
}

class ColourMatch {
public:
    ColourMatch(uint32_t mask, uint32_t colour, bool findColour) : m_mask(mask), m_colour(colour), m_find(findColour)
    {
    }

    // Only the word is masked, not the colour: a colour with bits outside the mask equals no word,
    // so findColour then matches nothing and its opposite matches everything.
    bool operator()(uint32_t word) const { return ((word & m_mask) == m_colour) == m_find; }

    bool anyInRow(const uint32_t* row, int32_t from, int32_t to) const
    {
        return std::any_of(row + from, row + to, *this);
    }

private:
    uint32_t m_mask;
    uint32_t m_colour;
    bool m_find;
};

// Closes in from the top, the bottom, the left and the right in turn. Without a match the result
// is the empty rectangle.
SRECT matchBounds(uint8_t* first, int32_t rowBytes, int32_t width, int32_t height, const ColourMatch& match)
{
    int32_t top = 0;
    while (top < height && !match.anyInRow(wordRow(first, rowBytes, top), 0, width))
        ++top;
    if (top == height)
        return {0, 0, 0, 0};
    // Row top is known to hold a match, so this loop and the two column loops stop inside the area
    // without bounds checks of their own.
    int32_t bottom = height - 1;
    while (!match.anyInRow(wordRow(first, rowBytes, bottom), 0, width))
        --bottom;
    // Rows above top and below bottom hold no match and need not be read again.
    auto columnMatches = [&](int32_t x) {
        for (int32_t y = top; y <= bottom; ++y)
            if (match(wordRow(first, rowBytes, y)[x]))
                return true;
        return false;
    };
    int32_t left = 0;
    while (!columnMatches(left))
        ++left;
    int32_t right = width - 1;
    while (!columnMatches(right))
        --right;
    // The upper ends are exclusive: a single match in column 3 of row 5 gives {3, 4, 5, 6}.
    return {left, right + 1, top, bottom + 1};
}

// Where dissolved pixels come from: the source itself, or a copy of its
// rectangle in the destination's format.
class DissolveSource {
public:
    DissolveSource(PlatformBitmap& source, PlatformBitmap& destination, const SRECT& area)
    {
        // Equal formats need no conversion, so the pixels are read in place and the area keeps its
        // position in the source.
        if (source.format() == destination.format()) {
            m_surface = &source;
            m_area = area;
            return;
        }
        const int32_t width = area.xmax - area.xmin;
        const int32_t height = area.ymax - area.ymin;
        auto copy = std::make_unique<HeapBitmapSurface>(destination.spinLock(), width, height, destination.format(),
                                                        kSurfaceCpuAddressable);
        // m_surface stays null on failure, which the caller tests before it locks anything.
        if (!copy->createContext())
            return;
        PlatformBitmap::copyPixels(source, *copy, area, SPOINT{0, 0}, nullptr, nullptr, true, nullptr);
        m_copy = std::move(copy);
        m_surface = m_copy.get();
        m_area = {0, width, 0, height};
    }

    PlatformBitmap* surface() const { return m_surface; }
    const SRECT& area() const { return m_area; }

private:
    std::unique_ptr<HeapBitmapSurface> m_copy;
    PlatformBitmap* m_surface = nullptr;
    SRECT m_area;
};

} // namespace

bool PlatformBitmap::getColorBoundsRect(PlatformBitmap& surface, const SRECT& rect, uint32_t mask, uint32_t colour,
                                        bool findColour, SRECT& out)
{
    out = {0, 0, 0, 0};
    if (!surface.isValid() || !is32Bit(surface))
        return false;
    const SRECT area{std::max(rect.xmin, 0), std::min(rect.xmax, surface.width()), std::max(rect.ymin, 0),
                     std::min(rect.ymax, surface.height())};
    // Nothing to search is a success with an empty result, unlike an unusable surface or a failed
    // lock.
    if (area.xmin >= area.xmax || area.ymin >= area.ymax)
        return true;
    // On an opaque surface the top byte always takes part as 0xff, whatever the caller passed:
    // colour 0x00123456 is compared as 0xff123456.
    if (surface.format() == kPlatformOpaque32) {
        mask |= 0xff000000;
        colour |= 0xff000000;
    }
    if (!surface.lock(&area))
        return false;
    int32_t rowBytes = 0;
    uint8_t* first = pixelAddress(surface, area, &rowBytes);
    if (first)
        out = matchBounds(first, rowBytes, area.xmax - area.xmin, area.ymax - area.ymin,
                          ColourMatch(mask, colour, findColour));
    surface.unlock(true);
    return first != nullptr;
}

// Each call goes on from the register state that the previous one returned. The low bitsX bits of
// a state are the column and the bits above them the row. An early return hands the seed back
// unchanged and leaves changed empty.
uint32_t PlatformBitmap::pixelDissolve(PlatformBitmap& source, const SRECT& sourceRect, PlatformBitmap& destination,
                                       const SPOINT& destPoint, uint32_t seed, int32_t count, uint32_t colour,
                                       SRECT& changed)
{
    changed.setEmpty();
    SRECT sourceArea;
    SRECT destinationArea;
    if (!source.isValid() || !destination.isValid() || !is32Bit(source) || !is32Bit(destination)
        || !clipCopyRects(source.width(), source.height(), destination.width(), destination.height(), sourceRect,
                          destPoint, sourceArea, destinationArea))
        return seed;
    const int32_t width = destinationArea.xmax - destinationArea.xmin;
    const int32_t height = destinationArea.ymax - destinationArea.ymin;
    // A 300 by 200 area needs 9 bits for columns up to 299 and 8 for rows up to 199, which makes a
    // 17-bit register with the taps 0x12000.
    const int32_t bitsX = bitLength(uint32_t(width - 1));
    const int32_t bitsY = bitLength(uint32_t(height - 1));
    // A side of one pixel needs 0 bits and ends the call here. More than 32 bits would overrun
    // both the tap table and the 32-bit state.
    if (bitsX < 1 || bitsY < 1 || bitsX + bitsY > 32)
        return seed;
    const bool sameSurface = &source == &destination;
    const DissolveSource from(source, destination, sourceArea);
    if (!from.surface() || !from.surface()->lock(&from.area()))
        return seed;
    // The source is already locked at this point, so a failure has to release it before leaving.
    if (!destination.lock(&destinationArea)) {
        from.surface()->unlock(true);
        return seed;
    }
    int32_t sourceRowBytes = 0, destinationRowBytes = 0;
    uint8_t* in = pixelAddress(*from.surface(), from.area(), &sourceRowBytes);
    uint8_t* out = pixelAddress(destination, destinationArea, &destinationRowBytes);
    const uint32_t fill = destination.format() == kPlatformOpaque32 ? colour | 0xff000000 : colour;
    // Within one surface the dissolve paints the fill colour; between two it copies the source
    // pixel at the same offset.
    auto process = [&](uint32_t x, uint32_t y) {
        uint32_t* target = reinterpret_cast<uint32_t*>(out + ptrdiff_t(y) * destinationRowBytes) + x;
        *target = sameSurface ? fill : wordRow(in, sourceRowBytes, int32_t(y))[x];
    };
    const uint32_t taps = kDissolveTaps[bitsX + bitsY];
    // A register holding 0 would stay at 0 for good, so a zero seed starts from the tap mask
    // instead.
    uint32_t state = seed == 0 ? taps : seed;
    if (in && out) {
        const uint32_t xMask = (uint32_t(1) << bitsX) - 1;
        // The register's cycle leaves out state 0, the only one that stands for the corner pixel,
        // so each call writes that pixel here without counting it.
        process(0, 0);
        for (int32_t done = 0; done < count;) {
            const uint32_t x = state & xMask;
            const uint64_t y = uint64_t(state) >> bitsX;
            // The register covers power-of-two sides, 512 by 256 for a 300 by 200 area. States
            // outside the area are stepped over and do not use up the count.
            if (x < uint32_t(width) && y < uint64_t(height)) {
                process(x, uint32_t(y));
                ++done;
            }
            // The bit shifted out decides whether the taps are mixed in. For a 2 by 2 area the
            // taps are 3 and the states run 3, 2, 1, 3, which visits (1,1), (0,1) and (1,0).
            state = (state >> 1) ^ ((state & 1) ? taps : 0);
        }
        // Reports the whole clipped area, not just the pixels that were written.
        changed = destinationArea;
    }
    destination.unlock(false);
    from.surface()->unlock(true);
    return state;
}

} // namespace coreplayer
