#pragma once

#include <cstdint>

#include "player/text/fontengine/font/FontEngineClientCallbacks.h"
#include "player/text/fontengine/font/TableRange.h"

namespace fontengine {

class FontTableReader;

// One opened character-to-glyph subtable (formats 0, 2, 4, 6, 8, 10, 12). Its
// bytes stay locked on the 'cmap' reader for the object's whole life and are
// read through a memory reader, so lookups never fetch.
class CmapSubtable {
public:
    using Lookup = uint32_t (*)(CmapSubtable* subtable, int32_t* error, uint32_t codePoint);

    static CmapSubtable* open(FontEngineClientCallbacks* client, int32_t* error, FontTableReader* cmapReader,
                              uint32_t offset, int32_t format);
    void destroy();

    // 0 when the character has no glyph or a read failed.
    uint32_t lookup(int32_t* error, uint32_t codePoint) { return m_lookup(this, error, codePoint); }
    int32_t format() const { return m_format; }

    CmapSubtable(FontEngineClientCallbacks* client, FontTableReader* cmapReader, int32_t format);
    ~CmapSubtable();

private:
    bool lockBytes(int32_t* error, uint32_t offset);
    void readFields(int32_t* error);
    void findSearchHints(int32_t* error, int64_t firstStart, int64_t stride, int32_t count, int startSize);
    void searchRange(uint32_t codePoint, int32_t& low, int32_t& high) const;
    void buildBlockIndex(int32_t* error);

    static uint32_t lookupFormat0(CmapSubtable* self, int32_t* error, uint32_t c);
    static uint32_t lookupFormat2(CmapSubtable* self, int32_t* error, uint32_t c);
    static uint32_t lookupFormat4(CmapSubtable* self, int32_t* error, uint32_t c);
    static uint32_t lookupFormat6(CmapSubtable* self, int32_t* error, uint32_t c);
    static uint32_t lookupFormat8(CmapSubtable* self, int32_t* error, uint32_t c);
    static uint32_t lookupFormat10(CmapSubtable* self, int32_t* error, uint32_t c);
    static uint32_t lookupFormat12(CmapSubtable* self, int32_t* error, uint32_t c);
    uint32_t lookupGroups(int32_t* error, uint32_t c, int64_t groupsStart, int32_t low, int32_t high);

    Lookup m_lookup = nullptr;
    FontEngineClientCallbacks* m_client;
    FontTableReader* m_cmapReader;
    TableRange m_range;
    FontTableReader* m_reader = nullptr;
    int32_t m_format;
    // Format-specific: segment or group count (4, 8, 12), the last entry
    // starting at most at 127 and at most at 255 (4, 12), first code and
    // entry count (6, 10).
    int32_t m_count = 0;
    int32_t m_asciiHint = 0;
    int32_t m_latin1Hint = 0;
    uint32_t m_firstCode = 0;
    uint32_t m_entryCount = 0;
    // Format 12 with many groups, sorted and apart: for each block of 256
    // code points, the first group ending in or after it (one more entry
    // than blocks), so that a search looks only at that block's groups.
    uint32_t* m_blockFirst = nullptr;
    uint32_t m_blockCount = 0;
};

} // namespace fontengine
