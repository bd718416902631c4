// The chain of smaller levels below a bitmap: each a 32-bit core of half the
// width and height of its parent, built on first lock by 2 x 2 box averages,
// or, while nothing above has pixels, decoded straight at its size from the
// top core's data when its item can.

#include <algorithm>

#include "player/render/bitmap/MipLevelItem.h"
#include "player/render/bitmap/SBitmapCore.h"

namespace coreplayer {

uint32_t SBitmapCore::averageOfFour(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    uint32_t out = 0;
    for (int32_t shift = 0; shift < 32; shift += 8) {
        const uint32_t sum = ((a >> shift) & 0xff) + ((b >> shift) & 0xff) + ((c >> shift) & 0xff)
                             + ((d >> shift) & 0xff);
        out |= (sum / 4) << shift;
    }
    return out;
}

namespace {

bool halvesFrom(uint32_t format)
{
    return format == bmIndexed8 || format == bmRgb555 || format == bmArgb32;
}

} // namespace

SBitmapCore* SBitmapCore::makeHalfLevel(BitmapCache& cache)
{
    if (m_halfLevel)
        return m_halfLevel;
    const int32_t width = m_width.get();
    const int32_t height = m_height.get();
    if (m_noMipLevels || width < 2 || height < 2 || width % 2 != 0 || height % 2 != 0)
        return nullptr;
    auto* level = new SBitmapCore();
    level->setHeader(bmArgb32, width / 2, height / 2, 4 * (width / 2), m_hasAlpha, false);
    level->m_clearBorder = m_clearBorder;
    level->m_borderChecked = m_borderChecked;
    level->m_parentLevel = this;
    level->setCacheItem(new MipLevelItem(cache, *level));
    m_halfLevel = level;
    return level;
}

SBitmapCore* SBitmapCore::smallerLevel()
{
    if (m_halfLevel)
        return m_halfLevel;
    BitmapCache* cache = m_cacheItem ? m_cacheItem->owner() : nullptr;
    return cache ? makeHalfLevel(*cache) : nullptr;
}

void SBitmapCore::halveRowFrom(SBitmapCore& parent, int32_t row, int32_t first, int32_t end)
{
    auto* out = reinterpret_cast<uint32_t*>(m_bits.get() + int64_t(row) * m_rowBytes.get());
    for (int32_t x = first; x < end; ++x)
        out[x] = averageOfFour(parent.sampleWord(2 * x, 2 * row), parent.sampleWord(2 * x + 1, 2 * row),
                               parent.sampleWord(2 * x, 2 * row + 1), parent.sampleWord(2 * x + 1, 2 * row + 1));
}

bool SBitmapCore::decodeFromTop()
{
    // Factor: how many times larger than this level's parent the candidate is.
    int32_t factor = 1;
    SBitmapCore* candidate = m_parentLevel;
    while (!candidate->m_bits.get() && candidate->m_parentLevel) {
        candidate = candidate->m_parentLevel;
        factor *= 2;
    }
    BitmapCacheItem* source = candidate->m_cacheItem;
    if (candidate->m_bits.get() || !source)
        return false;
    if (factor > 4) {
        // The level three below the top is decoded whole; this one halves
        // down from it.
        SBitmapCore* third = candidate->m_halfLevel->m_halfLevel->m_halfLevel;
        third->buildLevel(nullptr);
        return false;
    }
    const int32_t lockCount = m_lockCount;
    const int32_t pinCount = m_pinCount;
    const bool decoded = source->decodeReduced(*this, 2 * factor);
    restoreHolds(lockCount, pinCount);
    if (decoded && m_cacheItem)
        m_cacheItem->track();
    return decoded;
}

bool SBitmapCore::buildLevel(const SRECT* rect)
{
    SBitmapCore* parent = m_parentLevel;
    if (!parent)
        return hasBits();
    if (!m_bits.get() && decodeFromTop())
        return true;
    const int32_t width = m_width.get();
    const int32_t height = m_height.get();
    const int32_t firstColumn = rect ? std::max(rect->xmin, 0) : 0;
    const int32_t endColumn = rect ? std::min(rect->xmax + 1, width) : width;
    const int32_t firstRow = rect ? std::max(rect->ymin, 0) : 0;
    const int32_t endRow = rect ? std::min(rect->ymax + 1, height) : height;
    if (firstColumn >= endColumn || firstRow >= endRow)
        return hasBits();
    // Locking the parent builds it first, from its own parent when it is a
    // level too.
    parent->lockBits();
    const bool parentReadable = parent->pixels() && halvesFrom(parent->format());
    if (parentReadable && !m_bits.get()) {
        const int32_t lockCount = m_lockCount;
        const int32_t pinCount = m_pinCount;
        createBits(bmArgb32, width, height, nullptr, false, false);
        restoreHolds(lockCount, pinCount);
        m_hasAlpha = parent->m_hasAlpha;
    }
    if (parentReadable && m_bits.get()) {
        for (int32_t row = firstRow; row < endRow; ++row)
            halveRowFrom(*parent, row, firstColumn, endColumn);
        if (m_cacheItem)
            m_cacheItem->track();
    }
    parent->unlockBits();
    return m_bits.get() != nullptr;
}

void SBitmapCore::invalidateLevels(const SRECT& rect)
{
    SRECT part = rect;
    for (SBitmapCore* level = m_halfLevel; level; level = level->m_halfLevel) {
        part = SRECT{part.xmin / 2, part.xmax / 2, part.ymin / 2, part.ymax / 2};
        if (level->m_bits.get())
            level->buildLevel(&part);
    }
}

void SBitmapCore::dropLevels()
{
    delete m_halfLevel;
    m_halfLevel = nullptr;
}

} // namespace coreplayer
