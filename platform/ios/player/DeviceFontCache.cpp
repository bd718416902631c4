/*
 * Keeps a few fonts in an array ordered by use and searched from the front. Both find and add move
 * their entry to slot 0, which leaves the least recently used one last, ready to be dropped. The
 * cache owns one reference per entry, taken in add and given back on eviction or destruction; data
 * and setData match by font pointer and leave the order alone.
 */
#include "platform/ios/player/DeviceFontCache.h"

#include <strings.h>

#include <utility>

#include "host/fonttables/FontTables.h"

namespace vyr {

DeviceFontCache::~DeviceFontCache()
{
    for (int32_t i = 0; i < m_count; ++i)
        m_entries[i].font->release();
}

host::PlatformFont* DeviceFontCache::find(const char* name, float size, int32_t style)
{
    for (int32_t i = 0; i < m_count; ++i) {
        const Entry& entry = m_entries[i];
        if (entry.size == size && entry.style == style && ::strcasecmp(entry.name.c_str(), name) == 0) {
            moveToFront(i);
            // Read from slot 0, because after the move the reference entry names slot i, which may
            // now hold another font.
            m_entries[0].font->retain();
            return m_entries[0].font;
        }
    }
    return nullptr;
}

void DeviceFontCache::add(host::PlatformFont* font, const char* name, int32_t style, float size)
{
    if (m_count == kEntries)
        m_entries[--m_count].font->release();
    font->retain();
    m_entries[m_count++] = Entry{font, name, size, style, nullptr};
    moveToFront(m_count - 1);
}

void* DeviceFontCache::data(const host::PlatformFont* font, int32_t style, float size) const
{
    const Entry* entry = entryOf(font, style, size);
    return entry ? entry->data : nullptr;
}

bool DeviceFontCache::setData(void* data, const host::PlatformFont* font, int32_t style, float size)
{
    auto* entry = const_cast<Entry*>(entryOf(font, style, size));
    if (!entry)
        return false;
    entry->data = data;
    return true;
}

const DeviceFontCache::Entry* DeviceFontCache::entryOf(const host::PlatformFont* font, int32_t style, float size) const
{
    for (int32_t i = 0; i < m_count; ++i) {
        const Entry& entry = m_entries[i];
        if (entry.font == font && entry.size == size && entry.style == style)
            return &entry;
    }
    return nullptr;
}

void DeviceFontCache::moveToFront(int32_t index)
{
    // Taken out first, since the shift overwrites its slot: index 2 turns A, B, C into C, A, B.
    Entry moved = std::move(m_entries[index]);
    for (int32_t i = index; i > 0; --i)
        m_entries[i] = std::move(m_entries[i - 1]);
    m_entries[0] = std::move(moved);
}

} // namespace vyr
