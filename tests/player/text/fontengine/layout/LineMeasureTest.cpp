/*
 * Checks how a line measure adds up natural width, stretch and shrink, and how justification
 * spreads a target width over them. Spacing records feed two span lists in which priority p covers
 * the positions from p * 2048 to (p + 1) * 2048, and the lists are used up from position 0
 * outwards. Width that stretching can't supply goes to the last resort with the lowest level. The
 * fixture owns the measures and checks at the end that the client has no live blocks left.
 */
#include "player/text/fontengine/layout/LineMeasure.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

#include "tests/player/text/fontengine/FontEngineTestClient.h"

namespace fontengine {
namespace {

// The middle three values are minimum, optimum and maximum in 1/2048 of the amount: a space of
// 20480 may shrink to 15360 and stretch to 30720. The first and fifth values are the two
// priorities, the sixth is the last-resort level.
constexpr SpacingRecord kLmSpace{0, 1536, 2048, 3072, 0, 0};
// An optimum of 0 adds nothing to the natural width and can't shrink, but the full amount is there
// as stretch at priority 2. Priority 1 stays empty between this record and the space, so the
// stretch list needs a gap span.
constexpr SpacingRecord kLmLetterSpacing{2, 0, 0, 2048, 2, 2};
constexpr int32_t kLmTenPixels = 10 * 2048;

// Answering 1 to option 0 makes fitting pass over odd priorities.
int32_t lmAnswerOneToOptionZero(FontEngineClientCallbacks*, int32_t option) { return option == 0 ? 1 : 0; }

struct LmSpan {
    int32_t length;
    int32_t capacity;
    bool operator==(const LmSpan&) const = default;
};

// Flattens a span list so that two lists compare by value; a null head gives an empty vector.
std::vector<LmSpan> lmSpans(const MeasureSpan* span)
{
    std::vector<LmSpan> spans;
    for (; span; span = span->next)
        spans.push_back({span->length, span->capacity});
    return spans;
}

class LineMeasureTest : public ::testing::Test {
protected:
    // Members still exist while this body runs, so the measures go back to m_client before its
    // blocks are counted. A measure that was not registered through make or keep would show up
    // here as a live block.
    ~LineMeasureTest() override
    {
        for (LineMeasure* m : m_measures)
            destroyLineMeasure(m);
        EXPECT_EQ(m_client.liveBlocks(), 0u);
    }

    LineMeasure* make()
    {
        LineMeasure* m = createLineMeasure(&m_client, &m_error);
        m_measures.push_back(m);
        return m;
    }

    // For measures that copy or assign created. Passing one that came from make would destroy it
    // twice.
    LineMeasure* keep(LineMeasure* m)
    {
        m_measures.push_back(m);
        return m;
    }

