#include <gtest/gtest.h>

#include <string>

#include "vm/gc/TelemetrySpan.h"
#include "vm/gc/TelemetryTarget.h"

namespace TVgc {
namespace {

class FakeTelemetry : public TelemetryTarget {
public:
    bool isActive() const override { return active; }
    uint64_t clock() override { return now; }
    void reportSpan(const char* name, uint64_t startTime, uint8_t, uint64_t value) override
    {
        ++reports;
        lastName = name;
        lastStart = startTime;
        lastValue = value;
    }

    bool active = false;
    uint64_t now = 0;
    int reports = 0;
    std::string lastName;
    uint64_t lastStart = 0;
    uint64_t lastValue = 0;
};

struct SpanCase {
    const char* name;
    bool activeAtStart;
    bool activeAtEnd;
    int reports;
    uint64_t reportedStart;
};

class TelemetrySpanTest : public ::testing::TestWithParam<SpanCase> {};

TEST_P(TelemetrySpanTest, ReportsOnlyWhileTheTargetIsActive)
{
    const SpanCase c = GetParam();
    FakeTelemetry telemetry;
    telemetry.active = c.activeAtStart;
    telemetry.now = 1234;
    {
        TelemetrySpan span(".gc.Mark", &telemetry, 7);
        EXPECT_EQ(telemetry.openSpans(), 1);
        telemetry.active = c.activeAtEnd;
        telemetry.now = 5678;
    }
    EXPECT_EQ(telemetry.openSpans(), 0);
    EXPECT_EQ(telemetry.reports, c.reports);
    if (c.reports) {
        EXPECT_EQ(telemetry.lastName, ".gc.Mark");
        EXPECT_EQ(telemetry.lastStart, c.reportedStart);
        EXPECT_EQ(telemetry.lastValue, 7u);
    }
}

INSTANTIATE_TEST_SUITE_P(Activity, TelemetrySpanTest,
                         ::testing::Values(SpanCase{"Active", true, true, 1, 1234},
                                           SpanCase{"Inactive", false, false, 0, 0},
                                           SpanCase{"ActivatedMidway", false, true, 1, 0},
                                           SpanCase{"DeactivatedMidway", true, false, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TelemetrySpanNesting, OpenSpanCountFollowsNestingAndNeverGoesNegative)
{
    FakeTelemetry telemetry;
    telemetry.active = true;
    {
        TelemetrySpan outer(".gc.Collect", &telemetry);
        {
            TelemetrySpan inner(".gc.Sweep", &telemetry);
            EXPECT_EQ(telemetry.openSpans(), 2);
        }
        EXPECT_EQ(telemetry.openSpans(), 1);
        telemetry.spanClosed();  // the target was reset under the open span
    }
    EXPECT_EQ(telemetry.openSpans(), 0);
    EXPECT_EQ(telemetry.reports, 2);
}

// Where telemetry is off a site's span gets no target: it counts no open
// span and reports nothing, so a target whose spans enclose it sees neither
// an extra span nor an early close of its own.
TEST(TelemetrySpanNesting, SpanWithoutTargetDoesNothing)
{
    FakeTelemetry telemetry;
    telemetry.active = true;
    telemetry.now = 1234;
    {
        TelemetrySpan outer(".gc.Collect", &telemetry, 3);
        {
            TelemetrySpan inner(".memprotect.Sweep", nullptr);
            EXPECT_EQ(telemetry.openSpans(), 1);
        }
        EXPECT_EQ(telemetry.openSpans(), 1);
        EXPECT_EQ(telemetry.reports, 0);
    }
    EXPECT_EQ(telemetry.openSpans(), 0);
    ASSERT_EQ(telemetry.reports, 1);
    EXPECT_EQ(telemetry.lastName, ".gc.Collect");
    EXPECT_EQ(telemetry.lastStart, 1234u);
    EXPECT_EQ(telemetry.lastValue, 3u);
}

} // namespace
} // namespace TVgc
