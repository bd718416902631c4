/*
 * Keeps one reference-counted cache of faces for each player. acquire and release find it in a
 * process-wide map under a lock, which covers the map and the user counts but not the faces: find
 * and insert take no lock. The faces lie in a small array ordered by use, and engineFontOf and
 * setEngineFont reach the engine font beside a face by the face's address, style and size.
 */
#include "platform/ios/text/DeviceFaceCache.h"

#include <map>
#include <mutex>

#include "platform/ios/text/DeviceGlyphImages.h"
#include "player/text/FontEngineHost.h"

namespace vyr {

DeviceFaceCache::DeviceFaceCache(coreplayer::CorePlayer* player) : m_player(player)
{
    auto* engine = new coreplayer::FontEngineHost(m_engineLock);
    // An engine that did not start is deleted at once, which leaves both engine() and
    // glyphImages() null.
    if (engine->startError() == 0) {
        m_engine.reset(engine);
        m_glyphs = std::make_unique<DeviceGlyphImages>(engine->client());
    } else {
        delete engine;
    }
}

// The images go before the engine whose memory holds them.
DeviceFaceCache::~DeviceFaceCache() { m_glyphs.reset(); }

namespace {

// Workers make and drop their fields' devices on their own threads.
std::mutex g_cachesLock;
std::map<coreplayer::CorePlayer*, DeviceFaceCache*>& caches()
{
    // The map is not destroyed at exit, so a thread that releases its cache late still finds it.
    static auto* byPlayer = new std::map<coreplayer::CorePlayer*, DeviceFaceCache*>();
    return *byPlayer;
}

} // namespace

DeviceFaceCache* DeviceFaceCache::acquire(coreplayer::CorePlayer* player)
{
    std::lock_guard<std::mutex> hold(g_cachesLock);
    // A new player's slot starts as null and is filled under the lock, so two threads cannot make
    // two caches for one player.
    DeviceFaceCache*& cache = caches()[player];
    if (!cache)
        cache = new DeviceFaceCache(player);
    ++cache->m_users;
    return cache;
}

void DeviceFaceCache::release(DeviceFaceCache* cache)
{
    if (!cache)
        return;
    std::lock_guard<std::mutex> hold(g_cachesLock);
    if (--cache->m_users > 0)
        return;
    // Erased before the delete, because the key is read from the cache itself. A later acquire for
    // the player makes a new one.
    caches().erase(cache->m_player);
    delete cache;
}

// Index 2 turns A B C D into C A B D; the items behind the index stay. The index must be that of
// an existing slot.
void DeviceFaceCache::moveToFront(int32_t index)
{
    Item item = std::move(m_items[size_t(index)]);
    for (int32_t i = index; i > 0; --i)
        m_items[size_t(i)] = std::move(m_items[size_t(i - 1)]);
    m_items[0] = std::move(item);
}

std::shared_ptr<const host::UIFont> DeviceFaceCache::find(const std::string& name, float size, int32_t style)
{
    for (int32_t i = 0; i < m_count; ++i) {
        const Item& item = m_items[size_t(i)];
        if (item.name == name && item.size == size && item.style == style) {
            moveToFront(i);
            // The reference item now names whatever moved into slot i, so the face is read from
            // the front.
            return m_items[0].font;
        }
    }
    return nullptr;
}

void DeviceFaceCache::insert(std::shared_ptr<const host::UIFont> font, const std::string& name, float size,
                             int32_t style)
{
    // With three faces the count becomes 4 and the unused slot 3 comes to the front. With four the
    // count stays, and slot 3, the least recently used, is overwritten. Duplicates are not looked
    // for, so call find first.
    if (m_count < kCapacity)
        ++m_count;
    moveToFront(m_count - 1);
    m_items[0] = Item{std::move(font), name, size, style, nullptr};
}

// Leaves the order of use alone. If two names share a face, style and size, the more recently used
// entry is the one found.
const DeviceFaceCache::Item* DeviceFaceCache::itemOf(const host::UIFont* font, int32_t style, float size) const
{
    for (int32_t i = 0; i < m_count; ++i) {
        const Item& item = m_items[size_t(i)];
        if (item.font.get() == font && item.style == style && item.size == size)
            return &item;
    }
    return nullptr;
}

fontengine::FontObject* DeviceFaceCache::engineFontOf(const host::UIFont* font, int32_t style, float size) const
{
    const Item* item = itemOf(font, style, size);
    return item ? item->engineFont : nullptr;
}

void DeviceFaceCache::setEngineFont(const host::UIFont* font, int32_t style, float size,
                                    fontengine::FontObject* engineFont)
{
    // Does nothing once the face has dropped out of the cache.
    if (const Item* item = itemOf(font, style, size))
        const_cast<Item*>(item)->engineFont = engineFont;
}

void DeviceFaceCache::rememberFormat(const coreplayer::ECharFormat& format)
{
    // The copy is made before the old format is freed, so the remembered format itself may be
    // passed in. Pointers from an earlier rememberedFormat end here.
    m_remembered = std::make_unique<coreplayer::ECharFormat>(format);
}

} // namespace vyr
