/*
 * Fetches tables of an installed font by name and keeps them in a linked list, one node per tag,
 * so that returned pointers stay usable between calls. getTableData fills the list, holdTable and
 * releaseTableHold count the users of a node, and releaseTables drops the nodes nobody holds. The
 * name buffer and the nodes come from client memory, while table data and platform fonts are
 * released through their own release calls. The face index plays no part.
 */
#include "player/text/fontengine/font/device/DeviceFontSource.h"

#include <cstring>

#include "host/fonttables/FontTables.h"
#include "player/text/fontengine/font/FontEngineError.h"

namespace fontengine {

namespace {

constexpr ErrorOrigin kOrigin{ErrorModule::kDeviceFont, 0};
constexpr uint32_t kGlyfTag = 0x676C7966;
constexpr uint32_t kCffTag = 0x43464620;

bool tagListHas(host::FontTagList* tags, uint32_t tag)
{
    for (int64_t i = 0; i < tags->count(); ++i) {
        if (tags->at(i) == tag)
            return true;
    }
    return false;
}

// Opening a font by name succeeds before anything is known about its glyph data, so
// createDeviceFontSource uses this to accept only fonts that list 'glyf' or 'CFF '.
bool hasOutlines(host::PlatformFont* font)
{
    host::FontTagList* tags = host::FontTables::current().copyTableTags(font);
    if (!tags)
        return false;
    bool outlines = tagListHas(tags, kGlyfTag) || tagListHas(tags, kCffTag);
    tags->release();
    return outlines;
}

} // namespace

DeviceFontSource::DeviceFontSource(FontEngineClientCallbacks* client, uint16_t* name, int32_t nameLength)
    : FontSource(client, kDevice), m_name(name), m_nameLength(nameLength)
{
}

host::PlatformFont* DeviceFontSource::openPlatformFont() const
{
    return host::FontTables::current().createFont(m_name, m_nameLength);
}

DeviceFontSource::CachedTable* DeviceFontSource::findCached(uint32_t tag) const
{
    for (CachedTable* node = m_cache; node; node = node->next) {
        if (node->tag == tag)
            return node;
    }
    return nullptr;
}

// The pointer belongs to the cache and lasts until the node is dropped, so a caller that keeps it
// across releaseTables must hold the table first.
const uint8_t* DeviceFontSource::getTableData(int32_t* error, int32_t, uint32_t tag, int64_t* length)
{
    if (length)
        *length = 0;
    if (hasError(error))
        return nullptr;
    // The lock covers the fetch as well as the search, so two threads missing the same tag cannot
    // both add a node.
    std::lock_guard hold(m_cacheLock);
    CachedTable* node = findCached(tag);
    if (!node) {
        host::PlatformFont* font = openPlatformFont();
        if (!font) {
            raiseError(error, kOrigin, ErrorKind::kPlatformCall);
            return nullptr;
        }
        host::FontTableData* data = host::FontTables::current().copyTableForTag(font, tag);
        font->release();
        // A table the font lacks gives null without an error. The miss is not cached, so asking
        // again opens the platform font again.
        if (!data)
            return nullptr;
        node = static_cast<CachedTable*>(client()->allocate(client(), sizeof(CachedTable)));
        if (!node) {
            // No node owns the data yet, so it has to be released here.
            data->release();
            raiseError(error, kOrigin, ErrorKind::kAllocation);
            return nullptr;
        }
        *node = CachedTable{tag, 0, data, m_cache};
        m_cache = node;
    }
    if (length)
        *length = node->data->length();
    return node->data->bytes();
}

// Asks the platform for its tag list instead of the cache, so no table is copied and no lock is
// needed.
bool DeviceFontSource::hasTable(int32_t* error, int32_t, uint32_t tag)
{
    host::PlatformFont* font = openPlatformFont();
    if (!font) {
        raiseError(error, kOrigin, ErrorKind::kPlatformCall);
        return false;
    }
    host::FontTagList* tags = host::FontTables::current().copyTableTags(font);
    bool found = tags && tagListHas(tags, tag);
    if (tags)
        tags->release();
    font->release();
    return found;
}

int64_t DeviceFontSource::tableLength(int32_t* error, int32_t faceIndex, uint32_t tag)
{
    int64_t length = 0;
    // Getting the length copies the whole table into the cache. An absent table leaves the length
    // at 0.
    getTableData(error, faceIndex, tag, &length);
    return length;
}

// The caller provides the locking. Because link addresses the pointer that leads to the current
// node, the head and inner nodes unlink alike: with A held and B not, link moves to A's next
// field, which then skips B.
void DeviceFontSource::releaseCached(bool keepHeld)
{
    CachedTable** link = &m_cache;
    while (CachedTable* node = *link) {
        if (keepHeld && node->holds > 0) {
            link = &node->next;
            continue;
        }
        *link = node->next;
        node->data->release();
        client()->free(client(), node);
    }
}

void DeviceFontSource::releaseTables()
{
    std::lock_guard hold(m_cacheLock);
    releaseCached(true);
}

// Has no effect on a table that is not cached, so it must follow a successful getTableData. Holds
// add up: two need two releases.
void DeviceFontSource::holdTable(int32_t, uint32_t tag)
{
    std::lock_guard hold(m_cacheLock);
    if (CachedTable* node = findCached(tag))
        ++node->holds;
}

// Dropping the last hold frees nothing by itself; the node goes at the next releaseTables.
void DeviceFontSource::releaseTableHold(int32_t, uint32_t tag)
{
    std::lock_guard hold(m_cacheLock);
    CachedTable* node = findCached(tag);
    if (node && node->holds > 0)
        --node->holds;
}

int32_t DeviceFontSource::cachedTableCount() const
{
    std::lock_guard hold(m_cacheLock);
    int32_t count = 0;
    for (CachedTable* node = m_cache; node; node = node->next)
        ++count;
    return count;
}

// Frees held tables too and takes no lock, so no other thread may still be using the source.
void DeviceFontSource::destroy()
{
    releaseCached(false);
    FontEngineClientCallbacks* owner = client();
    owner->free(owner, m_name);
    destroyInClientMemory(owner, this);
}

FontSource* createDeviceFontSource(FontEngineClientCallbacks* client, int32_t* error,
                                   const FontStyleRequest& request)
{
    if (hasError(error))
        return nullptr;
    // An empty name is reported in the same way as a font the device lacks.
    host::PlatformFont* font =
        request.nameLength > 0 ? host::FontTables::current().createFont(request.name, request.nameLength) : nullptr;
    if (!font) {
        raiseError(error, kOrigin, ErrorKind::kPlatformCall);
        return nullptr;
    }
    bool outlines = hasOutlines(font);
    font->release();
    if (!outlines) {
        raiseError(error, kOrigin, ErrorKind::kMalformed);
        return nullptr;
    }
    size_t bytes = sizeof(uint16_t) * static_cast<size_t>(request.nameLength);
    auto* name = static_cast<uint16_t*>(client->allocate(client, bytes));
    if (!name) {
        raiseError(error, kOrigin, ErrorKind::kAllocation);
        return nullptr;
    }
    // The source keeps its own copy, so the request's name need not outlive this call.
    std::memcpy(name, request.name, bytes);
    DeviceFontSource* source = constructInClientMemory<DeviceFontSource>(client, client, name, request.nameLength);
    if (!source) {
        // destroy, not the constructor, frees the name, so without a source it must be freed here.
        client->free(client, name);
        raiseError(error, kOrigin, ErrorKind::kAllocation);
        return nullptr;
    }
    return source;
}

} // namespace fontengine
