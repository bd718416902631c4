/*
 * Moves items between workers through one queue guarded by a monitor, and tells the script objects
 * bound to the channel about it. Senders and receivers sleep on that monitor, and whoever changes
 * the queue or the state wakes all of them to look again. Listeners are told by messages posted to
 * their own players, so their script runs on their own thread and not under the monitor.
 */
#include "api/worker/MessageChannel.h"

#include <atomic>

#include "api/worker/MessageChannelObject.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/NetworkASyncMessageImpl.h"
#include "player/core/player/PlayerAsyncTask.h"
#include "player/core/vm/PlayerIsolate.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "vm/builtins/FixedHeapRef.h"
#include "vm/builtins/Isolate.h"
#include "vm/builtins/concurrent/ChannelItem.h"
#include "vm/builtins/concurrent/InterruptibleWait.h"

namespace coreplayer::api {

namespace {

// The first channel gets id 1. Relaxed ordering is enough, as the ids need to be unique and order
// nothing else.
std::atomic<int32_t> lastChannelId{0};

// The queue holds no null slots, so undefined travels as an item of its own.
class UndefinedItem final : public razuvez::ChannelItem {
public:
    razuvez::Atom materialize(razuvez::Toplevel*) override { return razuvez::undefinedAtom; }
};

// Carries one notice to a listener's player; the worker's object for the
// channel, looked up there, reads the channel's state when it runs.
class ChannelNotice final : public NetworkASyncMessageImpl {
public:
    // The counted reference keeps the channel alive until the notice is delivered or discarded.
    ChannelNotice(MessageChannel* channel, MessageChannel::Notice notice) : m_channel(channel), m_notice(notice) {}
    void deliver(PlayerAsyncTask& task) override
    {
        // The player may be shutting down, or the script object may be gone, by the time the
        // notice arrives; it is then dropped.
        CorePlayer* player = task.owner();
        PlayerVmCore* core = player && !player->life().tearingDown ? player->vmCore() : nullptr;
        if (!core || !core->playerToplevel())
            return;
        const razuvez::Atom held = core->playerToplevel()->findWrapper(m_channel.get());
        if (held != razuvez::undefinedAtom)
            static_cast<MessageChannelObject*>(razuvez::atomObject(held))->hear(m_notice);
    }

private:
    razuvez::FixedHeapRef<MessageChannel> m_channel;
    MessageChannel::Notice m_notice;
};

} // namespace

MessageChannel::~MessageChannel()
{
    for (razuvez::Isolate* holder : m_listeners) {
        if (holder)
            holder->release();
    }
}

// The queue size is read under the same lock that takes the slot. A message is thus either in this
// count or announced by a notice, not both and not neither.
int32_t MessageChannel::addListener(razuvez::Isolate* holder, uint32_t& queued)
{
    TVgc::RecursiveMonitor::Locker locked(m_monitor);
    holder->addRef();
    queued = m_queue.size();
    for (size_t slot = 0; slot < m_listeners.size(); ++slot) {
        if (!m_listeners[slot]) {
            m_listeners[slot] = holder;
            return int32_t(slot);
        }
    }
    m_listeners.push_back(holder);
    return int32_t(m_listeners.size() - 1);
}

void MessageChannel::removeListener(int32_t slot)
{
    // Released after the lock has ended, so whatever a last release sets off does not run while
    // holding the monitor.
    razuvez::Isolate* holder;
    {
        TVgc::RecursiveMonitor::Locker locked(m_monitor);
        holder = m_listeners[size_t(slot)];
        m_listeners[size_t(slot)] = nullptr;
    }
    if (holder)
        holder->release();
}

// Takes no lock itself: callers hold the monitor, which keeps the slots from changing during the
// walk. A notice that cannot be posted still belongs to this function, which discards it.
void MessageChannel::notifyListeners(Notice notice)
{
    for (size_t slot = m_listeners.size(); slot-- > 0;) {
        razuvez::Isolate* holder = m_listeners[slot];
        if (!holder)
            continue;
        auto* message = new ChannelNotice(this, notice);
        if (!static_cast<PlayerIsolate*>(holder)->postToPlayer(message))
            message->discard();
    }
}

MessageChannel::MessageChannel(int32_t senderId, int32_t receiverId)
    : m_id(lastChannelId.fetch_add(1, std::memory_order_relaxed) + 1), m_senderId(senderId), m_receiverId(receiverId)
{
}

MessageChannel::State MessageChannel::state()
{
    TVgc::RecursiveMonitor::Locker locked(m_monitor);
    return m_state;
}

bool MessageChannel::hasMessages()
{
    TVgc::RecursiveMonitor::Locker locked(m_monitor);
    return !m_queue.isEmpty();
}

bool MessageChannel::send(razuvez::Isolate* isolate, razuvez::ChannelItem* item, int32_t queueLimit)
{
    razuvez::FixedHeapRef<razuvez::ChannelItem> held(item ? item : new UndefinedItem());
    razuvez::InterruptibleWait wait(isolate, m_monitor);
    // A limit of 2 waits while two or more items are queued. Zero and negative limits skip this
    // wait, and zero waits at the end instead.
    if (queueLimit >= 1 && !waitForRoom(wait, uint32_t(queueLimit)))
        return false;
    // Checked under the monitor: a close since the caller looked must not
    // let a message in.
    if (m_state != kOpen)
        return false;
    m_queue.push(held.get());
    notifyListeners(Notice::kMessageArrived);
    // Senders and the receiver share the monitor: all look again, so a
    // wake-up meant for the receiver never stops at a sender.
    m_monitor.notifyAllWaiters();
    // For a limit of 0 the item is already queued, so a false result here does not mean that it
    // was withdrawn.
    return queueLimit != 0 || waitForRoom(wait, 0);
}

bool MessageChannel::waitForRoom(razuvez::InterruptibleWait& wait, uint32_t queueLimit)
{
    // Waiting for an empty queue is the same as waiting for fewer than one item, so 0 becomes 1.
    const uint32_t limit = queueLimit == 0 ? 1 : queueLimit;
    // Tested again after each wake, since wake-ups go to everyone and another sender may have
    // filled the room first.
    while (m_state == kOpen && m_queue.size() >= limit) {
        wait.waitForWake(razuvez::InterruptibleWait::kNoTimeout);
        if (wait.interrupted())
            return false;
    }
    return m_state == kOpen;
}

razuvez::ChannelItem* MessageChannel::receive(razuvez::Isolate* isolate, bool block)
{
    razuvez::InterruptibleWait wait(isolate, m_monitor);
    if (m_queue.isEmpty() && block) {
        wait.waitForWake(razuvez::InterruptibleWait::kNoTimeout);
        if (wait.interrupted() || m_state != kOpen)
            return nullptr;
    }
    // Gives null on an empty queue, which covers the call that does not block as well as a wake-up
    // that brought no item.
    razuvez::ChannelItem* item = m_queue.pop();
    if (!item)
        return nullptr;
    // Taking the last item completes a close that was begun while messages remained.
    if (m_state == kClosing && m_queue.isEmpty()) {
        m_state = kClosed;
        notifyListeners(Notice::kStateChanged);
    }
    // Room has appeared, so senders waiting in waitForRoom must look at the size again.
    m_monitor.notifyAllWaiters();
    return item;
}

void MessageChannel::close()
{
    TVgc::RecursiveMonitor::Locker locked(m_monitor);
    if (m_state == kOpen) {
        // With an empty queue there is nothing to drain and the channel closes directly. Closing
        // again changes no state and sends no notice.
        m_state = m_queue.isEmpty() ? kClosed : kClosing;
        notifyListeners(Notice::kStateChanged);
    }
    m_monitor.notifyAllWaiters();
}

} // namespace coreplayer::api
