/*
 * Overridden platform hooks append short text lines to one shared journal, so a test can compare
 * the order of events across players, movies, tasks and messages as plain strings. The fixture
 * owns that journal, and the helpers that record hold a reference to it, so it must outlive them.
 * A request for async service goes from the player to the loop's wake, and the loop's handler
 * leads back into the player's servicing with a set budget. The fixture brings up collector,
 * clock, collector scope, globals and player in that order and takes them down in reverse.
 */
#pragma once

// A player whose platform operations record what the core asks of them, on
// a virtual clock and a virtual run loop that the tests advance by hand; a
// movie chain, tasks and messages that record their fate.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/runloop/VirtualClock.h"
#include "host/runloop/VirtualRunLoop.h"
#include "player/core/player/ComponentFactory.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/player/PlayerAsyncTask.h"
#include "player/core/player/PlayerMovie.h"
#include "player/core/player/RootMovieInfo.h"
#include "vm/gc/GCThreadScope.h"
#include "vm/gc/OwnedGCFixture.h"

namespace coreplayer {

using Journal = std::vector<std::string>;

class JournalGlobals : public PlatformGlobals {
public:
    // Players built through the globals are plain CorePlayers with no root player, so they write
    // none of the journal lines that RecordingPlayer's overrides write.
    CorePlayer* constructPlatformPlayer(TVgc::GC* gc) override { return new CorePlayer(this, gc, nullptr); }
};

class RecordingPlayer : public CorePlayer {
public:
    RecordingPlayer(PlatformGlobals* globals, TVgc::GC* gc, Journal& journal, host::RunLoop* loop,
                    CorePlayer* rootPlayer = nullptr)
        : CorePlayer(globals, gc, rootPlayer), journal(journal), m_loop(loop)
    {
        // The loop keeps a raw pointer to this player, which the destructor has to take back. With
        // a null loop, requests are still counted but nothing is woken.
        if (m_loop)
            m_loop->setWakeHandler(&RecordingPlayer::onWake, this);
    }
    ~RecordingPlayer() override
    {
        // Without this, a wake after the deletion would call onWake with a dangling pointer.
        if (m_loop)
            m_loop->setWakeHandler(nullptr, nullptr);
        // Set before the base destructor runs. The flag belongs to the test and must still exist
        // when the player is deleted.
        if (destroyedFlag)
            *destroyedFlag = true;
    }

    // Does no servicing itself: it counts the request and wakes the loop, and the work happens in
    // onWake.
    void requestAsyncService() override
    {
        ++wakeRequests;
        if (m_loop)
            m_loop->wake();
    }
    void reportIdleTimer(int32_t state) override { journal.push_back("idle " + std::to_string(state)); }
    void logLine(const char* text) override { journal.push_back(text); }
    void appendCategoryLog(int32_t category, const char* text) override
    {
        journal.push_back("log " + std::to_string(category) + " " + text);
    }
    void outOfMemoryHook() override { journal.push_back("outOfMemoryHook"); }
    bool supportsCursor() override { return cursor; }
    // The second argument is not journalled, and the timer is reported as started each time. The
    // using line after it keeps base overloads of this name visible, which the override would
    // otherwise hide.
    bool startFrameTimer(int32_t intervalMs, int32_t second) override
    {
        journal.push_back("start timer " + std::to_string(intervalMs));
        return true;
    }
    using CorePlayer::startFrameTimer;
    void stopFrameTimer() override { journal.push_back("stop timer"); }
    // Returning false tells the core that the host did not take the command. Null arguments add no
    // trailing space: "quit" with null gives "host quit", and with "now" it gives "host quit now".
    bool handleVXCommand(const char* command, const char* arguments) override
    {
        journal.push_back(std::string("host ") + command + (arguments ? std::string(" ") + arguments : ""));
        return false;
    }
    int32_t supportedInputModes() override { return 3; }
    bool backgroundTicks() override { return active; }
    bool canRunInBackground() override { return runsInBackground; }
    int32_t mainSurfaceKind() override { return surfaceKind; }
    bool checksDepthAndStencil() override { return depthAndStencilChecked; }
    // The first entry with that name wins, and an unknown name gives null. The returned pointer
    // lies inside descriptor, so changing that vector can invalidate it.
    const char* initialWindowSetting(const char* name) override
    {
        for (const auto& [key, value] : descriptor) {
            if (key == name)
                return value.c_str();
        }
        return nullptr;
    }
    // The line is journalled in both cases. With keepOnDestroy set, the base teardown is skipped
    // and the test stays responsible for the player.
    void destroy() override
    {
        journal.push_back("destroy");
        if (!keepOnDestroy)
            CorePlayer::destroy();
    }

