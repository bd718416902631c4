#pragma once

// A FIFO of media messages linked through their own next field; it owns
// what it holds. The queues, the writer's control lists and a connection's
// pending list are all one of these under their owner's lock.

#include <cstdint>

#include "player/net/rtmp/MediaMessage.h"

namespace coreplayer {

class MediaMessageList {
public:
    MediaMessageList() = default;
    ~MediaMessageList() { clear(); }
    MediaMessageList(const MediaMessageList&) = delete;
    MediaMessageList& operator=(const MediaMessageList&) = delete;

    bool empty() const { return !m_head; }
    int32_t count() const { return m_count; }
    uint64_t bytes() const { return m_bytes; }
    MediaMessage* head() const { return m_head; }
    MediaMessage* tail() const { return m_tail; }

    void append(MediaMessage* message);
    MediaMessage* takeHead();
    // Unlinks the first message the predicate accepts; null when none does.
    template <typename Predicate>
    MediaMessage* takeFirst(Predicate accepts);
    // With a limit of -1 nothing is dropped; otherwise, while at least limit
    // messages are held, dropCount oldest ones go before the append.
    void appendWithLimit(MediaMessage* message, int32_t limit, int32_t dropCount);
    void clear();

private:
    void unlink(MediaMessage* previous, MediaMessage* message);

    MediaMessage* m_head = nullptr;
    MediaMessage* m_tail = nullptr;
    int32_t m_count = 0;
    uint64_t m_bytes = 0;
};

template <typename Predicate>
MediaMessage* MediaMessageList::takeFirst(Predicate accepts)
{
    MediaMessage* previous = nullptr;
    for (MediaMessage* message = m_head; message; previous = message, message = message->next) {
        if (accepts(*message)) {
            unlink(previous, message);
            return message;
        }
    }
    return nullptr;
}

} // namespace coreplayer
