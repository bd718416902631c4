/*
 * Gathers a policy document chunk by chunk and reports success or failure to the manager in one
 * call, after which the object is gone.
 */
#include "player/swf/PolicyFilePlayer.h"

#include "player/swf/LoadSinks.h"

namespace coreplayer {

void PolicyFilePlayer::receiveBytes(const uint8_t* data, int32_t length, bool)
{
    if (m_loadError || length < 1)
        return;
    addReceived(length);
    // Subtracting from the bound avoids overflow: with 20000 bytes held, 480 still fit and 481
    // fail.
    if (length > kMaxDocumentBytes - m_bytes.length() || !m_bytes.append(data, length))
        m_loadError = kOutOfMemory;
}

void PolicyFilePlayer::loadComplete(bool success, int32_t)
{
    const bool terminated = m_bytes.terminate();
    const char* text = terminated ? reinterpret_cast<const char*>(m_bytes.data()) : "";
    m_manager->checkPolicyResponseHeaders(url(), url(), success && terminated && !m_loadError, text, terminated ? m_bytes.length() : 0,
                                          responseHeaders());
    delete this;
}

} // namespace coreplayer
