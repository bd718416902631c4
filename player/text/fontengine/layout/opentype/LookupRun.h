#pragma once

#include <cstdint>

#include "player/text/fontengine/layout/LayoutBuffer.h"
#include "player/text/fontengine/layout/opentype/LookupEngine.h"
#include "player/text/fontengine/layout/opentype/OpenTypeTables.h"

namespace fontengine {

class FontTableReader;

// One lookup being run over a range of a buffer; nested lookups run on a copy.
struct LookupRun {
    FontObject* font;
    LayoutBuffer* buffer;
    FontTableReader* table;
    uint32_t tableTag;
    int32_t* error;
    const GdefClasses* gdef;
    LookupFilter* filter;
    const int32_t* featurePositions;
    int32_t featureCount;
    uint32_t flags;
    uint32_t markSet;
    int32_t contextStart, contextEnd;
    int32_t rangeStart, rangeEnd;

    uint32_t glyphAt(int32_t i) const { return buffer->element(i).code; }
    bool skips(int32_t i) const;
    bool allows(const int32_t* matched, int32_t count);
    // The next element after i that the flags do not skip, before limit; -1 when none.
    int32_t nextUnskipped(int32_t i, int32_t limit) const;
};

// What a subtable did: whether it applied, where the walk goes on and the
// change in element count.
struct SubtableResult {
    bool applied;
    int32_t next;
    int32_t change;
};

SubtableResult applySubstitution(LookupRun& run, uint32_t type, int64_t subtable, int32_t position);

} // namespace fontengine
