/*
 * Draws runs of device text from cached alpha textures. drawRun looks the text up in a list kept
 * with the latest used in front; on a miss, render draws the run in white on the caller's scratch
 * surface, copies its alpha into a new texture, and drawEntry puts that on screen as a quad in the
 * text's colour. The total area of the cached entries is held to about one scratch surface by
 * dropping entries from the back.
 */
#include "player/gpu/renderer/DeviceTextCache.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "player/gpu/renderer/GLRenderer.h"
#include "player/gpu/renderer/GlyphQuads.h"
#include "player/gpu/renderer/TextureFormatTable.h"
#include "player/render/surface/CGBitmapSurface.h"

namespace coreplayer {

namespace {

// Room below the baseline for descenders the font's extent leaves out,
// and to the right for slanted or overhanging last glyphs.
constexpr int32_t kExtraBelow = 8;

// render steps four bytes a pixel and reads alpha from the last, so drawRun refuses surfaces of
// other formats.
bool is32Bit(const PlatformBitmap& surface)
{
    return surface.format() == kPlatformOpaque32 || surface.format() == kPlatformPremultiplied32;
}

// An empty b means no limit, not an empty result. Rectangles that do not meet give edges in
// reverse order, which callers test for.
SRECT intersectionOf(const SRECT& a, const SRECT& b)
{
    if (b.isEmpty())
        return a;
    return SRECT{std::max(a.xmin, b.xmin), std::min(a.xmax, b.xmax), std::max(a.ymin, b.ymin),
                 std::min(a.ymax, b.ymax)};
}

bool sameRect(const SRECT& a, const SRECT& b)
{
    return a.xmin == b.xmin && a.xmax == b.xmax && a.ymin == b.ymin && a.ymax == b.ymax;
}

} // namespace

DeviceTextCache::Entry::Entry(GLRenderer& renderer, const FontRecord& font, std::u16string text)
    : renderer(renderer), font(font), text(std::move(text))
{
}

DeviceTextCache::Entry::~Entry()
{
    if (texture)
        texture->release(&renderer, false);
}

bool DeviceTextCache::Entry::bindTexture(IGPURenderInterface* asking, int32_t unit, int32_t, int32_t filterMode)
{
    return valid() && texture->bind(asking, unit, filterMode);
}

void DeviceTextCache::Entry::unbindTexture(IGPURenderInterface* asking, int32_t unit)
{
    if (texture)
        texture->unbind(asking, unit);
}

// The cache enters itself in the list and clears the holder's pointer when destroyed, so the
// holder must still exist then.
DeviceTextCache::DeviceTextCache(GLRenderer& renderer, std::vector<DeviceTextCache*>& list, GpuDeviceText*& holder)
    : m_renderer(renderer), m_list(&list), m_holder(&holder)
{
    list.push_back(this);
}

DeviceTextCache::~DeviceTextCache()
{
    m_entries.clear();
    if (m_list)
        m_list->erase(std::find(m_list->begin(), m_list->end(), this));
    *m_holder = nullptr;
}

const DeviceTextCache::FontRecord& DeviceTextCache::fontOf(DeviceTextRun& run)
{
    // Read from the first run only; while m_fontKnown is set, later runs are measured and looked
    // up with this record, not their own font.
    if (!m_fontKnown) {
        m_font = FontRecord{run.fontName(), run.fontSize(), run.fontStyle() & 3, run.ascent(), run.descent()};
        m_fontKnown = true;
    }
    return m_font;
}

// Colour and position are not compared, because both are applied at the draw and one texture
// serves them all.
std::list<std::unique_ptr<DeviceTextCache::Entry>>::iterator DeviceTextCache::find(const std::u16string& text)
{
    return std::find_if(m_entries.begin(), m_entries.end(), [&](const std::unique_ptr<Entry>& entry) {
        return entry->font == m_font && entry->text == text;
    });
}

void DeviceTextCache::evict(std::list<std::unique_ptr<Entry>>::iterator entry)
{
    // Must take off the same area drawRun added, so an entry's width and height may not change
    // while it is listed.
    m_cachedArea -= int64_t((*entry)->width) * (*entry)->height;
    m_entries.erase(entry);
}

void DeviceTextCache::drawRun(DeviceTextRun& run, CGBitmapSurface& scratch, int32_t x, int32_t y, uint32_t argb,
                              const SRECT& clip, const SRECT& bounds)
{
    if (!is32Bit(scratch))
        return;
    const int32_t scratchWidth = scratch.width(), scratchHeight = scratch.height();
    const FontRecord& font = fontOf(run);
    // A quarter of the line height is added for overhang: a run 100 wide with ascent 12 and
    // descent 4 gets a box of 104 x 24, the height including kExtraBelow.
    const int32_t width = run.width() + ((font.ascent + font.descent) >> 2);
    const int32_t height = font.ascent + font.descent + kExtraBelow;
    SRECT box = intersectionOf(SRECT{x, x + width, y - font.ascent, y - font.ascent + height}, bounds);
    const bool clipped = width > scratchWidth || height > scratchHeight;
    // Text larger than the scratch surface is rendered only in part: from the first pixel on
    // screen, as much as the surface holds.
    if (clipped) {
        box.xmin = std::max(box.xmin, 0);
        box.ymin = std::max(box.ymin, 0);
        box.xmax = std::min(box.xmax, box.xmin + scratchWidth);
        box.ymax = std::min(box.ymax, box.ymin + scratchHeight);
    }
    if (box.xmin >= box.xmax || box.ymin >= box.ymax)
        return;
    std::u16string text = run.text();
    // Taken relative to the text's own position, so that a clipped entry can be matched after the
    // text has moved.
    const SRECT cut{box.xmin - x, box.xmax - x, box.ymin - y, box.ymax - y};
    auto found = find(text);
    if (found != m_entries.end()) {
        Entry& entry = **found;
        // A clipped entry holds one part of its text, so it serves only a draw that needs exactly
        // that part.
        const bool sameCut = !entry.clipped || (clipped && sameRect(entry.cut, cut));
        if (sameCut && entry.valid()) {
            drawEntry(entry, SRECT{x - entry.originX, x - entry.originX + entry.width, y - entry.originY,
                                   y - entry.originY + entry.height},
                      argb, clip);
            // Moves the entry to the front without copying it, which keeps the least recently used
            // at the back for eviction.
            m_entries.splice(m_entries.begin(), m_entries, found);
            return;
        }
        // The unusable entry goes before a new one is made, so a text never has two entries and
        // its area is not counted twice.
        evict(found);
    }
    const int64_t area = int64_t(box.xmax - box.xmin) * (box.ymax - box.ymin);
    // With a 1000 x 60 scratch surface the limit is 60000: 55000 cached and 8000 new drop entries
    // from the back until 52000 or less is left. A box as large as the surface empties the cache.
    while (m_cachedArea != 0 && !m_entries.empty() && area + m_cachedArea > int64_t(scratchWidth) * scratchHeight)
        evict(std::prev(m_entries.end()));
    std::unique_ptr<Entry> entry = render(run, scratch, box, x, y, std::move(text));
    if (!entry)
        return;
    entry->clipped = clipped;
    entry->cut = cut;
    drawEntry(*entry, box, argb, clip);
    // Counted only once the entry exists, so a failed render leaves the total right.
    m_cachedArea += area;
    m_entries.push_front(std::move(entry));
}

std::unique_ptr<DeviceTextCache::Entry> DeviceTextCache::render(DeviceTextRun& run, CGBitmapSurface& scratch,
                                                                const SRECT& box, int32_t x, int32_t y,
                                                                std::u16string text)
{
    const int32_t width = box.xmax - box.xmin, height = box.ymax - box.ymin;
    if (!scratch.lock(nullptr))
        return nullptr;
    int32_t rowBytes = 0;
    uint8_t* rows = PlatformBitmap::pixelAddress(scratch, SRECT{0, scratch.width(), 0, height}, &rowBytes);
    std::vector<uint8_t> coverage;
    if (rows) {
        // The scratch surface may still hold earlier drawing, whose alpha would otherwise show up
        // in this text's coverage.
        std::memset(rows, 0, size_t(rowBytes) * size_t(height));
        // The offset puts the box's corner at the surface's corner; text starting left of the box
        // is drawn at a negative x and loses that part.
        run.drawWhite(scratch, x - box.xmin, y - box.ymin);
        // White text's coverage is its alpha.
        coverage.resize(size_t(width) * size_t(height));
        for (int32_t row = 0; row < height; ++row) {
            const uint8_t* pixel = rows + size_t(row) * size_t(rowBytes);
            for (int32_t column = 0; column < width; ++column)
                coverage[size_t(row) * size_t(width) + size_t(column)] = pixel[size_t(column) * 4 + 3];
        }
    }
    // Unlocks before the null test, so that the failing path releases the surface too.
    scratch.unlock();
    if (!rows)
        return nullptr;
    auto entry = std::unique_ptr<Entry>(new (std::nothrow) Entry(m_renderer, m_font, std::move(text)));
    if (!entry)
        return nullptr;
    // Where the text's start and baseline lie inside the texture; drawRun subtracts them to place
    // the entry for a later position.
    entry->originX = x - box.xmin;
    entry->originY = y - box.ymin;
    entry->width = width;
    entry->height = height;
    entry->texture = m_renderer.createTexture(entry.get());
    // Without storage the entry stays and is made again at its next use.
    if (entry->texture && entry->texture->allocate(&m_renderer, width, height, TextureFormatTable::kAlpha8))
        entry->texture->upload(&m_renderer, 0, 0, width, height, coverage.data(), width, TextureFormatTable::kAlpha8,
                               nullptr);
    return entry;
}

void DeviceTextCache::drawEntry(Entry& entry, const SRECT& rect, uint32_t argb, const SRECT& clip)
{
    // An entry whose texture got no storage is not valid, so it draws nothing here.
    const SRECT shown = intersectionOf(rect, clip);
    if (shown.xmin >= shown.xmax || shown.ymin >= shown.ymax || !entry.valid())
        return;
    const float x0 = float(shown.xmin), x1 = float(shown.xmax), y0 = float(shown.ymin), y1 = float(shown.ymax);
    const float positions[8] = {x0, y0, x1, y0, x1, y1, x0, y1};
    // Texture coordinates are in texels from the entry's corner, one to a pixel: a rectangle
    // starting at 10 and clipped at 20 starts reading at texel 10.
    const float u0 = x0 - float(rect.xmin), u1 = x1 - float(rect.xmin);
    const float v0 = y0 - float(rect.ymin), v1 = y1 - float(rect.ymin);
    const float textureCoordinates[8] = {u0, v0, u1, v0, u1, v1, u0, v1};
    const uint32_t colours[4] = {argb, argb, argb, argb};
    static const uint16_t indices[6] = {0, 1, 2, 2, 3, 0};
    drawGlyphTriangles(m_renderer, entry, positions, textureCoordinates, colours, indices, 6);
}

} // namespace coreplayer
