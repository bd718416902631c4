#pragma once

#include <cstdint>
#include <shared_mutex>

#include "player/text/fontengine/font/FontEngineClientCallbacks.h"

namespace fontengine {

class FontTableReader;

// Where the tables of a font come from: sfnt bytes in memory (embedded fonts,
// the built-in font) or a font installed on the device.
class FontSource {
public:
    enum Kind : int32_t { kMemory = 0, kDevice = 1 };

    FontSource(const FontSource&) = delete;
    FontSource& operator=(const FontSource&) = delete;

    int32_t kind() const { return m_kind; }
    FontEngineClientCallbacks* client() const { return m_client; }

    // The table's bytes and length, or null (an absent table raises nothing).
    virtual const uint8_t* getTableData(int32_t* error, int32_t faceIndex, uint32_t tag, int64_t* length) = 0;
    virtual bool hasTable(int32_t* error, int32_t faceIndex, uint32_t tag) = 0;
    // 0 when the table is absent.
    virtual int64_t tableLength(int32_t* error, int32_t faceIndex, uint32_t tag) = 0;
    // Lets go of table bytes the source copied or cached, except held ones.
    // With other threads reading, the caller holds tableBytesLock whole.
    virtual void releaseTables() = 0;

    // A reader has locked part of the table: its bytes must outlive
    // releaseTables until the matching releaseTableHold. Holds nest.
    virtual void holdTable(int32_t faceIndex, uint32_t tag) {}
    virtual void releaseTableHold(int32_t faceIndex, uint32_t tag) {}

    // A device source hands out copies that releaseTables frees: threads read
    // them under tableBytesLock shared, and whoever releases takes it whole.
    // Memory sources' bytes live as long as the source and need no lock.
    bool releasesTableBytes() const { return m_kind == kDevice; }
    std::shared_mutex& tableBytesLock() { return m_tableBytesLock; }

    // A new source-backed reader, or null when the table is absent.
    FontTableReader* getTableReader(FontEngineClientCallbacks* client, int32_t* error, int32_t faceIndex,
                                    uint32_t tag);

    // Frees the source through its client table.
    virtual void destroy() = 0;

protected:
    FontSource(FontEngineClientCallbacks* client, int32_t kind) : m_client(client), m_kind(kind) {}
    virtual ~FontSource() = default;

private:
    FontEngineClientCallbacks* m_client;
    int32_t m_kind;
    std::shared_mutex m_tableBytesLock;
};

// Null is allowed.
void destroyFontSource(FontSource* source);

} // namespace fontengine
