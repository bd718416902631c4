/*
 * Checks that SDL's video and audio come up with their first user and go down with their last. The
 * counts and SDL itself belong to the whole process, so the tests share them and expect to begin
 * with no users. One test walks through starts and stops and compares SDL's own state after each;
 * the other makes a start fail and then lets a good one follow.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/sdl/SdlSubsystems.h"
#include "tests/host/ScopedEnvironment.h"

namespace host {
namespace {

using hosttest::ScopedEnvironment;
using User = SdlSubsystems::User;

// One call and the state it must leave behind.
struct SdlStep {
    bool start;
    User user;
    // What SDL has running after the step.
    bool videoUp;
    bool audioUp;
};

TEST(SdlSubsystemsTest, EachKindOfUserKeepsItsSubsystemsUntilItsLastStop)
{
    // Drivers that need no display and no sound card.
    ScopedEnvironment video("SDL_VIDEODRIVER", "dummy");
    ScopedEnvironment audio("SDL_AUDIODRIVER", "dummy");
    // Two window starts need two stops, so video is still up after the first. Audio comes up
    // beside it and outlives it. The third window stop has no start to match and must not touch
    // the audio that is running.
    const std::vector<SdlStep> steps = {
        {true, User::kWindow, true, false},
        {true, User::kWindow, true, false},
        {false, User::kWindow, true, false},
        {true, User::kAudio, true, true},
        {false, User::kWindow, false, true},
        {false, User::kWindow, false, true},
        {false, User::kAudio, false, false},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        const SdlStep& step = steps[i];
        std::string error;
        if (step.start)
            ASSERT_TRUE(SdlSubsystems::start(step.user, &error)) << "step " << i << ": " << error;
        else
            SdlSubsystems::stop(step.user);
        // SDL_WasInit returns the flags that are up out of those asked for, so anything but 0
        // means running.
        EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO) != 0, step.videoUp) << "step " << i;
        EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO) != 0, step.audioUp) << "step " << i;
    }
    // A count that had gone to -1 would swallow the next start.
    EXPECT_EQ(SdlSubsystems::users(User::kWindow), 0) << "a stop without a start counts nothing";
    EXPECT_EQ(SDL_WasInit(SDL_INIT_EVERYTHING), 0u) << "SDL is quit with its last user";
}

TEST(SdlSubsystemsTest, FailedStartTellsWhyCountsNobodyAndLeavesSdlQuit)
{
    {
        // The inner scope puts the variable back before the working driver is chosen below.
        ScopedEnvironment video("SDL_VIDEODRIVER", "no-such-driver");
        std::string error;
        EXPECT_FALSE(SdlSubsystems::start(User::kWindow, &error));
        // The reason must name the driver that was asked for, so that a wrong setting can be
        // recognised.
        EXPECT_NE(error.find("no-such-driver"), std::string::npos) << error;
        EXPECT_EQ(SdlSubsystems::users(User::kWindow), 0);
        EXPECT_EQ(SDL_WasInit(SDL_INIT_EVERYTHING), 0u);
    }
    ScopedEnvironment video("SDL_VIDEODRIVER", "dummy");
    std::string error;
    // Declared after the environment and so ended before it is put back.
    SdlUse use(User::kWindow, &error);
    EXPECT_TRUE(use.started()) << "a later start is not held back by the failure: " << error;
    EXPECT_EQ(SdlSubsystems::users(User::kWindow), 1);
}

} // namespace
} // namespace host
