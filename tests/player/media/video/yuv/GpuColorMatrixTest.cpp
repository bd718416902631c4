/*
 * Rebuilds each GPU colour matrix in double precision from the luma weights and compares it with
 * makeGpuColorMatrix. The expected value is a chain of 3 x 3 products: YUV to RGB, then the
 * matrix's primaries to XYZ, then XYZ to RGB.
 */
#include "player/media/video/yuv/GpuColorMatrix.h"

#include <gtest/gtest.h>

#include "player/media/video/yuv/YuvColorTable.h"

namespace coreplayer {
namespace {

using Matrix3 = std::array<double, 9>;

// Row-major product a x b. The operands do not commute, so the order of the calls below matters.
Matrix3 multiplied(const Matrix3& a, const Matrix3& b) {
    Matrix3 out{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                out[size_t(i * 3 + j)] += a[size_t(i * 3 + k)] * b[size_t(k * 3 + j)];
    return out;
}

TEST(GpuColorMatrix, YuvToRgbThroughXyzForEveryMatrixAndRange) {
    const Matrix3 toXyz601 = {0.4306, 0.3415, 0.1783, 0.222, 0.7066, 0.0713, 0.0202, 0.1296, 0.9391};
    const Matrix3 toXyz709 = {0.4125, 0.3576, 0.1804, 0.2127, 0.7152, 0.0722, 0.0193, 0.1192, 0.9503};
    const Matrix3 toXyz240 = {0.3936, 0.3652, 0.1916, 0.2124, 0.701, 0.0865, 0.0187, 0.1119, 0.9582};
    const Matrix3 fromXyz = {3.2405, -1.5371, -0.4985, -0.9683, 1.876, 0.0416, 0.0556, -0.204, 1.0572};
    const Matrix3 primaries[] = {toXyz601, toXyz709, toXyz240, toXyz240};
    for (int32_t matrix : {0, 1, 2, 3, 9}) {
        for (bool fullRange : {false, true}) {
            const LumaWeights k = lumaWeightsOf(matrix);
            const double sy = fullRange ? 1 : 1.16438356;
            const double sc = fullRange ? 1 : 1.1383928571428572;
            const double g = 1 - k.kr - k.kb;
            // Rows give blue, green and red; columns weigh Y, U and V. Hence the zeros: blue takes
            // nothing from V, red nothing from U.
            Matrix3 m = {sy, sc * (2 - 2 * k.kb), 0, sy, -k.kb * sc * (2 - 2 * k.kb) / g,
                         -k.kr * sc * (2 - 2 * k.kr) / g, sy, 0, sc * (2 - 2 * k.kr)};
            // Index 9 has no entry in primaries; it skips this step and gets only the XYZ to RGB
            // product.
            if (matrix <= 3)
                m = multiplied(m, primaries[matrix]);
            m = multiplied(m, fromXyz);
            const std::array<float, 9> got = makeGpuColorMatrix(matrix, fullRange);
            for (size_t i = 0; i < 9; ++i)
                EXPECT_NEAR(got[i], m[i], 1e-5) << "matrix " << matrix << " full " << fullRange << " entry " << i;
        }
    }
}

} // namespace
} // namespace coreplayer
