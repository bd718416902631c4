/*
 * Builds the GPU's 3 x 3 colour matrix from a colour space's luma weights and its range. The YUV
 * coefficients come first and are then multiplied by the constant matrices above the function.
 */
#include "player/media/video/yuv/GpuColorMatrix.h"

#include "player/media/video/yuv/YuvColorTable.h"

namespace coreplayer {

namespace {

using Matrix = std::array<float, 9>;

// Each matrix's primaries to CIE XYZ; SMPTE 240M and FCC share theirs.
constexpr Matrix kToXyz[4] = {
    {0.4306f, 0.3415f, 0.1783f, 0.222f, 0.7066f, 0.0713f, 0.0202f, 0.1296f, 0.9391f},
    {0.4125f, 0.3576f, 0.1804f, 0.2127f, 0.7152f, 0.0722f, 0.0193f, 0.1192f, 0.9503f},
    {0.3936f, 0.3652f, 0.1916f, 0.2124f, 0.701f, 0.0865f, 0.0187f, 0.1119f, 0.9582f},
    {0.3936f, 0.3652f, 0.1916f, 0.2124f, 0.701f, 0.0865f, 0.0187f, 0.1119f, 0.9582f},
};

constexpr Matrix kXyzToDisplay = {3.2405f, -1.5371f, -0.4985f, -0.9683f, 1.876f, 0.0416f, 0.0556f, -0.204f, 1.0572f};

Matrix product(const Matrix& a, const Matrix& b) {
    // Must start at zero, since the loops add into it.
    Matrix out{};
    for (int32_t i = 0; i < 3; ++i)
        for (int32_t j = 0; j < 3; ++j)
            for (int32_t k = 0; k < 3; ++k)
                out[i * 3 + j] += a[i * 3 + k] * b[k * 3 + j];
    return out;
}

} // namespace

std::array<float, 9> makeGpuColorMatrix(int32_t matrix, bool fullRange) {
    const LumaWeights weights = lumaWeightsOf(matrix);
    const float kr = static_cast<float>(weights.kr);
    const float kb = static_cast<float>(weights.kb);
    // 255 / 219 for video-range luma; the chroma scale below is 255 / 224.
    const float lumaScale = fullRange ? 1.0f : 1.16438353f;
    const double chromaScale = fullRange ? 1.0 : 1.1383928571428572;
    const float blueFromCb = static_cast<float>(chromaScale * (2 - 2 * kb));
    const float redFromCr = static_cast<float>(chromaScale * (2 - 2 * kr));
    // Green's weight is what red and blue leave of 1. For BT.601 in full range it is 0.587, which
    // gives -0.344 from Cb and -0.714 from Cr.
    const float g = 1 - kr - kb;
    const float greenFromCb = g == 0 ? 0.0f : -kb * blueFromCb / g;
    const float greenFromCr = g == 0 ? 0.0f : -kr * redFromCr / g;
    Matrix m = {lumaScale, blueFromCb, 0, lumaScale, greenFromCb, greenFromCr, lumaScale, 0, redFromCr};
    // Keeps the index inside kToXyz; other indexes skip this product and use the BT.601 weights
    // that lumaWeightsOf falls back to.
    if (matrix >= 0 && matrix <= 3)
        m = product(m, kToXyz[matrix]);
    return product(m, kXyzToDisplay);
}

} // namespace coreplayer
