#pragma once

// The anti-aliasing cutoffs of one font name and style: rows by text colour
// class and pixel size.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "player/text/glyph/CSMEntry.h"

namespace coreplayer {

class CSMFontRecord {
public:
    static constexpr int32_t kRegular = 0;
    static constexpr int32_t kBold = 1;
    static constexpr int32_t kItalic = 2;
    static constexpr int32_t kBoldItalic = 3;

    CSMFontRecord(std::string_view name, int32_t style) : m_name(name), m_style(style) {}
    virtual ~CSMFontRecord() = default;

    const std::string& name() const { return m_name; }
    int32_t style() const { return m_style; }
    const std::vector<CSMEntry>& rows() const { return m_rows; }

    void appendRow(const CSMEntry& row) { m_rows.push_back(row); }
    void clearRows() { m_rows.clear(); }

    // Among the rows of the colour class: the largest size not above `size`
    // (of equals the later) and the smallest above it (of equals the earlier).
    void bracket(int32_t colorType, float size, const CSMEntry*& lower, const CSMEntry*& upper) const;

private:
    std::string m_name;
    int32_t m_style;
    std::vector<CSMEntry> m_rows;
};

} // namespace coreplayer
