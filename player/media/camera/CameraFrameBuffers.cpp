/*
 * Keeps two pixel buffers and a use count for each. FrameBufferLock takes a hold through acquire
 * and gives it back on destruction; allocate and releaseAll replace or free memory only while a
 * buffer has no other holder.
 */
#include "player/media/camera/CameraFrameBuffers.h"

#include <chrono>
#include <new>

namespace coreplayer {

CameraFrameBuffers::CameraFrameBuffers() = default;

CameraFrameBuffers::~CameraFrameBuffers() = default;

bool CameraFrameBuffers::acquire(int index, bool exclusive)
{
    m_lock.lock();
    int& use = m_use[index];
    bool held = false;
    if (use == 0) {
        use = exclusive ? -1 : 1;
        held = true;
    } else if (use > 0 && !exclusive) {
        ++use;
        held = true;
    }
    m_lock.unlock();
    return held;
}

void CameraFrameBuffers::release(int index, bool exclusive)
{
    m_lock.lock();
    int& use = m_use[index];
    // An exclusive hold is the sole one, so -1 goes straight to 0; shared holds count down one by
    // one, as from 2 to 1.
    if (exclusive)
        use = 0;
    else if (use > 0)
        --use;
    m_lock.notifyAll();
    m_lock.unlock();
}

bool CameraFrameBuffers::allocate(size_t size)
{
    if (size >= kTooLarge)
        return false;
    for (int index = 0; index < 2; ++index) {
        FrameBufferLock hold(*this, index, true);
        if (!hold.held())
            return false;
        // A buffer that already has the size keeps its memory and contents.
        if (m_data[index] && m_size[index] == size)
            continue;
        m_data[index].reset(new (std::nothrow) uint8_t[size]());
        m_size[index] = m_data[index] ? size : 0;
        if (!m_data[index])
            return false;
    }
    return true;
}

bool CameraFrameBuffers::releaseAll(uint32_t boundMs)
{
    bool freed = true;
    for (int index = 0; index < 2; ++index) {
        // The deadline is set anew for each buffer, so the whole call can wait about twice
        // boundMs.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
        m_lock.lock();
        // A wake-up may concern the other buffer, so the count is checked again and only the
        // remaining time is waited.
        while (m_use[index] != 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                break;
            m_lock.waitFor(uint32_t(left.count()));
        }
        const bool free = m_use[index] == 0;
        if (free) {
            m_data[index].reset();
            m_size[index] = 0;
        }
        m_lock.unlock();
        freed = freed && free;
    }
    return freed;
}

FrameBufferLock::FrameBufferLock(CameraFrameBuffers& buffers, int index, bool exclusive)
    : m_buffers(buffers)
    , m_index(index)
    , m_exclusive(exclusive)
    , m_held(buffers.acquire(index, exclusive))
{
}

FrameBufferLock::~FrameBufferLock()
{
    // A failed acquire added no hold; releasing here would end someone else's.
    if (m_held)
        m_buffers.release(m_index, m_exclusive);
}

} // namespace coreplayer
