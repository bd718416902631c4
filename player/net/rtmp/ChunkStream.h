#pragma once

// One chunk stream of the reader or the writer: the header fields last read
// or written in wire form, the message in progress (owned until complete)
// and, on the writer's side, the source that hands it new messages and the
// scheduler's weight and pick count.

#include <cstdint>
#include <mutex>

#include "player/net/rtmp/MediaMessage.h"

namespace coreplayer {

class ChunkStream;

// (context, source index, out stream id, out timestamp) → the next message,
// whose ownership passes to the chunk stream, or null.
using ChunkStreamSource = MediaMessage* (*)(void* context, int32_t sourceIndex, int32_t& streamId, int32_t& timestamp);

class ChunkStream {
public:
    // Wire offsets inside the header fields.
    static constexpr int32_t kTimestampField = 0;
    static constexpr int32_t kLengthField = 3;
    static constexpr int32_t kTypeField = 6;
    static constexpr int32_t kStreamIdField = 7;
    static constexpr int32_t kHeaderFieldsSize = 11;
    static constexpr uint32_t kExtendedMark = 0xFFFFFF;

    ChunkStream() = default;
    ChunkStream(ChunkStreamSource source, void* context, int32_t sourceIndex)
        : source(source), sourceContext(context), sourceIndex(sourceIndex)
    {
    }
    ~ChunkStream() { dropMessage(); }
    ChunkStream(const ChunkStream&) = delete;
    ChunkStream& operator=(const ChunkStream&) = delete;

    void clearStarved();
    void setStarved();
    bool isStarved();

    void dropMessage();

    uint32_t storedTimestampField() const { return MediaMessage::read24(header + kTimestampField); }
    uint32_t storedLength() const { return MediaMessage::read24(header + kLengthField); }
    uint8_t storedType() const { return header[kTypeField]; }
    uint32_t storedStreamId() const;
    uint32_t storedExtended() const;
    // The timestamp or delta the last header carried, its extended value
    // when the field holds the mark.
    uint32_t storedTimeValue() const;
    void storeTimeValue(uint32_t value);

    ChunkStream* next = nullptr;
    ChunkStreamSource source = nullptr;
    void* sourceContext = nullptr;
    int32_t sourceIndex = 0;
    uint32_t weight = 1;
    int32_t pickCount = 0;
    bool skip = false;
    bool closed = false;
    MediaMessage* message = nullptr;
    int32_t streamId = 0;
    int32_t timestamp = 0;
    int32_t transferred = 0;
    int32_t id = 0;
    int32_t timestampRegister = 0;
    uint8_t header[kHeaderFieldsSize] = {};
    uint8_t extended[4] = {};

private:
    std::mutex m_starvedLock;
    bool m_starved = false;
};

uint32_t readBigEndian32(const uint8_t* bytes);
void writeBigEndian32(uint8_t* bytes, uint32_t value);

} // namespace coreplayer
