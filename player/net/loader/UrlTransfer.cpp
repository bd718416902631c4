/*
 * Turns the callbacks of one HTTP transfer into messages for the player's task, and feeds it the
 * request body from a copy. onData counts queued bytes up and taken counts them down, both under
 * m_flowLock, which is how a slow player pauses the transfer and later resumes it.
 */
#include "player/net/loader/UrlTransfer.h"

#include <algorithm>
#include <cstring>

#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/player/PlayerAsyncTaskList.h"
#include "player/net/loader/UrlStreamMessage.h"

namespace coreplayer {

UrlTransfer::UrlTransfer(CorePlayer* player, uint64_t taskId, uint32_t number,
                         const host::HttpTransferRequest& request, std::vector<uint8_t> body)
    : m_tasks(player->globals()->asyncTasks()), m_player(player), m_taskId(taskId), m_number(number),
      m_body(std::move(body)), m_transfer(*this, request)
{
    // Paired with the release in the destructor, so the list is held for as long as this object
    // may post to it.
    m_tasks.holdForPoster();
}

UrlTransfer::~UrlTransfer()
{
    m_tasks.releaseForPoster();
}

size_t UrlTransfer::readBody(char* into, size_t capacity)
{
    // A body of 10 bytes read with a capacity of 4 gives 4, 4, 2 and then 0, which marks the end.
    const size_t count = std::min(capacity, m_body.size() - m_bodyRead);
    std::memcpy(into, m_body.data() + m_bodyRead, count);
    m_bodyRead += count;
    return count;
}

bool UrlTransfer::rewindBody()
{
    m_bodyRead = 0;
    return true;
}

void UrlTransfer::onResponseHead(int32_t status, const std::string& fieldLines)
{
    auto* message = new UrlStreamMessage(UrlStreamMessage::kHead, m_number);
    message->status = status;
    message->bytes = fieldLines;
    post(message);
}

// A held transfer gets the same bytes again once it goes on.
bool UrlTransfer::onData(const char* bytes, size_t length)
{
    {
        const std::lock_guard<std::mutex> hold(m_flowLock);
        // Tested before the block is added, so the count can pass the bound by up to one block.
        if (m_queuedBytes >= kHoldAtBytes) {
            m_held = true;
            return false;
        }
        m_queuedBytes += length;
    }
    auto* message = new UrlStreamMessage(UrlStreamMessage::kData, m_number);
    message->bytes.assign(bytes, length);
    post(message);
    return true;
}

void UrlTransfer::taken(size_t bytes)
{
    bool resume = false;
    {
        const std::lock_guard<std::mutex> hold(m_flowLock);
        // The clamp keeps the unsigned count from wrapping below zero.
        m_queuedBytes -= std::min(bytes, m_queuedBytes);
        resume = m_held && m_queuedBytes <= kResumeAtBytes;
        if (resume)
            m_held = false;
    }
    // Called with the lock let go, since onData takes the same lock when the bytes come again.
    if (resume)
        m_transfer.resume();
}

bool UrlTransfer::held()
{
    const std::lock_guard<std::mutex> hold(m_flowLock);
    return m_held;
}

void UrlTransfer::onEnd(bool failed)
{
    auto* message = new UrlStreamMessage(UrlStreamMessage::kEnd, m_number);
    message->failed = failed;
    post(message);
}

// The list's lock keeps the player while the task lives; a stream that went
// has no task, and its messages go nowhere.
void UrlTransfer::post(UrlStreamMessage* message)
{
    // A message that was not posted still belongs to this method, which has to discard it.
    if (!m_tasks.postIfAlive(message, m_player, m_taskId))
        message->discard();
}

} // namespace coreplayer