    test::TestClient m_client;
    int32_t m_error = 0;
    std::vector<LineMeasure*> m_measures;
};

TEST_F(LineMeasureTest, FixedWidthsNeitherShrinkNorStretch)
{
    LineMeasure* m = make();
    addFixedWidth(m, 5000);
    addFixedWidth(m, 3000);
    LineJustification j;
    EXPECT_EQ(justifyToWidth(m, 20000, &j), 8000);
    EXPECT_EQ(justifyToWidth(m, 1000, &j), 8000);
    EXPECT_EQ(justifyToWidth(m, 8000, &j), 8000);
    EXPECT_TRUE(fitsWidth(m, 8000));
    EXPECT_FALSE(fitsWidth(m, 7999));
}

TEST_F(LineMeasureTest, SpacesStretchToTheirMaximumBeforeLetterSpacing)
{
    LineMeasure* m = make();
    addSpacing(m, &kLmSpace, kLmTenPixels);
    addSpacing(m, &kLmSpace, kLmTenPixels);
    addSpacing(m, &kLmLetterSpacing, kLmTenPixels);
    ASSERT_EQ(naturalWidth(m), 2 * kLmTenPixels);

    // The two spaces give 2 * 10240 = 20480 of stretch at priority 0, and the letter spacing gives
    // another 20480 at priority 2.
    struct Case {
        int32_t extra;
        int32_t position;
        int32_t spaceWidth;
        int32_t letterWidth;
    };
    // An extra 10240 is half of the spaces' stretch and lands at 1024. Using all of it gives 4096,
    // not 2048, because the empty priority 1 is passed at no cost. An extra 30720 leaves 10240 for
    // the letter spacing, half of its capacity, so the position is 4096 + 1024 = 5120.
    for (const Case& c : {Case{10240, 1024, 25600, 0}, Case{20480, 4096, 30720, 0},
                          Case{30720, 5120, 30720, 10240}, Case{40960, 6144, 30720, 20480}}) {
        LineJustification j;
        EXPECT_EQ(justifyToWidth(m, naturalWidth(m) + c.extra, &j), naturalWidth(m) + c.extra) << c.extra;
        EXPECT_EQ(j.position, c.position) << c.extra;
        EXPECT_EQ(justifiedWidth(&j, &kLmSpace, kLmTenPixels, false), c.spaceWidth) << c.extra;
        EXPECT_EQ(justifiedWidth(&j, &kLmLetterSpacing, kLmTenPixels, false), c.letterWidth) << c.extra;
        // With the last argument true the space keeps its natural 20480 at any of these positions.
        EXPECT_EQ(justifiedWidth(&j, &kLmSpace, kLmTenPixels, true), kLmTenPixels) << c.extra;
    }

    LineJustification j;
    // Shrinking counts in negative positions: 5120 is half of the two spaces' 10240, so each space
    // loses 2560.
    EXPECT_EQ(justifyToWidth(m, naturalWidth(m) - 5120, &j), naturalWidth(m) - 5120);
    EXPECT_EQ(j.position, -1024);
    EXPECT_EQ(justifiedWidth(&j, &kLmSpace, kLmTenPixels, false), kLmTenPixels - 2560);
}

TEST_F(LineMeasureTest, SkipFlagIgnoresOddPrioritiesWhenFittingOnly)
{
    // Can shrink to nothing, but at the odd priority 1, so whether 1024 fits depends on the host's
    // option.
    const SpacingRecord shrinksAtOne{1, 0, 2048, 2048, 1, -1};
    LineMeasure* m = make();
    addSpacing(m, &shrinksAtOne, 2048);
    EXPECT_TRUE(fitsWidth(m, 1024));

    m_client.queryOption = &lmAnswerOneToOptionZero;
    EXPECT_FALSE(fitsWidth(m, 1024));
    int32_t level = 0, amount = 0;
    EXPECT_EQ(adjustmentNeeded(m, 1024, &level, &amount), 2048);
    EXPECT_EQ(level, kNoLastResort);
    EXPECT_EQ(amount, kNoLastResort);

    LineJustification j;
    // Justification still uses the odd priority: it passes the empty priority 0 and takes half of
    // priority 1, which makes -(2048 + 1024) = -3072.
    EXPECT_EQ(justifyToWidth(m, 1024, &j), 1024);
    EXPECT_EQ(j.position, -3072);
    EXPECT_EQ(justifiedWidth(&j, &shrinksAtOne, 2048, false), 1024);
}

TEST_F(LineMeasureTest, RecordWithoutRoomToGiveAddsNoSpans)
{
    const SpacingRecord noRoom{1, 2048, 2048, 2048, 1, -1};
    LineMeasure* m = make();
    addSpacing(m, &noRoom, 4096);
    // A null record adds neither width nor spans; the natural 4096 comes from the call before.
    addSpacing(m, nullptr, 4096);
    EXPECT_EQ(m->stretch, nullptr);
    EXPECT_EQ(m->shrink, nullptr);
    EXPECT_EQ(naturalWidth(m), 4096);
    EXPECT_EQ(lastResortLevel(m), kNoLastResort);
}

TEST_F(LineMeasureTest, LastResortSharesTheRestByAmount)
{
    const SpacingRecord fixedAtOne{1, 2048, 2048, 2048, 1, 1};
    const SpacingRecord fixedAtThree{1, 2048, 2048, 2048, 1, 3};
    LineMeasure* m = make();
    addSpacing(m, &fixedAtThree, 2048);
    EXPECT_EQ(lastResortLevel(m), 3);
    // A lower level takes over from a higher one: the sum starts again with 2048 + 4096 + 2048 =
    // 8192, and the 2048 at level 3 drops out.
    for (int32_t amount : {2048, 4096, 2048})
        addSpacing(m, &fixedAtOne, amount);
    EXPECT_EQ(lastResortLevel(m), 1);
    EXPECT_EQ(m->lastResortSum, 8192);

    LineJustification j;
    const int32_t target = naturalWidth(m) + 8000;
    EXPECT_EQ(justifyToWidth(m, target, &j), target);
    EXPECT_EQ(j.lastResortLevel, 1);
    EXPECT_EQ(j.lastResortTotal, 8000);
    // Shares follow the amounts: 8000 * 2048 / 8192 = 2000 and 8000 * 4096 / 8192 = 4000. The
    // three amounts at level 1 together take 2000 + 4000 + 2000, the whole rest, so the record at
    // level 3 keeps its width.
    EXPECT_EQ(justifiedWidth(&j, &fixedAtOne, 2048, false), 2048 + 2000);
    EXPECT_EQ(justifiedWidth(&j, &fixedAtOne, 4096, false), 4096 + 4000);
    EXPECT_EQ(justifiedWidth(&j, &fixedAtThree, 2048, false), 2048);

    int32_t level = 0, amount = 0;
    EXPECT_EQ(adjustmentNeeded(m, target, &level, &amount), target);
    // The level comes back one higher than the record's own, since 0 stands for an adjustment
    // within the spans.
    EXPECT_EQ(level, 2);
    EXPECT_EQ(amount, 2000); // 8000 / 8192 in 1/2048 units
}

TEST_F(LineMeasureTest, LastResortOfNoAmountLeavesTheLineNarrow)
{
    const SpacingRecord lastResortOnly{1, 2048, 2048, 2048, 1, 0};
    LineMeasure* m = make();
    addFixedWidth(m, 1000);
    // An amount of 0 sets a last-resort level but leaves a sum of 0, over which no rest can be
    // shared.
    addSpacing(m, &lastResortOnly, 0);
    ASSERT_EQ(lastResortLevel(m), 0);
    LineJustification j;
    EXPECT_EQ(justifyToWidth(m, 5000, &j), 1000);
    EXPECT_EQ(j.lastResortLevel, kNoLastResort);
    EXPECT_EQ(justifiedWidth(&j, &lastResortOnly, 0, false), 0);
    int32_t level = 0, amount = 0;
    adjustmentNeeded(m, 5000, &level, &amount);
    EXPECT_EQ(level, kNoLastResort);
    // With no level to take the rest, the amount is the width still missing, 5000 - 1000.
    EXPECT_EQ(amount, 4000);
}

TEST_F(LineMeasureTest, AdjustmentNeededLevelsAndAmounts)
{
    LineMeasure* m = make();
    addSpacing(m, &kLmSpace, kLmTenPixels); // natural 20480, stretch 10240, shrink 10240
    struct Case {
        int32_t width;
        int32_t reached;
        int32_t level;
        int32_t amount;
    };
    // 25600 needs 5120 of the 10240 stretch and 17920 needs 2560 of the 5120 shrink. Both are
    // halves, so both give 1024, without a sign. 5000 lies below the minimum, so the line stops at
    // 20480 - 5120 = 15360.
    for (const Case& c : {Case{20480, 20480, 0, 0}, Case{25600, 25600, 0, 1024}, Case{17920, 17920, 0, 1024},
                          Case{5000, 15360, kNoLastResort, kNoLastResort}}) {
        // No case expects -5, so an output that was left unwritten shows.
        int32_t level = -5, amount = -5;
        EXPECT_EQ(adjustmentNeeded(m, c.width, &level, &amount), c.reached) << c.width;
        EXPECT_EQ(level, c.level) << c.width;
        EXPECT_EQ(amount, c.amount) << c.width;
    }
    // Past every stretch the space's own last resort (level 0) takes the rest.
    int32_t level = 0, amount = 0;
    EXPECT_EQ(adjustmentNeeded(m, 40960, &level, &amount), 40960);
    EXPECT_EQ(level, 1);
    EXPECT_EQ(amount, 1024); // 10240 over an amount of 20480
}

TEST_F(LineMeasureTest, InsertionSplitsSpansInProportion)
{
    struct Insert {
        int32_t from, to, capacity;
    };
    struct Case {
        std::vector<Insert> inserts;
        std::vector<LmSpan> spans;
    };
    // Capacity lies evenly over a span's length, so a split divides it by length. In the third
    // case 100 over 4096 splits into 25, 50 and 25, and the middle takes 40 more. In the fifth, 30
    // over 3072 adds 10 per 1024, giving 5, 5 + 10 and 20 + 20. A start past the list's end puts
    // an empty gap first, and a negative capacity subtracts.
    const Case cases[] = {
        {{{4096, 6144, 10}}, {{4096, 0}, {2048, 10}}},
        {{{0, 4096, 100}, {2048, 4096, 50}}, {{2048, 50}, {2048, 100}}},
        {{{0, 4096, 100}, {1024, 3072, 40}}, {{1024, 25}, {2048, 90}, {1024, 25}}},
        {{{0, 2048, 10}, {0, 6144, 30}}, {{2048, 20}, {4096, 20}}},
        {{{0, 2048, 10}, {2048, 4096, 20}, {1024, 4096, 30}}, {{1024, 5}, {1024, 15}, {2048, 40}}},
        {{{0, 4096, 7}, {0, 4096, -3}}, {{4096, 4}}},
    };
    for (const Case& c : cases) {
        LineMeasure* m = make();
        for (const Insert& i : c.inserts)
            insertSpanCapacity(m, &m->stretch, i.from, i.to, i.capacity);
        EXPECT_EQ(lmSpans(m->stretch), c.spans) << c.spans.size();
    }
}

// The lists against a model that keeps one sum per priority; records always
// cover whole priorities, so the spans' capacities must add up to it.
TEST_F(LineMeasureTest, RandomRecordsMatchAPerPriorityModel)
{
    std::mt19937 random(36);
    for (int round = 0; round < 50; ++round) {
        LineMeasure* m = make();
        std::map<int32_t, int64_t> stretch, shrink;
        int64_t natural = 0;
        for (int i = 0; i < 40; ++i) {
            // Values in braces are evaluated from left to right, so the fixed seed gives the same
            // records on each run. The ranges keep minimum below optimum, and the maximum is
            // filled in afterwards because it depends on the drawn optimum.
            SpacingRecord r{int32_t(random() % 6), int32_t(random() % 1024), 1024 + int32_t(random() % 1024), 0,
                            int32_t(random() % 6), -1};
            r.maximum = r.optimum + int32_t(random() % 3) * 512;
            // Every fifth amount is negative, so sums may also fall.
            const int32_t amount = int32_t(random() % 40960) - (i % 5 == 4 ? 40960 : 0);
            addSpacing(m, &r, amount);
            // Adding 1024 before the shift rounds to the nearest unit. Rounding happens per
            // record, so the model has to round before it sums.
            natural += (int64_t(amount) * r.optimum + 1024) >> 11;
            stretch[r.stretchPriority] += (int64_t(amount) * (r.maximum - r.optimum) + 1024) >> 11;
            shrink[r.shrinkPriority] += (int64_t(amount) * (r.optimum - r.minimum) + 1024) >> 11;
        }
        EXPECT_EQ(naturalWidth(m), natural);
        for (auto [list, model] : {std::pair{m->stretch, &stretch}, std::pair{m->shrink, &shrink}}) {
            std::map<int32_t, int64_t> found;
            for (const MeasureSpan* s = list; s; s = s->next) {
                ASSERT_EQ(s->length % 2048, 0);
                int32_t start = 0;
                for (const MeasureSpan* t = list; t != s; t = t->next)
                    start += t->length;
                // A span longer than one priority can only be a gap, so it must be empty.
                if (s->length == 2048)
                    found[start / 2048] += s->capacity;
                else
                    EXPECT_EQ(s->capacity, 0);
            }
            for (auto [priority, sum] : *model)
                EXPECT_EQ(found[priority], sum) << "priority " << priority;
        }
    }
}

TEST_F(LineMeasureTest, CopyAndAssignReuseNodes)
{
    LineMeasure* source = make();
    addSpacing(source, &kLmSpace, kLmTenPixels);
    addSpacing(source, &kLmLetterSpacing, kLmTenPixels);
    LineMeasure* copy = keep(copyLineMeasure(source));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(lmSpans(copy->stretch), lmSpans(source->stretch));
    EXPECT_EQ(lmSpans(copy->shrink), lmSpans(source->shrink));
    EXPECT_EQ(copy->naturalWidth, source->naturalWidth);
    EXPECT_EQ(copy->lastResortLevel, 0);
    EXPECT_EQ(copy->lastResortSum, source->lastResortSum);

    LineMeasure* small = make();
    addSpacing(small, &kLmSpace, 2048);
    MeasureSpan* reused = copy->stretch;
    // The copy has three stretch spans, for priority 0, the gap and priority 2, while small has
    // one. Assigning small therefore keeps the head node and frees the other two.
    const size_t blocks = m_client.liveBlocks();
    EXPECT_EQ(assignLineMeasure(copy, small), copy);
    EXPECT_EQ(copy->stretch, reused);
    EXPECT_EQ(lmSpans(copy->stretch), lmSpans(small->stretch));
    EXPECT_EQ(m_client.liveBlocks(), blocks - 2); // the letter-spacing span and the gap before it

    EXPECT_EQ(assignLineMeasure(copy, source), copy);
    EXPECT_EQ(copy->stretch, reused);
    EXPECT_EQ(lmSpans(copy->stretch), lmSpans(source->stretch));

    LineMeasure* made = keep(assignLineMeasure(nullptr, source));
    EXPECT_EQ(lmSpans(made->stretch), lmSpans(source->stretch));

    // Takes away the spans and the last resort but leaves the natural width.
    clearAdjustments(made);
    EXPECT_EQ(made->stretch, nullptr);
    EXPECT_EQ(made->shrink, nullptr);
    EXPECT_EQ(lastResortLevel(made), kNoLastResort);
    EXPECT_EQ(naturalWidth(made), naturalWidth(source));
}

TEST_F(LineMeasureTest, AllocationFailuresLatchTheirCodes)
{
    EXPECT_EQ(m_client.requests(), 0);
    m_client.failRequest(1);
    EXPECT_EQ(createLineMeasure(&m_client, &m_error), nullptr);
    EXPECT_EQ(m_error, 0x00654601);

    struct Case {
        int64_t failAt; // counted from the measure's own request
        int32_t code;
    };
    // The three requests, for the gap, the span and the node that splits the gap, have a code
    // each. The measure is made before requests() is read, so failAt 1 is the first request after
    // its own.
    for (const Case& c : {Case{1, 0x012B4601}, Case{2, 0x01224601}, Case{3, 0x00FE4601}}) {
        LineMeasure* m = make();
        m_client.failRequest(m_client.requests() + c.failAt);
        insertSpanCapacity(m, &m->stretch, 4096, 6144, 10); // a gap, then the span
        insertSpanCapacity(m, &m->stretch, 0, 1024, 10);    // splits the gap
        EXPECT_EQ(m->error, c.code) << c.failAt;
    }

    LineMeasure* source = make();
    addSpacing(source, &kLmSpace, 2048);
    m_client.failRequest(m_client.requests() + 1);
    EXPECT_EQ(copyLineMeasure(source), nullptr);
    // No copy exists to carry the code, so the source holds it.
    EXPECT_EQ(source->error, 0x00654601);

    LineMeasure* other = make();
    // Cleared so that the last check can tell that assign reports to its target and leaves the
    // source alone.
    source->error = 0;
    m_client.failRequest(m_client.requests() + 1);
    assignLineMeasure(other, source);
    EXPECT_EQ(other->error, 0x00934601);
    EXPECT_EQ(source->error, 0);
}

} // namespace
} // namespace fontengine
