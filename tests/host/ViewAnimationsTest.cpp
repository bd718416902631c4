/*
 * Runs animation blocks on a virtual clock and checks when their delegates hear the stop, without
 * real waiting. The fixture installs the clock and run loop, and its commit() notes each stop in a
 * shared list as loop.advanceMs() lets timers fall due. The last test stands apart and checks the
 * order, ownership links and geometry of views.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/runloop/VirtualRunLoop.h"
#include "host/uikit/UIView.h"
#include "host/uikit/ViewAnimations.h"

namespace host {
namespace {

class ViewAnimationsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clock.install();
        RunLoop::installMain(&loop);
    }
    void TearDown() override
    {
        RunLoop::installMain(nullptr);
        clock.uninstall();
    }

    // Commits a block of that duration whose stop is noted under its name.
    void commit(const char* name, double seconds)
    {
        // The list travels as the block's context, since the callback captures nothing. An
        // unfinished stop gets a "?", so comparing with the bare name also checks the finished
        // flag.
        animations.beginAnimations(name, &stops);
        animations.setAnimationDelegate(this, [](void*, const char* stopped, bool finished, void* context) {
            static_cast<std::vector<std::string>*>(context)->push_back(std::string(stopped) + (finished ? "" : "?"));
        });
        animations.setAnimationDuration(seconds);
        animations.commitAnimations();
    }

    // The loop is built on the clock, so the clock has to be declared first.
    VirtualClock clock{100};
    VirtualRunLoop loop{clock};
    ViewAnimations animations;
    std::vector<std::string> stops;
};

TEST_F(ViewAnimationsTest, ABlockStopsOnceItsDurationPassedAndASwitchedOffOneAtTheNextTurn)
{
    commit("slow", 0.3);
    commit("quick", 0.1);
    EXPECT_EQ(animations.runningCount(), 2);
    // The steps add up to 99, 100 and 300 ms: nothing is due at the first, "quick" stops at the
    // second and "slow" at the third.
    loop.advanceMs(99);
    EXPECT_TRUE(stops.empty());
    loop.advanceMs(1);
    EXPECT_EQ(stops, std::vector<std::string>{"quick"});
    loop.advanceMs(200);
    EXPECT_EQ(stops, (std::vector<std::string>{"quick", "slow"}));
    EXPECT_EQ(animations.runningCount(), 0);
    EXPECT_EQ(loop.timerCount(), 0);

    // With animations off the 5 s block stops after 1 ms, yet its record keeps the duration it was
    // given.
    animations.setAnimationsEnabled(false);
    commit("off", 5);
    loop.advanceMs(1);
    EXPECT_EQ(stops.back(), "off");
    ASSERT_EQ(animations.committed().size(), 3u);
    EXPECT_FALSE(animations.committed()[2].animated);
    EXPECT_DOUBLE_EQ(animations.committed()[2].duration, 5);

    animations.commitAnimations();
    EXPECT_EQ(animations.committed().size(), 3u) << "a commit without a begun block is nothing";
}

TEST_F(ViewAnimationsTest, ADelegateThatGoesHearsNoStop)
{
    commit("gone", 0.2);
    // commit() named the fixture as the delegate, so this drops the block together with its timer.
    // The 500 ms below go well past its 200 ms.
    animations.forgetDelegate(this);
    EXPECT_EQ(animations.runningCount(), 0);
    loop.advanceMs(500);
    EXPECT_TRUE(stops.empty());
    EXPECT_EQ(loop.timerCount(), 0);
}

TEST(UIViewTest, SubviewsKeepTheirOrderAndLeaveTheirSuperviewWhenEitherGoes)
{
    UIView window(ViewRect{0, 0, 100, 200}, "UIWindow");
    UIView a(ViewRect{}), b(ViewRect{});
    {
        UIView c(ViewRect{});
        window.addSubview(&a);
        // Index 0 puts b in front of a, and index 9, past the end, appends c.
        window.insertSubview(&b, 0);
        window.insertSubview(&c, 9);
        EXPECT_EQ(window.subviews(), (std::vector<UIView*>{&b, &a, &c}));
    }
    EXPECT_EQ(window.subviews(), (std::vector<UIView*>{&b, &a})) << "a view that goes leaves its superview";
    // No explicit removal from the window is needed first: adding b to a takes it out of its old
    // superview.
    a.addSubview(&b);
    EXPECT_EQ(window.subviews(), std::vector<UIView*>{&a}) << "a view added elsewhere moves";
    EXPECT_EQ(b.superview(), &a);

    window.setBounds({0, 0, 300, 50});
    EXPECT_EQ(window.frame(), (ViewRect{0, 0, 300, 50})) << "frame and bounds share their size";
    // Only the size carries over to the bounds; their origin stays at 0, 0 while the frame's moves
    // to 10, 20.
    window.setFrame({10, 20, 30, 40});
    EXPECT_EQ(window.bounds(), (ViewRect{0, 0, 30, 40}));
}

} // namespace
} // namespace host
