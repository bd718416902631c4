/*
 * Queues written bytes and sends them once the connection is open: the write calls meet in
 * writeBytes, and flush moves the queue to send. setMode drives the life cycle and reports
 * connects and closes through the subclass's callbacks.
 */
#include "player/core/player/BufferedConnection.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace coreplayer {

BufferedConnection::BufferedConnection(PlayerAsyncTaskList& list, CorePlayer* player, int32_t mode)
    : PlayerAsyncTask(list, player), m_mode(mode)
{
}

void BufferedConnection::writeString(const char* text)
{
    writeBytes(reinterpret_cast<const uint8_t*>(text), uint32_t(std::strlen(text)));
}

void BufferedConnection::writeByte(uint8_t byte)
{
    writeBytes(&byte, 1);
}

void BufferedConnection::writeBytes(const uint8_t* data, uint32_t count)
{
    if (m_mode != kClosed)
        m_output.write(data, count);
}

void BufferedConnection::flush()
{
    if (m_mode != kOpen || m_output.isEmpty())
        return;
    bool skipped = false;
    while (!m_output.isEmpty()) {
        const uint8_t* chunk = nullptr;
        // A socket call takes a signed count.
        const uint32_t length = std::min<uint32_t>(m_output.contiguousReadable(&chunk), INT32_MAX);
        const int32_t taken = send(chunk, int32_t(length));
        if (taken == int32_t(length)) {
            skipped = m_output.skip(length);
            m_bytesSent += length;
            continue;
        }
        if (taken > 0) {
            skipped = m_output.skip(uint32_t(taken));
            m_bytesSent += uint32_t(taken);
        }
        // A short or failed send ends the pass: of a 1000-byte chunk with 400 taken, 600 bytes
        // stay queued for the next flush.
        break;
    }
    if (skipped)
        onOutputProgress(cancelled() ? 0 : uint32_t(std::min<uint64_t>(m_output.available(), UINT32_MAX)), m_bytesSent);
}

void BufferedConnection::setMode(int32_t mode, bool closedLocally)
{
    const int32_t old = m_mode;
    if (mode == old)
        return;
    // The count starts over on leaving kClosed, not on entering it, so it stays readable after a
    // close.
    if (old == kClosed)
        m_bytesSent = 0;
    // Set before the callbacks, so that a flush made from onConnectResult already sees kOpen.
    m_mode = mode;
    if (mode == kOpen) {
        onConnectResult(false);
        return;
    }
    if (mode != kClosed)
        return;
    if (old != kOpen)
        onConnectResult(true);
    else if (!closedLocally)
        onClosed();
    closeSocket();
    cancel();
}

} // namespace coreplayer
