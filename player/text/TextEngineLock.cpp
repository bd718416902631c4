/*
 * Passes one process-wide busy flag between guards. The mutex covers just the flag's test and
 * change, so a hold can last long without keeping the mutex.
 */
#include "player/text/TextEngineLock.h"

#include "player/core/player/TextEngineLockState.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/HeapEntryFrame.h"

namespace coreplayer {

bool TextEngineLock::acquire(bool tryOnly)
{
    if (m_held)
        return true;
    {
        std::unique_lock<std::mutex> hold(m_state.mutex);
        if (m_state.busy && tryOnly)
            return false;
        // The predicate is tested again after each wakeup, because another acquirer may have set
        // busy first.
        m_state.released.wait(hold, [this] { return !m_state.busy; });
        m_state.busy = true;
    }
    m_held = true;
    TVgc::GCHeap* heap = TVgc::GCHeap::instance();
    m_frame = heap ? heap->currentFrame() : nullptr;
    if (m_frame)
        m_frame->trackLock(this);
    return true;
}

void TextEngineLock::release()
{
    if (!m_held)
        return;
    if (m_frame) {
        // Forgotten before the flag clears, so the frame stops listing this guard.
        m_frame->forgetLock(this);
        m_frame = nullptr;
    }
    {
        std::lock_guard<std::mutex> hold(m_state.mutex);
        m_state.busy = false;
    }
    m_state.released.notify_one();
    m_held = false;
}

// The abort unwinds the frame's list itself: this hold only lets the lock go.
void TextEngineLock::unwind() { release(); }

} // namespace coreplayer
