/*
 * Drives the player the way its host platform does, with memory status changes, numbered events,
 * sound and transfer holds, and render and size settings. Effects are read from the player's state
 * or from the journal, a list of strings that the recording player, its movies and the listeners
 * append to. The journal is matched exactly, so an extra, missing or reordered call fails a test.
 * Several tests must bring the player into a known state first, because its flags persist from one
 * case to the next.
 */
#include "RecordingPlayer.h"

#include <pthread.h>

#include <cstdint>

#include "player/core/player/ObjectAccess.h"
#include "player/render/bitmap/BitmapCache.h"
#include "vm/gc/GCHeap.h"

namespace coreplayer {
namespace {

using ::testing::ElementsAre;

class PlatformEventsTest : public RecordingPlayerFixture {};

TEST_F(PlatformEventsTest, RequestToFreeMemoryMarksARefreshOnlyForAStartedRunningMovie)
{
    struct Case {
        bool started;
        bool paused;
        bool tearingDown;
        bool refresh;
    };
    const Case cases[] = {
        {true, false, false, true},
        {false, false, false, false},
        {true, true, false, false},
        {true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.started << c.paused << c.tearingDown);
        // The cases share one player, so the flag is cleared before each; otherwise the refresh
        // marked by the first case would still show in the later ones.
        player->displaySettings().displayRefreshPending = false;
        player->displaySettings().movieStarted = c.started;
        player->frameTimer().paused = c.paused;
        player->life().tearingDown = c.tearingDown;
        player->memoryStatusChange(TVgc::kFreeMemoryIfPossible, TVgc::kFreeMemoryIfPossible);
        EXPECT_EQ(player->displaySettings().displayRefreshPending, c.refresh);
    }
    player->life().tearingDown = false;
}

// Stands for a decoded bitmap the cache may drop.
class PurgeableBitmapItem : public BitmapCacheItem {
public:
    explicit PurgeableBitmapItem(BitmapCache* cache) : BitmapCacheItem(cache) {}
    // Keeps the cache from holding on to a destroyed item. After a purge this is the second
    // untrack, so untrack has to accept an item that is no longer tracked.
    ~PurgeableBitmapItem() override { untrack(); }
    int32_t category() const override { return 1; }
    uint32_t byteSize() const override { return 64; }
    bool canPurge() const override { return true; }
    void purge() override { untrack(); }
    void rebuild() override {}
};

TEST_F(PlatformEventsTest, RequestToFreeMemoryPurgesTheBitmapCache)
{
    PurgeableBitmapItem item(&player->bitmapCache());
    item.track();
    // Reaching the soft limit is not yet a request to free memory: the item's 64 bytes stay.
    player->memoryStatusChange(TVgc::kMemoryNormal, TVgc::kMemorySoftLimitReached);
    EXPECT_EQ(player->bitmapCache().bytes(0), 64u);
    // A request that comes while a collection runs leaves the cache alone;
    // a stress mode's mark is finished first, so that this one comes between
    // collections.
    collectFromRootsOnly();
    ASSERT_FALSE(gc->isMarking() || gc->isSweeping());
    player->memoryStatusChange(TVgc::kMemoryNormal, TVgc::kFreeMemoryIfPossible);
    EXPECT_EQ(player->bitmapCache().bytes(0), 0u) << "however recently used";
}

TEST_F(PlatformEventsTest, APendingRefreshRunsAtTheNextTickPauseOrSessionEnd)
{
    struct Case {
        const char* caller;
        void (*run)(CorePlayer&);
    };
    const Case cases[] = {
        {"a frame tick", [](CorePlayer& p) { p.doPlay(true); }},
        {"a pause", [](CorePlayer& p) { p.pause(); }},
        {"the end of the movie session", [](CorePlayer& p) { p.endMovieSession(); }},
    };
    // A purge is skipped while a collection runs, so a mark in progress is finished before the
    // callers are tried.
    collectFromRootsOnly();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caller);
        // A pause or a session end changes the running state, so it is set up anew for each
        // caller, and again between the caller's two runs.
        player->frameTimer().paused = false;
        player->frameTimer().movieRunning = true;
        player->startMovie();
        PurgeableBitmapItem item(&player->bitmapCache());
        item.track();
        c.run(*player);
        EXPECT_EQ(player->bitmapCache().bytes(0), 64u) << "nothing pending, nothing purged";
        player->displaySettings().displayRefreshPending = true;
        player->startMovie();
        player->frameTimer().paused = false;
        c.run(*player);
        EXPECT_EQ(player->bitmapCache().bytes(0), 0u);
        EXPECT_FALSE(player->displaySettings().displayRefreshPending);
    }
    player->endMovieSession();
}