    Journal& journal;
    bool cursor = true;
    // Counted from whichever thread posts.
    std::atomic<int32_t> wakeRequests = 0;
    // Read anew at each wake, so a test may change it between two wakes.
    int32_t serviceBudget = 100;
    bool keepOnDestroy = false;
    bool active = true;
    bool runsInBackground = false;
    int32_t surfaceKind = -1;
    bool* destroyedFlag = nullptr;
    std::vector<std::pair<std::string, std::string>> descriptor;
    bool depthAndStencilChecked = false;

private:
    // Static because the handler is a plain function with a context pointer. The context must be
    // the RecordingPlayer pointer that the constructor registered.
    static void onWake(void* self)
    {
        auto* player = static_cast<RecordingPlayer*>(self);
        player->serviceAsyncWhenIdle(player->serviceBudget);
    }

    host::RunLoop* m_loop;
};

class JournalMovie : public PlayerMovie {
public:
    JournalMovie(Journal& journal, std::string name, bool loaded = true)
        : journal(journal), name(std::move(name)), loaded(loaded)
    {
    }
    bool isLoaded() const override { return loaded; }
    void unload() override
    {
        journal.push_back("unload " + name);
        loaded = false;
    }
    // An empty urlText stands for a movie without a URL and reads as null, not as an empty string.
    const char* url() const override { return urlText.empty() ? nullptr : urlText.c_str(); }
    SecurityContext* securityContext() const override { return nullptr; }
    // Only records the call. The movie stays alive, so whoever created it still has to delete it.
    void release() override { journal.push_back("release " + name); }

    Journal& journal;
    std::string name;
    std::string urlText;
    bool loaded;
};

class JournalMovieHost : public MovieHost {
public:
    explicit JournalMovieHost(Journal& journal) : journal(journal) {}
    // The host keeps ownership and hands out a raw pointer. Growth of the vector moves the
    // unique_ptrs, not the movies, so earlier pointers stay valid.
    PlayerMovie* newRootMovie() override
    {
        made.push_back(std::make_unique<JournalMovie>(journal, "fresh root", false));
        return made.back().get();
    }
    // The cast is unchecked: a root that is not a JournalMovie would be undefined behaviour here.
    void attachRootMovie(PlayerMovie* root) override { journal.push_back("attach " + static_cast<JournalMovie*>(root)->name); }

    Journal& journal;
    std::vector<std::unique_ptr<JournalMovie>> made;
};

class JournalDragManager : public DragManager {
public:
    JournalDragManager(Journal& journal, PlatformGlobals& globals, CorePlayer& player)
        : journal(journal), globals(globals), player(player)
    {
    }
    // Records whether the player was still registered at this moment, which exposes the order of
    // the two teardown steps. The globals must therefore outlive the drag manager.
    ~JournalDragManager() override
    {
        journal.push_back(globals.isRegistered(&player) ? "drag manager deleted, registered"
                                                         : "drag manager deleted, unregistered");
    }
    Journal& journal;
    PlatformGlobals& globals;
    CorePlayer& player;
};

class JournalFactory : public ComponentFactory {
public:
    JournalFactory(Journal& journal, PlatformGlobals& globals) : journal(journal), globals(globals) {}
    // The factory keeps no pointer to the new object, so deleting it is up to the receiver.
    DragManager* createDragManager(CorePlayer& player) override { return new JournalDragManager(journal, globals, player); }
    Journal& journal;
    PlatformGlobals& globals;
};

class JournalTask : public PlayerAsyncTask {
public:
    JournalTask(PlayerAsyncTaskList& list, CorePlayer* owner, Journal& journal, std::string name)
        : PlayerAsyncTask(list, owner), journal(journal), name(std::move(name))
    {
    }
    ~JournalTask() override { journal.push_back("delete " + name); }
    void onCancel() override { journal.push_back("cancel " + name); }
    void onPlayerGone() override { journal.push_back("player gone " + name); }
    // Plays a thread that stops during the nth wait. With stopsAfterWaits at 3, the first two
    // calls only record and the third marks the task registered again; with 0 no wait does so. The
    // hook runs last and sees that state.
    void waitForStop(int32_t remainingMs, int32_t limitMs) override
    {
        waits.push_back(remainingMs);
        journal.push_back("wait " + std::to_string(remainingMs));
        if (static_cast<int32_t>(waits.size()) == stopsAfterWaits)
            setRegistered(true);
        if (onWait)
            onWait();
    }
    // A thread that works inside the task: the list no longer holds it as done.
    void startWorking() { setRegistered(false); }

