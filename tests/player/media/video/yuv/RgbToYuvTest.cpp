#include "player/media/video/yuv/RgbToYuv.h"

#include <gtest/gtest.h>

#include <vector>

#include "player/media/video/yuv/YuvColorTable.h"

namespace coreplayer {
namespace {

// A grey picture whose pixel (x, y) has the level 40 x y + 10 x x, as 32-bit
// B, G, R, X or 24-bit B, G, R pixels.
std::vector<uint8_t> greyRamp(int32_t w, int32_t h, int32_t bytesPerPixel, int32_t rowBytes) {
    std::vector<uint8_t> bytes(size_t(rowBytes) * h, 0);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            for (int32_t c = 0; c < 3; ++c)
                bytes[size_t(y) * rowBytes + size_t(x) * bytesPerPixel + c] = uint8_t(40 * y + 10 * x);
    if (bytesPerPixel == 4)
        bytes[3] = 0x5A; // the fourth byte is ignored
    return bytes;
}

uint8_t lumaOfGrey(int32_t level) {
    const RgbToYuvTables& t = rgbToYuvTables();
    return uint8_t(((t.yr[level] + t.yg[level] + t.yb[level]) >> 8) + 16);
}

struct Planes {
    std::vector<uint8_t> y, u, v;
    YuvPlaneTargets targets;
    Planes(int32_t w, int32_t h) : y(size_t(w) * h, 0), u(size_t(w / 2) * (h / 2), 0), v(u.size(), 0) {
        targets = {y.data(), u.data(), v.data(), w, w / 2};
    }
};

TEST(RgbToYuv, KnownColoursOfVideoRange) {
    struct Case {
        uint8_t b, g, r, y, u, v;
    };
    const Case cases[] = {{0, 0, 0, 16, 128, 128}, {255, 255, 255, 235, 128, 128}, {0, 0, 255, 81, 90, 240},
                          {255, 0, 0, 40, 240, 109}};
    for (const Case& c : cases) {
        const uint8_t pixel[4] = {c.b, c.g, c.r, 0};
        Planes planes(2, 2);
        convertRgbToYuv420({4, 1, 1, 0, 4, pixel}, 2, 2, planes.targets);
        EXPECT_EQ(planes.y[0], c.y) << int(c.r) << "," << int(c.g) << "," << int(c.b);
        EXPECT_EQ(planes.u[0], c.u);
        EXPECT_EQ(planes.v[0], c.v);
    }
}

// A 3 x 3 picture padded to 6 x 6: the odd column and row repeat, then the
// padding repeats the last samples written.
TEST(RgbToYuv, OddSizesAndPaddingRepeatTheLastSamples) {
    for (int32_t bytesPerPixel : {3, 4}) {
        for (bool bottomUp : {false, true}) {
            const int32_t rowBytes = 3 * bytesPerPixel + 2;
            std::vector<uint8_t> bytes = greyRamp(3, 3, bytesPerPixel, rowBytes);
            if (bottomUp)
                for (int32_t c = 0; c < rowBytes; ++c)
                    std::swap(bytes[size_t(c)], bytes[size_t(2 * rowBytes + c)]);
            Planes planes(6, 6);
            convertRgbToYuv420({bytesPerPixel, 3, 3, bottomUp ? 1 : 0, rowBytes, bytes.data()}, 6, 6, planes.targets);
            const int32_t sourceRow[6] = {0, 1, 2, 2, 2, 2};
            const int32_t sourceColumn[6] = {0, 1, 2, 2, 2, 2};
            for (int32_t y = 0; y < 6; ++y)
                for (int32_t x = 0; x < 6; ++x)
                    ASSERT_EQ(planes.y[size_t(y * 6 + x)], lumaOfGrey(40 * sourceRow[y] + 10 * sourceColumn[x]))
                        << x << "," << y << " " << bytesPerPixel << " bottom-up " << bottomUp;
            // Greys have neutral chroma; the averages show through luma-free
            // chroma only for colour, so check the grid is filled everywhere.
            for (uint8_t c : planes.u)
                EXPECT_EQ(c, planes.u[0]);
        }
    }
}

TEST(RgbToYuv, ChromaIsTheTruncatedAverageOfTheBlockOrOfWhatLiesInside) {
    // Column 0: red 255 and 0 (average 127); the odd column 2: red 100 above 51 (75).
    const uint8_t bgr[2][3][3] = {{{0, 0, 255}, {0, 0, 255}, {0, 0, 100}}, {{0, 0, 0}, {0, 0, 0}, {0, 0, 51}}};
    Planes planes(4, 2);
    convertRgbToYuv420({3, 3, 2, 0, 9, &bgr[0][0][0]}, 4, 2, planes.targets);
    const RgbToYuvTables& t = rgbToYuvTables();
    EXPECT_EQ(planes.v[0], uint8_t((t.vr[127] >> 8) + 128));
    EXPECT_EQ(planes.v[1], uint8_t((t.vr[75] >> 8) + 128));
    EXPECT_EQ(planes.u[1], uint8_t(((t.ur[75] + t.ug[0] + t.ub[0]) >> 8) + 128));
}

} // namespace
} // namespace coreplayer
