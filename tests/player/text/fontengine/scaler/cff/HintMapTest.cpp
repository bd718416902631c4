/*
 * Feeds stem hints in font units to buildHintMap and checks where the edges land, in 16.16 device
 * pixels, through both the edge list and mapHintCoordinate. The fixture owns everything a map
 * points to: zones, the move list, the error code and the stem arrays. A test picks a scale first,
 * because that replaces both maps and rebuilds the zones, then adds stems and builds. Building
 * also writes to the stems, so what one map settles carries into the next until the array is
 * cleared.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

#include "player/text/fontengine/FontEngineTestClient.h"
#include "player/text/fontengine/font/FixedPoint.h"
#include "player/text/fontengine/scaler/cff/HintMap.h"

namespace fontengine {
namespace hint_map_test {

constexpr int32_t kOne = 0x10000;
constexpr int32_t kLarge = 4096; // 0.0625 px per unit
constexpr int32_t kSmall = 786;  // 12 ppem in a 1000-unit em

// Zones (-15, 0) and (500, 515) at one scale, stems and a map over them.
class HintMapFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        hStems.init(&client, &error);
        vStems.init(&client, &error);
        moves.init(&client, &error);
    }
    void TearDown() override
    {
        hStems.release();
        vStems.release();
        moves.release();
    }
    // Call this before setting any field of a map: both maps are replaced by default ones, so an
    // earlier initialMap or hinted value is lost. Stems and the error code are left alone, which
    // is why looping tests clear hStems themselves.
    void useScale(int32_t scale)
    {
        CffPrivate priv;
        // Bottom and top of each zone in turn, in ascending order; the loop below turns them into
        // 16.16 font units.
        const int32_t blues[] = {-15, 0, 500, 515};
        for (int32_t v : blues)
            priv.blueValues.values[priv.blueValues.count++] = v * kOne;
        BlueZoneInputs in;
        in.priv = &priv;
        in.scale = scale;
        in.unitsPerEm = 1000;
        in.ascender = 800;
        in.descender = -200;
        initBlueZones(&zones, in);
        for (HintMap* m : {&initial, &map}) {
            *m = HintMap();
            m->zones = &zones;
            m->error = &error;
            m->moves = &moves;
            m->hinted = 1;
            m->scale = scale;
        }
    }
    // Appends to the stems already there, in whole font units. The pair is stored as given, so min
    // may be above max, which is how the ghost stems are written.
    void addStems(std::initializer_list<std::pair<int32_t, int32_t>> stems)
    {
        for (const auto& s : stems) {
            StemHint h;
            h.min = s.first * kOne;
            h.max = s.second * kOne;
            hStems.append(h);
        }
    }
    void build(HintMap* m, bool isInitial)
    {
        // Each build gets a fresh mask, so no hint selection is carried from one build to the
        // next.
        HintMask mask;
        buildHintMap(m, hStems, vStems, &mask, 0, isInitial);
    }
    // Takes whole units and returns 16.16 pixels: with kLarge and no hinting, 16 units give kOne.
    int32_t at(HintMap* m, int32_t units) { return mapHintCoordinate(m, units * kOne); }

    test::TestClient client;
    // Shared by the arrays and both maps. It starts at 0 for each test, since gtest makes a new
    // fixture object every time, but not for each case within a loop.
    int32_t error = 0;
    GrowArray<StemHint> hStems, vStems;
    GrowArray<HintMove> moves;
    BlueZones zones;
    HintMap initial, map;
};

TEST_F(HintMapFixture, CapturedBottomEdgeBelowAndAboveBlueScale)
{
    const struct {
        int32_t scale;
        int32_t bottom; // units, inside the zone (-15, 0)
        int32_t ds;
    } cases[] = {
        {kSmall, -10, 0},       // overshoot suppressed: on the flat edge
        {kSmall, -15, 0},
        {kLarge, -5, 0},        // shallower than blueShift: plain rounding
        {kLarge, -8, -kOne},    // -0.5 px rounds to 0, held a pixel below
        {kLarge, -15, -kOne},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bottom);
        hStems.clear();
        useScale(c.scale);
        // The top edge at 80 lies outside both zones, so only the bottom edge can be captured.
        addStems({{c.bottom, 80}});
        build(&map, false);
        ASSERT_EQ(error, 0);
        ASSERT_EQ(map.count, 2);
        EXPECT_TRUE(map.edges[0].isLocked());
        EXPECT_EQ(map.edges[0].dsCoord, c.ds);
        EXPECT_EQ(at(&map, c.bottom), c.ds);
    }
}

TEST_F(HintMapFixture, GhostStemsGiveOneEdge)
{
    // The width max - min selects the kind: -21 leaves one bottom edge at max, -20 one top edge at
    // min. Other negative widths, such as -22, are a pair given upside down.
    const struct {
        int32_t min, max;
        uint32_t flags;
        int32_t cs;
    } cases[] = {
        {100, 79, HintEdge::kGhostBottom, 79}, // width -21
        {100, 80, HintEdge::kGhostTop, 100},   // width -20
        {100, 78, 0, 0},                       // width -22: an inverted pair
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.max - c.min);
        hStems.clear();
        useScale(kLarge);
        addStems({{c.min, c.max}});
        build(&map, false);
        ASSERT_EQ(error, 0);
        if (!c.flags) {
            ASSERT_EQ(map.count, 2);
            EXPECT_EQ(map.edges[0].flags & HintEdge::kPairBottom, HintEdge::kPairBottom);
            // The edges come out in ascending order, so 78, given as max, is the bottom edge and
            // 100 the top.
            EXPECT_EQ(map.edges[0].csCoord, c.max * kOne);
            EXPECT_EQ(map.edges[1].csCoord, c.min * kOne);
            continue;
        }
        ASSERT_EQ(map.count, 1);
        // The lock bit is masked out, as this test is only about which edge a ghost stem yields.
        EXPECT_EQ(map.edges[0].flags & ~HintEdge::kLocked, c.flags);
        EXPECT_EQ(map.edges[0].csCoord, c.cs * kOne);
    }
}

TEST_F(HintMapFixture, TouchingOrNestedStemKeepsOnlyTheFirst)
{
    const struct {
        const char* name;
        std::pair<int32_t, int32_t> second;
    } cases[] = {
        {"pair on the top edge", {150, 200}},
        {"pair under the bottom edge", {50, 100}},
        {"ghost top on the bottom edge", {100, 80}},
        {"ghost bottom on the top edge", {171, 150}},
        {"ghost top inside the pair", {120, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        hStems.clear();
        useScale(kLarge);
        // The stem listed first wins, not the lower one: {50, 100} lies below {100, 150} and is
        // still dropped. A ghost counts by its single edge, so {171, 150} collides at 150 and
        // {120, 100} at 120.
        addStems({{100, 150}, c.second});
        build(&map, false);
        ASSERT_EQ(map.count, 2);
        EXPECT_EQ(map.edges[0].stemIndex, 0u);
        EXPECT_EQ(map.edges[1].stemIndex, 0u);
        EXPECT_EQ(map.edges[1].csCoord, 150 * kOne);
    }
}

TEST_F(HintMapFixture, InitialMapLocksTheBaselineOfStemsAboveIt)
{
    useScale(kLarge);
    addStems({{100, 150}});
    build(&initial, true);
    // The stem itself adds no edge, as no zone captures it; the one edge is the baseline, held at
    // 0.
    ASSERT_EQ(initial.count, 1);
    EXPECT_EQ(initial.edges[0].flags, 0x31u);
    EXPECT_EQ(initial.edges[0].csCoord, 0);
    EXPECT_EQ(initial.edges[0].dsCoord, 0);

    hStems.clear();
    addStems({{-10, 80}, {100, 150}}); // a captured stem across the baseline
    build(&initial, true);
    // Both edges belong to the stem from -10 to 80. It already fixes the area around the baseline,
    // so no synthetic edge is added, and the uncaptured stem is again left out.
    ASSERT_EQ(initial.count, 2);
    EXPECT_EQ(initial.edges[0].flags & HintEdge::kSynthetic, 0u);

    hStems.clear();
    addStems({{21, 0}}); // a captured ghost bottom on the baseline itself
    build(&initial, true);
    ASSERT_EQ(initial.count, 1);
    EXPECT_EQ(initial.edges[0].flags, HintEdge::kGhostBottom | HintEdge::kLocked);
}

TEST_F(HintMapFixture, UncapturedPairMovesToThePixelNearest)
{
    useScale(kLarge);
    addStems({{100, 150}, {300, 340}}); // 6.25..9.375 px and 18.75..21.25 px
    // The initial map has not been built yet; building this map builds it on demand, as the
    // isValid check at the end shows.
    map.initialMap = &initial;
    build(&map, false);
    ASSERT_EQ(map.count, 4);
    // A stem moves as a whole and keeps its width: 3.125 px from 6 to 9.125, and 2.5 px from 19 to
    // 21.5.
    EXPECT_EQ(map.edges[0].dsCoord, 6 * kOne);             // down a quarter
    EXPECT_EQ(map.edges[1].dsCoord, 9 * kOne + kOne / 8);
    EXPECT_EQ(map.edges[2].dsCoord, 19 * kOne);            // up a quarter
    EXPECT_EQ(map.edges[3].dsCoord, 21 * kOne + kOne / 2);
    // Between edges the map is the straight line through them.
    EXPECT_EQ(at(&map, 100), 6 * kOne);
    EXPECT_EQ(at(&map, 300), 19 * kOne);
    // The slope of the gap comes from its two ends, (19 - 9.125) px over 150 units, a little
    // steeper than the map's own scale.
    EXPECT_EQ(at(&map, 200), 9 * kOne + kOne / 8 + fixedMul16(50 * kOne, map.edges[1].scale));
    // Below the first edge the map's own scale applies: 6 px - 3.125 px = 2.875 px.
    EXPECT_EQ(at(&map, 50), 6 * kOne - fixedMul16(50 * kOne, kLarge));
    // Both stems now keep their places for later maps of the glyph.
    EXPECT_EQ(hStems.get(0).used, 1);
    EXPECT_EQ(hStems.get(0).minDS, 6 * kOne);
    EXPECT_EQ(hStems.get(1).maxDS, 21 * kOne + kOne / 2);
    EXPECT_TRUE(initial.isValid);
}

TEST_F(HintMapFixture, LaterMapsKeepThePlacesOfUsedStems)
{
    useScale(kLarge);
    addStems({{100, 150}});
    map.initialMap = &initial;
    build(&map, false);
    ASSERT_EQ(hStems.get(0).used, 1);
    // These places are 5 px apart while the stem scales to 3.125 px, so the edges can only match
    // if the build takes the stored values.
    hStems.get(0).minDS = 5 * kOne; // as an earlier map might have left it
    hStems.get(0).maxDS = 10 * kOne;
    addStems({{300, 340}});
    build(&map, false);
    ASSERT_EQ(map.count, 4);
    EXPECT_TRUE(map.edges[0].isLocked());
    EXPECT_EQ(map.edges[0].dsCoord, 5 * kOne);
    EXPECT_EQ(map.edges[1].dsCoord, 10 * kOne);
    EXPECT_FALSE(map.edges[2].isLocked());
    // The new stem has no stored place and is still fitted to the pixels, from 18.75 px to 19.
    EXPECT_EQ(map.edges[2].dsCoord, 19 * kOne);
}

// The map's segment search against a plain walk over its edges, for a map
// small enough to count its edges in one pass and one past that, at every
// edge, between and around them and at the ends of the coordinate range.
TEST_F(HintMapFixture, PointsTakeTheSegmentOfTheLastEdgeAtOrBelow)
{
    auto expected = [](const HintMap& m, int32_t cs) {
        int32_t i = 0;
        while (i + 1 < m.count && m.edges[i + 1].csCoord <= cs)
            ++i;
        const HintEdge& e = m.edges[i];
        // The difference is taken in 64 bits and clamped, because INT32_MIN less a positive edge
        // coordinate does not fit in 32 bits.
        const int64_t d = std::clamp<int64_t>(int64_t(cs) - e.csCoord, INT32_MIN, INT32_MAX);
        const int64_t v = e.dsCoord + int64_t(fixedMul16(int32_t(d), cs < e.csCoord ? m.scale : e.scale));
        return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
    };
    for (int32_t stems : {3, 6, 9}) {
        SCOPED_TRACE(stems);
        hStems.clear();
        useScale(kLarge);
        for (int32_t i = 0; i < stems; ++i)
            addStems({{40 + 60 * i, 70 + 60 * i}});
        map.initialMap = &initial;
        build(&map, false);
        ASSERT_EQ(error, 0);
        // Every stem must have kept both edges, or the larger cases would not reach the edge
        // counts they are meant to cover.
        ASSERT_GT(map.count, 2 * stems - 1);
        std::vector<int32_t> points = {INT32_MIN, INT32_MIN + 1, INT32_MAX - 1, INT32_MAX, 0};
        for (int32_t i = 0; i < map.count; ++i) {
            // One raw 16.16 step to either side of an edge shows that the edge itself belongs to
            // the segment above it.
            for (int32_t d : {-kOne, -1, 0, 1, kOne})
                points.push_back(map.edges[i].csCoord + d);
        }
        for (int32_t cs : points)
            EXPECT_EQ(mapHintCoordinate(&map, cs), expected(map, cs)) << cs;
    }
}

TEST_F(HintMapFixture, WithoutHintingTheMapIsLinear)
{
    useScale(kLarge);
    addStems({{-10, 80}, {100, 150}});
    // This has to follow useScale, which turns hinting on.
    map.hinted = 0;
    build(&map, false);
    // The points include the captured edge at -10, which must stay at -0.625 px instead of going
    // to a whole pixel.
    for (int32_t units : {-200, -10, 0, 77, 125, 1000})
        EXPECT_EQ(at(&map, units), fixedMul16(units * kOne, kLarge)) << units;
}

TEST_F(HintMapFixture, MoreThan96StemsRefuseTheMask)
{
    useScale(kLarge);
    // The stems are 5 units wide with 5 units between them, so none touch and only their number
    // can cause the refusal.
    for (int32_t i = 0; i < 97; ++i)
        addStems({{i * 10, i * 10 + 5}});
    build(&map, false);
    EXPECT_EQ(uint32_t(error), 0x00742C0Fu);
    EXPECT_EQ(map.isValid, 0);
}

} // namespace hint_map_test
} // namespace fontengine
