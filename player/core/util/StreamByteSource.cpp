/*
 * Pairs lock and unlock around one mutex and counts the holds, so that a surplus unlock does
 * nothing and the destructor can give back what is left.
 */
#include "player/core/util/StreamByteSource.h"

namespace coreplayer {

StreamByteSource::~StreamByteSource() {
    // A lock is given back before it is destroyed, never after.
    while (m_holds > 0) {
        --m_holds;
        TVgc::leaveCriticalSection(m_lock);
        m_lock.unlock();
    }
}

void StreamByteSource::lock(bool restoreCursor) {
    TVgc::enterCriticalSection(m_lock);
    ++m_holds;
    if (!restoreCursor)
        return;
    int64_t position = 0;
    if (m_savedCursor >= 0)
        seek(m_savedCursor, kFromStart, position);
    else if (tell(position))
        m_savedCursor = position;
}

void StreamByteSource::unlock(bool saveCursor) {
    if (m_holds <= 0)
        return;
    if (saveCursor) {
        // If tell fails without writing a position, -1 is stored, and the next restoring lock
        // saves the current position instead of seeking.
        int64_t position = -1;
        tell(position);
        m_savedCursor = position;
    }
    --m_holds;
    TVgc::leaveCriticalSection(m_lock);
    m_lock.unlock();
}

} // namespace coreplayer
