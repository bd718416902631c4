#pragma once

#include <cstdint>

#include "player/text/fontengine/font/FontEngineClientCallbacks.h"

namespace fontengine {

class FontTableReader;

// The 'cmap' header: one record per encoding with its subtable's offset and
// format. Owns the 'cmap' reader, which the subtables lock ranges of.
class CmapTable {
public:
    struct Encoding {
        uint16_t platformId;
        uint16_t encodingId;
        uint32_t offset;
        int32_t format;
    };

    static CmapTable* create(FontEngineClientCallbacks* client, int32_t* error, FontTableReader* reader);
    void destroy();

    // The last record of the pair, or -1.
    int32_t findSubtable(uint16_t platformId, uint16_t encodingId) const;
    const Encoding& encoding(int32_t index) const { return m_encodings[index]; }
    FontTableReader* reader() const { return m_reader; }

    CmapTable(FontEngineClientCallbacks* client, FontTableReader* reader) : m_client(client), m_reader(reader) {}
    ~CmapTable();

private:
    bool readEncodings(int32_t* error);

    FontEngineClientCallbacks* m_client;
    FontTableReader* m_reader;
    int32_t m_numTables = 0;
    Encoding* m_encodings = nullptr;
};

} // namespace fontengine
