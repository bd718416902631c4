#pragma once

#include <cstdint>
#include <mutex>

#include "player/text/fontengine/font/FontObject.h"
#include "player/text/fontengine/font/FontSource.h"

namespace host {
class FontTableData;
class PlatformFont;
} // namespace host

namespace fontengine {

// A font installed on the device, read through the platform's font tables.
// Each table is copied out once and cached until releaseTables; the platform
// font is opened per fetch and closed at once. Threads sharing the source
// fetch, hold and release under one lock over the cache.
class DeviceFontSource final : public FontSource {
public:
    DeviceFontSource(FontEngineClientCallbacks* client, uint16_t* name, int32_t nameLength);

    const uint8_t* getTableData(int32_t* error, int32_t faceIndex, uint32_t tag, int64_t* length) override;
    bool hasTable(int32_t* error, int32_t faceIndex, uint32_t tag) override;
    int64_t tableLength(int32_t* error, int32_t faceIndex, uint32_t tag) override;
    // Tables a reader holds locked stay.
    void releaseTables() override;
    void holdTable(int32_t faceIndex, uint32_t tag) override;
    void releaseTableHold(int32_t faceIndex, uint32_t tag) override;
    void destroy() override;

    // A new platform font by the source's name (the caller releases it), or null.
    host::PlatformFont* openPlatformFont() const;
    int32_t cachedTableCount() const;

private:
    struct CachedTable {
        uint32_t tag;
        int32_t holds;
        host::FontTableData* data;
        CachedTable* next;
    };

    CachedTable* findCached(uint32_t tag) const;
    void releaseCached(bool keepHeld);

    uint16_t* m_name;
    int32_t m_nameLength;
    mutable std::mutex m_cacheLock;
    CachedTable* m_cache = nullptr;
};

// A source for the request's name: kind 16 when the device has no such
// font, kind 7 when it has neither 'glyf' nor 'CFF ' outlines.
FontSource* createDeviceFontSource(FontEngineClientCallbacks* client, int32_t* error,
                                   const FontStyleRequest& request);

} // namespace fontengine
