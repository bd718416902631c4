#pragma once

// One x interval of the pixel row being anti-aliased: per recorded
// sub-scan-line, the visible fills from the top down.

#include <cstdint>

namespace coreplayer {

class RColor;

struct RRun {
    static constexpr int32_t kMaxFillsPerSubRow = 24;
    static constexpr int32_t kMaxSubRows = 16;

    // The allocator's element size for a factor.
    static uint32_t sizeFor(int32_t factor)
    {
        return uint32_t(sizeof(RRun) + sizeof(RColor*) * size_t(factor) * kMaxFillsPerSubRow);
    }

    RColor** fills() { return reinterpret_cast<RColor**>(this + 1); }
    RColor** subRow(int32_t index) { return fills() + index * kMaxFillsPerSubRow; }

    RRun* next;
    // [start, end) in sub-pixels.
    int32_t start;
    int32_t end;
    int32_t subRows;
    // Some recorded fill's colour varies per pixel.
    bool needsEval;
    // A sub-row's fills differ from the first sub-row's.
    bool rowsDiffer;
    // Some sub-row holds more than its top fill.
    bool translucent;
    // A see-through fill carries a layer chain (or is an LCD glyph run):
    // such sub-rows composite over the destination.
    bool special;
    // A glyph run is recorded: it has no colour of a single pixel and paints
    // whole pixels only through its span compositor.
    bool glyphs;
    uint8_t fillCounts[kMaxSubRows];
};

} // namespace coreplayer
