#pragma once

// What a text block and its lines exchange about a line: its validity, the
// breaker's record of it and the rendering switches the block hands it.

#include <cstdint>

namespace razuvez {
class String;
class VmCore;
} // namespace razuvez

namespace coreplayer::api {

enum class LineValidity : uint8_t { kValid, kPossiblyInvalid, kInvalid, kStatic };

// "valid", "possiblyInvalid", "invalid" or "static", as the core interned them.
razuvez::String* lineValidityName(LineValidity validity, razuvez::VmCore* core);

// What the breaker reported for one line; widths in 1/2048 pixel.
struct LineCreationRecord {
    int32_t endUnit = 0;
    int32_t nextLineStartUnit = 0;
    int32_t unjustifiedWidth = 0;
    int32_t textWidth = 0;
    bool hasTabs = false;
    bool carryFlag = false;
};

struct LineSwitches {
    bool advancedRendering = true;
    bool devicesAsOutlines = false;
};

} // namespace coreplayer::api
