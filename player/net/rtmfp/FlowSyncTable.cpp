/*
 * Holds flows at numbered barriers until the expected count has arrived, then lets them all go.
 * Holding is tied to object lifetime: creating a HeldFlow pauses an in-order flow, and destroying
 * it restores the mode. Emptying a barrier's set is therefore what resumes its flows.
 */
#include "player/net/rtmfp/FlowSyncTable.h"

#include "player/net/rtmfp/SyncedFlow.h"
#include "player/net/rtmfp/base/SortedSet.h"

namespace coreplayer::rtmfp {
namespace {

// A flow at a barrier and the mode it had when it arrived.
class HeldFlow : public RefObject {
public:
    // The mode is saved before the body changes it. Flows in other modes are counted at the
    // barrier but keep delivering as they did.
    explicit HeldFlow(SyncedFlow* flow) : m_flow(static_cast<SyncedFlow*>(flow->retain())), m_mode(flow->deliveryMode())
    {
        if (m_mode == SyncedFlow::kInOrder)
            m_flow->setDeliveryMode(SyncedFlow::kHold);
    }
    // A flow still held gets its mode back; one that changed meanwhile
    // keeps what it has.
    ~HeldFlow() override
    {
        if (m_flow->deliveryMode() == SyncedFlow::kHold)
            m_flow->setDeliveryMode(m_mode);
        m_flow->release();
    }

private:
    SyncedFlow* m_flow;
    int32_t m_mode;
};

class Barrier : public RefObject {
public:
    explicit Barrier(int32_t count) : count(count), held(&lessByIdentity, &equalByIdentity, &retainIfSet, &releaseIfSet)
    {
    }

    const int32_t count;
    SortedSet held;
};

} // namespace

FlowSyncTable::~FlowSyncTable()
{
    // Dropping the barriers also destroys their held flows, which puts the delivery modes back.
    m_barriers.clear();
}

// The first flow to name a syncId fixes the barrier's count; a different count from later flows is
// ignored.
bool FlowSyncTable::syncFlow(SyncedFlow* flow, uint64_t syncId, int32_t count)
{
    if (!flow)
        return false;
    auto* barrier = static_cast<Barrier*>(m_barriers.get(syncId));
    if (!barrier) {
        auto* made = new Barrier(count);
        const bool inserted = m_barriers.put(syncId, made);
        made->release();
        if (!inserted)
            return false;
        barrier = made;
    }
    auto* held = new HeldFlow(flow);
    const bool added = barrier->held.insert(held);
    // The set keeps its own reference. If the insert failed, this one is the last, and the flow
    // gets its mode back here.
    held->release();
    if (!added) {
        barrier->held.clear();
        return false;
    }
    // With a count of 2 the first flow waits and the second frees both; a count of 1 or less frees
    // a flow at once. The set is cleared before the removal, as the table's reference keeps the
    // barrier alive.
    if (barrier->held.count() >= barrier->count) {
        barrier->held.clear();
        m_barriers.remove(syncId);
    }
    return true;
}

} // namespace coreplayer::rtmfp
