#pragma once

// The items in transit on one message channel, oldest first: a ring of
// item pointers that grows by 16 slots when full. Not locked: the channel
// guards it.

#include <cstdint>

namespace razuvez {

class ChannelItem;

class ChannelQueue {
public:
    static constexpr uint32_t kGrowth = 16;

    ChannelQueue();
    // Drops every item still queued.
    ~ChannelQueue();
    ChannelQueue(const ChannelQueue&) = delete;
    ChannelQueue& operator=(const ChannelQueue&) = delete;

    // The queue takes a reference to the item.
    void push(ChannelItem* item);
    // The oldest item with the queue's reference, now the caller's; null
    // when empty.
    ChannelItem* pop();
    bool isEmpty() const { return !m_nonEmpty; }
    uint32_t size() const;
    uint32_t capacity() const { return m_capacity; }

private:
    void grow();

    uint32_t m_write = 0;
    uint32_t m_read = 0;
    uint32_t m_capacity;
    ChannelItem** m_slots;
    // Tells a full ring from an empty one when the indices meet.
    bool m_nonEmpty = false;
};

} // namespace razuvez
