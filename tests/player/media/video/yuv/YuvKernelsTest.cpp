/*
 * Runs the kernels that turn YUV planes into 32-bit and 16-bit pixels and compares them with the
 * table's single-pixel formula. TestPicture supplies the samples and the expected colours, Canvas
 * receives the output and reveals writes beyond a row's end. The planar kernel is checked against
 * the formula first; the row and pixel kernels are then compared with the planar one.
 */
#include "player/media/video/yuv/YuvKernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace coreplayer {
namespace {

// A picture of w x h with distinct samples, its strides wider than its rows.
struct TestPicture {
    // The planes hold raw pointers into these vectors, so a copied picture would still point at
    // the original's samples, and resizing a vector would leave its pointer stale.
    int32_t width, height;
    std::vector<uint8_t> y, u, v, a, vu;
    YuvPlanes planes;

    TestPicture(int32_t w, int32_t h) : width(w), height(h) {
        // The extra bytes catch a kernel that steps by width instead of stride. A width of 5 gives
        // a luma stride of 8 and a chroma stride of 3 + 5 = 8; odd sizes round up so that the last
        // column and row have chroma.
        const int32_t yStride = w + 3;
        const int32_t uvStride = (w + 1) / 2 + 5;
        const int32_t rows = (h + 1) / 2;
        y.resize(size_t(yStride) * h);
        a.resize(y.size());
        u.resize(size_t(uvStride) * rows);
        v.resize(u.size());
        vu.resize(size_t(uvStride) * 2 * rows);
        // The odd multipliers make any 256 consecutive samples differ, so reading a neighbour by
        // mistake changes the result.
        for (size_t i = 0; i < y.size(); ++i) {
            y[i] = uint8_t(i * 37 + 11);
            a[i] = uint8_t(i * 53);
        }
        for (size_t i = 0; i < u.size(); ++i) {
            u[i] = uint8_t(i * 71 + 3);
            v[i] = uint8_t(i * 29 + 200);
        }
        // The same chroma as byte pairs, V at even and U at odd offsets, in rows twice as long.
        for (int32_t row = 0; row < rows; ++row) {
            for (int32_t k = 0; k < uvStride; ++k) {
                vu[size_t(row) * uvStride * 2 + 2 * k] = v[size_t(row) * uvStride + k];
                vu[size_t(row) * uvStride * 2 + 2 * k + 1] = u[size_t(row) * uvStride + k];
            }
        }
        planes = {y.data(), u.data(), v.data(), a.data(), yStride, uvStride, yStride};
    }