TEST_F(PlatformEventsTest, AbortStatusPutsGlobalsAndPlayerIntoAbortingAndReachesTheHook)
{
    player->life().tearingDown = true;
    // memoryStatusChanged is a different method from the memoryStatusChange used above. The abort
    // that must be ignored is sent first, since nothing in this test clears aborting once it is
    // set.
    player->memoryStatusChanged(TVgc::kMemoryNormal, TVgc::kMemoryAbort);
    EXPECT_FALSE(player->life().aborting) << "ignored while tearing down";
    player->life().tearingDown = false;
    for (uint32_t status : {TVgc::kMemoryNormal, TVgc::kMemorySoftLimitReached})
        player->memoryStatusChanged(TVgc::kMemoryNormal, status);
    EXPECT_TRUE(journal.empty());
    player->memoryStatusChanged(TVgc::kMemoryNormal, TVgc::kMemoryAbort);
    EXPECT_TRUE(globals->aborting());
    EXPECT_TRUE(player->life().aborting);
    EXPECT_THAT(journal, ElementsAre("outOfMemoryHook"));
}

// Writes the listener's name and the event type that should lead to the operation. With one
// journal shared by two listeners, the lines show both which operation ran and in which order the
// listeners were called.
class CountingListener : public CorePlayer::EventListener {
public:
    CountingListener(Journal& journal, std::string name) : journal(journal), name(std::move(name)) {}
    void onApplicationToBackground(CorePlayer&) override { note(5); }
    void onApplicationToForeground(CorePlayer&) override { note(6); }
    void onStageCovered(CorePlayer&) override { note(7); }
    void onStageVisibleAgain(CorePlayer&) override { note(8); }
    void onForcedPause(CorePlayer&) override { note(10); }
    void onForcedPauseEnd(CorePlayer&) override { note(11); }
    void onPauseRequest(CorePlayer&) override { note(12); }
    void onResumeRequest(CorePlayer&) override { note(13); }

private:
    void note(int type) { journal.push_back(name + " " + std::to_string(type)); }
    Journal& journal;
    std::string name;
};

TEST_F(PlatformEventsTest, ListenersGetTheOperationOfTheirTypeInListOrder)
{
    CountingListener first(journal, "first");
    CountingListener second(journal, "second");
    player->addEventListener(&first);
    player->addEventListener(&second);
    const int32_t data[2] = {1, 2};
    // 2 and 14 have no listener operation and leave no line. 13 is sent separately with data,
    // because without data it takes the resume path, which reports the idle timer.
    for (int32_t type : {2, 5, 6, 7, 8, 10, 11, 12, 14})
        player->onPlatformEvent(type, nullptr);
    player->onPlatformEvent(13, data);
    EXPECT_THAT(journal, ElementsAre("first 5", "second 5", "first 6", "second 6", "first 7", "second 7", "first 8",
                                     "second 8", "first 10", "second 10", "first 11", "second 11", "first 12",
                                     "second 12", "first 13", "second 13"));
    journal.clear();
    player->removeEventListener(&first);
    player->onPlatformEvent(5, nullptr);
    EXPECT_THAT(journal, ElementsAre("second 5"));
}

TEST_F(PlatformEventsTest, BackgroundEventsSetAndClearTheRefreshAndMayThrottle)
{
    // Without a capability bit event 3 leaves the timer alone, so the journal holds a single stop
    // and restart at 250, from the second time it is sent.
    player->onPlatformEvent(3, nullptr);
    EXPECT_TRUE(player->holds().backgroundRefresh);
    EXPECT_FALSE(player->frameTimer().throttled);
    player->onPlatformEvent(4, nullptr);
    EXPECT_FALSE(player->holds().backgroundRefresh);
    player->setCapabilityBit0(true);
    player->onPlatformEvent(3, nullptr);
    EXPECT_TRUE(player->frameTimer().throttled);
    EXPECT_THAT(journal, ElementsAre("stop timer", "start timer 250"));
}

