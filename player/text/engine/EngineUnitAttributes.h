#pragma once

// What the text block writes into the client area of each unit of its
// paragraph, and what the line's drawing, dump and atoms read back: the
// content element the unit came from and the colour word of its format.

#include <cstdint>
#include <cstring>

namespace coreplayer {

struct EngineUnitAttributes {
    // The ContentElementObject of a text unit, the GraphicElementObject of a
    // graphic unit.
    void* element = nullptr;
    // Alpha in the top byte.
    uint32_t color = 0;
    uint8_t italic = 0;
    uint8_t bold = 0;
    // The run's first attribute: 1 fits the glyphs of outline fonts to the
    // pixel grid.
    uint8_t hinting = 0;
    // The run's second attribute: set, outline glyphs are drawn as plain
    // outlines when no GPU renderer draws.
    uint8_t rendering = 0;

    static constexpr int32_t kAreaBytes = 32;

    static EngineUnitAttributes read(const uint8_t* area)
    {
        EngineUnitAttributes out;
        if (area)
            std::memcpy(&out, area, sizeof out);
        return out;
    }
    // The rest of the area is zeroed, since the engine compares whole areas
    // to tell runs apart.
    void write(uint8_t* area) const
    {
        std::memset(area, 0, kAreaBytes);
        std::memcpy(area, this, sizeof *this);
    }
};

static_assert(sizeof(EngineUnitAttributes) == 16, "no padding: areas compare byte for byte");

} // namespace coreplayer
