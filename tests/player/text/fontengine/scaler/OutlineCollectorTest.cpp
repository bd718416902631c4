/*
 * Sends path elements through the collector's handler table and checks the word stream, the
 * element counts and the bounding box that come out. A test resets the collector with an outline
 * and a curve mode, sends elements, then calls finishOutline, after which the words are complete.
 * Two clients keep the collector's own memory apart from the outline's buffer, so requests and
 * leaks can be counted for each.
 */
#include <gtest/gtest.h>

#include <vector>

#include "player/text/fontengine/FontEngineTestClient.h"
#include "player/text/fontengine/scaler/OutlineCollector.h"

namespace fontengine {
namespace outline_collector_test {

constexpr int32_t px(double v) { return int32_t(v * 65536); }

class OutlineCollectorTest : public ::testing::Test {
protected:
    void SetUp() override { initOutlineCollector(&collector, &memory, &error); }
    void TearDown() override
    {
        // The outline's words belong to the test, not to the collector, so they go back to the
        // output client separately before both clients are checked for leaks.
        freeOutlineCollector(&collector);
        if (outline.words)
            output.free(&output, outline.words);
        EXPECT_EQ(memory.liveBlocks(), 0u);
        EXPECT_EQ(output.liveBlocks(), 0u);
    }

    // Takes x, y pairs in pixels, at most three of them. The list must have an even length,
    // because the loop reads two values per step. A failed assertion here leaves this helper, not
    // the calling test.
    void send(int32_t type, std::initializer_list<double> coordinates)
    {
        PathElement e;
        e.type = type;
        FixedPoint16* points[3] = {&e.pt1, &e.pt2, &e.pt3};
        int i = 0;
        for (auto it = coordinates.begin(); it != coordinates.end(); it += 2, ++i)
            *points[i] = {px(*it), px(*(it + 1))};
        const OutlineSinkHandlers* h = collector.handlers;
        auto handler = type == PathElement::kMove ? h->moveTo : type == PathElement::kLine ? h->lineTo
                     : type == PathElement::kQuadratic ? h->quadTo : h->cubicTo;
        ASSERT_TRUE(handler(&collector, e));
    }

    // A buffer of the given size from the output client.
    void giveBuffer(uint64_t bytes)
    {
        outline.words = static_cast<int32_t*>(output.allocate(&output, bytes));
        outline.capacity = bytes;
    }

    test::TestClient memory;
    test::TestClient output;
    int32_t error = 0;
    OutlineCollector collector;
    GlyphOutline outline;
};

TEST_F(OutlineCollectorTest, OverflowWordsFollowInOrderAndTheBufferGrowsOnce)
{
    // Move, three lines, a quadratic: 3 + 3 * 3 + 5 = 17 words.
    giveBuffer(4 * 13 + 2);
    // The 54 bytes hold 13 whole words. The move and the lines use 12, so the five words of the
    // quadratic straddle the end of the buffer.
    resetOutlineCollector(&collector, &outline, OutlineCollector::kQuadratic);
    send(PathElement::kMove, {1, 1});
    send(PathElement::kLine, {2, 1});
    send(PathElement::kLine, {2, 2});
    send(PathElement::kLine, {1, 2});
    send(PathElement::kQuadratic, {0, 1.5, 1, 1});
    const int64_t requestsBefore = output.requests();
    finishOutline(&collector, &output, &outline);
    EXPECT_EQ(output.requests(), requestsBefore + 1) << "one reallocation";
    EXPECT_EQ(error, 0);
    ASSERT_EQ(outline.wordCount, 17);
    EXPECT_EQ(outline.capacity, 17u * 4);
    const std::vector<int32_t> expected = {1, px(1), px(1), 2, px(2), px(1), 2, px(2), px(2), 2, px(1), px(2),
                                           3, px(0), px(1.5), px(1), px(1)};
    EXPECT_EQ(std::vector<int32_t>(outline.words, outline.words + 17), expected);
    EXPECT_EQ(outline.moveCount, 1);
    EXPECT_EQ(outline.lineCount, 3);
    EXPECT_EQ(outline.quadCount, 1);
    // The box takes in control points: the quadratic itself reaches only x = 0.5, but its control
    // point lies at 0.
    EXPECT_EQ(collector.box.xMin, px(0));
    EXPECT_EQ(collector.box.yMax, px(2));
}

TEST_F(OutlineCollectorTest, ABufferLargeEnoughStaysWhereItIs)
{
    giveBuffer(4 * 64);
    int32_t* const before = outline.words;
    resetOutlineCollector(&collector, &outline, OutlineCollector::kCubic);
    send(PathElement::kMove, {0, 0});
    send(PathElement::kQuadratic, {3, 3, 6, 0});
    finishOutline(&collector, &output, &outline);
    EXPECT_EQ(outline.words, before);
    EXPECT_EQ(outline.capacity, 4u * 64);
    EXPECT_EQ(outline.wordCount, 3 + 7);
    EXPECT_EQ(outline.cubicCount, 1) << "raised to a cubic";
    // Words 0 to 2 are the move and word 3 is the cubic's tag, so word 5 is the y of its first
    // control point: two thirds of the way from 0 to 3.
    EXPECT_EQ(outline.words[5], px(2));
}

TEST_F(OutlineCollectorTest, ALoneMoveLeavesTheBoxEmpty)
{
    resetOutlineCollector(&collector, &outline, OutlineCollector::kLines);
    send(PathElement::kMove, {5, 5});
    finishOutline(&collector, &output, &outline);
    EXPECT_GT(collector.box.xMin, collector.box.xMax);
    EXPECT_GT(collector.box.yMin, collector.box.yMax);
    EXPECT_EQ(outline.wordCount, 3);
}

TEST_F(OutlineCollectorTest, LineModeFlattensCurvesAndAFailedGrowthKeepsTheOutline)
{
    resetOutlineCollector(&collector, &outline, OutlineCollector::kLines);
    send(PathElement::kMove, {0, 0});
    send(PathElement::kCubic, {0, 10, 10, 10, 10, 0});
    EXPECT_EQ(outline.cubicCount, 0);
    EXPECT_GT(outline.lineCount, 2);
    // The outline has no buffer yet, so finishOutline must request one. When that fails, words
    // stays null and the word count drops to 0.
    output.failRequest(output.requests() + 1);
    finishOutline(&collector, &output, &outline);
    EXPECT_EQ(error, 0x00722E0E);
    EXPECT_EQ(outline.words, nullptr);
    EXPECT_EQ(outline.wordCount, 0);
}

} // namespace outline_collector_test
} // namespace fontengine