TEST_F(PlatformEventsTest, ResumeWithoutDataLogsTheMovieNameWhenPaused)
{
    struct Case {
        const char* url;
        const char* line;
        const char* resumed;
    };
    // The name is what follows the last slash: app:/content/Game.swf gives Game.swf. A URL without
    // a slash, even a plain Game.swf, gives Unknown, and so does an empty one.
    const Case cases[] = {
        {"app:/content/Game.swf", "log 2 Player kEventPlayerResume event [Game.swf] non selective \r\n",
         "log 2 Player resumed [Game.swf]\r\n"},
        {"Game.swf", "log 2 Player kEventPlayerResume event [Unknown] non selective \r\n",
         "log 2 Player resumed [Unknown]\r\n"},
        {"", "log 2 Player kEventPlayerResume event [Unknown] non selective \r\n", "log 2 Player resumed [Unknown]\r\n"},
    };
    // The life-events log is on.
    globals->setFileLoggingMask(0x4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        JournalMovie root(journal, "root");
        root.urlText = c.url;
        player->setMovies(&root);
        player->frameTimer().paused = true;
        journal.clear();
        player->onPlatformEvent(13, nullptr);
        EXPECT_THAT(journal, ElementsAre(c.line, c.resumed, "idle 0"));
        EXPECT_FALSE(player->frameTimer().paused);
    }
    player->setMovies(nullptr);
    journal.clear();
    player->onPlatformEvent(13, nullptr);
    EXPECT_THAT(journal, ElementsAre("idle 0")) << "not paused: only the idle-timer report";
}

TEST_F(PlatformEventsTest, HoldsReportTheirIdleTimerStates)
{
    // keepAwake reports 1 and a sound reports 2. Ending keepAwake reports 0 even though the sound
    // is still active. The last call has no matching start: it reports 0 again, and the count ends
    // at 0 instead of going negative.
    player->keepAwake(true);
    player->soundActive(true);
    player->keepAwake(false);
    player->soundActive(false);
    player->soundActive(false);
    EXPECT_THAT(journal, ElementsAre("idle 1", "idle 2", "idle 0", "idle 0", "idle 0"));
    EXPECT_EQ(player->holds().idleBlockCount, 0);
}

TEST_F(PlatformEventsTest, LastSoundEndingThrottlesAPlayerWithCapabilityFlagsAndANewSoundUnthrottles)
{
    // Sounds are counted. With two started, the first end still reports 2; the second reports 0
    // and throttles the timer to 250. The next start lifts the throttle and restarts the timer
    // with 0, in a test that sets no frame interval.
    player->setCapabilityBit2(true);
    player->soundActive(true);
    player->soundActive(true);
    player->soundActive(false);
    EXPECT_FALSE(player->frameTimer().throttled) << "a sound still plays";
    player->soundActive(false);
    EXPECT_TRUE(player->frameTimer().throttled);
    player->soundActive(true);
    EXPECT_FALSE(player->frameTimer().throttled);
    EXPECT_THAT(journal, ElementsAre("idle 2", "idle 2", "idle 2", "idle 0", "stop timer", "start timer 250", "idle 2",
                                     "stop timer", "start timer 0"));
}

TEST_F(PlatformEventsTest, TransfersShortenOnlySlowFrameIntervals)
{
    player->frameTimer().movieRunning = true;
    // At 16.6 a transfer leaves transferInterval at 0 and the timer untouched; at 33.3 it sets 20.
    player->frameTimer().setMovieFrameInterval(16.6);
    player->keepAwake(true);
    EXPECT_EQ(player->frameTimer().transferInterval, 0);
    player->keepAwake(false);
    EXPECT_THAT(journal, ElementsAre("idle 1", "idle 0"));

    journal.clear();
    player->frameTimer().setMovieFrameInterval(33.3);
    ASSERT_TRUE(player->startFrameTimer(33));
    player->keepAwake(true);
    EXPECT_EQ(player->frameTimer().transferInterval, 20);
    player->keepAwake(false);
    EXPECT_EQ(player->frameTimer().transferInterval, 0);
    // Both the start and the end of the transfer restart the timer, after the idle report. The
    // restarts carry 33; the 20 is held in transferInterval.
    EXPECT_THAT(journal, ElementsAre("start timer 33", "idle 1", "stop timer", "start timer 33", "idle 0",
                                     "stop timer", "start timer 33"));
    EXPECT_EQ(player->frameTimer().timerRunning, 1);
}

