#pragma once

// The instance's one packet buffer: the plain packet being built (chunks
// after 8 bytes of headroom, the header put in front when it is finished)
// or the decrypted packet being read (header, then chunk after chunk).
// Nothing here allocates.

#include <cstdint>

namespace coreplayer::rtmfp {

class PacketBuffer {
public:
    static constexpr uint32_t kCapacity = 8192;
    static constexpr uint32_t kHeadroom = 8;
    static constexpr uint32_t kSessionChunkArea = 1195;
    static constexpr uint32_t kStartupChunkArea = 5000;
    static constexpr uint32_t kChunkHeader = 3;

    enum Flags : uint8_t {
        kTimeCritical = 0x80,
        kTimeCriticalReverse = 0x40,
        kTimestamp = 0x08,
        kTimestampEcho = 0x04,
        kModeMask = 0x03,
    };
    enum Mode : uint8_t { kInitiatorMode = 1, kResponderMode = 2, kStartupMode = 3 };

    struct Chunk {
        uint8_t type = 0;
        const uint8_t* payload = nullptr;
        uint32_t length = 0;
    };
    enum class Read {
        kChunk,
        // Fewer than 3 bytes left, or padding (0x00 or 0xFF) that would run
        // past the end.
        kEnd,
        // A chunk whose length runs past the end; its type is reported.
        kDamaged,
    };

    // A start-up packet's chunk area holds 5000 bytes whatever the limit.
    void beginPacket(uint32_t limit, bool startup);
    bool building() const { return m_building; }
    uint8_t flags() const { return m_flags; }
    void setFlags(uint8_t flags) { m_flags = flags; }
    // The chunk area so far.
    uint32_t length() const { return m_length; }
    uint32_t room() const { return m_limit - m_length; }

    // Refused when not building or past the limit; nothing is written then.
    bool appendBytes(const uint8_t* bytes, uint32_t count);
    // The type and a zero length, when 3 bytes of room remain.
    bool beginChunk(uint32_t type);
    bool appendToChunk(const uint8_t* bytes, uint32_t count);
    bool appendVluToChunk(uint64_t value);
    uint32_t chunkPayloadLength() const { return m_length - m_chunkStart - kChunkHeader; }
    // Takes the chunk being written out whole.
    void cancelChunk() { m_length = m_chunkStart; }
    // Takes out everything after the length given (chunks whole or the
    // tail of one; a tail's length field is rewritten).
    void rollBackTo(uint32_t length);
    // The header in front of the chunks (flags, the timestamp when flagged,
    // the echo when flagged); building ends. The plain packet and its
    // length; the buffer has room for a cipher's padding after it.
    bool finishHeader(uint16_t timestamp, uint16_t echo, uint8_t** plain, uint32_t* length);

    // Where a packet is decrypted to, kCapacity bytes.
    uint8_t* receiveArea() { return m_bytes; }
    // The header of the decrypted packet of that length; false when it is
    // empty or too short for the fields its flags announce.
    bool readHeader(uint32_t length);
    uint16_t timestamp() const { return m_timestamp; }
    uint16_t timestampEcho() const { return m_echo; }
    Read nextChunk(Chunk* chunk);
    // Whether the chunks read so far ended with the packet or its padding.
    bool endedCleanly() const { return m_endedCleanly; }

private:
    uint8_t m_bytes[kCapacity + 16];
    uint8_t* m_cursor = m_bytes + kHeadroom;
    uint32_t m_length = 0;
    uint32_t m_limit = 0;
    uint32_t m_chunkStart = 0;
    bool m_building = false;
    uint8_t m_flags = 0;
    uint16_t m_timestamp = 0;
    uint16_t m_echo = 0;
    uint32_t m_readAt = 0;
    uint32_t m_readEnd = 0;
    bool m_endedCleanly = false;
};

} // namespace coreplayer::rtmfp
