/*
 * Resolves a style request to a font by mapping the family name, searching a linked list of
 * earlier results, and building and listing a new font on a miss. The list owns the name copy,
 * source and font of each node, so callers only borrow the returned pointer and lose it when the
 * context is destroyed. Failures go into the caller's error slot, and an error already set there
 * stops a resolve before it starts.
 */
#include "player/text/fontengine/font/device/FontLibraryContext.h"

#include <cstring>

#include "host/fonttables/FontTables.h"
#include "player/text/fontengine/font/FontEngineError.h"
#include "player/text/fontengine/font/device/DeviceFontSource.h"

namespace fontengine {

namespace {
constexpr ErrorOrigin kOrigin{ErrorModule::kLibraryContext, 0};
}

// The key is the request after mapping. Bold and italic are compared as raw integers, so two
// different nonzero values count as different styles. Length is compared before the name, which
// keeps memcmp within both buffers.
FontObject* FontLibraryContext::findCached(const FontStyleRequest& request) const
{
    size_t bytes = sizeof(uint16_t) * static_cast<size_t>(request.nameLength);
    for (ResolvedFont* node = m_fonts; node; node = node->next) {
        if (node->nameLength == request.nameLength && node->bold == request.bold &&
            node->italic == request.italic && std::memcmp(node->name, request.name, bytes) == 0)
            return node->font;
    }
    return nullptr;
}

// On success the list takes over source and font. On false nothing has been listed and both still
// belong to the caller.
bool FontLibraryContext::cache(const FontStyleRequest& request, FontSource* source, FontObject* font)
{
    auto* node = static_cast<ResolvedFont*>(m_client->allocate(m_client, sizeof(ResolvedFont)));
    if (!node)
        return false;
    size_t bytes = sizeof(uint16_t) * static_cast<size_t>(request.nameLength);
    auto* name = static_cast<uint16_t*>(m_client->allocate(m_client, bytes));
    if (!name) {
        m_client->free(m_client, node);
        return false;
    }
    // The name must be copied because a mapped request points into the mapper's buffer, which the
    // next map call overwrites.
    std::memcpy(name, request.name, bytes);
    *node = ResolvedFont{name, request.nameLength, request.bold, request.italic, source, font, m_fonts};
    m_fonts = node;
    return true;
}

FontObject* FontLibraryContext::resolve(int32_t* error, const FontStyleRequest& original)
{
    // A missing or empty name yields null without raising an error.
    if (hasError(error) || !original.name || original.nameLength <= 0)
        return nullptr;
    // Mapping comes before the lookup, so different family names that map to the same request
    // share one cached font.
    FontStyleRequest request = m_mapper ? m_mapper->map(original) : original;
    if (FontObject* cached = findCached(request))
        return cached;
    FontSource* source = createDeviceFontSource(m_client, error, request);
    FontObject* font = source ? createFontObject(m_client, error, source, 0, &request) : nullptr;
    if (hasError(error) || !font) {
        // The font goes before its source because it holds a pointer to it. The source can exist
        // here without a font, when only the second creation step failed.
        destroyFontObject(font);
        destroyFontSource(source);
        return nullptr;
    }
    // A font nobody would own is given back rather than leaked.
    if (!cache(request, source, font)) {
        destroyFontObject(font);
        destroyFontSource(source);
        raiseError(error, kOrigin, ErrorKind::kAllocation);
        return nullptr;
    }
    return font;
}

void FontLibraryContext::releaseCachedTables()
{
    // Nodes stay listed, so font pointers handed out earlier remain valid.
    for (ResolvedFont* node = m_fonts; node; node = node->next)
        releaseFontTableData(node->font);
}

int32_t FontLibraryContext::cachedFontCount() const
{
    int32_t count = 0;
    for (ResolvedFont* node = m_fonts; node; node = node->next)
        ++count;
    return count;
}

void FontLibraryContext::destroy()
{
    while (ResolvedFont* node = m_fonts) {
        // The head moves on before the node is freed, since next lives inside the node.
        m_fonts = node->next;
        destroyFontObject(node->font);
        destroyFontSource(node->source);
        m_client->free(m_client, node->name);
        m_client->free(m_client, node);
    }
    destroyInClientMemory(m_client, m_mapper);
    // The context frees its own memory, so this has to be the last step and no member may be used
    // after it.
    destroyInClientMemory(m_client, this);
}

FontLibraryContext* createFontLibraryContext(FontEngineClientCallbacks* client, int32_t* error)
{
    FontLibraryContext* context = constructInClientMemory<FontLibraryContext>(client, client);
    if (!context) {
        raiseError(error, kOrigin, ErrorKind::kAllocation);
        return nullptr;
    }
    FamilyNameMapper* mapper = constructInClientMemory<FamilyNameMapper>(client);
    if (!mapper)
        raiseError(error, kOrigin, ErrorKind::kAllocation);
    // Without a mapper the context is still returned, and resolve then looks up requests under
    // their original names.
    context->setMapper(mapper);
    return context;
}

void destroyFontLibraryContext(FontLibraryContext* context)
{
    if (context)
        context->destroy();
}

FontObject* resolveDeviceFont(int32_t* error, FontLibraryContext* context, const FontStyleRequest& request)
{
    if (!context) {
        raiseError(error, kOrigin, ErrorKind::kInvalidArgument);
        return nullptr;
    }
    return context->resolve(error, request);
}

void releaseCachedTables(FontLibraryContext* context)
{
    if (context)
        context->releaseCachedTables();
}

bool getDeviceCGFont(const FontObject* font, host::PlatformFont** platformFont)
{
    // The kind check is what makes the downcast below valid. The output pointer is written only on
    // success.
    if (!font || !font->source || font->source->kind() != FontSource::kDevice)
        return false;
    host::PlatformFont* opened = static_cast<DeviceFontSource*>(font->source)->openPlatformFont();
    if (!opened)
        return false;
    *platformFont = opened;
    return true;
}

} // namespace fontengine
