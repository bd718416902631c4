#pragma once

// The message queue of a connection core (its commands and replies, stream
// id 0) or of one channel of a stream: the outgoing messages the chunk
// writer has not taken yet and the received ones the owner has not
// consumed. It is also the message source of its own chunk stream, and
// every change that gives the network work wakes the connection's write
// pump after the queue's lock is let go.

#include <cstdint>
#include <mutex>

#include "player/net/rtmp/ChunkStream.h"
#include "player/net/rtmp/MediaMessageList.h"

namespace coreplayer {

class RtmpChunkWriter;
class RtmpConnectionCore;
class RtmpStreamEndpoint;

// The peer-to-peer stream object that may hold a queue's output back.
class RtmfpStreamLink {
public:
    virtual ~RtmfpStreamLink() = default;
    virtual bool ready() = 0;
};

class RtmpMessageQueue {
public:
    // The data and command channel of a stream's four.
    static constexpr int32_t kDataChannel = 2;
    // The core's received list keeps at most this much, dropping the
    // oldest: a peer may send messages (empty ones too) faster than the
    // player takes them.
    static constexpr int32_t kMaxCoreReceivedMessages = 1024;
    static constexpr uint64_t kMaxCoreReceivedBytes = 16u << 20;

    RtmpMessageQueue(RtmpConnectionCore& core, RtmpStreamEndpoint* stream = nullptr, int32_t channelIndex = -1);
    // Releases what both lists hold; a chunk stream never registered goes
    // too, one registered is the writer's to retire.
    ~RtmpMessageQueue();
    RtmpMessageQueue(const RtmpMessageQueue&) = delete;
    RtmpMessageQueue& operator=(const RtmpMessageQueue&) = delete;

    // Null once retired: the writer deletes the record when it purges it.
    ChunkStream* chunkStream() const { return m_retired ? nullptr : m_chunkStream; }
    void registerWith(RtmpChunkWriter& writer, uint32_t weight, int32_t sourceIndex);
    // Marks the chunk stream closed for the writer to purge; the owner
    // calls it before it lets go of the connection's I/O.
    void retireChunkStream();

    void setLimit(int32_t limit, int32_t dropCount);
    void setRtmfpStream(RtmfpStreamLink* link) { m_rtmfpStream = link; }
    // The stream of a channel queue; null for the connection's own.
    RtmpStreamEndpoint* stream() const { return m_stream; }

    MediaMessage* makeMessage(uint8_t type, const uint8_t* payload, uint32_t length, uint32_t timestamp);
    bool sendMessage(uint8_t type, const uint8_t* payload, uint32_t length, uint32_t timestamp);
    void queueOutgoing(MediaMessage* message);
    // The chunk stream's source.
    static MediaMessage* nextOutgoingMessage(void* queue, int32_t sourceIndex, int32_t& streamId, int32_t& timestamp);
    void clearOutgoing();

    void queueReceived(MediaMessage* message);
    // The first received message of the type (its AMF3 counterpart too),
    // any with -1; null when none.
    MediaMessage* takeReceived(int32_t type);
    // The stream learned its id: outgoing messages take it, and what waits
    // in the connection's pending list for it comes over.
    void attachStreamId();

    int32_t outgoingCount();
    int32_t receivedCount();

private:
    MediaMessage* nextOutgoing(int32_t& streamId, int32_t& timestamp);
    MediaMessage* chooseOutgoing();
    void wakeNetwork();

    RtmpConnectionCore& m_core;
    RtmpStreamEndpoint* m_stream;
    int32_t m_channelIndex;
    RtmfpStreamLink* m_rtmfpStream = nullptr;
    ChunkStream* m_chunkStream;
    RtmpChunkWriter* m_writer = nullptr;
    bool m_retired = false;
    std::recursive_mutex m_lock;
    MediaMessageList m_outgoing;
    MediaMessageList m_received;
    int32_t m_limit = -1;
    int32_t m_dropCount = 1;
};

} // namespace coreplayer
