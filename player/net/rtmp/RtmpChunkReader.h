#pragma once

// The receiving half of the RTMP engine: it turns the bytes its read
// function supplies into the server's handshake (S0, S1, S2) and then into
// whole messages. Control messages of chunk stream 2 it applies itself and
// reports to its event sink. It never waits: each call consumes what the
// read function has and resumes on the next call exactly where it stopped.

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "player/net/rtmp/ChunkStream.h"
#include "player/net/rtmp/RtmpClock.h"

namespace coreplayer {

enum RtmpReaderEventKind : int32_t {
    kReaderSendAcknowledgement = 1,
    kReaderAcknowledgement = 2,
    kReaderOldVersion = 3,
    kReaderUserControl = 5,
    kReaderVersion = 6,
    kReaderS1Complete = 7,
    kReaderS2Complete = 8,
    kReaderSetPeerBandwidth = 9,
    kReaderWindowAckSize = 10,
};

struct RtmpReaderEvent {
    int32_t kind = 0;
    // Events 2, 5 and 9 lend the message; event 1 hands its message over.
    MediaMessage* message = nullptr;
    // S1 or S2 for events 7 and 8.
    const uint8_t* buffer = nullptr;
    uint32_t value = 0;
};

class RtmpReaderSink {
public:
    virtual ~RtmpReaderSink() = default;
    virtual void onReaderEvent(const RtmpReaderEvent& event) = 0;
};

class RtmpChunkReader {
public:
    // (context, destination, maximum count, out more-data flag) → bytes copied.
    using ReadFunction = int32_t (*)(void* context, uint8_t* destination, int32_t count, bool& more);

    static constexpr int32_t kHandshakePartSize = 1536;
    static constexpr uint32_t kMaxMessageLength = 0xA00000;
    // Declared lengths of all messages in progress at once: past it the
    // peer is refused, however many chunk streams it spreads them over.
    static constexpr uint64_t kMaxBytesInProgress = 16u << 20;
    // The first buffer of a longer message; it grows as its chunks arrive.
    static constexpr uint32_t kInitialBufferLimit = 64 * 1024;

    explicit RtmpChunkReader(RtmpClock& clock);
    ~RtmpChunkReader();
    RtmpChunkReader(const RtmpChunkReader&) = delete;
    RtmpChunkReader& operator=(const RtmpChunkReader&) = delete;

    void setReadFunction(ReadFunction read, void* context);
    void setSink(RtmpReaderSink* sink) { m_sink = sink; }

    // The next whole message that is not a control message (the caller owns
    // it), or null when the bytes ran out or the error flag is set.
    MediaMessage* readPump(bool& more);
    // Applies a control message (types 1 to 6) and releases it.
    void handleControlMessage(MediaMessage* message);
    void maybeAcknowledge(int32_t shift);
    // Frees every chunk stream and its message in progress.
    void discardStreams();

    bool hasError() const { return m_error; }
    int32_t chunkSize() const { return m_chunkSize; }
    int8_t version() const { return m_version; }
    uint32_t window() const { return m_window; }
    uint32_t bytesReceived() const { return m_received; }
    uint32_t lastAcknowledged() const { return m_lastAcknowledged; }
    bool acknowledgementsEnabled() const { return m_acknowledgements; }
    uint64_t bytesInProgress() const { return m_bytesInProgress; }

private:
    enum State : int32_t {
        kReadS0 = -3,
        kReadS1 = -2,
        kReadS2 = -1,
        kBasicHeader = 1,
        kBasicHeaderRest = 2,
        kMessageHeader = 3,
        kExtendedTimestamp = 4,
        kPayload = 5,
    };

    int32_t readInto(uint8_t* destination, int32_t count);
    // Reads into the piece until it is whole; false while it is not.
    bool readPiece(uint8_t* base);
    void beginPiece(int32_t count);
    bool stepHandshake();
    void readVersion();
    void finishS1();
    void finishS2();
    bool stepChunk(MediaMessage*& complete);
    void findCurrentStream();
    // The chunk stream of the id, made on first use.
    ChunkStream& streamFor(int32_t id);
    ChunkStream* existingStream(int64_t id);
    void enterExtendedOrMessage();
    void beginMessage();
    bool ensureRoom(MediaMessage& message, uint32_t needed);
    MediaMessage* finishChunk();
    void finishMessage(ChunkStream& stream);
    void applySetChunkSize(const MediaMessage& message);
    void applyAbort(const MediaMessage& message);
    void raise(int32_t kind, MediaMessage* message = nullptr, uint32_t value = 0, const uint8_t* buffer = nullptr);
    void fail() { m_error = true; }

    RtmpClock& m_clock;
    ReadFunction m_read = nullptr;
    void* m_readContext = nullptr;
    RtmpReaderSink* m_sink = nullptr;
    bool m_more = false;

    // Indexed by id: the ids of one header byte, which peers mostly use, in
    // a table; the up to 65,536 longer ones hashed.
    static constexpr int32_t kShortIds = 64;
    std::array<std::unique_ptr<ChunkStream>, kShortIds> m_shortStreams;
    std::unordered_map<int32_t, std::unique_ptr<ChunkStream>> m_longStreams;
    ChunkStream* m_current = nullptr;
    int32_t m_state = kReadS0;
    uint8_t m_basicHeader[3] = {};
    int32_t m_offset = 0;
    int32_t m_remaining = 0;
    int32_t m_chunkSize = 128;
    int8_t m_version = 0;

    uint32_t m_s1Time = 0;
    std::unique_ptr<uint8_t[]> m_handshake;

    uint32_t m_window = 250000;
    uint32_t m_lastAcknowledged = 0;
    uint32_t m_received = 0;
    bool m_acknowledgements = true;
    bool m_error = false;
    uint64_t m_bytesInProgress = 0;
};

} // namespace coreplayer
