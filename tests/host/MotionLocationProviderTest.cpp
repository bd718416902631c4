// The motion and location stand-ins: a stopped kind hears nothing, and the
// location's authorization moves only by the user's decision on a request.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/location/LocationProvider.h"
#include "host/motion/MotionProvider.h"

namespace host {
namespace {

// The context is the vector given to start; only the time is kept, which is enough to tell the
// samples apart.
void recordSample(void* context, const MotionSample& sample)
{
    static_cast<std::vector<double>*>(context)->push_back(sample.seconds);
}

TEST(MotionProviderTest, OnlyAStartedKindHearsItsSamples)
{
    MotionProvider provider;
    std::vector<double> heard;
    MotionSample attitude;
    attitude.kind = MotionSample::kAttitude;
    attitude.seconds = 1;
    // Nothing has been started yet, so this sample is dropped and not kept for a later listener.
    provider.deliver(attitude);
    provider.start(MotionSample::kAttitude, 0.025, &recordSample, &heard);
    EXPECT_DOUBLE_EQ(provider.interval(MotionSample::kAttitude), 0.025);
    provider.deliver(attitude);
    MotionSample acceleration;
    // The kind stays at its default, which is not attitude, so the running attitude listener must
    // not hear it.
    acceleration.seconds = 2;
    provider.deliver(acceleration);
    provider.stop(MotionSample::kAttitude);
    provider.deliver(attitude);
    // Of three attitude samples, only the one between start and stop arrives.
    EXPECT_EQ(heard, std::vector<double>{1});
    EXPECT_FALSE(provider.started(MotionSample::kAttitude));
}

// Turns each callback into a line of text, so one comparison checks content, order and number of
// calls together.
class RecordingLocationDelegate : public LocationDelegate {
public:
    void didChangeAuthorization(int32_t status) override { lines.push_back("auth " + std::to_string(status)); }
    // Seconds are cut to whole numbers, which keeps the expected lines short.
    void didUpdateLocation(const LocationFix& fix) override { lines.push_back("fix " + std::to_string(int(fix.seconds))); }
    void didUpdateHeading(double seconds, double) override { lines.push_back("heading " + std::to_string(int(seconds))); }
    void didFail(int32_t code) override { lines.push_back("fail " + std::to_string(code)); }

    std::vector<std::string> lines;
};

TEST(LocationProviderTest, TheAuthorizationMovesOnlyByADecisionOnARequest)
{
    struct Case {
        bool always;
        int32_t decision;
        int32_t status;
    };
    // The request limits what a decision can grant: 3 stays 3 after an always request, but becomes
    // 4 after a when-in-use request. Refusals such as 2 and 1 pass unchanged.
    const Case cases[] = {{true, 3, 3}, {true, 4, 4}, {false, 3, 4}, {false, 2, 2}, {true, 1, 1}};
    for (const Case& c : cases) {
        LocationProvider provider;
        RecordingLocationDelegate delegate;
        provider.setDelegate(&delegate);
        EXPECT_FALSE(provider.decide(c.decision)) << "no request yet";
        c.always ? provider.requestAlwaysAuthorization() : provider.requestWhenInUseAuthorization();
        // Status 0 is no decision: it is refused and leaves the request open, as the next call
        // shows.
        EXPECT_FALSE(provider.decide(0));
        EXPECT_TRUE(provider.decide(c.decision));
        // The accepted decision used up the request, so a second one is refused.
        EXPECT_FALSE(provider.decide(c.decision)) << "asked once";
        EXPECT_EQ(provider.authorizationStatus(), c.status);
        // A single line proves that the refused decisions told the delegate nothing.
        EXPECT_EQ(delegate.lines, std::vector<std::string>{"auth " + std::to_string(c.status)});
    }
}

TEST(LocationProviderTest, UpdatesReachTheDelegateOnlyWhileRunning)
{
    LocationProvider provider;
    RecordingLocationDelegate delegate;
    provider.setDelegate(&delegate);
    provider.deliverFix({1});
    provider.deliverHeading(2, 0);
    provider.startUpdatingLocation();
    provider.deliverFix({3});
    // Running location updates do not let headings through; those have to be started separately.
    provider.deliverHeading(4, 0);
    provider.startUpdatingHeading();
    provider.deliverHeading(5, 0);
    provider.fail(1);
    provider.stopUpdatingLocation();
    provider.deliverFix({6});
    // After the delegate is detached, the failure below has nobody to tell and leaves no line.
    provider.setDelegate(nullptr);
    provider.fail(2);
    EXPECT_EQ(delegate.lines, (std::vector<std::string>{"fix 3", "heading 5", "fail 1"}));
}

} // namespace
} // namespace host
