/*
 * Fills the integer tables behind both directions of colour conversion. YuvColorTable is built for
 * each matrix and range from the factors of VideoColorSpace, while the RGB to YUV tables are a
 * single shared set with fixed coefficients. create builds the first and makes sure the second
 * exists, and setColorMatrix rebuilds a table in place.
 */
#include "player/media/video/yuv/YuvColorTable.h"

#include <cmath>
#include <new>

#include "player/media/video/yuv/VideoColorSpace.h"

namespace coreplayer {

namespace {

constexpr double kVideoLumaScale = 1.1643835616438356;
// The video range's luma scale, 255 / 219, in fixed point with the rounding
// that matches it rounded to whole units at every sample.
constexpr int32_t kVideoLumaFixedScale = 2385;
// At Y = 235 the luma term is (219 x 2385 + 986) >> 11 = 255, and at Y = 16 it is 0.
constexpr int32_t kVideoLumaRounding = 986;

int32_t roundedCoefficient(double value) {
    return static_cast<int32_t>(std::floor(value + 0.5));
}

// value x 256 rounded by truncation, then back to whole units.
int32_t fixedTerm(double value) {
    // The cast truncates toward zero and the shift rounds down, so -0.6 gives -1 but -0.501 gives
    // 0.
    return static_cast<int32_t>(value * 256 + 128) >> 8;
}

int32_t scaledEntry(double factor, int32_t c) {
    return static_cast<int32_t>(std::floor(factor * c + 0.5));
}

RgbToYuvTables filledRgbToYuvTables() {
    RgbToYuvTables tables;
    for (int32_t c = 0; c < 256; ++c) {
        tables.yr[c] = scaledEntry(65.738, c);
        tables.yg[c] = scaledEntry(129.057, c);
        tables.yb[c] = scaledEntry(25.064, c);
        // Negative terms are negated after rounding, so that greys stay neutral: for white, -9676
        // - 18996 + 28672 is 0 and U is exactly 128.
        tables.ur[c] = -scaledEntry(37.945, c);
        tables.ug[c] = -scaledEntry(74.494, c);
        tables.ub[c] = scaledEntry(112.439, c);
        tables.vr[c] = scaledEntry(112.439, c);
        tables.vg[c] = -scaledEntry(94.154, c);
        tables.vb[c] = -scaledEntry(18.285, c);
    }
    return tables;
}

void buildTable(YuvColorTable& table, int32_t matrix, bool fullRange) {
    const int32_t offset = fullRange ? 0 : 16;
    const double lumaScale = fullRange ? 1.0 : kVideoLumaScale;
    const VideoColorSpace::Coefficients chroma = VideoColorSpace::coefficients(matrix, !fullRange);
    const double rcr = chroma[VideoColorSpace::kCrToRed];
    const double bcb = chroma[VideoColorSpace::kCbToBlue];
    const double gcr = chroma[VideoColorSpace::kCrToGreen];
    const double gcb = chroma[VideoColorSpace::kCbToGreen];
    table.coefficients[0] = offset;
    table.coefficients[1] = roundedCoefficient(lumaScale * 128);
    table.coefficients[2] = roundedCoefficient(rcr * 64);
    table.coefficients[3] = roundedCoefficient(bcb * 64);
    table.coefficients[4] = roundedCoefficient(gcr * 64);
    table.coefficients[5] = roundedCoefficient(gcb * 64);
    table.coefficients[6] = 128;
    // In full range the scale is 1 in 11-bit fixed point, so the shift in lumaTerm gives the
    // sample back unchanged.
    table.lumaScale = fullRange ? 1 << kLumaShift : kVideoLumaFixedScale;
    table.lumaRounding = fullRange ? 0 : kVideoLumaRounding;
    for (int32_t i = 0; i < 256; ++i) {
        const int32_t t = i - 128;
        // Chroma is held to 112 steps on either side of 128 in both ranges, so samples below 16 or
        // above 240 share the end entries.
        const int32_t c = t < -112 ? -112 : (t > 112 ? 112 : t);
        table.termsOfV[i][0] = static_cast<int16_t>(fixedTerm(rcr * c));
        table.termsOfV[i][1] = static_cast<int16_t>(fixedTerm(-gcr * c));
        table.termsOfU[i][0] = static_cast<int16_t>(fixedTerm(-gcb * c));
        table.termsOfU[i][1] = static_cast<int16_t>(fixedTerm(bcb * c));
    }
    // The index is stored as given, even one that falls back to BT.601, so going from 0 to an
    // unknown index rebuilds the same terms.
    table.matrix = matrix;
    table.fullRange = fullRange ? 1 : 0;
}

} // namespace

LumaWeights lumaWeightsOf(int32_t matrix) {
    switch (matrix) {
    case kColorMatrixBt709:
        return {0.2126, 0.0722};
    case kColorMatrixSmpte240m:
        return {0.212, 0.087};
    case kColorMatrixFcc:
        return {0.3, 0.11};
    default:
        return {0.299, 0.114};
    }
}

YuvColorTable* YuvColorTable::create(int32_t matrix, bool fullRange) {
    auto* table = new (std::nothrow) YuvColorTable;
    if (!table)
        return nullptr;
    buildTable(*table, matrix, fullRange);
    // Fills the shared tables now, so that a later conversion does not pay for it.
    rgbToYuvTables();
    return table;
}

void YuvColorTable::destroy(YuvColorTable* table) {
    delete table;
}

// The table keeps its address but its terms are rewritten, so no conversion may be reading it
// meanwhile.
bool setColorMatrix(YuvColorTable& table, int32_t matrix, bool fullRange) {
    if (table.matrix == matrix && table.fullRange == (fullRange ? 1 : 0))
        return false;
    buildTable(table, matrix, fullRange);
    return true;
}

// Filled once, on first use: refilling them with the same values while
// another thread reads them would be a data race.
const RgbToYuvTables& rgbToYuvTables() {
    static const RgbToYuvTables tables = filledRgbToYuvTables();
    return tables;
}

} // namespace coreplayer
