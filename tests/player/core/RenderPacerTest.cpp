/*
 * Feeds RenderPacer hand-picked times and checks when it renders, what it averages and when it
 * limits the rate. A tick passes through decide(), then rendered() with the time the work ended,
 * and adapt(), whose limit a later decide() compares its gap with. Times are plain arguments, so
 * the results do not depend on the machine's speed.
 */
#include <gtest/gtest.h>

#include "player/core/player/RenderPacer.h"

namespace coreplayer {
namespace {

using Decision = RenderPacer::Decision;

// The limit is inclusive: a gap of 1029 - 1000 = 29 is below 30 and skips, while 30 renders. The
// render mark follows the asked time in all four rows, even back to 999, but the last render time
// moves only with a render.
TEST(RenderPacerTest, DecisionFollowsTheGapSinceTheLastRender)
{
    struct Case {
        const char* name;
        int32_t adaptiveInterval;
        int32_t now;
        Decision decision;
        int32_t lastRender;
    };
    // The last render was at 1000.
    const Case cases[] = {
        {"no adaptive limit renders every time", 0, 1000, Decision::Render, 1000},
        {"the limit not yet passed skips", 30, 1029, Decision::Skipped, 1000},
        {"the limit passed renders", 30, 1030, Decision::Render, 1030},
        {"a clock that went back holds", 0, 999, Decision::Held, 1000},
    };
    for (const Case& c : cases) {
        RenderPacer pacer;
        pacer.start(1000, 1000);
        pacer.setAdaptiveRenderInterval(c.adaptiveInterval);
        EXPECT_EQ(pacer.decide(c.now), c.decision) << c.name;
        EXPECT_EQ(pacer.lastRenderTime(), c.lastRender) << c.name;
        EXPECT_EQ(pacer.renderMark(), c.now) << c.name;
    }
}

TEST(RenderPacerTest, StartResetsTheAdaptationButKeepsTheAverages)
{
    RenderPacer pacer;
    pacer.start(0, 0);
    // One render of 14 - 10 = 4 ms and one script time of 6 ms. They must survive the second
    // start(), while the limit of 40 must not.
    pacer.decide(10);
    pacer.rendered(14);
    pacer.addScriptTime(6);
    pacer.setAdaptiveRenderInterval(40);
    pacer.start(2000, 1999.6);
    EXPECT_EQ(pacer.lastRenderTime(), 2000);
    EXPECT_EQ(pacer.nextAdaptationTime(), 2500);
    EXPECT_EQ(pacer.adaptiveRenderInterval(), 0);
    EXPECT_EQ(pacer.renderDivisor(), 8);
    EXPECT_EQ(pacer.renderTime().average(), 4);
    EXPECT_EQ(pacer.scriptTime().average(), 6);
}

TEST(RenderPacerTest, RenderAndScriptTimesDropOutliers)
{
    RenderPacer pacer;
    pacer.decide(0);
    // 40000 - 0 ms is too long to be a plausible render, and a negative script time is dropped
    // likewise, so both averages stay empty.
    pacer.rendered(40000);
    pacer.addScriptTime(-1);
    EXPECT_TRUE(pacer.renderTime().empty());
    EXPECT_TRUE(pacer.scriptTime().empty());
}

// Eight samples of each: frames 250 ms apart, 50 ms of script and 200 ms
// of rendering per tick.
void fillSlowAverages(RenderPacer& pacer, const AdaptRateSettings& settings)
{
    // The ticks run from 1000 to 2750. Each sample is alike, so the averages are exact and do not
    // hinge on the slot order.
    for (int32_t i = 0; i < 8; ++i) {
        const int32_t tick = 1000 + 250 * i;
        pacer.decide(tick);
        pacer.rendered(tick + 200);
        pacer.addScriptTime(50);
        pacer.adapt(settings, tick, tick - 250, 1, 1000.0 / 60);
    }
}

TEST(RenderPacerTest, AdaptiveRateRendersFewerFramesWhenRenderingIsSlow)
{
    AdaptRateSettings settings;
    settings.enabled = true;
    RenderPacer pacer;
    pacer.start(0, 0);
    fillSlowAverages(pacer, settings);
    // The search settles on 2 renders in 8 frames: 800 ms of work over 2.
    EXPECT_EQ(pacer.adaptiveRenderInterval(), 400);
    // Eight scripts of 50 ms and two renders of 200 ms make 400 + 400 = 800 ms, which over two
    // renders gives the interval of 400.
    EXPECT_EQ(pacer.renderDivisor(), 2);
    pacer.adapt(settings, 3500, 3400, 2, 1000.0 / 60);
    EXPECT_EQ(pacer.adaptiveRenderInterval(), 0) << "two frames due lift the limit";
    EXPECT_EQ(pacer.renderDivisor(), 8);
}

TEST(RenderPacerTest, AdaptiveRateOffOrFastFramesLeaveNoLimit)
{
    struct Case {
        bool enabled;
        int32_t frameGap;
    };
    const Case cases[] = {{false, 250}, {true, 100}};
    for (const Case& c : cases) {
        AdaptRateSettings settings;
        settings.enabled = c.enabled;
        RenderPacer pacer;
        pacer.start(0, 0);
        // The disabled row starts from a limit of 40, which proves that adapt() clears an old
        // limit. The enabled row starts at 0 and must not gain one, although its renders take 200
        // ms.
        pacer.setAdaptiveRenderInterval(c.enabled ? 0 : 40);
        for (int32_t i = 0; i < 8; ++i) {
            const int32_t tick = 1000 + c.frameGap * i;
            pacer.decide(tick);
            pacer.rendered(tick + 200);
            pacer.adapt(settings, tick, tick - c.frameGap, 1, 1000.0 / 60);
        }
        EXPECT_EQ(pacer.adaptiveRenderInterval(), 0) << c.enabled << " " << c.frameGap;
    }
}

} // namespace
} // namespace coreplayer
