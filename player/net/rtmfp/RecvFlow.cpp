/*
 * Turns numbered fragments into messages for the listener and reports back what arrived.
 * onFragment notes each new sequence in m_received, keeps the data of an accepted flow in m_store
 * and raises m_cumulative, up to which everything has arrived or been given up. deliveryPass then
 * hands over or discards what the mode and m_cumulative allow. A flow starts out offered, becomes
 * accepted or refused, and is complete once its final sequence is covered. m_buffered counts the
 * bytes in m_store, is mirrored in the session's total and reduces the space advertised.
 */
#include "player/net/rtmfp/RecvFlow.h"

#include "player/net/rtmfp/ChunkCodec.h"
#include "player/net/rtmfp/FlowListener.h"
#include "player/net/rtmfp/PacketBuffer.h"
#include "player/net/rtmfp/RtmfpInstance.h"
#include "player/net/rtmfp/SendFlow.h"
#include "player/net/rtmfp/Session.h"
#include "player/net/rtmfp/SignatureCodec.h"
#include "player/net/rtmfp/base/Timer.h"
#include "player/net/rtmfp/base/Vlu.h"

namespace coreplayer::rtmfp {
namespace {

constexpr uint64_t kMaxAdvertisedBlocks = 0x3FFFFF;
constexpr uint64_t kLargeCapacity = 0xFFFFFC00;

RecvFragment* fragmentIn(const IntKeyMap& store, uint64_t sequence)
{
    return static_cast<RecvFragment*>(store.get(sequence));
}

} // namespace

RecvFlow::RecvFlow(RtmfpInstance* instance, Session* session, uint64_t flowId, RefObject* signature)
    : Flow(instance, 0), m_flowId(flowId), m_signature(signature),
      m_flags(signature ? kAwaitingAcceptance | kHoldsSignature : kAwaitingAcceptance)
{
    setSession(session);
}

RecvFlow::~RecvFlow()
{
    if (m_signature)
        instance()->signatureCodec()->release(m_signature);
    releaseIfSet(m_associated);
}

SendFlow* RecvFlow::associatedSendFlow() const
{
    // A closed flow reads as null here, though its reference is held until it is replaced or this
    // flow is destroyed.
    return m_associated && m_associated->isOpen() ? m_associated : nullptr;
}

void RecvFlow::setAssociatedSendFlow(SendFlow* flow)
{
    // Retaining first keeps the object alive when the same flow is set again.
    retainIfSet(flow);
    releaseIfSet(m_associated);
    m_associated = flow;
}

bool RecvFlow::accept(uint32_t capacity, uintptr_t userContext, int32_t mode)
{
    // An offer is answered once: both accept and close clear this flag, so a later accept fails.
    if (!(m_flags & kAwaitingAcceptance))
        return false;
    m_flags = uint8_t((m_flags & ~kAwaitingAcceptance) | kAccepted);
    m_capacity = capacity;
    setUserContext(userContext);
    m_mode = mode;
    return true;
}

bool RecvFlow::setMode(int32_t mode)
{
    if (!(m_flags & kAccepted))
        return false;
    if (mode != m_mode) {
        m_mode = mode;
        // Stored fragments may be deliverable under the new mode. Posting an event keeps the
        // listener from being called inside setMode.
        instance()->postEvent(kEventRecvFlowDelivery, this, true);
    }
    return true;
}

void RecvFlow::close()
{
    if (m_flags & kRefused)
        return;
    const bool wasOffered = m_flags & kAwaitingAcceptance;
    m_flags = uint8_t((m_flags & ~(kAccepted | kAwaitingAcceptance)) | kRefused);
    m_exceptionCode = 0;
    // A flow closed while still offered starts no timer; writeAcknowledgement puts the exception
    // in front of its acknowledgement instead.
    if (!(m_flags & kComplete) && !wasOffered && session() && session()->isOpen())
        startExceptionReports();
}

void RecvFlow::startExceptionReports()
{
    // Cleared so that only data arriving from now on stops the timer. Such data schedules an
    // acknowledgement, and that carries the exception itself.
    m_flags &= uint8_t(~kDataWhileRefused);
    if (!m_exceptionTimer)
        m_exceptionTimer = instance()->addTimer(0, 0, &RecvFlow::onExceptionTimer, this, true);
}

void RecvFlow::onExceptionTimer(Timer* timer, uint32_t, RefObject* context)
{
    auto* flow = static_cast<RecvFlow*>(context);
    Session* session = flow->session();
    if (!session->isOpen() || (flow->m_flags & (kComplete | kDataWhileRefused))) {
        // The field is cleared along with the timer, so startExceptionReports can tell that none
        // is running.
        flow->m_exceptionTimer = nullptr;
        timer->cancel();
        return;
    }
    uint8_t report[2 * kMaxVluBytes];
    uint32_t length = encodeVlu(flow->m_flowId, report);
    length += encodeVlu(flow->m_exceptionCode, report + length);
    session->queueChunk(kChunkFlowException, report, length);
    session->armRetransmission();
    timer->rescheduleIn(2 * session->erto());
}

void RecvFlow::onFragment(uint8_t flags, uint64_t sequence, uint64_t forwardSequence, const uint8_t* data,
                          uint32_t length)
{
    Session* owner = session();
    // The listener is called further down and may cause other references to be dropped; this one
    // keeps the flow alive to the end.
    retain();
    // An acknowledgement is urgent when there are gaps or when the last one offered fewer than 2
    // blocks, since the sender may then be waiting for space.
    bool urgent = m_received.rangeCount() > 0 || m_lastAdvertised < 2;
    // Such a fragment carries no data to record; its sequence is passed through forwardSequence.
    // An abandoned fragment that is also final is recorded, because it marks the end.
    const bool abandonedOnly = (flags & (UserData::kAbandoned | UserData::kFinal)) == UserData::kAbandoned;
    bool completed = false;
    uint64_t completedFirst = 0;
    if ((m_flags & kFinalSeen) && sequence > m_finalSequence) {
        release();
        return;
    }
    // A duplicate is acknowledged at once, since the sender has evidently not heard that it
    // arrived.
    if (sequence <= m_cumulative || m_received.contains(sequence)) {
        urgent = true;
    } else if (!abandonedOnly) {
        // Recorded before the acceptance test, so offered and refused flows also acknowledge what
        // reaches them.
        m_received.add(sequence);
        recordSample(length, 1, 0, instance()->now());
        if (m_flags & kAccepted) {
            if (!owner->mayBuffer(length)) {
                // Past the session's buffered-bytes cap: this flow is
                // refused, and its data is acknowledged, not stored.
                close();
            } else {
                store(flags, sequence, data, length, &completed, &completedFirst);
            }
        }
    }
    if (forwardSequence > m_cumulative) {
        // What the far end gave up on in between counts against delivery.
        RangeSet skipped;
        // With m_cumulative 10, 13 received and a forward sequence of 15, the skipped set is 11,
        // 12, 14 and 15: four losses.
        skipped.addRange(m_cumulative + 1, forwardSequence);
        skipped.removeAll(&m_received);
        if (!skipped.isEmpty())
            recordSample(0, 0, skipped.valueCount(), instance()->now());
        m_cumulative = forwardSequence;
        m_received.removeRange(0, m_cumulative);
    }
    while (const ValueRange* first = m_received.firstRange()) {
        // With m_cumulative 10 and ranges 11-12 and 14-14, it moves to 12 and stops there; 14
        // waits for 13.
        if (first->start != m_cumulative + 1)
            break;
        m_cumulative = first->end;
        m_received.removeRange(first->start, first->end);
    }
    if ((flags & UserData::kFinal) && !(m_flags & kFinalSeen)) {
        m_flags |= kFinalSeen;
        m_finalSequence = sequence;
        urgent = true;
    }
    // Everything up to the final sequence has arrived or been given up. The flow stays with the
    // session for kLinger, so late repeats are still acknowledged.
    if (m_received.isEmpty() && (m_flags & kFinalSeen) && !(m_flags & kComplete) && m_cumulative >= m_finalSequence) {
        m_flags |= kComplete;
        owner->dropUser();
        instance()->addTimer(kLinger, 0, &RecvFlow::onLingerEnd, this, true);
    }
    // Runs after m_cumulative has moved, because delivery in order and the discarding of broken
    // runs both depend on it.
    if (m_flags & kAccepted)
        deliveryPass(completed, completedFirst);
    if (m_flags & kRefused)
        m_flags |= kDataWhileRefused;
    if (m_received.rangeCount() > 0 || !(m_flags & kAccepted))
        urgent = true;
    owner->scheduleAcknowledgement(this, urgent);
    release();
}

void RecvFlow::onLingerEnd(Timer*, uint32_t, RefObject* context)
{
    auto* flow = static_cast<RecvFlow*>(context);
    flow->session()->removeRecvFlow(flow);
}

void RecvFlow::store(uint8_t flags, uint64_t sequence, const uint8_t* data, uint32_t length, bool* completed,
                     uint64_t* completedFirst)
{
    uint8_t fragmentFlags = (flags & UserData::kFinal) ? RecvFragment::kFinal : 0;
    const uint8_t control = flags & UserData::kFragmentMask;
    // Marked as a whole message, an abandoned fragment never joins its neighbours; deliver removes
    // it without telling the listener.
    if (flags & UserData::kAbandoned)
        fragmentFlags |= RecvFragment::kAbandoned | RecvFragment::kFirst | RecvFragment::kLast;
    else if (control == UserData::kWhole)
        fragmentFlags |= RecvFragment::kFirst | RecvFragment::kLast;
    else if (control == UserData::kFirst)
        fragmentFlags |= RecvFragment::kFirst;
    else if (control == UserData::kLast)
        fragmentFlags |= RecvFragment::kLast;
    auto* fragment = new RecvFragment(sequence, fragmentFlags);
    const bool kept = (!length || fragment->data.appendBytes(data, length)) && m_store.put(sequence, fragment);
    fragment->release();
    if (!kept)
        return;
    // Both counts rise here and fall together in discard; changing one alone would skew the
    // advertised space or the session's cap.
    m_buffered += length;
    session()->adjustBuffered(int64_t(length));
    // The message this fragment may have completed: walk back to its first.
    uint64_t first = sequence;
    // If 7 is a first, 9 a last and 8 arrives between them, the walk goes from 8 to 7 and
    // messageAt then finds the end at 9. The test for 0 keeps the unsigned sequence from wrapping.
    while (!(fragmentIn(m_store, first)->flags & RecvFragment::kFirst)) {
        if (first == 0 || !fragmentIn(m_store, first - 1))
            return;
        --first;
    }
    uint64_t last = 0;
    uint32_t count = 0;
    if (messageAt(first, &last, &count)) {
        *completed = true;
        *completedFirst = first;
    }
}

// Succeeds only for an unbroken run from a first fragment to a last one; a gap or another first
// ends the search. The outputs are written only on success.
bool RecvFlow::messageAt(uint64_t first, uint64_t* last, uint32_t* count) const
{
    const RecvFragment* fragment = fragmentIn(m_store, first);
    if (!fragment || !(fragment->flags & RecvFragment::kFirst))
        return false;
    uint64_t at = first;
    uint32_t fragments = 1;
    while (!(fragment->flags & RecvFragment::kLast)) {
        fragment = fragmentIn(m_store, ++at);
        if (!fragment || (fragment->flags & RecvFragment::kFirst))
            return false;
        ++fragments;
    }
    *last = at;
    *count = fragments;
    return true;
}

void RecvFlow::deliveryPass(bool tryCompleted, uint64_t completedFirst)
{
    retain();
    for (;;) {
        // Tested again each round, because the listener called by deliver may change the mode or
        // close the flow.
        if (m_mode == kHold || !(m_flags & kAccepted) || m_store.count() == 0)
            break;
        uint64_t head = 0;
        // Stops at the first key visited, which relies on the map going through its keys in
        // ascending order.
        m_store.forEach([&](uint64_t key, RefObject*) {
            head = key;
            return false;
        });
        uint64_t last = 0;
        uint32_t count = 0;
        // In order, a message waits until everything before it has arrived or been given up;
        // kWhenComplete does not wait.
        if (messageAt(head, &last, &count) && (head <= m_cumulative || m_mode == kWhenComplete)) {
            deliver(head, last, count);
            continue;
        }
        // A run whose beginning or continuation was skipped never completes.
        uint64_t runEnd = head;
        while (!(fragmentIn(m_store, runEnd)->flags & RecvFragment::kLast)) {
            const RecvFragment* next = fragmentIn(m_store, runEnd + 1);
            if (!next || (next->flags & RecvFragment::kFirst))
                break;
            ++runEnd;
        }
        // Either the missing beginning or the missing next fragment lies at or below m_cumulative
        // and will not come. With 5 (a first) and 6 stored, 7 given up and m_cumulative 7, the run
        // 5-6 is discarded.
        const bool headless = !(fragmentIn(m_store, head)->flags & RecvFragment::kFirst) && head <= m_cumulative;
        if (headless || runEnd < m_cumulative) {
            discard(head, runEnd);
            continue;
        }
        break;
    }
    // Reaches a message that completed behind an unfinished head. messageAt is asked again because
    // the loop may already have delivered it.
    if (tryCompleted && m_mode == kWhenComplete && (m_flags & kAccepted)) {
        uint64_t last = 0;
        uint32_t count = 0;
        if (messageAt(completedFirst, &last, &count))
            deliver(completedFirst, last, count);
    }
    finishIfDone();
    release();
}

void RecvFlow::deliver(uint64_t first, uint64_t last, uint32_t count)
{
    ByteBuffer& assembly = instance()->reassemblyBuffer();
    bool whole = true;
    uint64_t total = 0;
    for (uint64_t at = first; at <= last; ++at) {
        const RecvFragment* fragment = fragmentIn(m_store, at);
        whole = whole && !(fragment->flags & RecvFragment::kAbandoned);
        total += fragment->data.length();
    }
    // A message of one fragment is passed on without a copy; the extra reference keeps its data
    // after discard takes it out of the store.
    RecvFragment* single = count == 1 ? fragmentIn(m_store, first) : nullptr;
    if (single)
        single->retain();
    const bool assembled = whole && !single && assembly.setLength(0);
    for (uint64_t at = first; at <= last; ++at) {
        const RecvFragment* fragment = fragmentIn(m_store, at);
        if (assembled)
            whole = assembly.appendBytes(fragment->data.data(), fragment->data.length()) && whole;
        // Fragments leave the store before the listener runs, so a nested delivery pass cannot
        // hand over the same message twice.
        discard(at, at);
    }
    // The bytes are good only during the call: the fragment is released afterwards, and the
    // instance's assembly buffer serves the next message.
    if (whole && single)
        listener()->onMessage(this, userContext(), single->data.data(), single->data.length(), first, 1);
    else if (whole && assembled && assembly.length() == total)
        listener()->onMessage(this, userContext(), assembly.data(), assembly.length(), first, count);
    releaseIfSet(single);
}

void RecvFlow::discard(uint64_t first, uint64_t last)
{
    for (uint64_t at = first; at <= last; ++at) {
        const RecvFragment* fragment = fragmentIn(m_store, at);
        if (!fragment)
            continue;
        m_buffered -= fragment->data.length();
        session()->adjustBuffered(-int64_t(fragment->data.length()));
        m_store.remove(at);
    }
}

void RecvFlow::finishIfDone()
{
    // close clears kAccepted, so the listener hears of the end once; with kComplete set it also
    // starts no exception reports.
    if ((m_flags & kAccepted) && (m_flags & kComplete) && m_store.count() == 0) {
        close();
        listener()->onFlowFinished(this, userContext(), false);
    }
}

void RecvFlow::deferredDelivery()
{
    const uint64_t before = m_buffered;
    deliveryPass(false, 0);
    // Fewer buffered bytes mean more space to advertise, which the sender should learn without
    // waiting for new data.
    if (m_buffered != before)
        session()->scheduleAcknowledgement(this, true);
}

void RecvFlow::sessionClosed()
{
    if (!(m_flags & kAccepted))
        return;
    close();
    listener()->onFlowFinished(this, userContext(), true);
}

uint64_t RecvFlow::advertisedBlocks() const
{
    const uint64_t capacity = m_capacity > kLargeCapacity ? kMaxAdvertisedBlocks : (uint64_t(m_capacity) + 1023) / kBlock;
    const uint64_t used = m_buffered / kBlock;
    if (capacity > used)
        return capacity - used;
    // A full flow still offers one block, so a fragment that completes a stored message can arrive
    // and free space. A held flow, or one of capacity 0, offers none.
    return capacity != 0 && m_mode != kHold ? 1 : 0;
}

bool RecvFlow::writeAcknowledgement(PacketBuffer* packet)
{
    const uint32_t start = packet->length();
    // A flow neither accepted nor complete sends its exception first. If either chunk does not
    // fit, rolling back to start removes both.
    if (!(m_flags & (kAccepted | kComplete))) {
        if (!packet->beginChunk(kChunkFlowException) || !packet->appendVluToChunk(m_flowId) ||
            !packet->appendVluToChunk(m_exceptionCode)) {
            packet->rollBackTo(start);
            return false;
        }
    }
    const uint64_t advertised = advertisedBlocks();
    if (!packet->beginChunk(kChunkAckRanges) ||
        !writeAckRangesHeader({m_flowId, advertised, m_cumulative, {}}, packet)) {
        packet->rollBackTo(start);
        return false;
    }
    // onFragment reads this to decide whether the next acknowledgement is urgent.
    m_lastAdvertised = uint32_t(advertised);
    uint64_t previousEnd = m_cumulative;
    m_received.forEachRange([&](uint64_t low, uint64_t high) {
        const uint32_t before = packet->length();
        // With m_cumulative 10 and 13-15 received, the pair is 1 and 2: a gap of two and a run of
        // three, each less one. The first range cannot start at m_cumulative + 1, as onFragment
        // folds that in, so the subtraction does not wrap.
        if (!packet->appendVluToChunk(low - previousEnd - 2) || !packet->appendVluToChunk(high - low)) {
            // A range that does not fit whole is taken out and the walk ends; the acknowledgement
            // still goes out with the ranges before it.
            packet->rollBackTo(before);
            return false;
        }
        previousEnd = high;
        return true;
    });
    return true;
}

} // namespace coreplayer::rtmfp
