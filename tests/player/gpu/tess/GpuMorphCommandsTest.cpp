/*
 * Records morph commands with GpuMorphRecorder and checks them twice: as raw operation bytes, and
 * as the calls a replay makes on a RecordingShapeBuilder. Recording runs from begin to take, which
 * hands over the commands; replay then blends each start and end pair by a ratio. Style indices
 * are replayed whole, whatever the ratio.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RecordingShapeBuilder.h"
#include "player/gpu/tess/GpuMorphRecorder.h"

namespace coreplayer {
namespace {

using tess_test::RecordingShapeBuilder;

TEST(GpuMorphRecorder, StyleIndicesFrom256TakeTheFourByteForm)
{
    struct Case {
        uint32_t index;
        std::vector<uint8_t> fill0, fill1, line;
    };
    // An operation byte, then the index: 3, 4 and 5 take one byte, 6, 7 and 8 take four, lowest
    // first. So 255 is the last short index and 256 becomes 0, 1, 0, 0.
    const Case cases[] = {
        {0, {3, 0}, {4, 0}, {5, 0}},
        {255, {3, 255}, {4, 255}, {5, 255}},
        {256, {6, 0, 1, 0, 0}, {7, 0, 1, 0, 0}, {8, 0, 1, 0, 0}},
        {0x12345678, {6, 0x78, 0x56, 0x34, 0x12}, {7, 0x78, 0x56, 0x34, 0x12}, {8, 0x78, 0x56, 0x34, 0x12}},
    };
    for (const Case& c : cases) {
        GpuShapeBuilder builder;
        GpuMorphRecorder recorder(builder);
        recorder.begin(1, 1);
        recorder.setFill0(c.index);
        recorder.setFill1(c.index);
        recorder.setLine(c.index);
        auto commands = recorder.take();
        std::vector<uint8_t> expected = c.fill0;
        expected.insert(expected.end(), c.fill1.begin(), c.fill1.end());
        expected.insert(expected.end(), c.line.begin(), c.line.end());
        EXPECT_EQ(std::vector<uint8_t>(commands->operations().begin(), commands->operations().end()), expected)
            << c.index;

        // Replayed, the index comes back whole with the even-odd rule.
        RecordingShapeBuilder replayed;
        // The caller opens the shape: replay sends no begin, so the "begin 1 1" expected below
        // comes from this line.
        replayed.begin(1, 1);
        commands->replay(replayed, 0.5f);
        const std::string i = std::to_string(c.index);
        EXPECT_EQ(replayed.calls, (std::vector<std::string>{"begin 1 1", "fill0 " + i + " evenodd",
                                                            "fill1 " + i + " evenodd", "line " + i}));
    }
}

TEST(GpuMorphRecorder, ReplaysEachPairAtTheRatioTruncatedTowardTheStart)
{
    GpuShapeBuilder builder;
    GpuMorphRecorder recorder(builder);
    recorder.begin(2, 0);
    recorder.moveTo({0, 0}, {10, -10});
    recorder.lineTo({100, 0}, {103, -3});
    recorder.curveTo({{150, 50}, {200, 0}}, {{250, 150}, {400, 0}});
    auto commands = recorder.take();
    EXPECT_EQ(commands->fillCount(), 2u);
    EXPECT_EQ(commands->lineCount(), 0u);
    EXPECT_EQ(std::vector<uint8_t>(commands->operations().begin(), commands->operations().end()),
              (std::vector<uint8_t>{0, 1, 2}));
    EXPECT_EQ(commands->coordinates().count(), 16u);

    struct Case {
        float ratio;
        std::vector<std::string> calls;
    };
    // The offset is cut toward zero, not rounded down. At 0.5, 100 to 103 gives 100 + 1.5 = 101,
    // and 0 to -3 gives -1, where rounding down would give -2.
    const Case cases[] = {
        {0.0f, {"move 0,0", "lineto 100,0", "curveto 150,50 200,0"}},
        {1.0f, {"move 10,-10", "lineto 103,-3", "curveto 250,150 400,0"}},
        {0.5f, {"move 5,-5", "lineto 101,-1", "curveto 200,100 300,0"}},
        {0.25f, {"move 2,-2", "lineto 100,0", "curveto 175,75 250,0"}},
    };
    for (const Case& c : cases) {
        RecordingShapeBuilder replayed;
        commands->replay(replayed, c.ratio);
        EXPECT_EQ(replayed.calls, c.calls) << c.ratio;
    }
}

TEST(GpuMorphRecorder, RecordsNothingOutsideARecording)
{
    RecordingShapeBuilder builder;
    GpuMorphRecorder recorder(builder);
    recorder.setFill0(1);
    recorder.moveTo({0, 0}, {1, 1});
    EXPECT_EQ(recorder.take(), nullptr);
    // This reaches the builder with no recording open. A log of "wide" alone also shows that the
    // two calls above were dropped, not forwarded.
    recorder.setWide(true);
    EXPECT_EQ(builder.calls, (std::vector<std::string>{"wide"}));
    recorder.begin(0, 0);
    // An empty recording still yields an object; null means that none was open.
    ASSERT_NE(recorder.take(), nullptr);
    EXPECT_EQ(recorder.take(), nullptr);
}

} // namespace
} // namespace coreplayer
