// The colour matrix filter judged by a numpy reference of its arithmetic:
// straight channels through the matrix, premultiplied in and out, on the
// fixed-point path where the rows allow it and in double precision where
// they do not; the alpha-only scaling; transparent pixels taking the
// offsets; and bands on the workers.

#include <gtest/gtest.h>

#include <vector>

#include "player/geom/ArgbColor.h"
#include "player/render/filters/ColorMatrixFilter.h"
#include "player/render/filters/FilterRecord.h"
#include "tests/player/render/filters/FilterJudge.h"
#include "tests/player/render/raster/InstalledWorkerPool.h"

namespace coreplayer {
namespace {

using Matrix = ColorMatrixFilter::Matrix;

// `exact` holds the words the filter must reproduce bit for bit; `byFloat` is the looser
// yardstick, which it may miss by one level per channel.
struct Judged {
    std::vector<uint32_t> exact;
    std::vector<uint32_t> byFloat;
};

// What the numpy reference makes of the source words.
Judged judge(uint32_t sourceFormat, uint32_t destinationFormat, const Matrix& m, const std::vector<uint32_t>& source)
{
    // The script receives the two formats, the matrix, the pixel count and then the words.
    // Changing this order means changing how the script reads them.
    ReferenceRequest request;
    request.add(int32_t(sourceFormat)).add(int32_t(destinationFormat)).add(m).add(int32_t(source.size()));
    // The answer is twice as long as the source: first all exact words, then all float ones, split
    // at source.size() below.
    const std::vector<uint32_t> both = request.addAll(source).answer("color_matrix_reference.py", source.size() * 2);
    return Judged{std::vector<uint32_t>(both.begin(), both.begin() + std::ptrdiff_t(source.size())),
                  std::vector<uint32_t>(both.begin() + std::ptrdiff_t(source.size()), both.end())};
}

// `source` must hold width * height words for both surfaces to be covered in full. A refused
// apply() is recorded as a failure, but the destination's words are returned all the same.
std::vector<uint32_t> filtered(const ColorMatrixFilter& filter, uint32_t sourceFormat, uint32_t destinationFormat,
                               const std::vector<uint32_t>& source, int32_t width, int32_t height)
{
    FilterSurface from(width, height, sourceFormat);
    from.setWords(source);
    FilterSurface to(width, height, destinationFormat);
    EXPECT_TRUE(filter.apply(from.surface, SRECT{0, width, 0, height}, to.surface, SRECT{0, width, 0, height}));
    return to.words();
}

int32_t largestChannelGap(uint32_t a, uint32_t b)
{
    int32_t gap = 0;
    // The bytes are widened to signed values before subtracting, so the order of the arguments
    // doesn't matter: 0x10 against 0x12 gives 2 either way.
    for (int32_t shift = 0; shift < 32; shift += 8)
        gap = std::max(gap, std::abs(int32_t((a >> shift) & 0xff) - int32_t((b >> shift) & 0xff)));
    return gap;
}

Matrix identityWith(std::initializer_list<std::pair<size_t, float>> entries)
{
    // Four rows of five, for red, green, blue and alpha, with the offset last in each row. The
    // multipliers of a channel by itself sit at 0, 6, 12 and 18, and the offsets at 4, 9, 14 and
    // 19, in units of 0 to 255.
    Matrix m{1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};
    for (const auto& [index, value] : entries)
        m[index] = value;
    return m;
}

TEST(ColorMatrixFilterTest, EveryPixelMatchesTheReference)
{
    struct Case {
        const char* name;
        uint32_t sourceFormat;
        uint32_t destinationFormat;
        Matrix matrix;
        bool alphaOnly;
        bool fixed;
    };
    const Matrix sepia{0.393f, 0.769f, 0.189f, 0, 0, 0.349f, 0.686f, 0.168f, 0, 0,
                       0.272f, 0.534f, 0.131f, 0, 0, 0,      0,      0,      1, 0};
    const Matrix inverted{-1, 0, 0, 0, 255, 0, -1, 0, 0, 255, 0, 0, -1, 0, 255, 0, 0, 0, 1, 0};
    // Red's multipliers sum to 16: 16 x 2048 passes the fixed-point bound.
    const Matrix loud{4, 4, 4, 4, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0.5f, 10};
    // The two flags are not opposites. Scaling alpha alone reports no fixed-point readiness, and
    // the row summing to 16 has neither flag. In "alpha from colour" the source's alpha has
    // multiplier 0, so the result's alpha comes from the colours alone: white gives 0.9 * 255 =
    // 229.5 before rounding.
    const Case cases[] = {
        {"alpha only", kPlatformPremultiplied32, kPlatformPremultiplied32, identityWith({{18, 0.5f}}), true, false},
        {"offsets", kPlatformPremultiplied32, kPlatformPremultiplied32,
         identityWith({{4, 10}, {9, 20}, {14, 30}, {19, 40}}), false, true},
        {"sepia", kPlatformPremultiplied32, kPlatformPremultiplied32, sepia, false, true},
        {"sepia opaque", kPlatformOpaque32, kPlatformOpaque32, sepia, false, true},
        {"sepia onto opaque", kPlatformPremultiplied32, kPlatformOpaque32, sepia, false, true},
        {"inverted", kPlatformPremultiplied32, kPlatformPremultiplied32, inverted, false, true},
        {"alpha from colour", kPlatformOpaque32, kPlatformPremultiplied32,
         identityWith({{15, 0.3f}, {16, 0.3f}, {17, 0.3f}, {18, 0}}), false, true},
        {"row summing to 16", kPlatformPremultiplied32, kPlatformPremultiplied32, loud, false, false},
    };
    // Both sides are odd, so rows taken in groups of 2, 4 or 8 pixels leave a remainder: 23 is two
    // eights and 7 over.
    constexpr int32_t kWidth = 23;
    constexpr int32_t kHeight = 17;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ColorMatrixFilter filter(c.matrix);
        EXPECT_EQ(filter.alphaOnly(), c.alphaOnly);
        // The flags are checked before the pixels, because a matrix that slipped onto another path
        // could still give matching words and leave the intended arithmetic untested.
        EXPECT_EQ(filter.fixedReady(), c.fixed);
        const std::vector<uint32_t> source = fixturePixels(kWidth * kHeight, c.sourceFormat);
        const std::vector<uint32_t> out = filtered(filter, c.sourceFormat, c.destinationFormat, source, kWidth, kHeight);
        const Judged judged = judge(c.sourceFormat, c.destinationFormat, c.matrix, source);
        int32_t wrong = 0;
        int32_t farFromFloat = 0;
        for (size_t i = 0; i < out.size(); ++i) {
            // Mismatches are counted, not checked one by one, so a broken case reports two totals
            // instead of hundreds of lines.
            wrong += out[i] != judged.exact[i];
            // The exact words follow the filter's own arithmetic; this second bound ties that
            // arithmetic to the float result, where a gap of 1 is still accepted.
            farFromFloat += largestChannelGap(out[i], judged.byFloat[i]) > 1;
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(farFromFloat, 0);
    }
}

TEST(ColorMatrixFilterTest, NamedPixels)
{
    struct Case {
        const char* name;
        Matrix matrix;
        uint32_t source;
        uint32_t result;
    };
    // Source 0 leaves only the offsets. In the second case they make the straight colour 10, 20,
    // 30 with alpha 40, which is then premultiplied. In the third, red 300 is held to 255 and
    // green -20 to 0, giving 0xffff0000.
    const Case cases[] = {
        {"alpha 0.5 halves all four channels", identityWith({{18, 0.5f}}), 0x80402010, 0x40201008},
        {"transparent black takes the offsets", identityWith({{4, 10}, {9, 20}, {14, 30}, {19, 40}}), 0,
         premultiplyArgb(0xff0a141e, 40)},
        {"offsets past 255 saturate", identityWith({{4, 300}, {9, -20}, {19, 255}}), 0, 0xffff0000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint32_t> out =
            filtered(ColorMatrixFilter(c.matrix), kPlatformPremultiplied32, kPlatformPremultiplied32, {c.source}, 1, 1);
        EXPECT_EQ(out[0], c.result) << std::hex << out[0];
    }
}

// A filter can get its matrix from a record, from the constructor or from setMatrix(), and all
// three must compare equal for the same twenty values.
TEST(ColorMatrixFilterTest, TheRecordsMatrixIsTakenAndFiltersCompareByIt)
{
    FilterRecord record;
    record.kind = FilterRecord::kColorMatrix;
    record.colorMatrix = identityWith({{18, 0.25f}});
    const ColorMatrixFilter fromRecord(record);
    EXPECT_TRUE(fromRecord.alphaOnly());
    EXPECT_TRUE(fromRecord.equals(ColorMatrixFilter(record.colorMatrix)));
    EXPECT_FALSE(fromRecord.equals(ColorMatrixFilter()));
    // It starts with the default matrix, so both checks below depend on setMatrix() replacing the
    // values and leaving alphaOnly() in step with them.
    ColorMatrixFilter changed;
    changed.setMatrix(record.colorMatrix);
    EXPECT_TRUE(changed.equals(fromRecord));
    EXPECT_TRUE(changed.alphaOnly());
}

TEST(ColorMatrixFilterTest, BandsOnTheWorkersMatchTheReference)
{
    // The pool and the processor count have to be in place before apply() runs, since they are
    // there to let the 97 rows be shared out.
    InstalledWorkerPool pool(3);
    overrideCpuCount(4);
    const Matrix sepia{0.393f, 0.769f, 0.189f, 0, 0, 0.349f, 0.686f, 0.168f, 0, 0,
                       0.272f, 0.534f, 0.131f, 0, 0, 0,      0,      0,      0.8f, 3};
    const std::vector<uint32_t> source = fixturePixels(101 * 97, kPlatformPremultiplied32);
    const std::vector<uint32_t> out =
        filtered(ColorMatrixFilter(sepia), kPlatformPremultiplied32, kPlatformPremultiplied32, source, 101, 97);
    // filtered() uses EXPECT, so control comes back here even when apply() fails, and the override
    // of 4 doesn't carry over into later tests.
    overrideCpuCount(0);
    // Each of the 9797 words must equal the reference, so a row that a band skipped or filtered
    // twice would show. Comparing inside EXPECT_TRUE keeps the vectors out of the failure message.
    EXPECT_TRUE(out == judge(kPlatformPremultiplied32, kPlatformPremultiplied32, sepia, source).exact);
}

TEST(ColorMatrixFilterTest, SixteenBitSurfacesAreRefused)
{
    // Only the source is 16-bit; the destination has a format the filter accepts elsewhere, so the
    // refusal has to come from the check on the source.
    FilterSurface from(2, 2, kPlatform555);
    FilterSurface to(2, 2, kPlatformPremultiplied32);
    EXPECT_FALSE(ColorMatrixFilter().apply(from.surface, SRECT{0, 2, 0, 2}, to.surface, SRECT{0, 2, 0, 2}));
}

} // namespace
} // namespace coreplayer
