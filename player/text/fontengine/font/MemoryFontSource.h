#pragma once

#include <cstdint>

#include "player/text/fontengine/font/FontSource.h"
#include "player/text/fontengine/font/SfntDirectory.h"

namespace fontengine {

// A font whose sfnt bytes (a single font or a 'ttcf' collection) are in
// memory, owned by the caller for as long as the source lives. Readers point
// into those bytes; nothing is copied.
class MemoryFontSource final : public FontSource {
public:
    MemoryFontSource(FontEngineClientCallbacks* client, const uint8_t* data, int64_t length, int32_t kind);

    const uint8_t* getTableData(int32_t* error, int32_t faceIndex, uint32_t tag, int64_t* length) override;
    bool hasTable(int32_t* error, int32_t faceIndex, uint32_t tag) override;
    int64_t tableLength(int32_t* error, int32_t faceIndex, uint32_t tag) override;
    void releaseTables() override {}
    void destroy() override;

    const SfntBytes& bytes() const { return m_bytes; }
    bool isCollection() const { return m_collection; }
    void setCollection(bool collection) { m_collection = collection; }

private:
    const uint8_t* m_data;
    int64_t m_length;
    SfntBytes m_bytes;
    bool m_collection = false;
};

// Null when the data holds no font (a collection of none) or on failure.
// fontCount, when given, receives the number of faces.
FontSource* createMemoryFontSource(FontEngineClientCallbacks* client, int32_t* error, const uint8_t* data,
                                   int64_t length, int32_t kind, uint32_t* fontCount = nullptr);

} // namespace fontengine
