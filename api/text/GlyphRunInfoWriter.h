#pragma once

// The run information of a snapshot's glyphs as the older engine hands it
// over: an Array of plain objects written as AMF0, each object's properties
// in the order they were set, for the script reader to turn into a script
// Array.

#include <cstdint>
#include <string>
#include <vector>

#include "player/display/SObject.h"

namespace coreplayer::api {

class GlyphRunInfoWriter {
public:
    static std::vector<uint8_t> write(const std::vector<SObject::GlyphRunInfo>& rows);

private:
    void writeRow(const SObject::GlyphRunInfo& row);
    void name(const char* text);
    void number(const char* property, double value);
    void boolean(const char* property, bool value);
    void string(const char* property, const std::u16string& value);
    void u16(uint32_t value);
    void u32(uint32_t value);

    std::vector<uint8_t> m_bytes;
};

} // namespace coreplayer::api
