/*
 * Maintains the core's chain of try frames, recording its stacks on entry and cutting them back on
 * exit or catch.
 */
#include "vm/core/TryFrame.h"

#include "vm/core/VmCore.h"
#include "vm/gc/GC.h"

namespace razuvez {

void TryFrame::enter(VmCore* core)
{
    m_core = core;
    m_next = core->m_tryFrame;
    if (!m_next)
        core->onFirstTryFrame();
    core->m_tryFrame = this;
    m_savedCallStackEntry = core->m_callStackTop;
    m_savedStackMark = core->gc()->scratchStack().mark();
    m_savedFrameLink = core->m_frameLinkHead;
    m_kind = kScriptCode;
}

void TryFrame::leave()
{
    // A null core means the frame was never entered or has already left.
    if (!m_core)
        return;
    m_core->m_tryFrame = m_next;
    restoreScratchAndLinks();
    // A frame opened after this one left must not be unlinked by a second leave.
    m_core = nullptr;
}

void TryFrame::throwTo(ExceptionRecord* record)
{
    m_core->m_currentException = record;
    // The value 1 makes setjmp return nonzero, which selects the owner's catch branch.
    std::longjmp(m_jmpbuf, 1);
}

void TryFrame::resumeInCatch()
{
    // m_core stays set, so the owner's later leave() runs again and restores the same values.
    m_core->m_tryFrame = m_next;
    m_core->m_callStackTop = m_savedCallStackEntry;
    restoreScratchAndLinks();
    m_core->onCatch(m_kind);
}

void TryFrame::restoreScratchAndLinks()
{
    m_core->gc()->stackAllocPop(m_savedStackMark);
    m_core->m_frameLinkHead = m_savedFrameLink;
}

} // namespace razuvez
