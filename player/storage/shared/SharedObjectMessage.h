#pragma once

// The body of a shared-object message: in the AMF3 kinds a leading 0, then
// the object's name (16-bit length), its version, flags and server word
// (32-bit each), then events, each an 8-bit type, a 32-bit length and its
// body. Integers are big-endian.

#include <cstdint>
#include <string>

namespace coreplayer {

namespace SharedObjectEvent {
constexpr uint8_t kUse = 1;
constexpr uint8_t kRelease = 2;
// Sent for each changed variable: its name and value.
constexpr uint8_t kChangeRequest = 3;
constexpr uint8_t kChange = 4;
constexpr uint8_t kSuccess = 5;
constexpr uint8_t kSend = 6;
constexpr uint8_t kStatus = 7;
constexpr uint8_t kClear = 8;
constexpr uint8_t kDelete = 9;
constexpr uint8_t kUseSuccess = 11;
} // namespace SharedObjectEvent

struct SharedObjectMessageHeader {
    std::string name;
    uint32_t version = 0;
    uint32_t flags = 0;
    uint32_t serverWord = 0;
};

// One event of a received message: its body is bytes [start, end).
struct SharedObjectEventSpan {
    uint8_t type = 0;
    size_t start = 0;
    size_t end = 0;
};

class SharedObjectMessageWriter {
public:
    // False when the name needs more than a 16-bit length.
    bool begin(bool amf3, const SharedObjectMessageHeader& header);
    // The event's length is filled in by endEvent.
    void beginEvent(uint8_t type);
    void endEvent();
    // An event without a body.
    void addEvent(uint8_t type);
    // False, writing nothing, when the text needs more than a 16-bit length.
    bool writeText(const std::string& text);
    void writeBytes(const std::string& bytes) { m_bytes += bytes; }
    bool hasEvents() const { return m_events > 0; }
    const std::string& bytes() const { return m_bytes; }
    std::string& bytes() { return m_bytes; }

private:
    std::string m_bytes;
    size_t m_eventLengthAt = 0;
    uint32_t m_events = 0;
};

class SharedObjectMessageReader {
public:
    SharedObjectMessageReader(uint8_t messageType, const std::string& bytes) : m_type(messageType), m_bytes(bytes) {}

    static bool isAmf3Type(uint8_t messageType);
    // False for an AMF3 kind without its leading 0 or a header cut short.
    bool readHeader(SharedObjectMessageHeader& header);
    // The next event; false at the end or when an event runs past it.
    bool nextEvent(SharedObjectEventSpan& event);
    // A 16-bit-length text at offset, which moves past it; false when it
    // runs past end.
    static bool readText(const std::string& bytes, size_t& offset, size_t end, std::string& text);

private:
    bool readU32(uint32_t& value);

    uint8_t m_type;
    const std::string& m_bytes;
    size_t m_offset = 0;
};

} // namespace coreplayer
