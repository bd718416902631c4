#pragma once

// The decoded PCM between a stream's audio decode thread and the sound
// output, in chunks that carry their stream time. Besides data a chunk can
// be a silence gap (silence until the next chunk's time) or a format change
// (told to the stream when the output reaches it), so the output always
// knows the time of the bytes it plays. All chunks are made at construction
// and recycled; nothing is allocated while the stream plays.

#include <cstdint>
#include <memory>
#include <vector>

#include "player/media/PcmFormat.h"
#include "vm/gc/TMutex.h"

namespace coreplayer {

class StreamEventSink;

class PcmChunkRing {
public:
    static constexpr uint32_t kUnlimitedTime = 0x7FFFFFFF;

    // owner: told of each format change as it is read; may be null.
    PcmChunkRing(StreamEventSink* owner, uint32_t chunkSize, uint32_t chunkCount);
    ~PcmChunkRing();
    PcmChunkRing(const PcmChunkRing&) = delete;
    PcmChunkRing& operator=(const PcmChunkRing&) = delete;

    // Reserves the next chunk and answers the bytes it can take (0 while a
    // reservation is open or only the reserve chunk is left; data is then
    // null). The reserve chunk keeps room for a gap or a format change
    // after a full write.
    uint32_t acquireWrite(uint8_t** data);
    // Close the reservation. A zero length gives the chunk back unfilled;
    // a length above what was offered is ignored and the reservation stays.
    void commitData(uint32_t time, uint32_t length);
    void commitGap(uint32_t time);
    void commitFormat(uint32_t time, const PcmFormat& format);

    // Copies at most maximum bytes of the oldest chunks into destination
    // and answers how many; time: the stream time of the first byte. A
    // format change stops the read (the caller reads again).
    uint32_t read(uint8_t* destination, uint32_t maximum, uint32_t* time);

    // Empties the ring but for the newest format change, so the format in
    // force survives a seek.
    void flush();

    void setBytesPerSecond(uint32_t rate);
    uint32_t bytesPerSecond();
    uint32_t freeSpace();

private:
    enum Kind : int32_t { kData = 0, kGap = 1, kFormat = 2 };

    struct Chunk {
        Kind kind = kData;
        uint32_t timestamp = 0;
        std::unique_ptr<uint8_t[]> data;
        uint32_t filled = 0;
        uint32_t capacity = 0;
        PcmFormat format;
    };

    void appendHeld(Kind kind, uint32_t time);
    // Returns the oldest filled chunk to the free list.
    void recycleOldest();
    uint32_t silenceLength(const Chunk& gap) const;
    uint32_t timeAt(uint32_t timestamp, uint32_t offset) const;

    StreamEventSink* m_owner;
    uint32_t m_freeSpace = 0;
    std::vector<Chunk> m_chunks;
    std::vector<Chunk*> m_free;
    // Oldest first.
    std::vector<Chunk*> m_filled;
    uint32_t m_readOffset = 0;
    uint32_t m_bytesPerSecond = 176400;
    Chunk* m_held = nullptr;
    bool m_writing = false;
    TVgc::TMutex m_lock;
};

} // namespace coreplayer
