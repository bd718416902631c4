#pragma once

// The receiving side of an XML socket: the bytes that arrive are cut into
// zero-terminated messages, across reads, and each message becomes UTF-8
// text: UTF-16 after a byte-order mark, else the system code page's bytes
// when the player's code-page setting is on, else UTF-8 as it stands.
// A peer that never sends a zero cannot grow the held message past the
// limit: the message is dropped and the caller closes the connection.
// The sink runs script; the caller keeps the framing alive while it does.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace coreplayer {

class XmlMessageFraming {
public:
    static constexpr size_t kDefaultMessageLimit = size_t(16) << 20;

    enum Result : int32_t { kReceived = 0, kMessageTooLong = 1 };

    using MessageSink = std::function<void(const std::string& utf8)>;

    explicit XmlMessageFraming(size_t messageLimit = kDefaultMessageLimit);

    // Every message the bytes complete goes to the sink, in order; bytes
    // after the last zero are held for the next read. kMessageTooLong, the
    // held bytes dropped, once a message passes the limit. asReceived hands
    // the bytes on undecoded (content older than SWF 6 reads them so).
    Result receive(const uint8_t* bytes, size_t count, bool useCodePage, const MessageSink& sink,
                   bool asReceived = false);

    size_t heldBytes() const { return m_message.size(); }
    void clear() { m_message.clear(); }

private:
    std::string m_message;
    size_t m_limit;
};

// One message's bytes, without its zero, as UTF-8 text.
std::string decodeXmlMessage(std::string_view bytes, bool useCodePage);

} // namespace coreplayer
