#pragma once

#include <cstdint>
#include <vector>

namespace coreplayer {

// The per-glyph selection a text snapshot keeps on a static text node, in
// its auxiliary record: drawn highlighted in its colour.
struct TextSelection {
    static constexpr uint32_t kDefaultColor = 0xffffff00;

    // 0xAARRGGBB.
    uint32_t color = kDefaultColor;
    // One flag per glyph, non-zero when selected.
    std::vector<uint8_t> flags;
    int32_t selectedCount = 0;

    int32_t length() const { return int32_t(flags.size()); }
    // Whether from..to lies inside the glyphs, from not after to.
    bool covers(int32_t from, int32_t to) const
    {
        return uint32_t(from) < flags.size() && from <= to && uint32_t(to) < flags.size();
    }
};

} // namespace coreplayer
