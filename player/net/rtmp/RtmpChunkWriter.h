#pragma once

// The sending half of the RTMP engine: it writes C0, C1 and C2 and then cuts
// the messages of every registered chunk stream into chunks, choosing the
// stream of each chunk by a weighted fair scheduler, compressing the chunk
// headers and holding the output to the peer's acknowledgement window. Each
// call writes at most one piece and never waits; the writer lock guards
// what the read thread's events and the player thread's registrations share
// with the pump.

#include <cstdint>
#include <memory>
#include <mutex>

#include "player/net/rtmp/ChunkStream.h"
#include "player/net/rtmp/MediaMessageList.h"
#include "player/net/rtmp/RtmpChunkReader.h"
#include "player/net/rtmp/RtmpClock.h"

namespace coreplayer {

class RtmpChunkWriter {
public:
    // (context, bytes, count) → bytes accepted.
    using WriteFunction = int32_t (*)(void* context, const uint8_t* bytes, int32_t count);

    static constexpr int32_t kHandshakePartSize = RtmpChunkReader::kHandshakePartSize;
    static constexpr int32_t kHistorySize = 100;
    static constexpr uint32_t kControlWeight = 1000;
    static constexpr uint8_t kVersion = 3;
    // Ping replies waiting while the peer reads nothing; the oldest go.
    static constexpr int32_t kMaxUserControlMessages = 64;

    explicit RtmpChunkWriter(RtmpClock& clock);
    ~RtmpChunkWriter();
    RtmpChunkWriter(const RtmpChunkWriter&) = delete;
    RtmpChunkWriter& operator=(const RtmpChunkWriter&) = delete;

    void setWriteFunction(WriteFunction write, void* context);
    void setBaseTime(uint32_t time);

    // The writer owns the record from now on; it gets id 2 when it asks for
    // it, else the smallest free id from 3.
    void registerStream(ChunkStream* stream, uint32_t weight, int32_t sourceIndex, bool controlStream = false);
    // The record goes (with its message) at the next scheduling pass.
    void markClosed(ChunkStream* stream);
    void reset();
    void queueControl(MediaMessage* message);
    void queueUserControl(const uint8_t* bytes, int32_t count);

    // A completed message that is not a control message (the caller
    // releases it), or null; progress tells whether anything was written.
    MediaMessage* writePump(bool& progress);
    // The next scheduled message whole, for a message transport, with the
    // context of the source that gave it.
    MediaMessage* takeWholeMessage(void*& sourceContext);

    void onAcknowledgement(uint32_t sequence);
    void onSetPeerBandwidth(uint32_t value, uint8_t limitType);
    bool onReaderEvent(const RtmpReaderEvent& event);

    uint32_t peerBandwidth();
    uint32_t bytesWritten();
    uint32_t sendLimit();
    int32_t chunkSize();
    bool acknowledgementPending();
    bool handshakeWritten();
    int32_t handshakeState();

private:
    enum Piece : int32_t { kBasicHeader = 2, kMessageHeader = 3, kExtendedTimestamp = 4, kPayload = 5 };

    // A field as it stands while no other thread writes it.
    template <typename Field>
    Field underLock(const Field& field);
    static MediaMessage* controlSource(void* context, int32_t sourceIndex, int32_t& streamId, int32_t& timestamp);
    int32_t writeBytes(const uint8_t* bytes, int32_t count);
    bool writeHandshake(bool& progress);
    void buildC1();
    void buildC2(const uint8_t* s1, uint32_t elapsed);
    bool gateOpen() const;
    ChunkStream* chooseStream(bool& isNew);
    void purgeClosed();
    void resetPicks();
    ChunkStream* leastPicked();
    void recordPick(ChunkStream& stream);
    void beginChunk(ChunkStream& stream);
    int32_t chooseFormat(ChunkStream& stream);
    bool writePiece(const uint8_t* base, bool& progress);
    void enterPiece(int32_t piece);
    MediaMessage* finishChunk(ChunkStream& stream);
    void applyOwnControl(const MediaMessage& message);
    void maybeGrowChunkSize(const ChunkStream& stream);
    MediaMessage* makeControl(uint8_t type, uint32_t value);
    // Drops a waiting control message of the type: a newer one says all it said.
    void dropPendingControl(uint8_t type);

    RtmpClock& m_clock;
    std::recursive_mutex m_lock;
    WriteFunction m_write = nullptr;
    void* m_writeContext = nullptr;

    ChunkStream* m_streams = nullptr;
    ChunkStream* m_current = nullptr;
    ChunkStream* m_control = nullptr;
    int32_t m_history[kHistorySize] = {};
    int32_t m_historyIndex = 0;
    uint32_t m_totalWeight = 0;

    int32_t m_piece = kBasicHeader;
    uint8_t m_basicHeader[3] = {};
    int32_t m_basicHeaderSize = 0;
    int32_t m_messageHeaderSize = 0;
    bool m_writeExtended = false;
    int32_t m_offset = 0;
    int32_t m_remaining = 0;
    int32_t m_chunkSize = 128;
    int32_t m_announcedChunkSize = 128;

    MediaMessageList m_controlList;
    MediaMessageList m_userControlList;
    bool m_handshakeWritten = false;
    uint32_t m_baseTime = 0;

    uint32_t m_peerBandwidth = 250000;
    uint32_t m_lastSequence = 0;
    uint32_t m_bytesWritten = 0;
    bool m_ackPending = false;
    uint32_t m_writtenAtLastAck = 0;
    uint32_t m_sendLimit = 250000;
    uint32_t m_lastLimitUpdate = 0;
    uint32_t m_lastPeerBandwidth = 0;
    bool m_lastLimitHard = true;

    int32_t m_handshakeState = 1;
    std::unique_ptr<uint8_t[]> m_c1;
    int32_t m_c1Offset = 0;
    std::unique_ptr<uint8_t[]> m_c2;
    int32_t m_c2Remaining = kHandshakePartSize;
};

} // namespace coreplayer
