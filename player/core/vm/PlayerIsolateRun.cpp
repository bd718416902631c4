// The thread body of a background worker: its own collector, player and
// core, its movie's first frame, then its run loop until it is stopped. A
// movie that cannot be read ends the worker at once.

#include <csetjmp>

#include "player/core/player/CorePlayer.h"
#include "player/core/vm/PlayerIsolate.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/core/vm/WorkerPlayer.h"
#include "player/swf/ScriptCoreTagHost.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/TagDispatcher.h"
#include "vm/builtins/concurrent/SafepointScope.h"
#include "vm/core/ExceptionRecord.h"
#include "vm/core/TryFrame.h"
#include "vm/gc/GC.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/GCThreadScope.h"
#include "vm/gc/HeapEntryFrame.h"

namespace coreplayer {

void PlayerIsolate::runCode()
{
    // Without a parent's player there is nothing to make this one like.
    if (!m_rootPlayer || !runWorkerPlayer())
        aggregate()->setIsolateState(this, kException);
    aggregate()->isolateFinished(this);
}

bool PlayerIsolate::runWorkerPlayer()
{
    TVgc::HeapEntryFrame entry;
    if (setjmp(entry.jmpbuf()) != 0)
        return false;
    auto* gc = new TVgc::GC(TVgc::GCHeap::instance(), TVgc::CollectorSettings{});
    {
        TVgc::GCThreadScope collector(gc);
        auto* player = new WorkerPlayer(m_globals, gc, m_rootPlayer, m_runLoop);
        player->versions().apiVersion = m_apiVersion;
        player->setComponentFactory(m_platformFactory.release());
        auto* core = new PlayerVmCore(player, false);
        player->setVmCore(core);
        aggregate()->attachCore(core, this);
        // Other workers post to the player through it from now on.
        ensureMessageTask(player);
        // The movie lives on this stack, where the collector finds it, as
        // long as the core whose scripts it holds.
        ScriptCoreTagHost host(player);
        ScriptPlayer* movie = nullptr;
        MoviePlay played = kMovieFailed;
        {
            razuvez::SafepointScope safepoints(core);
            if (aggregate()->changeIsolateState(this, kStarting, kRunning)) {
                movie = new (gc, ScriptPlayer::kAllocFlags) ScriptPlayer(player);
                played = playMovie(core, host, movie);
                if (played == kRaised)
                    aggregate()->changeIsolateState(this, kRunning, kException);
            }
            if (played == kPlayed && aggregate()->isolateState(this) == kRunning && !player->life().aborting) {
                m_runLoop.setTickTarget(player);
                m_runLoop.run();
                m_runLoop.setTickTarget(nullptr);
            }
            // Other threads reach the core through the isolate until it ends.
            aggregate()->isolateFinished(this);
        }
        aggregate()->detachCore(core);
        player->setVmCore(nullptr);
        delete core;
        if (movie)
            movie->release();
        delete player;
    }
    delete gc;
    return true;
}

PlayerIsolate::MoviePlay PlayerIsolate::playMovie(PlayerVmCore* core, ScriptCoreTagHost& host, ScriptPlayer* movie)
{
    razuvez::TryFrame frame;
    frame.enter(core);
    if (setjmp(frame.jmpbuf()) == 0) {
        core->initPlayerToplevel();
        host.setRootMovie(movie);
        movie->setTagHost(&host);
        movie->markStartedByLoaderOrWorker();
        // A worker's movie can only be one that runs script 3.
        movie->setRunsScript3(true);
        movie->receiveBytes(code(), int32_t(codeLength()), true);
        movie->endOfStream();
        // All its bytes are there: a movie without a header never will be
        // one. Bad headers, load errors and an aborting player answer below 0.
        const int32_t result = movie->headerParsed() ? movie->runToFrame(0) : -1;
        frame.leave();
        // Reported where it was raised; the worker still ends in exception.
        if (core->entryScriptRaised())
            return kRaised;
        return result < 0 ? kMovieFailed : kPlayed;
    }
    razuvez::ExceptionRecord* record = core->currentException();
    frame.resumeInCatch();
    frame.leave();
    core->reportUncaughtError(record, core->playerToplevel());
    return kRaised;
}

} // namespace coreplayer