    // Each 2 x 2 block shares one chroma sample: pixel (3, 5) uses column 1 of chroma row 2.
    uint32_t expected(const YuvColorTable& table, int32_t x, int32_t row) const {
        const size_t c = size_t(row / 2) * planes.uvStride + x / 2;
        return yuvToArgb(table, yuvChromaOf(table, u[c], v[c]), y[size_t(row) * planes.yStride + x]);
    }
};

// An output picture whose rows are two pixels longer than the width. Those pixels keep the fill
// value unless a kernel writes too far.
struct Canvas {
    std::vector<uint32_t> pixels;
    PixelDestination destination;
    Canvas(int32_t w, int32_t h, bool bottomUp) : pixels(size_t(w + 2) * h, 0xDEADBEEF) {
        // The stride is in bytes, hence the factor 4, and stays positive for bottom-up output,
        // which is signalled by the flag alone.
        destination = {kDestinationArgb32, w, h, bottomUp ? 1 : 0, (w + 2) * 4,
                       reinterpret_cast<uint8_t*>(pixels.data())};
    }
    // Takes rows counted from the top of the picture; with a height of 5, bottom-up row 0 is
    // stored as row 4.
    uint32_t at(int32_t x, int32_t row) const {
        const int32_t stored = destination.bottomUp ? destination.height - 1 - row : row;
        return pixels[size_t(stored) * (destination.width + 2) + x];
    }
};

// Gives each test its own video-range table. TearDown also runs after a failed ASSERT has left the
// test body, so the table is still destroyed.
class YuvKernels : public ::testing::Test {
protected:
    void SetUp() override { table = YuvColorTable::create(kColorMatrixBt601, false); }
    void TearDown() override { YuvColorTable::destroy(table); }
    YuvColorTable* table = nullptr;
};

TEST_F(YuvKernels, PlanarAndInterleavedKernelsShareChromaPerBlockAtEverySize) {
    // Rows narrower and wider than the kernels' runs of eight columns, whole
    // and cut.
    for (auto [w, h] : {std::pair{3, 3}, {4, 2}, {5, 7}, {1, 1}, {16, 9}, {128, 2}, {131, 3}, {200, 5}}) {
        for (bool bottomUp : {false, true}) {
            const TestPicture picture(w, h);
            Canvas planar(w, h, bottomUp);
            convertPlanar(*table, w, h, picture.planes, planar.destination);
            // Describes the V, U pairs as two overlapping planes one byte apart. The doubled
            // stride belongs to the pairs' longer rows.
            YuvPlanes interleaved = picture.planes;
            interleaved.v = picture.vu.data();
            interleaved.u = picture.vu.data() + 1;
            interleaved.uvStride = picture.planes.uvStride * 2;
            Canvas fromInterleaved(w, h, bottomUp);
            convertInterleavedChroma(*table, w, h, interleaved, fromInterleaved.destination);
            for (int32_t row = 0; row < h; ++row) {
                for (int32_t x = 0; x < w; ++x) {
                    ASSERT_EQ(planar.at(x, row), picture.expected(*table, x, row))
                        << w << "x" << h << " at " << x << "," << row << " bottom-up " << bottomUp;
                    ASSERT_EQ(fromInterleaved.at(x, row), planar.at(x, row)) << w << "x" << h;
                }
                EXPECT_EQ(planar.at(w, row), 0xDEADBEEFu) << "wrote past the row";
            }
        }
    }
}

// Every pair of chroma samples, each under four luma samples that sweep the
// range, and alphas that sweep theirs: the planar kernels give what the
// table's pixel formula gives, in every matrix and range.
TEST(YuvKernelsEveryChroma, PlanarKernelsMatchThePixelFormulaForEveryChromaPair) {
    // 512 is twice 256: the chroma planes are 256 x 256, with U equal to the column and V to the
    // row, so each pair occurs exactly once.
    constexpr int32_t kSide = 512;
    std::vector<uint8_t> y(size_t(kSide) * kSide), a(y.size()), u(size_t(kSide / 2) * (kSide / 2)), v(u.size());
    for (int32_t row = 0; row < kSide; ++row) {
        for (int32_t x = 0; x < kSide; ++x) {
            // Within a block the four luma samples differ by 0, 7, 13 and 20, modulo 256.
            y[size_t(row) * kSide + x] = uint8_t(x * 7 + row * 13);
            a[size_t(row) * kSide + x] = uint8_t(x * 5 + row * 3);
        }
    }
    for (int32_t row = 0; row < kSide / 2; ++row) {
        for (int32_t k = 0; k < kSide / 2; ++k) {
            u[size_t(row) * (kSide / 2) + k] = uint8_t(k);
            v[size_t(row) * (kSide / 2) + k] = uint8_t(row);
        }
    }
    const YuvPlanes planes{y.data(), u.data(), v.data(), a.data(), kSide, kSide / 2, kSide};
    std::vector<uint32_t> opaque(y.size()), withAlpha(y.size());
    const PixelDestination toOpaque{kDestinationArgb32, kSide, kSide, 0, kSide * 4, reinterpret_cast<uint8_t*>(opaque.data())};
    const PixelDestination toAlpha{kDestinationArgb32, kSide, kSide, 0, kSide * 4, reinterpret_cast<uint8_t*>(withAlpha.data())};
    for (int32_t matrix : {0, 1, 2, 3}) {
        for (bool fullRange : {false, true}) {
            // This test does not use the fixture, so it must destroy each table itself; the checks
            // before that do not return early.
            YuvColorTable* table = YuvColorTable::create(matrix, fullRange);
            convertPlanar(*table, kSide, kSide, planes, toOpaque);
            convertPlanarWithAlpha(*table, kSide, kSide, planes, toAlpha);
            int32_t mismatches = 0;
            for (int32_t row = 0; row < kSide; ++row) {
                for (int32_t x = 0; x < kSide; ++x) {
                    const size_t at = size_t(row) * kSide + x;
                    const YuvChroma chroma = yuvChromaOf(*table, uint8_t(x / 2), uint8_t(row / 2));
                    const uint32_t argb = yuvToArgb(*table, chroma, y[at]);
                    // The expected pixel carries the alpha on top and limits each channel to it:
                    // alpha 100 turns a channel of 255 into 100 and leaves one of 40 alone. Alpha
                    // 0 gives a pixel of 0.
                    uint32_t capped = 0;
                    if (a[at] != 0) {
                        capped = uint32_t(a[at]) << 24;
                        for (int32_t shift : {0, 8, 16})
                            capped |= std::min<uint32_t>(argb >> shift & 0xFF, a[at]) << shift;
                    }
                    // Mismatches are counted because an assertion per pixel could print hundreds
                    // of thousands of failures for one table.
                    mismatches += opaque[at] != argb;
                    mismatches += withAlpha[at] != capped;
                }
            }
            EXPECT_EQ(mismatches, 0) << "matrix " << matrix << " full range " << fullRange;
            YuvColorTable::destroy(table);
        }
    }
}

TEST_F(YuvKernels, AlphaZeroIsTransparentAndOtherAlphasCapTheChannels) {
    TestPicture picture(3, 3);
    const uint8_t white[3] = {235, 128, 128};
    // Filling in place keeps the vectors' storage, so the plane pointers stay valid.
    std::fill(picture.y.begin(), picture.y.end(), white[0]);
    std::fill(picture.u.begin(), picture.u.end(), white[1]);
    std::fill(picture.v.begin(), picture.v.end(), white[2]);
    picture.a[0] = 0;
    picture.a[1] = 100;
    picture.a[2] = 255;
    // Row 2 starts at 2 x 6 = 12 in the alpha plane, so this sample is found only if the alpha
    // stride is honoured.
    picture.a[size_t(2 * picture.planes.aStride + 2)] = 100;
    Canvas canvas(3, 3, false);
    convertPlanarWithAlpha(*table, 3, 3, picture.planes, canvas.destination);
    EXPECT_EQ(canvas.at(0, 0), 0u);
    // 100 is 0x64, in the alpha and in all three capped channels.
    EXPECT_EQ(canvas.at(1, 0), 0x64646464u);
    EXPECT_EQ(canvas.at(2, 0), 0xFFFFFFFFu);
    EXPECT_EQ(canvas.at(2, 2), 0x64646464u);
}

TEST_F(YuvKernels, RowAndPixelKernelsMatchThePlanarKernel) {
    const TestPicture picture(9, 5);
    Canvas whole(9, 5, false);
    convertPlanar(*table, 9, 5, picture.planes, whole.destination);
    struct Case {
        int32_t x, row, count;
    };
    // The runs start on even and odd columns, since an odd start begins in the middle of a chroma
    // pair. The others cover the last column alone and an empty run.
    for (const Case& c : {Case{0, 0, 9}, Case{1, 2, 8}, Case{3, 4, 3}, Case{8, 1, 1}, Case{2, 3, 0}}) {
        // The extra element is a guard, which also has to survive when the count is 0.
        std::vector<uint32_t> out(size_t(c.count) + 1, 0xDEADBEEF);
        // Positions are 16.16 fixed point. The added half column and quarter row must be dropped,
        // not rounded: column 3 is passed as 0x38000 and still means 3.
        convertRow(*table, picture.planes, out.data(), c.count, c.x << 16 | 0x8000, c.row << 16 | 0x4000);
        for (int32_t i = 0; i < c.count; ++i)
            EXPECT_EQ(out[size_t(i)], whole.at(c.x + i, c.row)) << c.x << "," << c.row << " +" << i;
        EXPECT_EQ(out[size_t(c.count)], 0xDEADBEEFu);
        EXPECT_EQ(convertPixel(*table, picture.planes, c.x, c.row), whole.at(c.x, c.row));
    }
}

TEST_F(YuvKernels, SixteenBitKernelsPackTheTopBitsOfEachChannel) {
    TestPicture picture(2, 2);
    const uint8_t red[3] = {81, 90, 240};
    std::fill(picture.y.begin(), picture.y.end(), red[0]);
    std::fill(picture.u.begin(), picture.u.end(), red[1]);
    std::fill(picture.v.begin(), picture.v.end(), red[2]);
    picture.y[1] = 145; // green (0, 255, 1) beside it shares the block's chroma only through the table
    struct Case {
        int32_t mode;
        uint16_t red;
    };
    // Full red is 31 in five bits, so 31 << 10 = 0x7C00 in the 555 layout and 31 << 11 = 0xF800 in
    // the other; modes 5 and 0 both give the latter.
    for (const Case& c : {Case{kRgb555Mode, 0x7C00}, Case{5, 0xF800}, Case{0, 0xF800}}) {
        uint16_t row[2] = {0, 0};
        convertRow16(*table, picture.planes, row, 2, 0, 0, c.mode);
        EXPECT_EQ(row[0], c.red) << c.mode;
        EXPECT_EQ(convertPixel16(*table, picture.planes, 0, 1, c.mode), c.red) << c.mode;
        // The red pixel leaves green and blue at zero; this one has all three channels above zero
        // and so tests their positions too.
        const uint32_t argb = picture.expected(*table, 1, 0);
        const uint32_t r = argb >> 19 & 31, g = argb >> 11 & 31, b = argb >> 3 & 31;
        // Green keeps five bits in both layouts. In the second it fills the upper five of its six
        // bits, so the lowest stays 0: 31 << 6 is 0x7C0.
        EXPECT_EQ(row[1], c.mode == kRgb555Mode ? (r << 10 | g << 5 | b) : (r << 11 | g << 6 | b)) << c.mode;
    }
}

} // namespace
} // namespace coreplayer
