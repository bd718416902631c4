#pragma once

#include <cstdint>

#include "player/text/fontengine/font/FontEngineClientCallbacks.h"
#include "player/text/fontengine/font/TableRange.h"

namespace fontengine {

class CmapSubtable;
class FontTableReader;

// Reports one variation sequence of a character: its selector, its glyph and
// whether that glyph is the character's ordinary one. Answer 0 to stop.
using VariationCallback = int32_t (*)(uint32_t selector, uint32_t glyph, int32_t isDefault, void* context);

// The Unicode variation-sequence subtable (format 14), locked like the
// character subtables.
class VariationSequences {
public:
    static VariationSequences* open(FontEngineClientCallbacks* client, int32_t* error, FontTableReader* cmapReader,
                                    uint32_t offset);
    void destroy();

    // Every sequence of the character in record order; default entries take
    // their glyph from the ordinary subtable.
    void enumerate(int32_t* error, CmapSubtable* ordinary, uint32_t codePoint, VariationCallback callback,
                   void* context);

    VariationSequences(FontEngineClientCallbacks* client, FontTableReader* cmapReader)
        : m_client(client), m_cmapReader(cmapReader)
    {
    }
    ~VariationSequences();

private:
    bool inDefaultRanges(int32_t* error, uint32_t tableOffset, uint32_t codePoint);
    uint32_t nonDefaultGlyph(int32_t* error, uint32_t tableOffset, uint32_t codePoint);

    FontEngineClientCallbacks* m_client;
    FontTableReader* m_cmapReader;
    TableRange m_range;
    FontTableReader* m_reader = nullptr;
};

} // namespace fontengine
