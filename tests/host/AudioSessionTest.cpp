/*
 * Checks that a session keeps its settings, passes injected events to its listeners and can
 * replace the process's session. Listeners are plain functions paired with a client pointer, so
 * the tests collect what arrives in a struct and compare it afterwards. Interruptions and route
 * changes are raised by direct calls, with no audio device involved in the test.
 */
#include "host/audiosession/AudioSession.h"

#include <gtest/gtest.h>

#include <vector>

namespace host {
namespace {

struct SessionNotices {
    std::vector<bool> interruptions;
    int32_t routeChanges = 0;

    static void interrupted(void* client, bool began) { static_cast<SessionNotices*>(client)->interruptions.push_back(began); }
    static void routeChanged(void* client) { ++static_cast<SessionNotices*>(client)->routeChanges; }
};

TEST(AudioSessionTest, InitialisesOnceAndKeepsWhatItIsTold)
{
    AudioSession session;
    EXPECT_EQ(session.initialize(), AudioSession::kOk);
    // A second call is answered with its own status, and the settings made after it still have to
    // be kept.
    EXPECT_EQ(session.initialize(), AudioSession::kAlreadyInitialized);
    session.setCategory(AudioSessionCategory::kPlayAndRecord, 8);
    session.overrideOutputToSpeaker(true);
    session.setActive(true);
    EXPECT_EQ(session.category(), AudioSessionCategory::kPlayAndRecord);
    EXPECT_EQ(session.categoryOptions(), 8u);
    EXPECT_TRUE(session.speakerOverride());
    EXPECT_TRUE(session.active());
    EXPECT_EQ(session.activations(), 1);
}

TEST(AudioSessionTest, InjectedInterruptionsAndRouteChangesReachTheRegisteredListeners)
{
    AudioSession session;
    SessionNotices kept;
    SessionNotices removed;
    session.addInterruptionListener(&SessionNotices::interrupted, &kept);
    session.addInterruptionListener(&SessionNotices::interrupted, &removed);
    session.addRouteChangeListener(&SessionNotices::routeChanged, &kept);
    session.setActive(true);

    // The beginning of an interruption makes the active session inactive without a call to
    // setActive.
    session.interrupt(true);
    EXPECT_FALSE(session.active());
    // Both listeners share one function, so only the client pointer tells which to remove. The
    // removed one keeps the true it already got and misses the false that follows.
    session.removeInterruptionListener(&SessionNotices::interrupted, &removed);
    session.interrupt(false);
    session.changeRoute(AudioSession::kBuiltInReceiver);

    EXPECT_EQ(kept.interruptions, (std::vector<bool>{true, false}));
    EXPECT_EQ(removed.interruptions, std::vector<bool>{true});
    EXPECT_EQ(kept.routeChanges, 1);
    EXPECT_EQ(session.route(), AudioSession::kBuiltInReceiver);
}

TEST(AudioSessionTest, InstalledSessionIsCurrentUntilRemoved)
{
    AudioSession replacement;
    // Taken before the replacement is installed, so that the last check can show the same object
    // coming back.
    AudioSession& process = AudioSession::current();
    AudioSession::install(&replacement);
    EXPECT_EQ(&AudioSession::current(), &replacement);
    AudioSession::install(nullptr);
    EXPECT_EQ(&AudioSession::current(), &process);
}

} // namespace
} // namespace host