TEST_F(PlatformEventsTest, RenderModeComesFromTheDescriptorOnce)
{
    struct Case {
        std::vector<std::pair<std::string, std::string>> descriptor;
        int32_t mode;
        bool depthAndStencil;
    };
    // depthAndStencil counts in direct mode: the cpu case asks for it and gets false. An unknown
    // word such as fast and a missing entry both fall back to 0, the same as auto.
    const Case cases[] = {
        {{{"renderMode", "gpu"}}, 2, false},
        {{{"renderMode", "direct"}, {"depthAndStencil", "true"}}, 3, true},
        {{{"renderMode", "direct"}, {"depthAndStencil", "false"}}, 3, false},
        {{{"renderMode", "cpu"}, {"depthAndStencil", "true"}}, 1, false},
        {{{"renderMode", "auto"}}, 0, false},
        {{{"renderMode", "fast"}}, 0, false},
        {{}, 0, false},
    };
    for (const Case& c : cases) {
        // Each case needs a new player, since a player decides its mode once and would answer the
        // later cases with the first one's mode.
        RecordingPlayer* fresh = makePlayer();
        fresh->descriptor = c.descriptor;
        EXPECT_FALSE(fresh->displaySettings().renderModeKnown);
        EXPECT_EQ(fresh->renderMode(), c.mode);
        EXPECT_TRUE(fresh->displaySettings().renderModeKnown);
        EXPECT_EQ(fresh->displaySettings().depthAndStencil, c.depthAndStencil);
        fresh->descriptor = {{"renderMode", "gpu"}};
        EXPECT_EQ(fresh->renderMode(), c.mode) << "decided once";
    }
}

// The platform sets the GPU mode once its GL context is up, before the
// descriptor was read: the mode stands, and the descriptor's depth and
// stencil still reach the stage's drawable.
TEST_F(PlatformEventsTest, AModeSetBeforeTheDescriptorKeepsItsDepthAndStencil)
{
    struct Case {
        std::vector<std::pair<std::string, std::string>> descriptor;
        bool depthAndStencil;
        bool known;
    };
    // known tells a false that was read from one that was not: direct with false gives false and
    // known, gpu gives false and not known.
    const Case cases[] = {
        {{{"renderMode", "direct"}, {"depthAndStencil", "true"}}, true, true},
        {{{"renderMode", "direct"}, {"depthAndStencil", "false"}}, false, true},
        {{{"renderMode", "gpu"}, {"depthAndStencil", "true"}}, false, false},
        {{}, false, false},
    };
    for (const Case& c : cases) {
        RecordingPlayer* fresh = makePlayer();
        fresh->descriptor = c.descriptor;
        // Has to come before the first renderMode call, which would otherwise settle the mode from
        // the descriptor.
        fresh->setRenderMode(2);
        EXPECT_EQ(fresh->renderMode(), 2);
        EXPECT_EQ(fresh->displaySettings().depthAndStencil, c.depthAndStencil);
        EXPECT_EQ(fresh->displaySettings().depthAndStencilKnown, c.known);
    }
}

