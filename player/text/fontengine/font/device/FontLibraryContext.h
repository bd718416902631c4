#pragma once

#include <cstdint>

#include "player/text/fontengine/font/FontObject.h"
#include "player/text/fontengine/font/device/FamilyNameMapper.h"

namespace host {
class PlatformFont;
}

namespace fontengine {

class FallbackFontRegistry;

// Resolves device fonts by family and style and keeps every font it
// resolved for its own life; only their table bytes are given back.
class FontLibraryContext {
public:
    explicit FontLibraryContext(FontEngineClientCallbacks* client) : m_client(client) {}

    FontObject* resolve(int32_t* error, const FontStyleRequest& request);
    void releaseCachedTables();
    void destroy();

    void setMapper(FamilyNameMapper* mapper) { m_mapper = mapper; }
    bool hasMapper() const { return m_mapper != nullptr; }
    int32_t cachedFontCount() const;

private:
    struct ResolvedFont {
        uint16_t* name;
        int32_t nameLength;
        int32_t bold;
        int32_t italic;
        FontSource* source;
        FontObject* font;
        ResolvedFont* next;
    };

    FontObject* findCached(const FontStyleRequest& request) const;
    bool cache(const FontStyleRequest& request, FontSource* source, FontObject* font);

    FontEngineClientCallbacks* m_client;
    FamilyNameMapper* m_mapper = nullptr;
    ResolvedFont* m_fonts = nullptr;
};

// Kind 1 and null when the context cannot be allocated; a context whose
// mapper cannot be allocated latches kind 1 and maps no names.
FontLibraryContext* createFontLibraryContext(FontEngineClientCallbacks* client, int32_t* error);
void destroyFontLibraryContext(FontLibraryContext* context);
// Kind 16 (module 60) and null when the device lacks the family.
FontObject* resolveDeviceFont(int32_t* error, FontLibraryContext* context, const FontStyleRequest& request);
// Called when memory runs short: later reads fetch the tables again.
void releaseCachedTables(FontLibraryContext* context);
// True, with a new platform font the caller releases, for a device font.
bool getDeviceCGFont(const FontObject* font, host::PlatformFont** platformFont);
// The fallback fonts of the device, registered per script and character class.
void installDefaultFallbacks(FallbackFontRegistry* registry);

} // namespace fontengine
