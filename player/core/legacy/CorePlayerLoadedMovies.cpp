#include <csetjmp>
#include <string>

#include "player/core/legacy/SharedObjectList.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/display/DisplayList.h"
#include "player/display/SObject.h"
#include "player/swf/ScriptPlayer.h"
#include "vm/builtins/Aggregate.h"
#include "vm/builtins/Isolate.h"
#include "vm/core/ExceptionRecord.h"
#include "vm/core/TryFrame.h"
#include "vm/gc/GCHeap.h"

namespace coreplayer {

// An unnamed placement gets "instance" and the next number, marked as
// the player's automatic name.
void CorePlayer::nameInstance(SObject* node)
{
    const std::string text = "instance" + std::to_string(++m_instanceCount);
    node->setName(internAtom(text.c_str()));
    node->setFlags(SObject::kGeneratedName);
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
