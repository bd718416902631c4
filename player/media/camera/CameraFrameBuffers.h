#pragma once

// The two frame buffers of a capture device: one holds the newest complete
// frame (readIndex), the player fills the other and then flips them. Holds
// are counted per buffer and never waited for, so the capture thread and
// the player never block each other; only freeing the buffers waits, and
// only for a bounded time.

#include "vm/gc/TMutex.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace coreplayer {

class CameraFrameBuffers {
public:
    static constexpr size_t kTooLarge = 0xFFFFFFFFu;

    CameraFrameBuffers();
    ~CameraFrameBuffers();
    CameraFrameBuffers(const CameraFrameBuffers&) = delete;
    CameraFrameBuffers& operator=(const CameraFrameBuffers&) = delete;

    // Fails at once when the buffer is held exclusively, or when an
    // exclusive hold is asked for while readers hold it.
    bool acquire(int index, bool exclusive);
    void release(int index, bool exclusive);

    // Gives both buffers size bytes, each under an exclusive hold; false
    // when a buffer is held, the size is too large or memory ran out.
    bool allocate(size_t size);
    // Frees both buffers once nobody holds them, waiting at most boundMs for
    // each; a buffer still held then is kept (its holder may be writing into
    // it) and the answer is false.
    bool releaseAll(uint32_t boundMs);

    uint8_t* data(int index) { return m_data[index].get(); }
    size_t size(int index) const { return m_size[index]; }
    bool allocated() const { return m_data[0] && m_data[1]; }

    int readIndex() const { return m_readIndex.load(std::memory_order_acquire); }
    int writeIndex() const { return 1 - readIndex(); }
    void flip() { m_readIndex.store(writeIndex(), std::memory_order_release); }

private:
    // Guards the use counts; its condition tells a waiting release that a
    // hold ended.
    TVgc::TMutexWithCondition m_lock;
    // 0 free, -1 held by the writer, n > 0 held by n readers.
    int m_use[2] = {0, 0};
    std::unique_ptr<uint8_t[]> m_data[2];
    size_t m_size[2] = {0, 0};
    std::atomic<int> m_readIndex{0};
};

// One hold of a frame buffer, released when it goes.
class FrameBufferLock {
public:
    FrameBufferLock(CameraFrameBuffers& buffers, int index, bool exclusive);
    ~FrameBufferLock();
    FrameBufferLock(const FrameBufferLock&) = delete;
    FrameBufferLock& operator=(const FrameBufferLock&) = delete;

    bool held() const { return m_held; }
    int index() const { return m_index; }

private:
    CameraFrameBuffers& m_buffers;
    int m_index;
    bool m_exclusive;
    bool m_held;
};

} // namespace coreplayer
