#pragma once

// The one record that carries an RTMP or FLV message through the streaming
// connections: a list link, the 11-byte FLV tag header, two mark bits and an
// owned data buffer. It has exactly one owner at a time; queueing it or
// handing it to a chunk stream passes ownership, and the last owner
// releases it. The buffer always holds four zero bytes past its capacity,
// so a reader of a short payload's first word sees zeros, not garbage.

#include <atomic>
#include <cstdint>

namespace coreplayer {

// Message type ids of RTMP and FLV.
enum RtmpMessageType : uint8_t {
    kRtmpSetChunkSize = 1,
    kRtmpAbortMessage = 2,
    kRtmpAcknowledgement = 3,
    kRtmpUserControl = 4,
    kRtmpWindowAckSize = 5,
    kRtmpSetPeerBandwidth = 6,
    kRtmpAudio = 8,
    kRtmpVideo = 9,
    kRtmpDataAmf3 = 15,
    kRtmpSharedObjectAmf3 = 16,
    kRtmpCommandAmf3 = 17,
    kRtmpDataAmf0 = 18,
    kRtmpSharedObjectAmf0 = 19,
    kRtmpCommandAmf0 = 20,
    kRtmpAggregate = 22,
    kRtmpFilterMark = 0x20,
};

// Which of a stream's four incoming queues a message belongs to.
enum MediaMessageKind : int32_t {
    kMessageKindAudio = 0,
    kMessageKindVideo = 1,
    kMessageKindOther = 2,
    kMessageKindType23 = 3,
};

class MediaMessage {
public:
    static constexpr uint32_t kTagHeaderSize = 11;
    static constexpr uint32_t kPaddingSize = 4;

    // Null when the buffer cannot be had, capacity + 4 past 32 bits included.
    static MediaMessage* create(uint32_t capacity);

    virtual ~MediaMessage();
    // Into the target, or a new message when there is none; null when the
    // target (or the new message) cannot hold the source's buffer.
    virtual MediaMessage* clone(MediaMessage* target) const;
    MediaMessage(const MediaMessage&) = delete;
    MediaMessage& operator=(const MediaMessage&) = delete;

    void release() { delete this; }

    bool setDataSize(uint32_t size);
    // For a buffer sized separately: the field alone.
    void setDataSizeField(uint32_t size);
    bool append(const uint8_t* bytes, uint32_t count);
    bool resize(uint32_t capacity);

    uint8_t type() const { return m_tag[0]; }
    void setType(uint8_t type) { m_tag[0] = type; }
    uint32_t dataSize() const { return read24(m_tag + 1); }
    uint32_t timestamp() const { return uint32_t(m_tag[7]) << 24 | read24(m_tag + 4); }
    void setTimestamp(uint32_t time);
    uint32_t streamId() const { return read24(m_tag + 8); }
    // The low 24 bits; the top byte is lost.
    void setStreamId(uint32_t id) { write24(m_tag + 8, id); }
    bool hasStreamId() const { return (m_tag[8] | m_tag[9] | m_tag[10]) != 0; }
    // The FLV tag header, as file playback copies it.
    const uint8_t* tagHeader() const { return m_tag; }
    uint8_t* tagHeader() { return m_tag; }

    uint32_t capacity() const { return m_capacity; }
    uint8_t* data() { return m_data; }
    const uint8_t* data() const { return m_data; }

    MediaMessageKind kind() const;
    // The sound format nibble of audio, the codec id of video, else -1.
    int32_t codecId() const;

    uint8_t marks = 0;
    MediaMessage* next = nullptr;
    void* userPointer = nullptr;
    int64_t userValue = -1;

    // The capacities of every live message, for the network memory figure.
    static int64_t liveBytes() { return s_liveBytes.load(std::memory_order_relaxed); }

    static uint32_t read24(const uint8_t* bytes) { return uint32_t(bytes[0]) << 16 | uint32_t(bytes[1]) << 8 | bytes[2]; }
    static void write24(uint8_t* bytes, uint32_t value);

protected:
    MediaMessage() = default;

private:
    // capacity + 4 bytes, the last four zero; null when refused.
    static uint8_t* allocateBuffer(uint32_t capacity);

    static std::atomic<int64_t> s_liveBytes;

    uint32_t m_capacity = 0;
    uint8_t m_tag[kTagHeaderSize] = {};
    uint8_t* m_data = nullptr;
};

} // namespace coreplayer
