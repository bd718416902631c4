#pragma once

#include <cstdint>

#include "player/text/fontengine/font/FontEngineClientCallbacks.h"

namespace fontengine {

class FontTableReader;

// Horizontal pair kerning from 'kern', classic or extended layout, formats 0
// (sorted pairs) and 2 (class arrays). Cross-stream, vertical, minimum and
// variation subtables are kept but never used.
class KernPairs {
public:
    // Null when no subtable is usable; the reader is then left to the caller.
    static KernPairs* create(FontEngineClientCallbacks* client, int32_t* error, FontTableReader* reader);
    void destroy();

    // The sum over the usable subtables, in design units.
    int32_t pairValue(int32_t* error, uint32_t left, uint32_t right) const;
    FontTableReader* reader() const { return m_reader; }

    KernPairs(FontEngineClientCallbacks* client, FontTableReader* reader) : m_client(client), m_reader(reader) {}
    ~KernPairs();

private:
    struct Subtable {
        int32_t format;
        int64_t start;
        int64_t data;          // 0: unusable
        int32_t lastPairIndex; // format 0: nPairs - 1; format 2: -1
    };

    bool readSubtables(int32_t* error);
    void readSubtable(int32_t* error, bool extended, int64_t at, Subtable& subtable, int64_t& length);
    int32_t format0Value(int32_t* error, const Subtable& subtable, uint32_t key) const;
    int32_t format2Value(int32_t* error, const Subtable& subtable, uint32_t left, uint32_t right) const;
    uint32_t classValue(int32_t* error, int64_t classTable, uint32_t glyph, bool& inRange) const;

    FontEngineClientCallbacks* m_client;
    FontTableReader* m_reader;
    uint32_t m_count = 0;
    Subtable* m_subtables = nullptr;
};

} // namespace fontengine
