#pragma once

// The measured pieces of one line and the offsets of its paragraph format,
// kept on the line until its cells change.

#include <cstdint>
#include <vector>

namespace coreplayer {

struct LineRun {
    int32_t first = 0;
    int32_t count = 0;
    double width = 0;
    bool tab = false;
};

struct LineRuns {
    int32_t paraFormat = 0;
    int32_t indentOffset = 0;
    int32_t leftOffset = 0;
    int32_t rightOffset = 0;
    // Where the line's first cell begins, alignment aside.
    double start = 0;
    std::vector<LineRun> runs;
};

} // namespace coreplayer
