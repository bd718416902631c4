#pragma once

// The register files, token count and nesting a shader program may use, one
// row per profile level and program version. The device's draw checks and
// the shader validator read the same rows.

#include <cstdint>

namespace coreplayer {

struct AgalLimits {
    uint16_t attributes;
    uint16_t vertexConstants;
    uint16_t fragmentConstants;
    uint16_t temporaries;
    uint16_t varyings;
    uint16_t fragmentSamplers;
    uint16_t outputs;
    uint16_t depthOutputs;
    uint16_t tokens;
    uint16_t unused0;
    uint16_t nesting;
    uint16_t unused1;
    uint16_t vertexSamplers;
};

inline constexpr AgalLimits kAgalLimitsRows[] = {
    {8, 128, 28, 7, 8, 8, 1, 0, 200, 0, 0, 0, 0},
    {8, 128, 28, 8, 8, 8, 1, 0, 200, 0, 0, 0, 0},
    {8, 250, 64, 26, 8, 8, 1, 0, 1024, 0, 4, 0, 0},
    {8, 250, 64, 26, 10, 16, 4, 1, 1024, 0, 4, 0, 0},
    {16, 250, 200, 26, 10, 16, 4, 1, 2048, 0, 4, 0, 0},
    {16, 250, 200, 26, 10, 16, 4, 1, 2048, 0, 4, 0, 4},
};

inline constexpr int32_t kAgalLimitsRowCount = int32_t(sizeof(kAgalLimitsRows) / sizeof(kAgalLimitsRows[0]));

// Which row a program of this version uses at a profile level (0-5): the
// version-1 rows are 0 and 1, version 2 stops at row 3, the others follow
// the level.
constexpr int32_t agalLimitsRowIndex(uint32_t version, int32_t level)
{
    level = level < 0 ? 0 : (level >= kAgalLimitsRowCount ? kAgalLimitsRowCount - 1 : level);
    if (version == 1)
        return level == 0 ? 0 : 1;
    if (version == 2)
        return level < 3 ? level : 3;
    return level;
}

constexpr const AgalLimits& agalLimitsRow(uint32_t version, int32_t level)
{
    return kAgalLimitsRows[agalLimitsRowIndex(version, level)];
}

} // namespace coreplayer
