/*
 * Queues endpoints that want to send, with a slot list for the order and a sorted set for the
 * membership test at each priority. The two must change together, as they do in enqueue, sendOne
 * and remove. sendOne works on the highest priority that has anyone waiting and lets the answer of
 * emit drop an endpoint or send it to the back.
 */
#include "player/net/rtmfp/LocalInterface.h"

#include "player/net/rtmfp/PacketEndpoint.h"

namespace coreplayer::rtmfp {

LocalInterface::LocalInterface(int32_t kind) : m_kind(kind)
{
    for (int32_t priority = 0; priority < kPriorities; ++priority) {
        m_queues[priority] = new SlotList(&retainIfSet, &releaseSlotValue);
        m_members[priority] = new SortedSet(&lessByIdentity, &equalByIdentity, nullptr, nullptr);
    }
}

LocalInterface::~LocalInterface()
{
    for (int32_t priority = 0; priority < kPriorities; ++priority) {
        m_queues[priority]->release();
        m_members[priority]->release();
    }
}

bool LocalInterface::enqueue(PacketEndpoint* endpoint, int32_t priority)
{
    // The range test comes first, so a bad priority never indexes the arrays.
    if (priority < 0 || priority >= kPriorities || m_members[priority]->contains(endpoint))
        return false;
    if (m_queues[priority]->append(endpoint) < 0)
        return false;
    return m_members[priority]->insert(endpoint);
}

bool LocalInterface::hasQueued() const
{
    for (const SlotList* queue : m_queues) {
        if (queue->count() > 0)
            return true;
    }
    return false;
}

// An endpoint with nothing to send is dropped and the next one tried, until a packet goes out or
// this queue is empty. Lower priorities wait for another call, so false does not mean that nothing
// is queued.
bool LocalInterface::sendOne(int32_t handle)
{
    for (int32_t priority = kPriorities - 1; priority >= 0; --priority) {
        SlotList& queue = *m_queues[priority];
        if (queue.count() == 0)
            continue;
        bool sent = false;
        while (queue.count() > 0) {
            const int32_t first = queue.next(0);
            auto* endpoint = static_cast<PacketEndpoint*>(queue.valueAt(first));
            // Leaving the queue during emit could give up the last reference, and the pointer is
            // still needed below.
            endpoint->retain();
            const int32_t emitted = endpoint->emit(handle, priority);
            // The endpoint may have left the queue while it sent.
            const int32_t at = queue.find(endpoint);
            if (emitted == PacketEndpoint::kSentAndMore) {
                if (at >= 0)
                    queue.moveToBack(at);
                endpoint->release();
                return true;
            }
            if (at >= 0) {
                queue.remove(at);
                m_members[priority]->removeExact(endpoint);
            }
            endpoint->release();
            if (emitted == PacketEndpoint::kSentAndDone) {
                sent = true;
                break;
            }
        }
        return sent;
    }
    return false;
}

void LocalInterface::remove(PacketEndpoint* endpoint)
{
    for (int32_t priority = 0; priority < kPriorities; ++priority) {
        const int32_t at = m_queues[priority]->find(endpoint);
        if (at >= 0) {
            m_queues[priority]->remove(at);
            m_members[priority]->removeExact(endpoint);
        }
    }
}

} // namespace coreplayer::rtmfp
