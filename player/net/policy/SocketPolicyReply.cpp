/*
 * Collects a policy reply from chunks and settles on one outcome. receive() makes room, tests the
 * opening of the first chunk, then appends up to the zero byte; close() settles a reply that had
 * none.
 */
#include "player/net/policy/SocketPolicyReply.h"

#include <cstring>

#include "player/net/policy/PolicyDocument.h"

namespace coreplayer {

// The buffer grows to the next step of 1000 bytes past what it must hold,
// as long as that keeps it below the bound.
bool SocketPolicyReply::makeRoom(size_t count)
{
    const size_t needed = m_document.size() + count;
    if (needed <= m_capacity)
        return true;
    // The bound is measured from the capacity, not from the text held: at capacity 20000, a chunk
    // that does not fit fails from 481 bytes on.
    if (m_capacity + count >= kTooBigCapacity)
        return false;
    // From capacity 0, 300 bytes give 1301 - 301 = 1000; from 1000, a need of 1300 gives 2301 -
    // 301 = 2000.
    m_capacity = needed + 1001 - ((needed - m_capacity + 1) % 1000);
    m_document.reserve(m_capacity);
    return true;
}

SocketPolicyReply::Outcome SocketPolicyReply::receive(const uint8_t* bytes, size_t count)
{
    if (m_outcome != kReading || count == 0)
        return m_outcome;
    if (!makeRoom(count))
        return m_outcome = kTooBig;
    const char* text = reinterpret_cast<const char*>(bytes);
    const char* zero = static_cast<const char*>(std::memchr(text, 0, count));
    if (m_firstChunk && !hasPolicyRoot(std::string_view(text, zero ? size_t(zero - text) : count)))
        return m_outcome = kNotPolicy;
    m_firstChunk = false;
    m_document.append(text, zero ? size_t(zero - text) : count);
    if (zero)
        m_outcome = kComplete;
    return m_outcome;
}

SocketPolicyReply::Outcome SocketPolicyReply::close()
{
    // m_firstChunk still set means that no chunk was accepted.
    if (m_outcome == kReading)
        m_outcome = m_firstChunk ? kEmpty : kComplete;
    return m_outcome;
}

} // namespace coreplayer
