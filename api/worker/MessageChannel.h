#pragma once

// The channel every worker that holds it shares: values travel one way,
// from the sender's isolate to the receiver's, as channel items in a queue.
// Each worker sees it through its own script MessageChannel. The monitor
// guards the queue and the state; senders and receivers block on it, and
// terminating their worker or timing out its script ends their wait.

#include <cstdint>
#include <vector>

#include "vm/builtins/AtomicRefCounted.h"
#include "vm/builtins/concurrent/ChannelQueue.h"
#include "vm/builtins/concurrent/WaitNotifyMonitor.h"

namespace razuvez {
class ChannelItem;
class InterruptibleWait;
class Isolate;
} // namespace razuvez

namespace coreplayer::api {

class MessageChannel final : public razuvez::AtomicRefCounted {
public:
    enum State : int32_t { kOpen = 0, kClosing = 1, kClosed = 2 };
    // What the script objects bound to the channel hear, each on its own
    // worker's thread.
    enum class Notice { kMessageArrived, kStateChanged };

    // An id of 0 names no isolate.
    MessageChannel(int32_t senderId, int32_t receiverId);
    ~MessageChannel() override;
    void destroy() override { delete this; }

    int32_t id() const { return m_id; }
    int32_t senderId() const { return m_senderId; }
    int32_t receiverId() const { return m_receiverId; }
    State state();
    bool hasMessages();

    // Queues the item (null stands for undefined). queueLimit 1 or more
    // first waits until fewer items than that are queued; 0 waits afterwards
    // until the queue is empty. False when the channel is not open or the
    // wait was interrupted, with nothing queued unless the queue-empty wait
    // was the one that failed.
    bool send(razuvez::Isolate* isolate, razuvez::ChannelItem* item, int32_t queueLimit);
    // The oldest item, now the caller's reference; null when none was taken.
    // A blocking receive on an empty queue waits once, and takes nothing
    // after an interrupted wait or when the channel stopped being open.
    razuvez::ChannelItem* receive(razuvez::Isolate* isolate, bool block);
    // Closing while messages remain lets the receiver take them first.
    void close();

    // A script object of the holder's worker binds to the channel: its
    // listener slot (a removed one's is taken again), and the messages
    // queued before it, which it counts as pending.
    int32_t addListener(razuvez::Isolate* holder, uint32_t& queued);
    void removeListener(int32_t slot);

private:
    // Until the queue is empty (queueLimit 0) or shorter than the limit,
    // while the channel is open; false when it is not open or the worker
    // was interrupted.
    bool waitForRoom(razuvez::InterruptibleWait& wait, uint32_t queueLimit);

    const int32_t m_id;
    const int32_t m_senderId;
    const int32_t m_receiverId;
    razuvez::WaitNotifyMonitor m_monitor;
    State m_state = kOpen;
    razuvez::ChannelQueue m_queue;
    // Counted; null in a removed slot.
    std::vector<razuvez::Isolate*> m_listeners;

    // Under the monitor: a notice posted to each listener's player, the
    // last listener first.
    void notifyListeners(Notice notice);
};

} // namespace coreplayer::api
