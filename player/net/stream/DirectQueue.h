#pragma once

// Where an unbuffered stream's media wait until they are due: one
// time-ordered list per channel, from which the decode thread takes each
// message when the stream clock reaches it. A channel whose time goes back
// (a live stream that restarted its timestamps) starts again, and late
// disposable video frames are skipped for the one that is due.
//
// Pushes come from the network side, pops from the decode thread; every
// list operation takes the queue's lock, after the stream's media lock.

#include <atomic>
#include <cstdint>
#include <mutex>

#include "player/net/stream/MediaChannels.h"

namespace coreplayer {

class DirectQueueOwner {
public:
    // Incoming media are held and the play has not started: they go.
    virtual bool refusesIncoming() const = 0;
    // The platform's clock in ms.
    virtual uint32_t queueClockMs() const = 0;

protected:
    ~DirectQueueOwner() = default;
};

class DirectQueue {
public:
    // A pop at this time takes the head whatever its timestamp.
    static constexpr uint32_t kAnyTime = 0xffffffffu;

    explicit DirectQueue(DirectQueueOwner& owner) : m_owner(owner) {}
    DirectQueue(const DirectQueue&) = delete;
    DirectQueue& operator=(const DirectQueue&) = delete;

    // Takes the message over.
    void push(MediaMessage* message);
    // The channel's head when it is due at the time, the caller's; null
    // when it is not.
    MediaMessage* popDue(int32_t channel, uint32_t time);
    // The channel's head whatever its time, with no frame skipped.
    MediaMessage* takeHead(int32_t channel);
    // The channel's head, left in place; its next links as for the buffer's.
    const MediaMessage* head(int32_t channel);
    void flush();

    // The latest tail time less the earliest head time over the channels.
    uint32_t duration();
    double channelBytes(int32_t channel);
    double channelDuration(int32_t channel);
    // Milliseconds since the last push; 0 when nothing came since the flush.
    uint32_t sinceLastPush() const;

private:
    DirectQueueOwner& m_owner;
    std::mutex m_lock;
    MediaChannels m_channels;
    // Read without the lock by the decode thread's readiness test.
    std::atomic<int64_t> m_lastPushTime{0};
};

} // namespace coreplayer
