/*
 * Checks how zones are built from a font's private values and how they then pull hint edges to
 * whole pixels. Inputs are written in font units and turned into 16.16; positions named cs are in
 * font units, those named ds in pixels, and the scale leads from one to the other. Setup tests
 * call initBlueZones and read the zones, the overshoot settings or the em box edges. Capture tests
 * build zones the same way, then pass a pair of edges to captureBlueZone, which changes them in
 * place.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "player/text/fontengine/font/FixedPoint.h"
#include "player/text/fontengine/scaler/cff/BlueZones.h"

namespace fontengine {
namespace blue_zones_test {

constexpr int32_t kOne = 0x10000;
constexpr int32_t kLargeScale = 4096; // 0.0625 px per unit: one pixel is 16 units
// 12 / 1000 * 65536 = 786.4, cut to 786.
constexpr int32_t kSmallScale = 786;  // 12 ppem in a 1000-unit em

// Replaces the array's contents and converts units to 16.16. The list must not be longer than N,
// since nothing here checks it.
template <int32_t N>
void fill(CffArray<N>* array, std::initializer_list<int32_t> units)
{
    array->count = 0;
    for (int32_t v : units)
        array->values[array->count++] = v * kOne;
}

// Stores the pointer to priv, so priv must live until initBlueZones has run. The ascender and
// descender span exactly the em, 800 + 200 = 1000; the em box cases override them.
BlueZoneInputs inputsFor(const CffPrivate* priv, int32_t scale)
{
    BlueZoneInputs in;
    in.priv = priv;
    in.scale = scale;
    in.unitsPerEm = 1000;
    in.ascender = 800;
    in.descender = -200;
    return in;
}

// Zones are expected in the order in which they are built: those of blueValues first, then those
// of otherBlues.
struct ExpectedZone {
    int32_t bottom, top, flat; // units
    int32_t bottomZone;
    int32_t dsFlat; // 16.16
};

// The four lists hold pairs of bottom and top edges in font units.
struct ZoneCase {
    const char* name;
    std::initializer_list<int32_t> blueValues, otherBlues, familyBlues, familyOtherBlues;
    int32_t scale;
    int32_t darkenY;
    std::vector<ExpectedZone> zones;
};

TEST(BlueZoneSetUp, ZonesFlatEdgesAndFamilyAlignment)
{
    const int32_t d = 3 * kOne; // darkenY
    // At the large scale 500 units are 31.25 pixels and round to 31, while 700 are 43.75 and round
    // to 44. Darkening by 3 lifts a top zone by twice that, so 500 becomes 506, or 31.6 pixels,
    // and rounds to 32. A family edge replaces the flat edge only if it is less than a pixel, here
    // 16 units, away: -245 wins over -250 for a flat edge at -240, but 516 is too far from 500.
    // The family edge is lifted as well, from 505 to 511.
    const ZoneCase cases[] = {
        {"baseline then top zones, other blues below",
         {-15, 0, 500, 515, 700, 712}, {-250, -240}, {}, {}, kLargeScale, 0,
         {{-15, 0, 0, 1, 0}, {500, 515, 500, 0, 31 * kOne}, {700, 712, 700, 0, 44 * kOne},
          {-250, -240, -240, 1, -15 * kOne}}},
        {"an inverted pair is skipped, the next still a top zone",
         {-15, 0, 520, 510, 700, 712}, {}, {}, {}, kLargeScale, 0,
         {{-15, 0, 0, 1, 0}, {700, 712, 700, 0, 44 * kOne}}},
        {"an inverted first pair leaves no baseline zone", {5, 0, 500, 515}, {}, {}, {}, kLargeScale, 0,
         {{500, 515, 500, 0, 31 * kOne}}},
        {"darkening raises the top zones only",
         {-15, 0, 500, 515}, {-250, -240}, {}, {}, kLargeScale, d,
         {{-15, 0, 0, 1, 0}, {506, 521, 506, 0, 32 * kOne}, {-250, -240, -240, 1, -15 * kOne}}},
        {"family other blues: the closest top within a pixel",
         {}, {-250, -240}, {}, {-260, -250, -255, -245}, kLargeScale, 0,
         {{-250, -240, -245, 1, -15 * kOne}}},
        {"family baseline closer than the family other blues",
         {-15, 0}, {}, {-20, 3}, {-30, 10}, kLargeScale, 0, {{-15, 0, 3, 1, 0}}},
        {"family zones a pixel away or more are ignored",
         {-15, 0, 500, 515}, {}, {-20, 16, 516, 530}, {-40, -16}, kLargeScale, 0,
         {{-15, 0, 0, 1, 0}, {500, 515, 500, 0, 31 * kOne}}},
        {"family top zone within a pixel, raised by the darkening",
         {-15, 0, 500, 515}, {}, {-15, 0, 530, 540, 505, 520}, {}, kLargeScale, d,
         {{-15, 0, 0, 1, 0}, {506, 521, 511, 0, 32 * kOne}}},
        {"small size: flat edges pushed out by the boost",
         {-15, 0, 500, 515}, {}, {}, {}, kSmallScale, 0,
         {{-15, 0, 0, 1, 0}, {500, 515, 500, 0, 6 * kOne}}},
    };
    for (const ZoneCase& c : cases) {
        SCOPED_TRACE(c.name);
        CffPrivate priv;
        fill(&priv.blueValues, c.blueValues);
        fill(&priv.otherBlues, c.otherBlues);
        fill(&priv.familyBlues, c.familyBlues);
        fill(&priv.familyOtherBlues, c.familyOtherBlues);
        BlueZoneInputs in = inputsFor(&priv, c.scale);
        in.darkenY = c.darkenY;
        BlueZones zones;
        initBlueZones(&zones, in);
        EXPECT_EQ(zones.doEmBoxHints, 0);
        // Has to stop the test on a mismatch, because the loop below uses the same index for both
        // lists.
        ASSERT_EQ(zones.count, int32_t(c.zones.size()));
        for (int32_t i = 0; i < zones.count; ++i) {
            SCOPED_TRACE(i);
            const BlueZone& z = zones.zones[i];
            const ExpectedZone& e = c.zones[size_t(i)];
            EXPECT_EQ(z.csBottomEdge, e.bottom * kOne);
            EXPECT_EQ(z.csTopEdge, e.top * kOne);
            EXPECT_EQ(z.csFlatEdge, e.flat * kOne);
            EXPECT_EQ(z.bottomZone, e.bottomZone);
            EXPECT_EQ(z.dsFlatEdge, e.dsFlat);
        }
    }
}

TEST(BlueZoneSetUp, OvershootSuppressionBelowBlueScale)
{
    CffPrivate priv;
    fill(&priv.blueValues, {-15, 0, 500, 515});
    BlueZones zones;
    initBlueZones(&zones, inputsFor(&priv, kLargeScale));
    EXPECT_EQ(zones.suppressOvershoot, 0);
    EXPECT_EQ(zones.boost, 0);

    // The scale of 786 lies below the blue scale of 2597, which turns suppression on. The boost
    // starts at about 0.6 pixel and shrinks as the scale nears that limit: 39322 - 11901 = 27421,
    // about 0.42 pixel. The same zones object is set up again, so the earlier results must be
    // overwritten.
    initBlueZones(&zones, inputsFor(&priv, kSmallScale));
    EXPECT_EQ(zones.suppressOvershoot, 1);
    EXPECT_EQ(zones.blueScale, 2597);
    EXPECT_EQ(zones.boost, 39322 - fixedMulDiv(39322, kSmallScale, 2597));

    BlueZoneInputs darkened = inputsFor(&priv, kSmallScale);
    // Asking for darkening drops the boost but leaves the suppression on.
    darkened.darkeningRequested = 1;
    initBlueZones(&zones, darkened);
    EXPECT_EQ(zones.suppressOvershoot, 1);
    EXPECT_EQ(zones.boost, 0);
    EXPECT_EQ(zones.zones[1].dsFlatEdge, 6 * kOne); // 5.9967 px without the boost
}

TEST(BlueZoneSetUp, TallZoneLowersBlueScale)
{
    CffPrivate priv;
    fill(&priv.blueValues, {-40, 0}); // 1/40 = 0.025 lies below the default 0.0396
    BlueZones zones;
    // The scale of 2000 lies between 1/40, which is 1638, and the default of 2597. Suppression
    // would therefore be on with the default, and its being off shows that the lowered value is
    // the one used.
    initBlueZones(&zones, inputsFor(&priv, 2000));
    EXPECT_EQ(zones.blueScale, fixedDiv16(kOne, 40 * kOne));
    EXPECT_EQ(zones.suppressOvershoot, 0);

    priv.blueScale = 1000; // already below 1/40: kept
    initBlueZones(&zones, inputsFor(&priv, 2000));
    EXPECT_EQ(zones.blueScale, 1000);
}

// The bottom and top are not read when emBox is false.
struct EmBoxCase {
    const char* name;
    int32_t languageGroup;
    std::initializer_list<int32_t> blueValues;
    int32_t ascender, descender;
    bool emBox;
    int32_t bottom, top; // units, when emBox
};

TEST(BlueZoneSetUp, EmBoxEdgesForIdeographs)
{
    // Metrics that span 1000 units serve as the em box; 900 + 200 = 1100 doesn't, so the box
    // becomes -120 to 880. Four blue values still allow em box hints if both zones lie outside the
    // box, as -230 is below -200 and 850 above 800. A zone that reaches -150 is inside, so the
    // ordinary zones are kept.
    const EmBoxCase cases[] = {
        {"no zones, metrics not spanning the em", 1, {}, 900, -200, true, -120, 880},
        {"no zones, metrics spanning the em", 1, {}, 800, -200, true, -200, 800},
        {"four values outside the em box", 1, {-250, -230, 850, 870}, 800, -200, true, -200, 800},
        {"four values, one inside the em box", 1, {-250, -150, 850, 870}, 800, -200, false, 0, 0},
        {"six values", 1, {-250, -230, 850, 870, 900, 910}, 800, -200, false, 0, 0},
        {"language group 0 without zones", 0, {}, 900, -200, false, 0, 0},
    };
    const int32_t darkenY = kOne / 2;
    for (const EmBoxCase& c : cases) {
        SCOPED_TRACE(c.name);
        CffPrivate priv;
        priv.languageGroup = c.languageGroup;
        fill(&priv.blueValues, c.blueValues);
        BlueZoneInputs in = inputsFor(&priv, kSmallScale);
        in.ascender = c.ascender;
        in.descender = c.descender;
        in.darkenY = darkenY;
        BlueZones zones;
        initBlueZones(&zones, in);
        EXPECT_EQ(zones.doEmBoxHints, c.emBox ? 1 : 0);
        // Without em box hints the edges stay unset and each pair of blue values gives an ordinary
        // zone.
        if (!c.emBox) {
            EXPECT_EQ(zones.emBoxBottomEdge.flags, 0u);
            EXPECT_EQ(zones.count, int32_t(c.blueValues.size() / 2));
            continue;
        }
        // Em box hints replace the ordinary zones, even where four blue values were given.
        EXPECT_EQ(zones.count, 0);
        const HintEdge& b = zones.emBoxBottomEdge;
        const HintEdge& t = zones.emBoxTopEdge;
        EXPECT_EQ(b.flags, 0x31u);
        EXPECT_EQ(t.flags, 0x32u);
        // The edges sit 1/65536 of a unit outside the box, and the top one also rises by twice the
        // darkening, here one unit.
        EXPECT_EQ(b.csCoord, c.bottom * kOne - 1);
        EXPECT_EQ(t.csCoord, c.top * kOne + 1 + 2 * darkenY);
        EXPECT_EQ(b.scale, kSmallScale);
        EXPECT_EQ(t.scale, kSmallScale);
        // Half a pixel outside the rounded em box.
        EXPECT_EQ(b.dsCoord & 0xFFFF, 0x8000);
        EXPECT_EQ(t.dsCoord & 0xFFFF, 0x8000);
        // Adding the half pixel back gives the rounded edge, which may differ from the scaled one
        // by at most half a pixel. For -120 units the scaled edge is -1.44, rounded to -1, and the
        // hint lies at -1.5.
        EXPECT_NEAR(b.dsCoord + 0x8000, fixedMul16(b.csCoord, kSmallScale), 0x8000);
        EXPECT_NEAR(t.dsCoord - 0x8000, fixedMul16(t.csCoord, kSmallScale), 0x8000);
    }
}

// Puts the edge where plain scaling would, so that a test can measure how far the capture moves
// it.
HintEdge edgeAt(uint32_t flags, int32_t units, int32_t scale)
{
    HintEdge e;
    e.flags = flags;
    e.csCoord = units * kOne;
    e.dsCoord = fixedMul16(e.csCoord, scale);
    e.scale = scale;
    return e;
}

// Flags of 0 stand for a missing edge. The last two fields matter only when a capture is expected.
struct CaptureCase {
    const char* name;
    int32_t scale;
    uint32_t bottomFlags;
    int32_t bottomUnits;
    uint32_t topFlags;
    int32_t topUnits;
    bool captured;
    int32_t capturedDs; // of the edge the zone took
    bool bottomTaken;
};

TEST(BlueZoneCapture, EdgesInZonesMoveAndLock)
{
    constexpr uint32_t kPB = HintEdge::kPairBottom, kPT = HintEdge::kPairTop;
    constexpr uint32_t kGB = HintEdge::kGhostBottom, kGT = HintEdge::kGhostTop;
    // The zones cover -15 to 0 and 500 to 515. At the small size an edge inside lands on the flat
    // edge's pixel. At the large size -5 units are -0.31 pixel and round to 0, but from -8, or
    // -0.5 pixel, the edge goes a full pixel below. The fuzz lets an edge one unit outside the
    // zone in, -16, but not one two units outside, -17. Bottom zones take bottom edges and top
    // zones take top edges.
    const CaptureCase cases[] = {
        {"small size: bottom on the flat edge", kSmallScale, kPB, -10, kPT, 80, true, 0, true},
        {"small size: top on the flat edge", kSmallScale, kPB, 420, kPT, 510, true, 6 * kOne, false},
        {"large size: shallow overshoot rounds", kLargeScale, kPB, -5, kPT, 80, true, 0, true},
        {"large size: deep overshoot a pixel below", kLargeScale, kPB, -8, kPT, 80, true, -kOne, true},
        {"large size: deepest overshoot", kLargeScale, kPB, -15, kPT, 80, true, -kOne, true},
        {"large size: top rounds", kLargeScale, kPB, 420, kPT, 505, true, 32 * kOne, false},
        {"inside the fuzz", kLargeScale, kGB, -16, 0, 0, true, -kOne, true},
        {"outside the fuzz", kLargeScale, kGB, -17, 0, 0, false, 0, false},
        {"a top edge is not taken by a bottom zone", kLargeScale, kPB, -60, kPT, 0, false, 0, false},
        {"a bottom edge is not taken by a top zone", kLargeScale, kPB, 505, kPT, 600, false, 0, false},
        {"ghost top alone", kLargeScale, 0, 0, kGT, 512, true, 32 * kOne, false},
    };
    CffPrivate priv;
    fill(&priv.blueValues, {-15, 0, 500, 515});
    for (const CaptureCase& c : cases) {
        SCOPED_TRACE(c.name);
        BlueZones zones;
        initBlueZones(&zones, inputsFor(&priv, c.scale));
        HintEdge bottom = edgeAt(c.bottomFlags, c.bottomUnits, c.scale);
        HintEdge top = edgeAt(c.topFlags, c.topUnits, c.scale);
        // Copied first, because the call moves the edges in place and the checks need the old
        // positions.
        const HintEdge bottomBefore = bottom, topBefore = top;
        ASSERT_EQ(captureBlueZone(zones, &bottom, &top), c.captured);
        // A refused pair must come back with its positions unchanged.
        if (!c.captured) {
            EXPECT_EQ(bottom.flags, bottomBefore.flags);
            EXPECT_EQ(bottom.dsCoord, bottomBefore.dsCoord);
            EXPECT_EQ(top.dsCoord, topBefore.dsCoord);
            continue;
        }
        const HintEdge& taken = c.bottomTaken ? bottom : top;
        const HintEdge& other = c.bottomTaken ? top : bottom;
        const HintEdge& otherBefore = c.bottomTaken ? topBefore : bottomBefore;
        EXPECT_EQ(taken.dsCoord, c.capturedDs);
        EXPECT_TRUE(taken.isLocked());
        // The partner moves by the same distance, which keeps the stem's width. At the small size
        // a bottom at -10 units rises from -0.12 to 0 pixels, and its top rises by the same 0.12.
        // It is locked too.
        if (other.isValid()) {
            EXPECT_TRUE(other.isLocked());
            EXPECT_EQ(other.dsCoord - otherBefore.dsCoord, taken.dsCoord - (c.bottomTaken ? bottomBefore : topBefore).dsCoord);
        } else {
            // A missing partner must not turn into an edge: its flags stay 0 and its position
            // stays put.
            EXPECT_EQ(other.flags, 0u);
            EXPECT_EQ(other.dsCoord, otherBefore.dsCoord);
        }
    }
}

} // namespace blue_zones_test
} // namespace fontengine