TEST_F(PlatformEventsTest, DepthAndStencilRequestsAgreeWithTheDescriptorOnlyWhenChecked)
{
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> descriptor;
        bool checked;
        bool requested;
        bool agrees;
    };
    // The answer says whether the request agrees, not whether depth and stencil are on. Unchecked,
    // a request for false passes although the descriptor says true. In gpu mode the descriptor's
    // true is not read, so a request for false agrees.
    const Case cases[] = {
        {"unchecked", {{"renderMode", "direct"}, {"depthAndStencil", "true"}}, false, false, true},
        {"checked, equal", {{"renderMode", "direct"}, {"depthAndStencil", "true"}}, true, true, true},
        {"checked, unequal", {{"renderMode", "direct"}, {"depthAndStencil", "true"}}, true, false, false},
        {"checked, both off", {{"renderMode", "direct"}, {"depthAndStencil", "false"}}, true, false, true},
        {"checked, off but requested", {{"renderMode", "direct"}, {"depthAndStencil", "false"}}, true, true, false},
        {"checked, never read", {{"renderMode", "gpu"}, {"depthAndStencil", "true"}}, true, false, true},
    };
    for (const Case& c : cases) {
        RecordingPlayer* fresh = makePlayer();
        fresh->descriptor = c.descriptor;
        fresh->depthAndStencilChecked = c.checked;
        // Called for its effect: it reads the descriptor, which the next call compares the request
        // with.
        fresh->renderMode();
        EXPECT_EQ(fresh->depthAndStencil(c.requested), c.agrees) << c.name;
    }
}

TEST_F(PlatformEventsTest, WorkersPlayerCopiesTheMainPlayersRenderMode)
{
    // The test never asks the main player for its mode, yet the worker must answer with the main
    // descriptor's 2; its own descriptor would give 1.
    player->descriptor = {{"renderMode", "gpu"}};
    RecordingPlayer* worker = makePlayer(player);
    worker->descriptor = {{"renderMode", "cpu"}};
    EXPECT_EQ(worker->renderMode(), 2);
}

TEST_F(PlatformEventsTest, BitmapLimitsFollowTheSwfVersion)
{
    struct Case {
        int32_t version;
        int32_t width;
        int32_t height;
        bool allowed;
    };
    // Version 9 stops each side at 2880. Version 10 refuses a side of 8192, and version 12 shows
    // the limit on the area: 4096 x 4096 = 16777216 pixels is refused, 4096 x 4095 = 16773120
    // passes. Version 13 takes sides up to 107374182 but still limits the area: 400 million pixels
    // pass, 900 million do not. Negative sides are refused.
    const Case cases[] = {
        {9, 2881, 10, false},   {9, 2880, 2880, true},   {10, 2881, 10, true},      {10, 8191, 2048, true},
        {10, 8192, 1, false},   {12, 4096, 4096, false}, {12, 4096, 4095, true},    {13, 8192, 1, true},
        {13, 20000, 20000, true}, {13, 30000, 30000, false}, {13, 107374182, 4, true}, {13, 107374183, 1, false},
        {13, 8191, 2048, true}, {10, -1, 5, false},      {13, 5, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "SWF " << c.version << " " << c.width << "x" << c.height);
        rootInfo.version = c.version;
        EXPECT_EQ(player->bitmapSizeAllowed(c.width, c.height), c.allowed);
    }
    // The returned side is not the same kind of bound for every version: 2880 and 107374182 are
    // themselves allowed, while in version 10 a side of 8192 is refused and 8191 passes.
    const std::pair<int32_t, int32_t> sides[] = {{9, 2880}, {10, 8192}, {12, 8192}, {13, 107374182}};
    for (auto [version, side] : sides) {
        rootInfo.version = version;
        EXPECT_EQ(player->maxBitmapSide(), side);
        EXPECT_EQ(player->maxBitmapSide2(), side);
    }
}

// The version of the code running, as a loaded movie's script sets it.
class BitmapLimitScope : public ExecutionScope {
public:
    explicit BitmapLimitScope(int32_t version) : m_version(version) {}
    int32_t actionSwfVersion() const override { return m_version; }
    const AccessContext* currentContext() const override { return nullptr; }

private:
    int32_t m_version;
};

