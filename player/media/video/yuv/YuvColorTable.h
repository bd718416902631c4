#pragma once

// The per-picture table that turns 8-bit Y, Cb and Cr samples into RGB with
// three lookups and one addition. Each word packs blue, green and red as
// value x 4 in overlapping 12-bit lanes (blue's 8 bits at 2-9, green's at
// 12-19, red's at 22-29); the two bits above each lane are its guard and
// sign, and double as the next lane's fraction bits, which table words keep
// at 0. Every chroma term carries a bias of 256 so that the sum never
// borrows across lanes before the bias is taken off again.

#include <cstdint>

namespace coreplayer {

enum YuvColorMatrix : int32_t {
    kColorMatrixBt601 = 0,
    kColorMatrixBt709 = 1,
    kColorMatrixSmpte240m = 2,
    kColorMatrixFcc = 3,
};

// Kr and Kb of a colour matrix index; any index that names no matrix is BT.601.
struct LumaWeights {
    double kr;
    double kb;
};
LumaWeights lumaWeightsOf(int32_t matrix);

struct YuvColorTable {
    uint32_t y[256];
    uint32_t v[256];
    uint32_t u[256];
    // Luma offset, luma scale x 128, Cr to red, Cb to blue, Cr to green and
    // Cb to green (magnitudes) x 64, and 128.
    int32_t coefficients[7];
    int32_t matrix = -1;
    uint8_t fullRange = 0;

    // Null when memory is short. Fills the shared RGB to YUV tables too.
    static YuvColorTable* create(int32_t matrix, bool fullRange);
    static void destroy(YuvColorTable* table);
};

// Rebuilds the table for another matrix or range; answers whether it did.
bool setColorMatrix(YuvColorTable& table, int32_t matrix, bool fullRange);

// The packed sum of one pixel with the biases removed, each lane saturated.
inline uint32_t saturatedYuvSum(uint32_t sum) {
    if ((sum & 0x40100400u) == 0)
        return sum;
    if (sum & 0x400u)
        sum = (sum & 0x800u) ? ((sum + 0x400u) & ~0x3FFu) : (sum | 0x3FFu);
    if (sum & 0x100000u)
        sum = (sum & 0x200000u) ? ((sum + 0x100000u) & 0xFFF003FFu) : (sum | 0xFFC00u);
    if (sum & 0x40000000u)
        sum = (sum & 0x80000000u) ? ((sum + 0x40000000u) & 0xC00FFFFFu) : ((sum & 0xFFFFFu) | 0x3FF00000u);
    return sum;
}

// The chroma part of a 2 x 2 block, shared by its four luma samples.
inline uint32_t yuvChromaSum(const YuvColorTable& table, uint8_t u, uint8_t v) {
    return table.v[v] + table.u[u] + 0x7FDFF800u;
}

inline uint32_t argbOfYuvSum(uint32_t sum) {
    return 0xFF000000u | ((sum >> 6) & 0xFF0000u) | ((sum >> 4) & 0xFF00u) | ((sum >> 2) & 0xFFu);
}

inline uint32_t yuvToArgb(const YuvColorTable& table, uint32_t chroma, uint8_t y) {
    return argbOfYuvSum(saturatedYuvSum(table.y[y] + chroma));
}

// The shared RGB to YUV tables: BT.601 video-range coefficients x 256.
struct RgbToYuvTables {
    int32_t yr[256], yg[256], yb[256];
    int32_t ur[256], ug[256], ub[256];
    int32_t vr[256], vg[256], vb[256];
};
const RgbToYuvTables& rgbToYuvTables();

} // namespace coreplayer
