/*
 * Gathers received bytes in one recorder and cuts whole frames off its front, keeping an
 * incomplete tail for the next call.
 */
#include "player/core/debugger/DebuggerFrameReader.h"

#include "player/core/debugger/DebuggerMessages.h"
#include "player/core/debugger/DebuggerPayloadReader.h"

namespace coreplayer {

bool DebuggerFrameReader::receive(const uint8_t* bytes, size_t count, const FrameSink& sink)
{
    if (m_refused)
        return false;
    m_input.appendBytes(bytes, count);
    while (m_input.length() >= 4) {
        DebuggerPayloadReader header(m_input.data(), m_input.length());
        const uint32_t length = header.readU32();
        // Checked before waiting for the payload, so four bytes are enough to refuse a frame. The
        // refusal lasts until reset.
        if (length > debugger::kMaxPayloadLength) {
            m_refused = true;
            m_input.reset();
            return false;
        }
        const size_t frame = size_t(length) + debugger::kFrameHeaderLength;
        if (m_input.length() < frame)
            break;
        const uint32_t type = header.readU32();
        // The payload points into the held input, so the sink must use or copy it before
        // returning; removeFront then overwrites it.
        sink(type, m_input.data() + debugger::kFrameHeaderLength, length);
        m_input.removeFront(frame);
    }
    return true;
}

void DebuggerFrameReader::reset()
{
    m_input.reset();
    m_refused = false;
}

} // namespace coreplayer