TEST_F(PlatformEventsTest, BitmapLimitsFollowTheRunningCodesVersionOverTheRoots)
{
    // Root and scope are set against each other in both directions. 10000 x 10000 passes under
    // scope 13 although root 9 would stop it at 2880; 8192 x 1 is refused under scope 10 although
    // root 13 would allow it.
    rootInfo.version = 9;
    BitmapLimitScope newer(13);
    player->setExecutionScope(&newer);
    EXPECT_TRUE(player->bitmapSizeAllowed(10000, 10000));
    EXPECT_FALSE(player->bitmapSizeAllowed(30000, 20000));
    EXPECT_EQ(player->maxBitmapSide(), 107374182);
    rootInfo.version = 13;
    BitmapLimitScope older(10);
    player->setExecutionScope(&older);
    EXPECT_FALSE(player->bitmapSizeAllowed(8192, 1));
    EXPECT_TRUE(player->bitmapSizeAllowed(8191, 2048));
    EXPECT_EQ(player->maxBitmapSide(), 8192);
    EXPECT_EQ(player->maxBitmapSide2(), 8192);
    // Brings the root's version 13 back into force, and keeps the player from pointing to a local
    // scope after the test.
    player->setExecutionScope(nullptr);
    EXPECT_TRUE(player->bitmapSizeAllowed(8192, 1));
    EXPECT_EQ(player->maxBitmapSide(), 107374182);
}

TEST_F(PlatformEventsTest, StageRectSidesStopAt2880)
{
    // The arguments are the two x bounds, then the two y bounds. The width 4100 - 100 = 4000 is
    // cut by moving xmax to 100 + 2880 = 2980, while xmin stays. The height 650 - 50 = 600 is
    // under the limit.
    player->setStageRect(100, 4100, 50, 650);
    EXPECT_EQ(player->stageRect().xmin, 100);
    EXPECT_EQ(player->stageRect().xmax, 2980);
    EXPECT_EQ(player->stageRect().ymax, 650);
}

TEST_F(PlatformEventsTest, InputModeOutsideTheSupportedModesIsRefused)
{
    EXPECT_TRUE(player->setInputMode(2));
    // A refused mode changes nothing: the 2 set before is still in force.
    EXPECT_FALSE(player->setInputMode(4));
    EXPECT_EQ(player->inputMode(), 2);
    EXPECT_TRUE(player->setInputMode(0));
    EXPECT_EQ(player->inputMode(), 0);
}

// A thread with a small stack of its own: the lowest stack address the
// player answers there must lie inside it, not the process's stack size below.
struct SmallStackProbe {
    static constexpr size_t kStackSize = 256 * 1024;
    CorePlayer* player;
    uintptr_t local = 0;
    uintptr_t lowest = 0;

    static void* run(void* self)
    {
        auto* probe = static_cast<SmallStackProbe*>(self);
        const char here = 0;
        // The address of a local marks a point in this thread's stack. The stack grows downwards,
        // so the lowest address must be below it.
        probe->local = reinterpret_cast<uintptr_t>(&here);
        probe->lowest = probe->player->lowestStackAddress();
        return nullptr;
    }
};

TEST_F(PlatformEventsTest, LowestStackAddressIsTheCallingThreadsOwnStack)
{
    SmallStackProbe probe{player};
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, SmallStackProbe::kStackSize), 0);
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attributes, &SmallStackProbe::run, &probe), 0);
    // The join comes before the results are read: it orders the thread's writes to probe before
    // the checks, and probe stays alive while the thread uses it.
    ASSERT_EQ(pthread_join(thread, nullptr), 0);
    ASSERT_EQ(pthread_attr_destroy(&attributes), 0);
    EXPECT_LT(probe.lowest, probe.local);
    // The local lies below the stack's upper end, so 256 KiB under it is already at or past the
    // lower end. An answer based on a much larger stack size would fall below this bound.
    EXPECT_GE(probe.lowest, probe.local - SmallStackProbe::kStackSize);

    const char here = 0;
    EXPECT_LT(player->lowestStackAddress(), reinterpret_cast<uintptr_t>(&here));
}

TEST_F(PlatformEventsTest, TimerWrapsBelowTwoToThe31)
{
    // The timer keeps the low 31 bits, so it does not turn negative as a 32-bit integer: 2^31 + 5
    // gives 5, while 2^31 - 1 is the largest value and comes through unchanged.
    clock.setMs((uint64_t(1) << 31) + 5);
    EXPECT_EQ(player->getTimer(), 5);
    clock.setMs((uint64_t(1) << 31) - 1);
    EXPECT_EQ(player->getTimer(), 0x7fffffff);
}

} // namespace
} // namespace coreplayer
