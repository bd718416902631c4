#pragma once

#include <cstdint>

#include "player/text/fontengine/font/FontObject.h"

namespace fontengine {

// Turns common family names into the device's PostScript names by style.
class FamilyNameMapper {
public:
    static constexpr int32_t kCapacity = 32;

    // The request for the mapped name, held in the mapper's buffer until the
    // next call; an unmapped request comes back unchanged.
    FontStyleRequest map(const FontStyleRequest& request);

private:
    uint16_t m_buffer[kCapacity] = {};
};

// The PostScript name of the family in that style, or the family itself
// when it is not listed or has no such style.
const char* mapFamilyToPostScriptName(const char* family, bool bold, bool italic);

} // namespace fontengine
