#include <csetjmp>
#include <string>

#include "player/core/legacy/LegacyLoadTargets.h"
#include "player/core/legacy/SharedObjectList.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/display/DisplayList.h"
#include "player/display/SObject.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/ScriptThreadList.h"
#include "vm/builtins/Aggregate.h"
#include "vm/builtins/Isolate.h"
#include "vm/core/ExceptionRecord.h"
#include "vm/core/TryFrame.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/TelemetrySpan.h"

namespace coreplayer {

// An unnamed placement gets "instance" and the next number, marked as
// the player's automatic name.
void CorePlayer::nameInstance(SObject* node)
{
    const std::string text = "instance" + std::to_string(++m_instanceCount);
    node->setName(internAtom(text.c_str()));
    node->setFlags(SObject::kGeneratedName);
}

// A clip leaves the load list once its movie is whole: its loader, when
// one waits, hears that the clip's first frame ran, the clip first.
void CorePlayer::sendLoadInits()
{
    ScriptThreadListIterator loads(m_loadTimelines);
    while (ScriptThread* clip = loads.next()) {
        ScriptPlayer* movie = clip->movie();
        if (!movie || !movie->loadedComplete() || clip->loadInitialised())
            continue;
        TVgc::TelemetrySpan span(".player.load", telemetry());
        m_loadTimelines.remove(clip);
        clip->markLoadInitialised();
        ScriptObject* loader = clip->loadListener();
        if (!loader)
            continue;
        // The clip's count keeps the loader while its listeners run.
        if (LegacyLoadTargets* legacy = m_loading.legacyTargets)
            legacy->broadcastLoadEvent(ScriptAtom::fromObject(loader), "onLoadInit",
                                       ScriptAtom::fromScriptThread(*this, *clip), {});
        clip->setLoadListener(nullptr);
    }
}

// Flushes every local shared object; script errors of the flush are
// reported as uncaught, never raised.
void CorePlayer::flushSharedObjectsProtected()
{
    const TVgc::GCHeap* heap = TVgc::GCHeap::instance();
    if (!m_sharedObjects || (heap && heap->status() == TVgc::kMemoryAbort))
        return;
    if (!m_vmCore) {
        m_sharedObjects->flush(SharedObjectList::kFlushAll);
        return;
    }
    razuvez::TryFrame frame;
    frame.enter(m_vmCore);
    if (setjmp(frame.jmpbuf()) == 0) {
        m_sharedObjects->flush(SharedObjectList::kFlushAll);
        frame.leave();
        return;
    }
    razuvez::ExceptionRecord* record = m_vmCore->currentException();
    frame.resumeInCatch();
    frame.leave();
    if (!m_life.tearingDown)
        m_vmCore->reportUncaughtError(record, nullptr);
}

// Asks the worker aggregate to end this player's isolate, raising the
// termination in the level-0 movie's script; false when it refused.
bool CorePlayer::terminateIsolate()
{
    razuvez::Isolate* isolate = m_vmCore ? m_vmCore->isolate() : nullptr;
    if (!isolate)
        return false;
    ScriptPlayer* root = m_mainDisplayList ? m_mainDisplayList->rootMovie() : nullptr;
    razuvez::Toplevel* caller = root ? m_vmCore->toplevelForMovie(&root->scriptSide()) : nullptr;
    return isolate->aggregate()->requestTermination(isolate->id(), caller);
}

} // namespace coreplayer