    Journal& journal;
    std::string name;
    std::vector<int32_t> waits;
    int32_t stopsAfterWaits = 1;
    // What the thread inside the task does while teardown waits for it.
    std::function<void()> onWait;
};

// A message that records its delivery and its deletion; its delivery may
// take time on the virtual clock and run an action.
class JournalMessage : public NetworkASyncMessageImpl {
public:
    JournalMessage(Journal& journal, std::string name) : journal(journal), name(std::move(name)) {}
    // Runs for delivered messages too, so a message delivered and then deleted leaves both a
    // "deliver" and a "discard" line.
    ~JournalMessage() override { journal.push_back("discard " + name); }
    // The line is written before time passes, and the action runs after it, so onDeliver sees the
    // clock already advanced. Without a clock, or with takesMs at 0, time stands still.
    void deliver(PlayerAsyncTask&) override
    {
        journal.push_back("deliver " + name);
        if (clock && takesMs)
            clock->advanceMs(takesMs);
        if (onDeliver)
            onDeliver();
    }

    Journal& journal;
    std::string name;
    const host::VirtualClock* clock = nullptr;
    uint64_t takesMs = 0;
    std::function<void()> onDeliver;
};

// A main recording player on a fresh heap and collector, a virtual clock and
// a virtual run loop.
class RecordingPlayerFixture : public TVgc::OwnedGCFixture {
protected:
    // The order matters: the player needs the globals and the collector scope, and the clock is
    // installed first so that construction already runs on virtual time.
    void SetUp() override
    {
        OwnedGCFixture::SetUp();
        clock.install();
        scope.emplace(gc);
        globals = std::make_unique<JournalGlobals>();
        player = makePlayer();
        // Only this first player is given root movie information; a test that makes further
        // players sets theirs itself.
        player->setRootMovie(&rootInfo);
    }

    void TearDown() override
    {
        // Players go first, while the globals they were built with, the collector scope and the
        // virtual clock are still there. A player already gone must have been passed to forget(),
        // or it would be deleted twice.
        for (RecordingPlayer* p : players)
            delete p;
        globals.reset();
        scope.reset();
        clock.uninstall();
        OwnedGCFixture::TearDown();
    }

    RecordingPlayer* makePlayer(CorePlayer* rootPlayer = nullptr)
    {
        // The run loop wakes the first main player only.
        host::RunLoop* wakes = players.empty() && !rootPlayer ? &loop : nullptr;
        // The loop is chosen by the list being empty, so the player made in SetUp gets it and
        // later ones get null while that player is listed.
        RecordingPlayer* made = constructPlayer(wakes, rootPlayer);
        players.push_back(made);
        return made;
    }
    // A fixture whose player records more overrides this.
    virtual RecordingPlayer* constructPlayer(host::RunLoop* wakes, CorePlayer* rootPlayer)
    {
        return new RecordingPlayer(globals.get(), gc, journal, wakes, rootPlayer);
    }
    // The player is gone by other means; the fixture must not delete it.
    void forget(RecordingPlayer* gone) { std::erase(players, gone); }

    // The task joins the globals' list with the given owner. The fixture does not keep or delete
    // it.
    JournalTask* newTask(CorePlayer* owner, const std::string& name)
    {
        return new JournalTask(globals->asyncTasks(), owner, journal, name);
    }
    JournalMessage* newMessage(const std::string& name, uint64_t takesMs = 0)
    {
        auto* message = new JournalMessage(journal, name);
        message->clock = &clock;
        message->takesMs = takesMs;
        return message;
    }

    class VersionInfo : public RootMovieInfo {
    public:
        int32_t swfVersion() const override { return version; }
        bool namesUndefinedAsText() const override { return false; }
        int32_t version = 10;
    };

    host::VirtualClock clock{1000};
    // Built on the clock, so it must stay declared after it: members are initialised in
    // declaration order.
    host::VirtualRunLoop loop{clock};
    Journal journal;
    std::optional<TVgc::GCThreadScope> scope;
    std::unique_ptr<JournalGlobals> globals;
    std::vector<RecordingPlayer*> players;
    RecordingPlayer* player = nullptr;
    VersionInfo rootInfo;
};

} // namespace coreplayer
