/*
 * Keeps positioned glyph entries in arrival order beside an array of keys sorted by first row, so
 * that rows can be walked without moving the entries. Adding appends to the one and inserts into
 * the other; moving shifts both. Images come from the fetcher on demand and go back to it when the
 * list is cleared or destroyed, so the fetcher must outlive the list.
 */
#include "player/render/raster/GlyphRunList.h"

#include <algorithm>

#include "player/render/raster/GlyphQuadSink.h"
#include "vm/gc/GCHeap.h"

namespace coreplayer {

namespace {

// The quads' colours are straight: the glyph program multiplies them by
// the coverage.
uint32_t straightColour(uint32_t premultiplied)
{
    const uint32_t alpha = premultiplied >> 24;
    if (alpha == 0 || alpha == 255)
        return alpha == 0 ? 0 : premultiplied;
    // Adding half of alpha rounds to nearest: 0x80400000 has alpha 128 and red 64, and (64 * 255 +
    // 64) / 128 = 128 gives 0x80800000. The cap matters for a channel above its alpha, which would
    // spill into its neighbour.
    const auto channel = [alpha](uint32_t value) { return std::min<uint32_t>(255, (value * 255 + alpha / 2) / alpha); };
    return alpha << 24 | channel(premultiplied >> 16 & 0xff) << 16 | channel(premultiplied >> 8 & 0xff) << 8 |
           channel(premultiplied & 0xff);
}

} // namespace

bool GlyphRunSettings::operator==(const GlyphRunSettings& other) const
{
    return std::equal(std::begin(words), std::end(words), std::begin(other.words));
}

GlyphRunList::GlyphRunList(GlyphImageFetcher* fetcher) : m_fetcher(fetcher)
{
    m_entries.reserve(32);
    m_keys.reserve(32);
}

GlyphRunList::~GlyphRunList() { clear(); }

void GlyphRunList::addGlyph(const GlyphEntry& entry, const GlyphRunSettings& settings)
{
    const auto found = std::find(m_settings.begin(), m_settings.end(), settings);
    size_t index = size_t(found - m_settings.begin());
    if (found == m_settings.end()) {
        // Past 15 bits the index cannot be told apart: the record is kept
        // but the entry names the last one that fits.
        m_settings.push_back(settings);
        index = std::min(m_settings.size() - 1, size_t(kMaxSettings - 1));
    }
    appendEntry(entry, uint16_t(index));
}

void GlyphRunList::appendEntry(const GlyphEntry& entry, uint16_t settingsIndex)
{
    if (m_entries.size() >= size_t(kMaxEntries))
        TVgc::GCHeap::failTooLarge();
    m_entries.push_back(entry);
    m_entries.back().settingsIndex = settingsIndex;
    const RowKey key{entry.ymin, int32_t(m_entries.size() - 1)};
    // Lands behind keys of the same row: among rows 3, 5, 5 a new 5 goes last, so overlapping
    // glyphs keep their order.
    const auto at = std::upper_bound(m_keys.begin(), m_keys.end(), key,
                                     [](const RowKey& a, const RowKey& b) { return a.ymin < b.ymin; });
    m_keys.insert(at, key);
}

void GlyphRunList::moveBy(int32_t dx, int32_t dy)
{
    for (GlyphEntry& entry : m_entries) {
        entry.xmin += dx;
        entry.xmax += dx;
        entry.ymin += dy;
        entry.ymax += dy;
    }
    // Keys hold their own copy of the first row. One shift for all leaves them sorted.
    for (RowKey& key : m_keys)
        key.ymin += dy;
}

void GlyphRunList::reserve(int32_t more)
{
    // Summed in 64 bits, so that a large request cannot overflow before the limit is tested.
    const int64_t wanted = int64_t(m_entries.size()) + std::max(more, 0);
    if (wanted > kMaxEntries)
        TVgc::GCHeap::failTooLarge();
    m_entries.reserve(size_t(wanted));
    m_keys.reserve(size_t(wanted));
}

void GlyphRunList::clear()
{
    // The release has to come first, since it reads the entries. Settings records stay and keep
    // their indices.
    if (m_fetcher && !m_entries.empty())
        m_fetcher->releaseImages(m_entries.data(), count());
    m_entries.clear();
    m_keys.clear();
}

GlyphRunImage GlyphRunList::imageFor(GlyphEntry& entry)
{
    if (entry.noFetch)
        return {};
    return m_fetcher ? m_fetcher->imageFor(entry) : entry.image;
}

void GlyphRunList::drawWithGpu(GlyphQuadSink* sink)
{
    if (!sink || !m_fetcher)
        return;
    for (const RowKey& key : m_keys) {
        GlyphEntry& entry = m_entries[size_t(key.index)];
        const GlyphRunImage image = imageFor(entry);
        // empty() looks at the handle alone, so the sizes are tested as well.
        if (image.empty() || image.width == 0 || image.height == 0)
            continue;
        sink->addQuad(image, *m_fetcher, entry.xmin, entry.xmax, entry.ymin, entry.ymax, straightColour(entry.color));
    }
}

} // namespace coreplayer
