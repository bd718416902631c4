#pragma once

// Walks a track's samples in decoding order through its sample-to-chunk,
// chunk-offset, size, time-to-sample, composition and sync tables, each
// step constant time. The walk ends when a table runs out, and also where
// the sample-to-chunk table names a chunk past the chunk offsets or a
// description past the sample descriptions: those samples have nowhere to
// be read from.

#include <cstddef>
#include <cstdint>

namespace coreplayer {

struct Mp4Track;

class Mp4TrackCursor {
public:
    // On the track's first sample, or at the end.
    void start(const Mp4Track& track);
    void advance(const Mp4Track& track);
    bool atEnd() const { return m_atEnd; }

    // The sample under the cursor.
    uint32_t number() const { return m_number; }
    int64_t offset() const { return m_offset; }
    uint32_t size() const { return m_size; }
    int64_t decodeTime() const { return m_decodeTime; }
    int64_t compositionOffset() const { return m_compositionOffset; }
    // Counted from 1.
    uint32_t description() const { return m_description; }
    bool listedAsSync() const { return m_sync; }
    // Its index in the sync-sample table when listed.
    size_t syncIndex() const { return m_syncIndex; }

private:
    void settle(const Mp4Track& track);
    bool enterChunk(const Mp4Track& track);

    bool m_atEnd = true;
    size_t m_chunk = 0;
    uint32_t m_inChunk = 0;
    size_t m_run = 0;
    uint32_t m_samplesPerChunk = 0;
    size_t m_time = 0;
    uint32_t m_timeUsed = 0;
    size_t m_composition = 0;
    uint32_t m_compositionUsed = 0;
    size_t m_syncIndex = 0;

    uint32_t m_number = 1;
    int64_t m_offset = 0;
    uint32_t m_size = 0;
    int64_t m_decodeTime = 0;
    int64_t m_compositionOffset = 0;
    uint32_t m_description = 0;
    bool m_sync = false;
};

} // namespace coreplayer
