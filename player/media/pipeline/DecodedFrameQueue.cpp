/*
 * Moves pictures through a fixed set of records: a record leaves m_free in store, waits in m_ready
 * in rising timestamp order, and goes back to m_free through recycle. store checks for stale
 * frames against the caller's time, and take does so again before it tests whether the front one
 * is due. m_lock guards both lists, but dropStale opens it around the owner call, so what was read
 * before that call may have changed after it.
 */
#include "player/media/pipeline/DecodedFrameQueue.h"

#include "player/core/util/ScopedLock.h"

namespace coreplayer {

DecodedFrameQueue::DecodedFrameQueue(VideoFrameOwner* owner, int32_t count)
    : m_capacity(count > 0 ? count : 0), m_owner(owner), m_records(static_cast<size_t>(m_capacity)) {
    // Both lists hold pointers into m_records, so that vector must not be resized after this.
    m_ready.reserve(m_records.size());
    m_free.reserve(m_records.size());
    for (VideoFrameRecord& record : m_records)
        m_free.push_back(&record);
}

DecodedFrameQueue::~DecodedFrameQueue() {
    for (VideoFrameRecord& record : m_records) {
        if (m_owner)
            m_owner->releaseVideoFrame(record);
    }
}

// Overwriting the record keeps the destructor from handing back a picture that take already gave
// away.
void DecodedFrameQueue::recycle(VideoFrameRecord* record) {
    *record = VideoFrameRecord();
    m_free.push_back(record);
}

bool DecodedFrameQueue::store(const VideoFrameRecord& frame, int32_t now) {
    ScopedLock hold(m_lock);
    // With 100 and 140 ready, storing 120 lets 140 go and keeps 100.
    while (!m_ready.empty() && m_ready.back()->timestamp >= frame.timestamp) {
        VideoFrameRecord* later = m_ready.back();
        m_ready.pop_back();
        if (m_owner)
            m_owner->releaseVideoFrame(*later);
        recycle(later);
    }
    if (static_cast<int32_t>(m_ready.size()) > m_capacity || m_free.empty())
        return false;
    VideoFrameRecord* record = m_free.back();
    m_free.pop_back();
    *record = frame;
    m_ready.push_back(record);
    dropStale(now);
    return true;
}

void DecodedFrameQueue::dropStale(int32_t time) {
    // With 0, 40 and 80 ready and time 50, only 0 goes: 40 is due and 80 is not yet.
    while (m_ready.size() >= 2 && m_ready[1]->timestamp <= time) {
        VideoFrameRecord* stale = m_ready.front();
        m_ready.erase(m_ready.begin());
        // The owner takes its decoder lock; the player thread's take must
        // never wait for that lock while it holds this one.
        m_lock.unlock();
        if (m_owner)
            m_owner->releaseVideoFrame(*stale);
        m_lock.lock();
        recycle(stale);
        ++m_dropped;
    }
}

bool DecodedFrameQueue::take(int32_t time, VideoFrameRecord* out, bool force) {
    ScopedLock hold(m_lock);
    if (m_ready.empty())
        return false;
    // Unlimited time would make all but the newest frame stale, so it bypasses the check.
    if (time != kUnlimitedTime) {
        dropStale(time);
        if (m_ready.empty())
            return false;
        // Last taken 40 and front 80 make the front due at 60; the unsigned addition avoids signed
        // overflow.
        int32_t sum = static_cast<int32_t>(static_cast<uint32_t>(m_lastTaken) +
                                           static_cast<uint32_t>(m_ready.front()->timestamp));
        if (time < (sum >> 1) && !force)
            return false;
    }
    VideoFrameRecord* frame = m_ready.front();
    m_ready.erase(m_ready.begin());
    *out = *frame;
    m_lastTaken = frame->timestamp;
    recycle(frame);
    return true;
}

void DecodedFrameQueue::flush() {
    ScopedLock hold(m_lock);
    while (!m_ready.empty()) {
        VideoFrameRecord* frame = m_ready.back();
        m_ready.pop_back();
        if (m_owner)
            m_owner->releaseVideoFrame(*frame);
        recycle(frame);
    }
    m_lastTaken = 0;
}

int32_t DecodedFrameQueue::freeCount() {
    ScopedLock hold(m_lock);
    return static_cast<int32_t>(m_free.size());
}

int32_t DecodedFrameQueue::readyCount() {
    ScopedLock hold(m_lock);
    return static_cast<int32_t>(m_ready.size());
}

uint32_t DecodedFrameQueue::droppedCount() {
    ScopedLock hold(m_lock);
    return m_dropped;
}

} // namespace coreplayer
