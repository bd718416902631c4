/*
 * Checks rounding, projection and freedom vectors, point movement and the special handling of
 * certain instruction sequences by running streams on the harness's glyph zone and reading back
 * stack cells, coordinates, touch bits and graphics state. Coordinates are in 26.6 (64 is one
 * pixel) and vectors in 2.14 (0x4000 is one). Tests place points first, then move current
 * coordinates or set touch bits directly where an instruction needs an already hinted outline.
 * Several tests repeat a case with SZPS in front or with oversampling settings, because the
 * interpreter takes other paths there.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "player/text/fontengine/scaler/truetype/InterpreterHarness.h"

namespace fontengine::test {
namespace interpreter_geometry_test {

enum GeometryOp : uint8_t {
    SVTCA_Y = 0x00, SVTCA_X = 0x01, SPVTCA_X = 0x03, SPVTL = 0x06, SFVTL = 0x08, GPV = 0x0C, ISECT = 0x0F,
    SRP0 = 0x10, SZPS = 0x16, RTG = 0x18, RTHG = 0x19, RTDG = 0x3D, ROFF = 0x7A, RUTG = 0x7C, RDTG = 0x7D,
    SROUND = 0x76, S45ROUND = 0x77, ROUND = 0x68, IUP_X = 0x31, SHPIX = 0x38, IP = 0x39, DELTAP1 = 0x5D,
    // MIRP_ROUND is MIRP with bit 0x04 set, which turns on rounding and the cut-in test. The
    // minimum distance bit 0x08 is clear in both, so it cannot alter the expected positions.
    MIRP = 0xE0, MIRP_ROUND = 0xE4, G_PUSHB1 = 0xB0, G_PUSHB2 = 0xB1, G_PUSHB3 = 0xB2, G_IF = 0x58,
    G_EIF = 0x59, G_WCVTF = 0x70, FLIPRGOFF = 0x82, FLIPRGON = 0x81,
};

// One rounding case; value lies deepest on the stack, so the setter can take n from above it and
// leave value for ROUND.
struct RoundCase {
    const char* name;
    std::vector<uint8_t> setter; // runs with the value, then the n of SROUND above it
    int32_t value;
    // A negative n means that the setter takes no argument, and no cell is pushed for it.
    int32_t n;
    int32_t expected;
};

TEST(InterpreterRounding, RoundFunctionsAsATable)
{
    // Rounding works on the magnitude and restores the sign: RTG takes 32 to 64 and -32 to -64,
    // and RDTG takes -63 to 0, not to -64. For SROUND 0x48 the period is 64, the phase 0 and the
    // threshold 32, which puts the step between 31 and 32. 0x68 adds a phase of 32: 10 rounds down
    // to 0 and the phase lifts it to 32. S45ROUND has a period of about 45, so 20 falls to 0 and
    // 23 rises to 45.
    const RoundCase cases[] = {
        {"RTG -31", {RTG}, -31, -1, 0},
        {"RTG -32", {RTG}, -32, -1, -64},
        {"RTG 32", {RTG}, 32, -1, 64},
        {"RTHG 1", {RTHG}, 1, -1, 32},
        {"RTHG -1", {RTHG}, -1, -1, -32},
        {"RTHG 64", {RTHG}, 64, -1, 96},
        {"RTDG 17", {RTDG}, 17, -1, 32},
        {"RTDG 15", {RTDG}, 15, -1, 0},
        {"RUTG 1", {RUTG}, 1, -1, 64},
        {"RUTG -1", {RUTG}, -1, -1, -64},
        {"RDTG 63", {RDTG}, 63, -1, 0},
        {"RDTG -63", {RDTG}, -63, -1, 0},
        {"ROFF 33", {ROFF}, 33, -1, 33},
        {"SROUND 0x48 31", {SROUND}, 31, 0x48, 0},
        {"SROUND 0x48 32", {SROUND}, 32, 0x48, 64},
        {"SROUND 0x48 -32", {SROUND}, -32, 0x48, -64},
        {"SROUND half phase", {SROUND}, 10, 0x68, 32},
        {"S45ROUND 45", {S45ROUND}, 45, 0x48, 45},
        {"S45ROUND 23", {S45ROUND}, 23, 0x48, 45},
        {"S45ROUND 20", {S45ROUND}, 20, 0x48, 0},
    };
    for (const RoundCase& c : cases) {
        InterpreterHarness h;
        std::vector<int32_t> cells{c.value};
        if (c.n >= 0)
            cells.push_back(c.n);
        std::vector<uint8_t> program = c.setter;
        program.push_back(ROUND);
        EXPECT_EQ(h.run(program, kGlyphProgram, cells), 0) << c.name;
        EXPECT_EQ(h.stackCells(), std::vector<int32_t>{c.expected}) << c.name;
    }
}

// With these settings the x grid is 4 units of 26.6, a sixteenth of a pixel: RTG takes 3 to 4, and
// RTHG takes 1 to the half step 2. Along y the grid stays at whole pixels, so 3 gives 0 and 40
// gives 64.
TEST(InterpreterRounding, OversampledGlyphProgramsRoundToSixteenths)
{
    const struct {
        uint8_t axis, setter;
        int32_t value, expected;
    } cases[] = {
        {SVTCA_X, RTG, 3, 4}, {SVTCA_X, RTG, 1, 0}, {SVTCA_X, RTHG, 1, 2}, {SVTCA_X, RUTG, 1, 4},
        {SVTCA_Y, RTG, 3, 0}, {SVTCA_Y, RTG, 40, 64},
    };
    for (const auto& c : cases) {
        InterpreterHarness h;
        // Settings must be in place before run, which hands them to the set-up of the graphics
        // state.
        h.settings = {7, 8, 1};
        EXPECT_EQ(h.run({c.axis, c.setter, ROUND}, kGlyphProgram, {c.value}), 0);
        EXPECT_EQ(h.stackCells(), std::vector<int32_t>{c.expected}) << int(c.axis) << " " << c.value;
    }
}

TEST(InterpreterVectors, LinesBetweenPoints)
{
    InterpreterHarness h;
    h.glyph.setPoint(0, 64, 64);
    h.glyph.setPoint(1, 64, 64);
    h.glyph.setPoint(2, 64, 192);
    // Points 0 and 1 coincide, so the line has no direction and the x axis, (0x4000, 0), takes its
    // place.
    EXPECT_EQ(h.run({G_PUSHB2, 0, 1, SPVTL, GPV}, kGlyphProgram), 0);
    EXPECT_EQ(h.stackCells(), (std::vector<int32_t>{0x4000, 0}));
    // Freedom perpendicular to the projection: the dot product counts as 1.
    EXPECT_EQ(h.run({SPVTCA_X, G_PUSHB2, 2, 0, SFVTL}, kGlyphProgram), 0);
    // The vector runs from the point on top of the stack to the one below it: from point 0 to
    // point 2 is (0, 128), which normalises to (0, 0x4000).
    EXPECT_EQ(h.gs.freedom.x, 0);
    EXPECT_EQ(h.gs.freedom.y, 0x4000);
    // The true dot product of these two vectors is 0. The substitute 0x4000 keeps it usable as a
    // divisor when points are moved along the freedom vector.
    EXPECT_EQ(h.gs.dotProduct, 0x4000);
    // SPVTL[1] turns the line a quarter counter-clockwise.
    EXPECT_EQ(h.run({G_PUSHB2, 2, 0, SPVTL + 1, GPV}, kGlyphProgram), 0);
    EXPECT_EQ(h.stackCells(), (std::vector<int32_t>{-0x4000, 0}));
}

// Points as far apart as 26.6 coordinates allow: the line's vector is the
// unit vector that floating point gives, to within one 2.14 step.
TEST(InterpreterVectors, LinesBetweenFarApartPointsGiveUnitVectors)
{
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    const struct {
        int32_t x1, y1, x2, y2;
    } cases[] = {
        {kMin, 0, kMax, 0},       {kMax, kMax, kMin, kMin}, {kMin, kMax, kMax, kMin}, {kMin, 0, kMax, 1},
        {0, kMin, 5, kMax},       {kMin, kMin, kMax, 0},    {-0x40000000, 0, 0x40000000, 0x20000000},
        {0, 0, 0x20000000, 1},    {0, 0, -3, 4},
    };
    for (const auto& c : cases) {
        InterpreterHarness h;
        h.glyph.setPoint(0, c.x1, c.y1);
        h.glyph.setPoint(1, c.x2, c.y2);
        EXPECT_EQ(h.run({G_PUSHB2, 1, 0, SPVTL, GPV}, kGlyphProgram), 0);
        // Each coordinate is converted to double before subtracting, because kMax - kMin does not
        // fit in 32 bits.
        const double dx = double(c.x2) - double(c.x1);
        const double dy = double(c.y2) - double(c.y1);
        const double length = std::hypot(dx, dy);
        const std::vector<int32_t> cells = h.stackCells();
        // An ASSERT, not an EXPECT, since the lines below index both cells.
        ASSERT_EQ(cells.size(), 2u);
        EXPECT_NEAR(cells[0], 16384 * dx / length, 1.0) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
        EXPECT_NEAR(cells[1], 16384 * dy / length, 1.0) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    }
}

// The CVT distance 192 and the original distance 64 differ by 128, more than the cut-in of 68.
// MIRP_ROUND therefore falls back to the original and ends at 64, while plain MIRP skips the test
// and ends at 192.
TEST(InterpreterMoves, MirpCutInChoosesTheDistanceOnlyWhenRounding)
{
    for (bool generalPath : {false, true}) {
        for (uint8_t opcode : {uint8_t(MIRP), uint8_t(MIRP_ROUND)}) {
            InterpreterHarness h;
            h.cvt[0] = 192; // 3 px; the original distance is 1 px, the cut-in 17/16
            h.glyph.setPoint(1, 64, 0);
            std::vector<uint8_t> program;
            if (generalPath)
                program = {G_PUSHB1, 1, SZPS};
            // Point 0 at x = 0 becomes rp0, so the final x of point 1 is the distance itself. The
            // cells 1 and 0 are the point and the CVT index.
            program.insert(program.end(), {G_PUSHB1, 0, SRP0, G_PUSHB2, 1, 0, opcode});
            EXPECT_EQ(h.run(program, kGlyphProgram), 0);
            EXPECT_EQ(h.glyph.x[1], opcode == MIRP_ROUND ? 64 : 192) << generalPath;
            // Bit 1 records a touch along x; the intersection test below expects 3, for both axes.
            EXPECT_EQ(h.glyph.touched[1], 1);
        }
    }
}

TEST(InterpreterMoves, IupWithOneTouchedPointShiftsTheContour)
{
    InterpreterHarness h;
    h.glyph.setContours({3, 7});
    for (int32_t p = 0; p < 8; ++p)
        h.glyph.setPoint(p, 64 * p, 0);
    // Changes just the current coordinate. The original stays at 64, and the difference of 40 is
    // the shift that IUP spreads over the contour.
    h.glyph.x[1] += 40;
    h.glyph.touched[1] = 1;
    EXPECT_EQ(h.run({IUP_X}, kGlyphProgram), 0);
    // Points 0 to 3 gain 40, point 1 keeping its place, and the second contour stays put because
    // none of its points is touched.
    EXPECT_EQ(h.glyph.x, (std::vector<int32_t>{40, 104, 168, 232, 256, 320, 384, 448}));
}

TEST(InterpreterMoves, IupInterpolatesBetweenTwoTouchedPoints)
{
    InterpreterHarness h;
    h.glyph.setContours({3, 7});
    for (int32_t p = 0; p < 4; ++p)
        h.glyph.setPoint(p, 64 * p, 0);
    // The touched points go from 0 to -64 and from 128 to 192. Point 1 lands at -64 + 256 / 2 =
    // 64, and point 3 takes the shift of point 2: 192 + 64 = 256.
    h.glyph.x[0] = -64;
    h.glyph.x[2] = 192;
    h.glyph.touched[0] = h.glyph.touched[2] = 1;
    EXPECT_EQ(h.run({IUP_X}, kGlyphProgram), 0);
    // Point 1 lies halfway; point 3 lies beyond the larger one and shifts
    // with it.
    EXPECT_EQ(h.glyph.x[1], 64);
    EXPECT_EQ(h.glyph.x[3], 256);
}

// Cells are pairs of argument and point with the pair count on top. The high nibble counts up from
// a delta base of 9, so 3 matches the harness's 12 pixels per em; the low nibble F means 8 steps
// of 1/8 pixel, or 64, and 8 means one step, or 8. Pairs are expected in rising size from the
// deepest up: 0x4F asks for 13, so the scan ends and the matching 0x3F above it has no effect.
TEST(InterpreterMoves, DeltasApplyOnlyAtTheirSize)
{
    const struct {
        const char* name;
        std::vector<int32_t> cells;
        int32_t x1, x2;
    } cases[] = {
        {"matching pair", {0x3F, 1, 1}, 64, 0},
        {"deepest pair for a larger size stops the scan", {0x4F, 1, 0x3F, 2, 2}, 0, 0},
        {"smaller size first", {0x2F, 1, 0x38, 2, 2}, 0, 8},
    };
    for (const auto& c : cases) {
        InterpreterHarness h;
        EXPECT_EQ(h.run({DELTAP1}, kGlyphProgram, c.cells), 0) << c.name;
        EXPECT_EQ(h.glyph.x[1], c.x1) << c.name;
        EXPECT_EQ(h.glyph.x[2], c.x2) << c.name;
        // Pairs that were skipped or not reached are popped as well.
        EXPECT_TRUE(h.stackCells().empty()) << c.name;
    }
}

TEST(InterpreterMoves, IntersectionOfParallelLinesLiesMidway)
{
    InterpreterHarness h;
    h.glyph.setPoint(0, 0, 0);
    h.glyph.setPoint(1, 64, 64);
    h.glyph.setPoint(2, 0, 128);
    h.glyph.setPoint(3, 64, 192);
    EXPECT_EQ(h.run({ISECT}, kGlyphProgram, {4, 0, 1, 2, 3}), 0);
    EXPECT_EQ(h.glyph.x[4], 32);
    EXPECT_EQ(h.glyph.y[4], 96);
    EXPECT_EQ(h.glyph.touched[4], 3);
}

TEST(InterpreterMoves, InterpolationKeepsTheOriginalOffsetInPixelsWhenTheReferencesCoincide)
{
    InterpreterHarness h;
    // Font units: references at 10, the point at 42 units (12 ppem of 1024:
    // 42 units are 31.5 in 26.6).
    for (int32_t p : {0, 1})
        h.glyph.setPoint(p, 0, 0), h.glyph.unscaledX[size_t(p)] = 10;
    h.glyph.unscaledX[2] = 42;
    h.glyph.x[1] = 64; // rp2 moved; its original equals rp1's
    // The references have the same original position, so there is no range to interpolate over.
    // The offset of 42 - 10 = 32 units is scaled to 32 * 12 * 64 / 1024 = 24 and added to rp1 at
    // 0; the move of rp2 to 64 plays no part.
    EXPECT_EQ(h.run({G_PUSHB1, 0, 0x11, G_PUSHB1, 1, 0x12, IP}, kGlyphProgram, {2}), 0);
    EXPECT_EQ(h.glyph.x[2], 24);
}

TEST(InterpreterMoves, FlipRangesSetAndClearTheOnCurveBit)
{
    InterpreterHarness h;
    // Both ends of the range are included: 1 and 3 clear points 1, 2 and 3.
    EXPECT_EQ(h.run({G_PUSHB2, 1, 3, FLIPRGOFF}, kGlyphProgram), 0);
    EXPECT_EQ(h.glyph.onCurve, (std::vector<uint8_t>{1, 0, 0, 0, 1, 1, 1, 1}));
    EXPECT_EQ(h.run({G_PUSHB2, 2, 2, FLIPRGON}, kGlyphProgram), 0);
    EXPECT_EQ(h.glyph.onCurve[2], 1);
    // The zone has points 0 to 7, so a range reaching 9 is refused.
    EXPECT_EQ(h.run({G_PUSHB2, 2, 9, FLIPRGOFF}, kGlyphProgram), kBadPoint);
}

// Sequences recognised in the oversampled mode: the same bytes run in the
// normal mode act as written.
TEST(InterpreterSequences, RecognisedSequencesAreNeutralisedWhenOversampled)
{
    const std::vector<uint8_t> shift8 = {0x4B, 0x54, 0x58, 0x38, 0x1B, 0x21, 0x21, 0x59};
    // Every IF of a stream with this start is false, the one ending it and
    // one further on alike.
    const std::vector<uint8_t> falseIf = {0x01, 0x20, 0xB0, 0x03, 0x25, 0x23, 0x4A, 0xB0, 0x40, 0x60, 0xB0, 0x20, 0x63,
                                          0x20, 0xB0, 0x00, 0x52, 0x58, 0xB0, 0x07, 0x59, 0xB0, 0x01, 0x58, 0xB0, 0x08,
                                          0x59};
    const std::vector<uint8_t> storage22 = {0xB0, 0x16, 0x43, 0x58, 0xB0, 0x01, 0x59};
    const std::vector<uint8_t> storage24 = {0x01, 0x18, 0xB0, 0x18, 0x43, 0x58, 0xB0, 0x01, 0x59};
    const std::vector<uint8_t> storage24Short = {0x01, 0xB0, 0x18, 0x43, 0x58, 0xB0, 0x01, 0x59};
    const std::vector<uint8_t> shift12 = {0x4B, 0x53, 0x23, 0x4B, 0x51, 0x5A, 0x58, 0x38, 0x1B, 0x21, 0x21, 0x59};
    std::vector<uint8_t> skippedBlock = {0xB0, 0x01, 0x58, 0xBD, 0x00, 0x0C, 0xFF, 0xFB, 0x00, 0x08, 0xFF,
                                         0xD6, 0x00, 0x02, 0xFF, 0xD6, 0x38, 0x38, 0x38, 0x59, 0x22};
    // Mode 0 with factor 1 is the normal run and mode 7 with factor 8 the oversampled one. Each
    // block builds its own harness, so moved points and stored cells do not carry over.
    for (int32_t mode : {0, 7}) {
        const bool oversampled = mode == 7;
        {
            InterpreterHarness h;
            h.settings = {mode, int16_t(oversampled ? 8 : 1), 1};
            EXPECT_EQ(h.run(shift8, kGlyphProgram, {3, 64, 12}), 0);
            // The cells name point 3 and a shift of 64; the 12 above them equals the harness's
            // pixels per em, so the shift does happen in the normal mode.
            EXPECT_EQ(h.glyph.x[3], oversampled ? 0 : 64);
        }
        {
            InterpreterHarness h;
            h.settings = {mode, int16_t(oversampled ? 8 : 1), 1};
            EXPECT_EQ(h.run(falseIf, kGlyphProgram, {1, 2}), 0);
            // The two IF bodies push one cell each, so skipping both takes the count from 5 to 3.
            EXPECT_EQ(h.stackCells().size(), oversampled ? 3u : 5u);
        }
        for (const auto& [stream, location] :
             {std::pair{&storage22, 22}, std::pair{&storage24, 24}, std::pair{&storage24Short, 24}}) {
            InterpreterHarness h;
            h.settings = {mode, int16_t(oversampled ? 8 : 1), 1};
            // A nonzero cell makes the stream's IF true when it is run as written, and its body
            // then pushes one cell.
            h.storage[size_t(location)] = 1;
            EXPECT_EQ(h.run(*stream, kGlyphProgram), 0);
            EXPECT_EQ(h.stackCells().size(), oversampled ? 0u : 1u) << location;
        }
        {
            InterpreterHarness h;
            h.settings = {mode, int16_t(oversampled ? 8 : 1), 1};
            EXPECT_EQ(h.run(shift12, kGlyphProgram, {3, 40, 12, 12}), 0);
            EXPECT_EQ(h.glyph.x[3], oversampled ? 0 : 40);
        }
        {
            // The stream moves point 8, which the default zone of eight points does not have.
            InterpreterHarness h(10, 16);
            h.settings = {mode, int16_t(oversampled ? 8 : 1), 1};
            EXPECT_EQ(h.run(skippedBlock, kGlyphProgram), 0);
            EXPECT_EQ(h.glyph.x[8], oversampled ? 0 : -42);
        }
        {
            InterpreterHarness h;
            h.settings = {mode, int16_t(oversampled ? 8 : 1), 1};
            std::vector<uint8_t> prep = {G_PUSHB2, 0, 5, G_WCVTF, 0xB0, 0x00, 0x45, 0xB0, 0x0A, 0x8B, 0x1B, 0xB0,
                                         0x00, 0x59, 0xB1, 0x21, 0x01, 0x88, 0x52, 0x58, 0xB0, 0x08, 0x63, 0x59,
                                         0x42};
            const uint16_t error = h.run(prep, kPreProgram);
            if (oversampled) {
                EXPECT_EQ(error, kBadCvtIndex);
                EXPECT_EQ(h.gs.resultFlags & kGridFittingInhibitedFlag, kGridFittingInhibitedFlag);
            } else {
                // For the normal mode just this one error is ruled out; the stream may still end
                // with another.
                EXPECT_NE(error, kBadCvtIndex);
            }
        }
    }
}

// In every mode, MIRP[00100] at offset 177 of a 231-byte stream holds its
// point at 10 pixels per em or less.
TEST(InterpreterSequences, ALongStreamsMirpHeldAtSmallSizes)
{
    for (bool generalPath : {false, true}) {
        for (uint16_t ppem : {10, 11}) {
            // The stream's length and the offset of the MIRP both matter, so the filler keeps 231
            // bytes and the set-up bytes overwrite it instead of being inserted.
            std::vector<uint8_t> stream(231, 0x59); // EIF: nothing
            if (generalPath) // SZPS leaves the fast axis path
                stream[0] = G_PUSHB1, stream[1] = 1, stream[2] = SZPS;
            // Placed from offset 171, these seven bytes put MIRP_ROUND at 171 + 6 = 177. SRP0
            // takes the top 0, leaving point 1 and CVT index 0 for the MIRP.
            const uint8_t tail[] = {G_PUSHB3, 1, 0, 0, SRP0, 0x59, MIRP_ROUND};
            for (size_t i = 0; i < sizeof tail; ++i)
                stream[171 + i] = tail[i];
            InterpreterHarness h;
            h.global.pixelsPerEm = ppem;
            h.cvt[0] = 128;
            h.glyph.setPoint(1, 120, 0);
            EXPECT_EQ(h.run(stream, kGlyphProgram), 0);
            // At 11 pixels per em the CVT distance 128 is within the cut-in of the original 120
            // and is used; at 10 the point stays at 120.
            EXPECT_EQ(h.glyph.x[1], ppem <= 10 ? 120 : 128) << ppem << " " << generalPath;
        }
    }
}

} // namespace interpreter_geometry_test
} // namespace fontengine::test
