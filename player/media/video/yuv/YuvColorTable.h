#pragma once

// The per-picture table that turns 8-bit Y, Cb and Cr samples into RGB:
// each channel is the luma term of Y plus that channel's chroma terms of Cb
// and Cr, clamped to 0..255. The terms are the scaled samples rounded to
// whole units, so a 2 x 2 block's chroma terms are looked up once for its
// four luma samples and a row converts with small integer additions.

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

// Luma terms are computed in 11-bit fixed point.
constexpr int32_t kLumaShift = 11;

struct YuvColorTable {
    // The luma term's scale in fixed point and the rounding that gives
    // exactly the double-precision scale rounded to whole units; its offset
    // is the first coefficient.
    int32_t lumaScale;
    int32_t lumaRounding;
    // Cr's red and green terms and Cb's green and blue terms, each pair
    // side by side so that a kernel reads it in one load.
    int16_t termsOfV[256][2];
    int16_t termsOfU[256][2];
    // Luma offset, luma scale x 128, Cr to red, Cb to blue, Cr to green and
    // Cb to green (magnitudes) x 64, and 128.
    int32_t coefficients[7];
    int32_t matrix = -1;
    int32_t lumaOffset() const { return coefficients[0]; }
    uint8_t fullRange = 0;

    // Null when memory is short. Fills the shared RGB to YUV tables too.
    static YuvColorTable* create(int32_t matrix, bool fullRange);
    static void destroy(YuvColorTable* table);
};

// Rebuilds the table for another matrix or range; answers whether it did.
bool setColorMatrix(YuvColorTable& table, int32_t matrix, bool fullRange);

// The chroma terms of a 2 x 2 block, shared by its four luma samples.
struct YuvChroma {
    int16_t red;
    int16_t green;
    int16_t blue;
};

inline YuvChroma yuvChromaOf(const YuvColorTable& table, uint8_t u, uint8_t v) {
    return {table.termsOfV[v][0], static_cast<int16_t>(table.termsOfV[v][1] + table.termsOfU[u][0]),
            table.termsOfU[u][1]};
}

inline uint32_t clampedChannel(int32_t value) {
    return static_cast<uint32_t>(value < 0 ? 0 : (value > 255 ? 255 : value));
}

// The luma sample's term, 0 to 255: samples outside 16..235 count as the
// nearest end of that range.
inline int32_t lumaTerm(const YuvColorTable& table, int32_t y) {
    const int32_t clamped = y < 16 ? 16 : (y > 235 ? 235 : y);
    return ((clamped - table.lumaOffset()) * table.lumaScale + table.lumaRounding) >> kLumaShift;
}

inline uint32_t yuvToArgb(const YuvColorTable& table, const YuvChroma& chroma, uint8_t y) {
    const int32_t luma = lumaTerm(table, y);
    return 0xFF000000u | clampedChannel(luma + chroma.red) << 16 | clampedChannel(luma + chroma.green) << 8
           | clampedChannel(luma + chroma.blue);
}

// The shared RGB to YUV tables: BT.601 video-range coefficients x 256.
struct RgbToYuvTables {
    int32_t yr[256], yg[256], yb[256];
    int32_t ur[256], ug[256], ub[256];
    int32_t vr[256], vg[256], vb[256];
};
const RgbToYuvTables& rgbToYuvTables();

} // namespace coreplayer
