#pragma once

// A list of font records: the renderer's built-in cutoffs or a movie's own.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "player/text/glyph/CSMFontRecord.h"

namespace coreplayer {

class CSMTable {
public:
    // The record of the name and style; for a styled request without one,
    // the last bold-italic record of the name.
    CSMFontRecord* find(std::string_view name, int32_t style) const;
    // The record of exactly the name and style emptied of its rows, or a new
    // one: a table given for one style never takes another style's rows.
    CSMFontRecord* findOrCreate(std::string_view name, int32_t style);
    CSMFontRecord* appendRecord(std::string_view name, int32_t style);

    bool empty() const { return m_records.empty(); }
    size_t size() const { return m_records.size(); }
    const CSMFontRecord& at(size_t index) const { return *m_records[index]; }

private:
    std::vector<std::unique_ptr<CSMFontRecord>> m_records;
};

} // namespace coreplayer
