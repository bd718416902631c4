#include <gtest/gtest.h>

#include "player/core/player/RenderPacer.h"

namespace coreplayer {
namespace {

using Decision = RenderPacer::Decision;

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
    pacer.rendered(40000);
    pacer.addScriptTime(-1);
    EXPECT_TRUE(pacer.renderTime().empty());
    EXPECT_TRUE(pacer.scriptTime().empty());
}

} // namespace
} // namespace coreplayer
