#pragma once

// What a socket policy server answers to "<policy-file-request/>" and a
// zero byte: a policy document ended by a zero byte or by the server
// closing. The reply is gathered chunk by chunk; it fails as too big past
// about 20 KB, and as no policy document when its first chunk does not open
// one.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace coreplayer {

class SocketPolicyReply {
public:
    // The request, its zero byte included: 23 bytes.
    static constexpr std::string_view kRequest{"<policy-file-request/>\0", 23};
    // Growth that would bring the held capacity to this fails the fetch.
    static constexpr size_t kTooBigCapacity = 20481;

    enum Outcome : int32_t { kReading, kComplete, kTooBig, kNotPolicy, kEmpty };

    // kReading while the document goes on; once another outcome is given,
    // later chunks change nothing.
    Outcome receive(const uint8_t* bytes, size_t count);
    // The server closed: a document without its zero ends there.
    Outcome close();

    // The document's text, up to its zero byte.
    const std::string& document() const { return m_document; }
    Outcome outcome() const { return m_outcome; }

private:
    bool makeRoom(size_t count);

    std::string m_document;
    size_t m_capacity = 0;
    bool m_firstChunk = true;
    Outcome m_outcome = kReading;
};

} // namespace coreplayer
