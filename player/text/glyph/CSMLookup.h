#pragma once

// How a font finds its anti-aliasing record, and which rows of it bracket
// one glyph's pixel size for its text colour.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "player/text/glyph/CSMTable.h"

namespace coreplayer {

// What the search needs of a font character.
struct CSMFontSource {
    // A font of the text engine's kind (DefineFont4): always the built-in
    // regular "Arial" record.
    bool engineFont = false;
    // The font's tag data from where the name's two leading bytes start.
    const uint8_t* tagData = nullptr;
    size_t tagLength = 0;
    bool bold = false;
    bool italic = false;
    int32_t familyClass = 0;
};

struct CSMFontRecordSearch {
    const CSMFontRecord* record = nullptr;
    // The name ran past the tag data: the caller aborts the running script.
    bool unreadableName = false;
};

struct CSMRows {
    const CSMEntry* lower = nullptr;
    const CSMEntry* upper = nullptr;
};

// 1 (light) when the colour's weighted brightness is above 20000, else 0.
int32_t textColorClass(uint32_t argb);

CSMFontRecordSearch findCSMFontRecord(const CSMFontSource& font, const CSMTable* custom, const CSMTable& builtin);

// The rows for a glyph; `lower` is the fallback row when nothing else
// answers. With the movie's override set the record's own rows are ignored.
CSMRows lookupCSMRows(const CSMFontRecord& record, const CSMTable& builtin, bool overrideSet, int32_t colorType,
                      float size);

} // namespace coreplayer
