/*
 * Checks where the next tab stop falls for a given line offset and current width, and how decimal
 * tokens are matched in a text. Stops and line offsets are given in pixels from the start of the
 * block, while widths and resulting positions are measured from the start of the line in units of
 * 1/2048 pixel.
 */
#include "player/text/TextBlockTabStops.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/player/core/PlayerVmCoreFixture.h"

namespace coreplayer {
namespace text_block_tab_stops_test {

using namespace fontengine;

// Fractions of a pixel stay exact: a stop at 200.25 on a line offset by 30 lies at 170.25 px, or
// 170 * 2048 + 512.
constexpr int32_t kPx = 2048;

class TextBlockTabStopsTest : public PlayerVmCoreFixture {};

TEST_F(TextBlockTabStopsTest, FirstStopBeyondTheWidthThenEvery48Pixels)
{
    const TextBlockTabStop stops[] = {{100, kTabStart, nullptr, 0}, {200.25, kTabCentre, nullptr, 0}};
    struct Case {
        int32_t stopCount;
        double lineOffset;
        int32_t width;
        int32_t position;
        int32_t alignment;
    };
    // The first stop is 100 - 30 = 70 px along the line. A width of exactly 70 px has already
    // reached it, so the next stop is taken; likewise a width of 48 px goes on to 96.
    const Case cases[] = {
        {2, 30, 0, 70 * kPx, kTabStart},
        {2, 30, 70 * kPx, 170 * kPx + kPx / 4, kTabCentre},
        {2, 30, 171 * kPx, 210 * kPx, kTabStart}, // 201 px into the block: the stop at 240
        {0, 0, 0, 48 * kPx, kTabStart},
        {0, 0, 48 * kPx, 96 * kPx, kTabStart},
        {0, 10, 37 * kPx, 38 * kPx, kTabStart}, // 47 px into the block: the stop at 48
    };
    for (const Case& c : cases) {
        TextBlockTabStops tabs(core, stops, c.stopCount, c.lineOffset);
        TabStop stop{};
        EXPECT_TRUE(tabs.nextTabStop(&tabs, c.width, &stop));
        EXPECT_EQ(stop.position, c.position) << c.width;
        EXPECT_EQ(stop.alignment, c.alignment) << c.width;
    }
}

TEST_F(TextBlockTabStopsTest, TinyTabFollowsTheContextFlags)
{
    TextBlockTabStops tabs(core, nullptr, 0, 0);
    // The default record (version 29) has every byte flag up to 0x20.
    EXPECT_TRUE(tabs.tinyTabGetsPixel(&tabs, 0));
}

TEST_F(TextBlockTabStopsTest, DecimalTokenAtAnOffset)
{
    const std::u16string text = u"12.50";
    const std::u16string point = u".";
    const std::u16string pair = u"50";
    TextBlockDecimalTokens tokens(reinterpret_cast<const uint16_t*>(text.data()), int32_t(text.size()));
    const auto* p = reinterpret_cast<const uint16_t*>(point.data());
    const auto* q = reinterpret_cast<const uint16_t*>(pair.data());
    struct Case {
        int32_t offset;
        const uint16_t* token;
        int32_t length;
        bool found;
    };
    // The token must match at the offset and fit inside the five units: "50" at 3 ends exactly at
    // the end, while two units from 4 would run past it. Offsets 5 and -1 lie outside the text.
    for (const Case& c : {Case{2, p, 1, true}, Case{1, p, 1, false}, Case{3, q, 2, true}, Case{4, q, 2, false},
                          Case{5, p, 1, false}, Case{-1, p, 1, false}})
        EXPECT_EQ(tokens.isDecimalToken(&tokens, c.offset, c.token, c.length), c.found) << c.offset;
    // With a null text of length 0 there is nothing to compare, so even offset 0 finds no token.
    TextBlockDecimalTokens empty(nullptr, 0);
    EXPECT_FALSE(empty.isDecimalToken(&empty, 0, p, 1));
}

} // namespace text_block_tab_stops_test
} // namespace coreplayer
