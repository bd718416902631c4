/*
 * Passes PCM from one writer to one reader through recycled chunks. The writer reserves a chunk
 * with acquireWrite, fills it outside the lock, and closes the reservation with one of the commit
 * calls, which queue it in m_filled. read works on the front of m_filled, with m_readOffset
 * marking how far into that chunk it has come, and gives finished chunks back to m_free. The byte
 * rate used for times and silence changes when read reaches a format chunk, not when the chunk is
 * written.
 */
#include "player/media/pipeline/PcmChunkRing.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "player/core/util/ScopedLock.h"
#include "player/media/StreamEventSink.h"

namespace coreplayer {

PcmChunkRing::PcmChunkRing(StreamEventSink* owner, uint32_t chunkSize, uint32_t chunkCount)
    : m_owner(owner), m_chunks(chunkCount) {
    m_free.reserve(chunkCount);
    m_filled.reserve(chunkCount);
    uint64_t total = 0;
    for (Chunk& chunk : m_chunks) {
        // A chunk whose block could not be had stays with no room; the
        // others go on working.
        chunk.data.reset(new (std::nothrow) uint8_t[chunkSize]);
        chunk.capacity = chunk.data ? chunkSize : 0;
        total += chunk.capacity;
        m_free.push_back(&chunk);
    }
    // One chunk is the reserve and is not counted: ten chunks of 4096 bytes give 36864 bytes of
    // free space.
    m_freeSpace = total > chunkSize ? static_cast<uint32_t>(total - chunkSize) : 0;
}

PcmChunkRing::~PcmChunkRing() = default;

uint32_t PcmChunkRing::acquireWrite(uint8_t** data) {
    ScopedLock hold(m_lock);
    *data = nullptr;
    if (m_writing)
        return 0;
    // A chunk given back by a zero-length commit is still held, so it is offered again without
    // touching m_free.
    if (!m_held) {
        if (m_free.size() <= 1)
            return 0;
        m_held = m_free.back();
        m_free.pop_back();
    }
    *data = m_held->data.get() + m_held->filled;
    m_writing = true;
    return m_held->capacity - m_held->filled;
}

void PcmChunkRing::appendHeld(Kind kind, uint32_t time) {
    m_held->kind = kind;
    m_held->timestamp = time;
    m_filled.push_back(m_held);
    // A chunk leaves the free space here, not when it is reserved; flush relies on this when it
    // returns a held chunk without adding its capacity.
    m_freeSpace = m_freeSpace > m_held->capacity ? m_freeSpace - m_held->capacity : 0;
    m_held = nullptr;
    m_writing = false;
}

void PcmChunkRing::commitData(uint32_t time, uint32_t length) {
    ScopedLock hold(m_lock);
    // Comparing with the room left keeps filled from passing capacity.
    if (!m_writing || !m_held || length > m_held->capacity - m_held->filled)
        return;
    if (length == 0) {
        m_writing = false;
        return;
    }
    m_held->filled += length;
    appendHeld(kData, time);
}

void PcmChunkRing::commitGap(uint32_t time) {
    ScopedLock hold(m_lock);
    if (!m_writing || !m_held)
        return;
    m_held->filled = 0;
    appendHeld(kGap, time);
}

void PcmChunkRing::commitFormat(uint32_t time, const PcmFormat& format) {
    ScopedLock hold(m_lock);
    if (!m_writing || !m_held)
        return;
    m_held->filled = 0;
    m_held->format = format;
    appendHeld(kFormat, time);
}

void PcmChunkRing::recycleOldest() {
    Chunk* chunk = m_filled.front();
    m_filled.erase(m_filled.begin());
    chunk->filled = 0;
    m_free.push_back(chunk);
    m_freeSpace += chunk->capacity;
    // The offset belongs to the front chunk, so it starts over with the next one.
    m_readOffset = 0;
}

// Answers in bytes, counted from the gap's timestamp. At 176400 bytes a second, a gap at 1000
// followed by a chunk at 1500 is 88200 bytes long. With no chunk behind it the gap has no known
// end, so the output keeps getting silence until one arrives.
uint32_t PcmChunkRing::silenceLength(const Chunk& gap) const {
    if (m_filled.size() < 2)
        return kUnlimitedTime;
    uint32_t next = m_filled[1]->timestamp;
    if (next == kUnlimitedTime)
        return kUnlimitedTime;
    if (next <= gap.timestamp)
        return 0;
    // In 64 bits: a gap of more than about 24 s at CD rate would wrap in 32.
    uint64_t bytes = uint64_t{m_bytesPerSecond} * (next - gap.timestamp) / 1000;
    return static_cast<uint32_t>(std::min<uint64_t>(bytes, kUnlimitedTime));
}

// 44100 bytes into a chunk stamped 2000, at 176400 bytes a second, is time 2250. A zero rate would
// divide by zero, so the chunk's own time is answered.
uint32_t PcmChunkRing::timeAt(uint32_t timestamp, uint32_t offset) const {
    if (m_bytesPerSecond == 0)
        return timestamp;
    return timestamp + static_cast<uint32_t>(uint64_t{offset} * 1000 / m_bytesPerSecond);
}

uint32_t PcmChunkRing::read(uint8_t* destination, uint32_t maximum, uint32_t* time) {
    ScopedLock hold(m_lock);
    uint32_t delivered = 0;
    bool timed = false;
    while (destination && !m_filled.empty() && delivered < maximum) {
        Chunk& chunk = *m_filled.front();
        // Returning here keeps bytes of two formats out of one read. The owner is called with
        // m_lock held, before the new rate takes effect.
        if (chunk.kind == kFormat) {
            if (m_owner)
                m_owner->audioFormatPlayed(chunk.timestamp, chunk.format);
            m_bytesPerSecond = chunk.format.bytesPerSecond();
            recycleOldest();
            return delivered;
        }
        if (chunk.kind == kGap) {
            uint32_t silence = silenceLength(chunk);
            while (m_readOffset < silence && delivered < maximum) {
                uint32_t count = std::min(silence - m_readOffset, maximum - delivered);
                std::memset(destination + delivered, 0, count);
                m_readOffset += count;
                delivered += count;
                if (!timed) {
                    *time = timeAt(chunk.timestamp, m_readOffset);
                    timed = true;
                }
                // Rebased every second, so the offset stays below a second
                // of bytes however long the silence runs.
                if (m_bytesPerSecond > 0 && m_readOffset > m_bytesPerSecond) {
                    m_readOffset -= m_bytesPerSecond;
                    chunk.timestamp += 1000;
                    // The length is relative to the moved timestamp. With the next chunk at 3500,
                    // moving the gap from 1000 to 2000 shortens it from 441000 to 264600 bytes,
                    // the same 176400 taken off the offset.
                    silence = silenceLength(chunk);
                }
            }
            if (m_readOffset < silence)
                return delivered;
            if (m_filled.size() > 1)
                chunk.timestamp = m_filled[1]->timestamp;
            recycleOldest();
            continue;
        }
        if (m_readOffset >= chunk.filled)
            return delivered;
        uint32_t count = std::min(chunk.filled - m_readOffset, maximum - delivered);
        std::memcpy(destination + delivered, chunk.data.get() + m_readOffset, count);
        if (!timed) {
            *time = timeAt(chunk.timestamp, m_readOffset);
            timed = true;
        }
        m_readOffset += count;
        delivered += count;
        // A partly read chunk stays at the front, and the next read goes on from m_readOffset.
        if (m_readOffset < chunk.filled)
            return delivered;
        recycleOldest();
    }
    return delivered;
}

void PcmChunkRing::flush() {
    ScopedLock hold(m_lock);
    // With the reservation closed, a commit still to come for it is ignored.
    m_writing = false;
    m_readOffset = 0;
    if (m_held) {
        m_held->filled = 0;
        m_free.push_back(m_held);
        m_held = nullptr;
    }
    Chunk* format = nullptr;
    // The list runs oldest first, so the last match is the newest format change.
    for (Chunk* chunk : m_filled) {
        if (chunk->kind == kFormat)
            format = chunk;
    }
    for (Chunk* chunk : m_filled) {
        if (chunk == format)
            continue;
        chunk->filled = 0;
        m_free.push_back(chunk);
        m_freeSpace += chunk->capacity;
    }
    m_filled.clear();
    if (format)
        m_filled.push_back(format);
}

void PcmChunkRing::setBytesPerSecond(uint32_t rate) {
    ScopedLock hold(m_lock);
    m_bytesPerSecond = rate;
}

uint32_t PcmChunkRing::bytesPerSecond() {
    ScopedLock hold(m_lock);
    return m_bytesPerSecond;
}

uint32_t PcmChunkRing::freeSpace() {
    ScopedLock hold(m_lock);
    return m_freeSpace;
}

} // namespace coreplayer
