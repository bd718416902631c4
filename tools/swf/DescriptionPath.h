#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "tools/swf/SwfRecords.h"

namespace swfbuild {

// The records of a path being described, with its pen and extent.
struct DescriptionPath {
    std::vector<ShapeRecord> records;
    StyleArrays baseStyles;
    std::optional<size_t> newStylesRecord;
    int32_t x = 0, y = 0;
    int32_t minX = std::numeric_limits<int32_t>::max(), maxX = std::numeric_limits<int32_t>::min();
    int32_t minY = std::numeric_limits<int32_t>::max(), maxY = std::numeric_limits<int32_t>::min();

    StyleArrays& styles() { return newStylesRecord ? *records[*newStylesRecord].newStyles : baseStyles; }

    void reach(int32_t px, int32_t py)
    {
        minX = std::min(minX, px);
        maxX = std::max(maxX, px);
        minY = std::min(minY, py);
        maxY = std::max(maxY, py);
    }

    Rect extent() const { return minX > maxX ? Rect{} : Rect{minX, maxX, minY, maxY, {}}; }

    // The change record that can still take a field: the last record when it
    // is a change without that field, else a new one.
    ShapeRecord& change(bool (*has)(const ShapeRecord&))
    {
        if (records.empty() || records.back().kind != ShapeRecord::Kind::Change || has(records.back()))
            records.push_back(ShapeRecord::change());
        return records.back();
    }
};

}
