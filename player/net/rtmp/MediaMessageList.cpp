/*
 * Links messages through their own next field while keeping the count and the byte total in step.
 * The total uses capacities read at both append and unlink, so a message must not be resized while
 * it is held.
 */
#include "player/net/rtmp/MediaMessageList.h"

namespace coreplayer {

void MediaMessageList::append(MediaMessage* message)
{
    message->next = nullptr;
    if (m_tail)
        m_tail->next = message;
    else
        m_head = message;
    m_tail = message;
    ++m_count;
    m_bytes += message->capacity();
}

void MediaMessageList::unlink(MediaMessage* previous, MediaMessage* message)
{
    if (previous)
        previous->next = message->next;
    else
        m_head = message->next;
    // Removing the sole message leaves both ends null.
    if (m_tail == message)
        m_tail = previous;
    message->next = nullptr;
    --m_count;
    m_bytes -= message->capacity();
}

MediaMessage* MediaMessageList::takeHead()
{
    MediaMessage* message = m_head;
    if (message)
        unlink(nullptr, message);
    return message;
}

void MediaMessageList::appendWithLimit(MediaMessage* message, int32_t limit, int32_t dropCount)
{
    // One round of drops: with 10 held, a limit of 10 and a dropCount of 3, 8 remain after the
    // append.
    if (limit != -1 && m_count >= limit && dropCount >= 1) {
        for (int32_t i = 0; i < dropCount && m_head; ++i)
            takeHead()->release();
    }
    append(message);
}

void MediaMessageList::clear()
{
    while (MediaMessage* message = takeHead())
        message->release();
}

} // namespace coreplayer
