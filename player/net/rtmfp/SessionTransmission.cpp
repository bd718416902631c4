// What an open session puts in each packet and when: its send flows served
// in turns by priority within the congestion window, the acknowledgements
// it owes, data in flight and its losses, the window's slow start and
// avoidance, the retransmission timer, and the time-critical windows; and
// the user data it receives, handed to its receive flows.

#include <algorithm>

#include "player/net/rtmfp/ChunkCodec.h"
#include "player/net/rtmfp/FlowListener.h"
#include "player/net/rtmfp/RecvFlow.h"
#include "player/net/rtmfp/RtmfpInstance.h"
#include "player/net/rtmfp/SendFlow.h"
#include "player/net/rtmfp/SendFragment.h"
#include "player/net/rtmfp/Session.h"
#include "player/net/rtmfp/SignatureCodec.h"
#include "player/net/rtmfp/base/Timer.h"
#include "player/net/rtmfp/base/Vlu.h"

namespace coreplayer::rtmfp {
namespace {

constexpr uint64_t kMetadataOption = 0;
constexpr uint64_t kReturnAssociationOption = 10;
// An unknown option numbered up to this one makes openRecvFlow refuse the flow, while a higher
// one, say 9000, is passed over.
constexpr uint64_t kLastMustUnderstand = 8191;
// Bounds the growth of the window in one updateWindow call; the loss branch there doesn't use it.
constexpr uint64_t kLossIncreaseCap = 1500;

// A sixteenth of the window, kept between 64 and limit: with limit 4800, a window of 32000 gives
// 2000 and one of 160000 gives 4800. The floor also keeps takeSteps from dividing by zero.
uint64_t stepOf(uint64_t window, uint64_t limit) { return std::max<uint64_t>(64, std::min(window / 16, limit)); }

// Whole steps taken out of the accumulator, at increase each.
uint64_t takeSteps(uint64_t* accumulator, uint64_t step, uint64_t increase)
{
    // With 5000 accumulated, a step of 2000 and an increase of 48, two steps return 96 and 1000
    // stays for the next call.
    const uint64_t steps = *accumulator / step;
    *accumulator -= steps * step;
    return steps * increase;
}

} // namespace

uint64_t Session::addSendFlow(SendFlow* flow)
{
    const uint64_t id = m_nextSendFlowId++;
    m_sendFlows.put(id, flow);
    return id;
}

void Session::removeSendFlow(SendFlow* flow)
{
    for (SlotList& queue : m_queues) {
        const int32_t at = queue.find(flow);
        if (at >= 0)
            queue.remove(at);
    }
    // Forgotten so that followsLastWritten can't match a later flow allocated at the same address.
    if (m_lastWrittenFlow == flow)
        m_lastWrittenFlow = nullptr;
    m_sendFlows.remove(flow->flowId());
}

RecvFlow* Session::recvFlow(uint64_t flowId) const { return static_cast<RecvFlow*>(m_recvFlows.get(flowId)); }

void Session::removeRecvFlow(RecvFlow* flow)
{
    const int32_t at = m_ackList.find(flow);
    if (at >= 0)
        m_ackList.remove(at);
    // The id may belong to another flow, as when openRecvFlow fails to enter a new one, and that
    // entry must stay.
    if (m_recvFlows.get(flow->flowId()) == flow)
        m_recvFlows.remove(flow->flowId());
}

bool Session::mayBuffer(uint32_t length) const
{
    return m_recvBuffered + length <= m_instance->limits().maxRecvBufferedBytes;
}

// The priority indexes m_queues unchecked, so it must be 0 to 7. A flow is queued once, even while
// the window is full; processAcknowledgements registers the queues again later.
void Session::flowReady(SendFlow* flow, int32_t priority)
{
    if (m_queues[priority].find(flow) < 0)
        m_queues[priority].append(flow);
    if (m_inFlightWeight < m_window || (m_flags & kOneBeyondWindow))
        registerQueues();
}

void Session::registerQueues()
{
    for (int32_t priority = 7; priority >= 0; --priority) {
        if (m_queues[priority].count() > 0)
            m_instance->queueSession(this, priority, m_interface);
    }
}

// A null flow adds nothing and only presses for what is already listed, as onAckDelay does.
// Urgency lasts until writeAcknowledgements has emptied the list, so flows added meanwhile don't
// wait for the timer.
void Session::scheduleAcknowledgement(RecvFlow* flow, bool urgent)
{
    if (flow && m_ackList.find(flow) < 0)
        m_ackList.append(flow);
    if (urgent)
        m_flags |= kAckUrgent;
    if (m_ackList.count() == 0)
        return;
    m_flags |= kAckPending;
    if (m_flags & kAckUrgent) {
        m_instance->queueSession(this, 3, m_interface);
        return;
    }
    if (!m_ackTimer) {
        // Set one tick back so that a timer firing exactly on time, or one tick early, passes the
        // age test in onAckDelay.
        m_lastAckTime = m_instance->now() - 1;
        startTimer(&m_ackTimer, kAckDelay, 0, &Session::onAckDelay);
    }
}

void Session::onAckDelay(Timer*, uint32_t now, RefObject* context)
{
    auto* session = static_cast<Session*>(context);
    session->m_ackTimer = nullptr;
    if (!session->isOpen())
        return;
    // Acknowledgements written since the timer started moved m_lastAckTime but left some flows
    // listed, so only the rest of the delay is waited out.
    if (now - session->m_lastAckTime < kAckDelay) {
        session->startTimer(&session->m_ackTimer, session->m_lastAckTime + kAckDelay - now, 0, &Session::onAckDelay);
        return;
    }
    session->scheduleAcknowledgement(nullptr, true);
}

void Session::addInFlight(SendFragment* fragment)
{
    // Appending keeps the list in sending order, which processAcknowledgements needs to stop at
    // the first fragment beyond the highest acknowledged packet.
    fragment->inFlightHandle = m_inFlight.append(fragment);
    m_inFlightWeight += fragment->weight();
}

// Does nothing for a fragment not in flight, so its weight is subtracted once. The weight must not
// change between addInFlight and here, or the total drifts.
void Session::removeInFlight(SendFragment* fragment)
{
    if (!fragment->inFlight())
        return;
    m_inFlight.remove(fragment->inFlightHandle);
    fragment->inFlightHandle = -1;
    m_inFlightWeight -= fragment->weight();
}

// True only within one packet, since emit clears m_lastWrittenFlow at the start of each.
bool Session::followsLastWritten(const SendFlow* flow, uint64_t sequence) const
{
    return m_lastWrittenFlow == flow && m_lastWrittenSequence + 1 == sequence;
}

void Session::noteWritten(const SendFlow* flow, uint64_t sequence)
{
    m_lastWrittenFlow = flow;
    m_lastWrittenSequence = sequence;
}

void Session::recordTimeCriticalSend()
{
    PacketBuffer& packet = m_instance->packet();
    packet.setFlags(uint8_t(packet.flags() | PacketBuffer::kTimeCritical));
    m_lastSentTimeCritical = m_instance->now();
    // Later sends only move m_lastSentTimeCritical; the running timer finds that in
    // closeWindowIfDue. The instance thus counts each opening once, matched by one closing.
    if (!m_sentWindowOpen) {
        m_sentWindowOpen = true;
        m_instance->countTimeCriticalWindow(true, true);
        startTimer(&m_sentWindowTimer, kTimeCriticalWindow, 0, &Session::onSentWindowEnd);
    }
}

void Session::onSentWindowEnd(Timer*, uint32_t now, RefObject* context)
{
    auto* session = static_cast<Session*>(context);
    session->m_sentWindowTimer = nullptr;
    session->closeWindowIfDue(true, now);
}

void Session::onReceivedWindowEnd(Timer*, uint32_t now, RefObject* context)
{
    auto* session = static_cast<Session*>(context);
    session->m_receivedWindowTimer = nullptr;
    session->closeWindowIfDue(false, now);
}

// A window closes 800 ms after its last time-critical packet.
void Session::closeWindowIfDue(bool sent, uint32_t now)
{
    bool& open = sent ? m_sentWindowOpen : m_receivedWindowOpen;
    const uint32_t last = sent ? m_lastSentTimeCritical : m_lastReceivedTimeCritical;
    if (!open)
        return;
    // If the window opened at 1000 and the last packet went at 1500, the timer at 1800 sees an age
    // of 300 and restarts for 500. A session no longer open skips the wait, so the instance's
    // count is given back.
    if (now - last < kTimeCriticalWindow && isOpen()) {
        startTimer(sent ? &m_sentWindowTimer : &m_receivedWindowTimer, last + kTimeCriticalWindow - now, 0,
                   sent ? &Session::onSentWindowEnd : &Session::onReceivedWindowEnd);
        return;
    }
    open = false;
    m_instance->countTimeCriticalWindow(sent, false);
}

void Session::noteReceivedFlags(uint8_t flags, uint32_t now)
{
    if (flags & PacketBuffer::kTimeCritical) {
        m_lastReceivedTimeCritical = now;
        if (!m_receivedWindowOpen) {
            m_receivedWindowOpen = true;
            m_instance->countTimeCriticalWindow(false, true);
            startTimer(&m_receivedWindowTimer, kTimeCriticalWindow, 0, &Session::onReceivedWindowEnd);
        }
    }
    if (flags & PacketBuffer::kTimeCriticalReverse) {
        m_lastTcr = now;
        m_tcrSeen = true;
    } else if (m_tcrSeen && now - m_lastTcr > 1600) {
        // Holds the age at 1600, well past the window tested in isHindered, because the 32-bit
        // clock would otherwise wrap and make an old mark look recent.
        m_lastTcr = now - 1600;
    }
}

// The sender count belongs to the instance, so time-critical sending in another session also holds
// back the growth of this one's window.
bool Session::isHindered() const
{
    const uint32_t now = m_instance->now();
    return m_sentWindowOpen || m_instance->timeCriticalSenders() > 0 ||
           (m_tcrSeen && now - m_lastTcr < kTimeCriticalWindow);
}

bool Session::sendsTimeCriticalReverse() const
{
    const int32_t receiving = m_instance->timeCriticalReceivers();
    // With a single receiving window counted, a session that is itself sending time-critical data
    // doesn't ask the far end to slow down; with two or more it does.
    return receiving > 1 || (receiving == 1 && !m_sentWindowOpen);
}

// Builds and sends at most one packet. Any packet written yields kSentAndMore without a look at
// the queues, so it takes a further call that writes nothing to learn that the work is done.
int32_t Session::emit(int32_t interfaceHandle, int32_t priority)
{
    if (!isOpen()) {
        m_queues[priority].clear();
        return kNothingSent;
    }
    if (interfaceHandle != m_interface)
        return kNothingSent;
    // Keeps the session alive through the calls into its flows, which might drop the last other
    // reference.
    retain();
    m_instance->beginPacket(PacketBuffer::kSessionChunkArea, false);
    m_lastWrittenFlow = nullptr;
    // Read before writing, since writeAcknowledgements clears the flag. Urgent acknowledgements
    // get the packet's room first and may go alone; others only ride behind data.
    const bool acknowledgementsFirst = m_flags & kAckUrgent;
    bool wrote = acknowledgementsFirst && writeAcknowledgements();
    const bool wroteData = writeData(priority);
    if (wroteData) {
        armRetransmission();
        if (!acknowledgementsFirst)
            writeAcknowledgements();
    }
    wrote = wrote || wroteData;
    if (wrote) {
        stampHeader();
        if (m_instance->finishPacket(m_crypto, m_farSessionId))
            m_instance->sendPacket(m_farAddress, m_interface);
    }
    release();
    return wrote ? kSentAndMore : kNothingSent;
}

bool Session::writeAcknowledgements()
{
    PacketBuffer& packet = m_instance->packet();
    bool wrote = false;
    while (m_ackList.count() > 0) {
        auto* flow = static_cast<RecvFlow*>(m_ackList.firstValue());
        // A flow that doesn't fit stays at the head of the list, and the flags stay set, for the
        // next packet.
        if (!flow->writeAcknowledgement(&packet))
            break;
        wrote = true;
        m_ackList.removeFirst();
    }
    m_lastAckTime = m_instance->now();
    if (m_ackList.count() == 0) {
        m_flags &= ~(kAckUrgent | kAckPending);
        m_dataAwaitingAck = false;
        stopTimer(&m_ackTimer);
    }
    return wrote;
}

int32_t Session::writeData(int32_t priority)
{
    // The test looks at the weight before sending, so the last packet admitted may carry the
    // flight past the window.
    if (!(m_inFlightWeight < m_window || (m_flags & kOneBeyondWindow)) || m_burst > kMaxBurst)
        return false;
    SlotList& queue = m_queues[priority];
    const uint32_t now = m_instance->now();
    // The packet's number, given back when nothing is written.
    ++m_dataPacketCounter;
    for (int32_t handle = queue.next(0); handle > 0;) {
        // Taken now because the current entry may be removed below.
        const int32_t next = queue.next(handle);
        auto* flow = static_cast<SendFlow*>(queue.valueAt(handle));
        const int32_t written = flow->transmit(now);
        // An idle flow leaves the queue and returns through flowReady.
        if (written == SendFlow::kNothingToSend) {
            queue.remove(handle);
            handle = next;
            continue;
        }
        // The flow keeps its place and so has the first turn in the next packet.
        if (written == SendFlow::kPacketFull)
            break;
        // Looked up again, as transmit may have changed the queue. Moving to the back gives flows
        // of equal priority their turns.
        const int32_t at = queue.find(flow);
        if (at >= 0)
            queue.moveToBack(at);
        ++m_burst;
        m_flags &= ~kOneBeyondWindow;
        return true;
    }
    --m_dataPacketCounter;
    return false;
}

// False means the chunk can't be read; one for a flow already gone is ignored and counts as
// handled.
bool Session::handleAcknowledgement(const PacketBuffer::Chunk& chunk, uint64_t* highest)
{
    Acknowledgement ack;
    if (!readAcknowledgement(chunk.payload, chunk.length, &ack))
        return false;
    auto* flow = static_cast<SendFlow*>(m_sendFlows.get(ack.flowId));
    if (!flow)
        return true;
    // Blocks are 1024 bytes, so 3 become 3072; a count too large for the shift becomes the maximum
    // instead of wrapping.
    const uint64_t bytes = ack.bufferBlocks > (UINT64_MAX >> 10) ? UINT64_MAX : ack.bufferBlocks << 10;
    return flow->onAcknowledgement(chunk.type, bytes, ack.cumulative, ack.rest.data, ack.rest.length, highest);
}

// Call after the flows have taken in their acknowledgements, with the flight's weight from before.
// Whatever is still in flight up to highest was passed over: if packet 5 is missing while three
// successive calls report 6, 7 and 8, the third call declares it lost.
void Session::processAcknowledgements(uint64_t highest, uint64_t weightBefore)
{
    bool counted = false, lost = false;
    for (int32_t handle = m_inFlight.next(0); handle > 0;) {
        const int32_t next = m_inFlight.next(handle);
        auto* fragment = static_cast<SendFragment*>(m_inFlight.valueAt(handle));
        if (fragment->dataPacket > highest)
            break;
        counted = true;
        if (++fragment->negativeAcknowledgements >= 3) {
            removeInFlight(fragment);
            fragment->flow->fragmentLost(fragment);
            lost = true;
        }
        handle = next;
    }
    if (lost) {
        // The reduced window may be smaller than what is in flight, so one data packet is let
        // through regardless; writeData uses up the allowance.
        m_flags |= kOneBeyondWindow;
        updateWindow(true, weightBefore);
    } else if (!counted) {
        // Fragments passed over once or twice leave the window as it is, neither grown nor cut.
        updateWindow(false, weightBefore);
    }
    registerQueues();
    if (m_inFlight.count() > 0)
        armRetransmission();
}

void Session::updateWindow(bool lost, uint64_t weightBefore)
{
    const bool hindered = isHindered();
    if (lost) {
        // A flight of 80000 falls to 70000 while this session sends time-critical data, or if it
        // is large and unhindered, and otherwise to 40000.
        uint64_t threshold = (m_sentWindowOpen || (weightBefore >= kLargeFlight && !hindered)) ? weightBefore * 7 / 8
                                                                                                 : weightBefore / 2;
        threshold = std::max<uint64_t>(threshold, kMinimumWindow);
        m_threshold = threshold;
        m_window = threshold;
        m_acknowledgedBytes = 0;
        return;
    }
    const uint64_t window = m_window;
    const uint64_t acknowledged = weightBefore > m_inFlightWeight ? weightBefore - m_inFlightWeight : 0;
    // A flight that didn't fill the window proves nothing about a larger one, so there is no
    // growth; when hindered, a window with much unused room shrinks by one byte per call.
    if (weightBefore < window) {
        if (window > weightBefore + kMinimumWindow && hindered)
            m_window = window - 1;
        return;
    }
    uint64_t increase = 0;
    // Slow start: the window grows by all that was acknowledged, up to the cap below.
    if (!hindered && window < m_threshold) {
        increase = acknowledged;
    } else if (!hindered) {
        m_acknowledgedBytes += acknowledged;
        increase = takeSteps(&m_acknowledgedBytes, stepOf(window, 4800), 48);
    } else if (window < m_threshold && m_sentWindowOpen) {
        // Slow start at a quarter of the pace: 4000 acknowledged bytes add 1001.
        increase = acknowledged / 4 + 1;
    } else {
        // The smaller limit matters once the window passes 38400: at 96000, the time-critical
        // sender gains 24 per 2400 acknowledged bytes, the others 24 per 4800.
        const uint64_t limit = window >= m_threshold && m_sentWindowOpen ? 2400 : 4800;
        m_acknowledgedBytes += acknowledged;
        increase = takeSteps(&m_acknowledgedBytes, stepOf(window, limit), 24);
    }
    m_window = std::max<uint64_t>(window + std::min(increase, kLossIncreaseCap), kMinimumWindow);
}

void Session::loseAllInFlight()
{
    while (m_inFlight.count() > 0) {
        auto* fragment = static_cast<SendFragment*>(m_inFlight.firstValue());
        // Held because leaving the list or fragmentLost may drop the last reference. Removal comes
        // first, so the loop always advances.
        fragment->retain();
        removeInFlight(fragment);
        fragment->flow->fragmentLost(fragment);
        fragment->release();
    }
}

bool Session::handleUserData(const UserData& data, const SocketAddress&)
{
    if (!isOpen())
        return true;
    // Rejected because the subtraction below would wrap; sequence 10 with offset 3 gives 7.
    if (data.forwardOffset > data.sequence)
        return false;
    RecvFlow* flow = recvFlow(data.flowId);
    if (!flow)
        flow = openRecvFlow(data);
    if (!flow)
        return true;
    flow->onFragment(data.flags, data.sequence, data.sequence - data.forwardOffset, data.data.data,
                     data.data.length);
    return true;
}

// Creates a flow even when refusing, then closes it, so that the far end gets an answer. Returns
// null only if the flow can't be entered in the table.
RecvFlow* Session::openRecvFlow(const UserData& data)
{
    bool refuse = false;
    ByteView metadata;
    uint64_t association = 0;
    bool associated = false;
    const uint8_t* at = data.options.data;
    const uint8_t* end = at + data.options.length;
    while (at < end) {
        uint32_t length = 0;
        const uint32_t used = decodeVluLength(at, &length, end);
        // A zero length ends the options, as does one that can't be decoded.
        if (!used || length == 0)
            break;
        const uint8_t* option = at + used;
        uint64_t type = 0;
        const uint32_t typeLength = decodeVlu(option, &type, option + length);
        if (!typeLength)
            break;
        const ByteView value{option + typeLength, length - typeLength};
        if (type == kMetadataOption) {
            metadata = value;
        } else if (type == kReturnAssociationOption) {
            associated = decodeVlu(value.data, &association, value.data + value.length) != 0;
            refuse = refuse || !associated;
        } else if (type <= kLastMustUnderstand) {
            refuse = true;
        }
        at = option + length;
    }
    RefObject* signature = nullptr;
    // A refusal already decided skips decoding, leaving signature null; without metadata the flow
    // isn't recognised either.
    const bool recognised =
        !refuse && metadata.length && m_instance->signatureCodec()->decode(metadata.data, metadata.length, &signature);
    uint64_t groupNumber = 0;
    // No group host exists yet: a flow of a group is refused.
    if (recognised && m_instance->signatureCodec()->groupReference(signature, &groupNumber))
        refuse = true;
    FlowListener* listener = nullptr;
    if (associated) {
        auto* sender = static_cast<SendFlow*>(m_sendFlows.get(association));
        if (sender && sender->isOpen())
            listener = sender->listener();
        else
            refuse = true;
    }
    // Past the cap on open receive flows the far end hears a refusal.
    if (uint32_t(m_recvFlows.count()) >= m_instance->limits().maxRecvFlows)
        refuse = true;
    auto* flow = new RecvFlow(m_instance, this, data.flowId, recognised ? signature : nullptr);
    // The flow wasn't given this signature, so it is released here.
    if (signature && !recognised)
        m_instance->signatureCodec()->release(signature);
    if (listener)
        flow->setListener(listener);
    if (associated && listener)
        flow->setAssociatedSendFlow(static_cast<SendFlow*>(m_sendFlows.get(association)));
    const bool entered = m_recvFlows.put(data.flowId, flow);
    // Drops the creating reference; the table's own keeps the flow alive for the steps below.
    flow->release();
    if (!entered)
        return nullptr;
    addUser();
    if (refuse || !recognised) {
        flow->close();
    } else {
        flow->listener()->onIncomingFlow(flow);
        // Still awaiting acceptance after the listener's call means nobody took the flow.
        if (flow->flags() & RecvFlow::kAwaitingAcceptance)
            flow->close();
    }
    scheduleAcknowledgement(flow, true);
    return flow;
}

} // namespace coreplayer::rtmfp
