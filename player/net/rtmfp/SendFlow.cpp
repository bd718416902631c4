#include "player/net/rtmfp/SendFlow.h"

#include "player/net/rtmfp/CryptoAdapter.h"
#include "player/net/rtmfp/FlowListener.h"
#include "player/net/rtmfp/RtmfpInstance.h"
#include "player/net/rtmfp/Session.h"
#include "player/net/rtmfp/base/SocketAddress.h"
#include "player/net/rtmfp/ChunkCodec.h"
#include "player/net/rtmfp/PacketBuffer.h"
#include "player/net/rtmfp/base/Timer.h"
#include "player/net/rtmfp/base/Vlu.h"

namespace coreplayer::rtmfp {
namespace {

constexpr uint64_t kMetadataOption = 0;
constexpr uint64_t kReturnAssociationOption = 10;

bool listHolds(const SlotList& addresses, const SocketAddress& address)
{
    for (int32_t handle = addresses.next(0); handle > 0; handle = addresses.next(handle)) {
        if (static_cast<const SocketAddress*>(addresses.valueAt(handle))->equals(&address))
            return true;
    }
    return false;
}

} // namespace

SendFlow::SendFlow(RtmfpInstance* instance, uintptr_t userContext, const uint8_t* discriminator,
                   uint32_t discriminatorLength, uint32_t sendBufferLimit, int32_t priority)
    : Flow(instance, userContext),
      m_candidates(&retainIfSet, &releaseSlotValue),
      m_tried(&lessByIdentity, &equalByIdentity, &retainIfSet, &releaseIfSet),
      m_sendBufferLimit(sendBufferLimit),
      m_priority(priority < 0 ? 0 : priority > 7 ? 7 : priority),
      m_queue(&retainIfSet, &releaseSlotValue)
{
    if (discriminatorLength) {
        m_target = new ByteBuffer;
        m_target->appendBytes(discriminator, discriminatorLength);
    }
}

SendFlow::~SendFlow()
{
    dropTried(nullptr);
    releaseIfSet(m_target);
    releaseIfSet(m_options);
}

bool SendFlow::setSignature(const uint8_t* bytes, uint32_t length)
{
    if (!length)
        return true;
    if (!m_options)
        m_options = new ByteBuffer;
    return appendOption(kMetadataOption, bytes, length, m_options);
}

bool SendFlow::setReturnAssociation(uint64_t recvFlowId)
{
    uint8_t value[kMaxVluBytes];
    if (!m_options)
        m_options = new ByteBuffer;
    return appendOption(kReturnAssociationOption, value, encodeVlu(recvFlowId, value), m_options);
}

bool SendFlow::openOn(Session* session)
{
    if (!session || !session->isOpen())
        return false;
    bind(session);
    return true;
}

bool SendFlow::openTowards(const SlotList* addresses, uint32_t firstDelay, uint32_t delayStep)
{
    RtmfpInstance* owner = instance();
    if (Session* open = owner->findSession(m_target, addresses); open && open->isOpen()) {
        bind(open);
        return true;
    }
    uint32_t delay = firstDelay;
    if (m_target) {
        Session* session = owner->openingSessionOf(m_target);
        if (!session) {
            session = owner->newSession();
            if (!session || !session->startAsInitiator(m_target->data(), m_target->length()))
                return false;
        }
        tryTowards(session);
        for (int32_t handle = addresses ? addresses->next(0) : 0; handle > 0; handle = addresses->next(handle)) {
            session->addCandidate(*static_cast<const SocketAddress*>(addresses->valueAt(handle)), delay);
            delay += delayStep;
        }
        return m_tried.count() > 0;
    }
    for (int32_t handle = addresses ? addresses->next(0) : 0; handle > 0; handle = addresses->next(handle)) {
        const auto& address = *static_cast<const SocketAddress*>(addresses->valueAt(handle));
        if (listHolds(m_candidates, address))
            continue;
        auto* copy = new SocketAddress;
        copy->copyFrom(&address);
        m_candidates.append(copy);
        copy->release();
        Session* session = owner->openingSessionTowards(address);
        if (!session) {
            session = owner->newSession();
            if (!session || !session->startAsInitiator(nullptr, 0))
                continue;
            session->addCandidate(address, delay);
        }
        tryTowards(session);
        delay += delayStep;
    }
    return m_tried.count() > 0;
}

bool SendFlow::tryTowards(Session* session)
{
    if (m_tried.contains(session))
        return true;
    if (!m_tried.insert(session))
        return false;
    session->addUser();
    return true;
}

bool SendFlow::concerns(Session* session) const
{
    if (m_tried.contains(session))
        return true;
    if (m_target && session->farDiscriminator() && m_target->equals(session->farDiscriminator()))
        return true;
    if (m_target && session->farCertificate() &&
        instance()->crypto()->discriminatorMatches(m_target->data(), m_target->length(), session->farCertificate()))
        return true;
    return (session->flags() & Session::kFarAddressKnown) && listHolds(m_candidates, session->farAddress());
}

void SendFlow::sessionProgressed(Session* session, Session* other, const ByteBuffer*, const SocketAddress*)
{
    if (isBound() || !isOpen() || !session || !concerns(session))
        return;
    if (other && other != session && (m_tried.contains(other) || concerns(other)) && !session->isOpen() &&
        (other->state() == Session::kKeyingSent || other->isOpen()))
        session = other;
    if (session->isOpen()) {
        bind(session);
        return;
    }
    session->retain();
    tryTowards(session);
    dropTried(session);
    session->release();
}

void SendFlow::bind(Session* session)
{
    session->retain();
    setSession(session);
    session->addUser();
    m_flowId = session->addSendFlow(this);
    dropTried(nullptr);
    m_candidates.clear();
    instance()->removeOpeningFlow(this);
    session->release();
    // A listener that asked is told the flow can take data now.
    checkWritable();
}

void SendFlow::dropTried(Session* except)
{
    SlotList tried(&retainIfSet, &releaseSlotValue);
    m_tried.copyInto(&tried);
    for (int32_t handle = tried.next(0); handle > 0; handle = tried.next(handle)) {
        auto* session = static_cast<Session*>(tried.valueAt(handle));
        if (session == except)
            continue;
        m_tried.removeExact(session);
        session->dropUser();
    }
}

void SendFlow::triedSessionClosed(Session* session)
{
    if (!m_tried.contains(session))
        return;
    session->retain();
    m_tried.removeExact(session);
    session->dropUser();
    session->release();
    if (m_tried.count() == 0 && !isBound())
        sessionGone();
}

void SendFlow::sessionGone()
{
    if (!isOpen())
        return;
    retain();
    m_flags &= uint8_t(~kOpen);
    if (!isBound()) {
        dropTried(nullptr);
        instance()->removeOpeningFlow(this);
    }
    if (m_flags & kReportSessionLoss)
        listener()->onFlowException(this, userContext(), 0);
    release();
}

void SendFlow::close()
{
    if (!isOpen())
        return;
    m_flags &= uint8_t(~kOpen);
    if (!isBound()) {
        dropTried(nullptr);
        instance()->removeOpeningFlow(this);
        return;
    }
    if (!session()->isOpen())
        return;
    if (m_nextSequence == 1) {
        session()->removeSendFlow(this);
        session()->dropUser();
        return;
    }
    const int32_t last = m_queue.prev(0);
    SendFragment* tail = last > 0 ? static_cast<SendFragment*>(m_queue.valueAt(last)) : nullptr;
    if (tail && !tail->sent && tail->sequence == m_nextSequence - 1) {
        tail->flags |= UserData::kFinal;
    } else {
        auto* limits = new MessageLimits(MessageLimits::kNoLimit, MessageLimits::kNoLimit);
        auto* final = new SendFragment(this, m_nextSequence++, UserData::kFinal | UserData::kAbandoned, limits,
                                       instance()->now());
        m_queue.append(final);
        final->release();
        limits->release();
    }
    askToBeServed();
}

} // namespace coreplayer::rtmfp

namespace coreplayer::rtmfp {
namespace {

SendFragment* fragmentAt(const SlotList& queue, int32_t handle)
{
    return static_cast<SendFragment*>(queue.valueAt(handle));
}

} // namespace

bool SendFlow::write(const uint8_t* data, uint32_t length, int32_t startWithin, int32_t finishWithin)
{
    if (!isOpen() || !session() || !session()->isOpen() || (length && !data))
        return false;
    auto* limits = new MessageLimits(startWithin, finishWithin);
    const uint32_t size = m_options ? 1163 - m_options->length() : kFragmentSize;
    const uint32_t now = instance()->now();
    uint32_t at = 0;
    do {
        const uint32_t piece = length - at < size ? length - at : size;
        uint8_t control = UserData::kWhole;
        if (piece < length)
            control = at == 0 ? UserData::kFirst : at + piece < length ? UserData::kMiddle : UserData::kLast;
        auto* fragment = new SendFragment(this, m_nextSequence++, control, limits, now);
        fragment->data.appendBytes(data + at, piece);
        m_queue.append(fragment);
        fragment->release();
        m_queuedBytes += piece;
        at += piece;
    } while (at < length);
    limits->release();
    askToBeServed();
    return true;
}

double SendFlow::currentDeliveryRatio() const
{
    if (m_queue.count() == 0)
        return 1.0;
    return m_everAcknowledged && !isBefore(m_lastAcknowledged, meter().windowStart()) ? 1.0 : 0.0;
}

bool SendFlow::isWritable() const
{
    return isOpen() && session() && session()->isOpen() && m_queuedBytes < m_sendBufferLimit;
}

void SendFlow::requestWritableNotification()
{
    m_flags |= kWritableWanted;
    checkWritable();
}

void SendFlow::checkWritable()
{
    if ((m_flags & kWritableWanted) && !(m_flags & kWritablePosted) && isWritable()) {
        m_flags |= kWritablePosted;
        instance()->postEvent(kEventFlowWritable, this, true);
    }
}

void SendFlow::notifyWritable()
{
    m_flags &= uint8_t(~kWritablePosted);
    while ((m_flags & kWritableWanted) && isWritable()) {
        const uint64_t before = m_queuedBytes;
        if (!listener()->onWritable(this, userContext())) {
            m_flags &= uint8_t(~kWritableWanted);
            return;
        }
        // A listener that asks for more but wrote nothing is asked again
        // after the next acknowledgement, not in a loop here.
        if (m_queuedBytes == before)
            return;
    }
}

void SendFlow::askToBeServed()
{
    if (session() && (m_outstanding < m_farBuffer || m_farBuffer == 0 || (m_flags & kExceptionReceived)))
        session()->flowReady(this, m_priority);
}

bool SendFlow::isAbandoned(SendFragment* fragment, uint32_t now) const
{
    MessageLimits* limits = fragment->limits;
    if (limits->flags & MessageLimits::kAbandoned)
        return true;
    if (!(limits->flags & MessageLimits::kLimited))
        return false;
    bool late = false;
    if (fragment->sent)
        late = limits->finishWithin != MessageLimits::kNoLimit &&
               !isBefore(now, fragment->firstSendTime + uint32_t(limits->finishWithin));
    else
        late = limits->startWithin != MessageLimits::kNoLimit &&
               !isBefore(now, fragment->queuedTime + uint32_t(limits->startWithin));
    if (late)
        limits->flags |= MessageLimits::kAbandoned;
    return late;
}

void SendFlow::abandon(uint32_t age)
{
    const uint32_t now = instance()->now();
    for (int32_t handle = m_queue.next(0); handle > 0; handle = m_queue.next(handle)) {
        SendFragment* fragment = fragmentAt(m_queue, handle);
        if (now - fragment->queuedTime >= age)
            fragment->limits->flags |= MessageLimits::kAbandoned;
    }
    askToBeServed();
}

int32_t SendFlow::transmit(uint32_t now)
{
    Session* owner = session();
    if (m_outstanding >= m_farBuffer && !(m_flags & kExceptionReceived)) {
        if (m_farBuffer == 0 && !m_probeTimer && !(m_flags & kFinished) && owner->isOpen()) {
            m_probeInterval = 0;
            m_probeTimer = instance()->addTimer(0, 0, &SendFlow::onProbe, this, true);
        }
        return kNothingToSend;
    }
    bool wrote = false;
    bool atHead = true;
    for (int32_t handle = m_queue.next(0); handle > 0;) {
        const int32_t next = m_queue.next(handle);
        SendFragment* fragment = fragmentAt(m_queue, handle);
        if (fragment->inFlight()) {
            atHead = false;
            handle = next;
            continue;
        }
        if (isAbandoned(fragment, now)) {
            fragment->flags |= UserData::kAbandoned;
            if (atHead) {
                if (fragment->sequence > m_forwardSequence)
                    m_forwardSequence = fragment->sequence;
                if (m_headAbandoned && m_headAbandoned != fragment) {
                    uint64_t ignored = 0;
                    removeFragment(m_queue.find(m_headAbandoned), &ignored);
                }
                m_headAbandoned = fragment;
            }
            handle = next;
            continue;
        }
        atHead = false;
        if (!writeFragment(fragment, !wrote && m_options))
            return wrote ? kWrote : kPacketFull;
        wrote = true;
        handle = next;
    }
    if (!wrote && m_headAbandoned && !m_headAbandoned->inFlight())
        return writeFragment(m_headAbandoned, m_options) ? kWrote : kPacketFull;
    return wrote ? kWrote : kNothingToSend;
}

bool SendFlow::writeFragment(SendFragment* fragment, bool withOptions)
{
    static const uint8_t kListEnd = 0;
    Session* owner = session();
    PacketBuffer& packet = instance()->packet();
    const bool next = owner->followsLastWritten(this, fragment->sequence);
    const uint32_t before = packet.length();
    if (!packet.beginChunk(next ? kChunkNextUserData : kChunkUserData))
        return false;
    UserData header;
    header.flags = fragment->flags;
    header.flowId = m_flowId;
    header.sequence = fragment->sequence;
    header.forwardOffset = fragment->sequence - m_forwardSequence;
    if (withOptions)
        header.options = {m_options->data(), m_options->length()};
    const bool abandoned = fragment->flags & UserData::kAbandoned;
    const bool written = writeUserDataHeader(header, next, &packet) &&
                         (!withOptions || packet.appendToChunk(&kListEnd, 1)) &&
                         (abandoned || packet.appendToChunk(fragment->data.data(), fragment->data.length()));
    if (!written) {
        packet.rollBackTo(before);
        return false;
    }
    fragment->chunkLength = packet.chunkPayloadLength();
    fragment->dataLength = abandoned ? 0 : fragment->data.length();
    if (!fragment->inFlight()) {
        if (!fragment->sent) {
            fragment->sent = true;
            fragment->firstSendTime = instance()->now();
        }
        fragment->negativeAcknowledgements = 0;
        fragment->dataPacket = owner->dataPacketCounter();
        owner->addInFlight(fragment);
        m_outstanding += fragment->dataLength;
    }
    if (m_priority >= 4)
        owner->recordTimeCriticalSend();
    owner->noteWritten(this, fragment->sequence);
    m_wroteAnything = true;
    return true;
}

void SendFlow::removeFragment(int32_t handle, uint64_t* highest)
{
    SendFragment* fragment = fragmentAt(m_queue, handle);
    if (!fragment)
        return;
    if (fragment->inFlight()) {
        session()->removeInFlight(fragment);
        m_outstanding -= fragment->dataLength;
        if (fragment->dataPacket > *highest)
            *highest = fragment->dataPacket;
    }
    m_queuedBytes -= fragment->data.length();
    if (fragment == m_headAbandoned)
        m_headAbandoned = nullptr;
    m_queue.remove(handle);
}

bool SendFlow::onAcknowledgement(uint8_t type, uint64_t farBufferBytes, uint64_t cumulative, const uint8_t* rest,
                                 uint32_t restLength, uint64_t* highest)
{
    if (cumulative >= m_nextSequence)
        return false;
    releaseIfSet(m_options);
    m_options = nullptr;
    m_farBuffer = farBufferBytes;
    if (m_farBuffer && m_probeTimer) {
        m_probeTimer->cancel();
        m_probeTimer = nullptr;
    }
    if (cumulative > m_forwardSequence)
        m_forwardSequence = cumulative;
    const uint64_t queuedBefore = m_queuedBytes;
    const int32_t countBefore = m_queue.count();
    while (m_queue.count() > 0 && fragmentAt(m_queue, m_queue.next(0))->sequence <= cumulative)
        removeFragment(m_queue.next(0), highest);
    auto removeRange = [&](uint64_t first, uint64_t last) {
        for (int32_t handle = m_queue.next(0); handle > 0;) {
            const int32_t next = m_queue.next(handle);
            const uint64_t sequence = fragmentAt(m_queue, handle)->sequence;
            if (sequence > last)
                break;
            if (sequence >= first)
                removeFragment(handle, highest);
            handle = next;
        }
    };
    if (type == kChunkAckRanges) {
        ByteView ranges{rest, restLength};
        uint64_t previous = cumulative, first = 0, last = 0;
        bool malformed = false;
        while (m_queue.count() > 0 && nextAckRange(&ranges, &previous, &first, &last, &malformed))
            removeRange(first, last);
        if (malformed)
            return false;
    } else {
        for (uint32_t byte = 0; byte < restLength && m_queue.count() > 0; ++byte) {
            for (uint32_t bit = 0; bit < 8; ++bit) {
                if (rest[byte] & (1u << bit)) {
                    const uint64_t sequence = cumulative + 2 + 8 * uint64_t(byte) + bit;
                    removeRange(sequence, sequence);
                }
            }
        }
    }
    const uint32_t now = instance()->now();
    if (m_queue.count() < countBefore) {
        m_lastAcknowledged = now;
        m_everAcknowledged = true;
    }
    recordSample(queuedBefore - m_queuedBytes, uint64_t(countBefore - m_queue.count()), 0, now);
    checkWritable();
    if (!isOpen() && m_queue.count() == 0 && !(m_flags & kFinished))
        startLinger();
    askToBeServed();
    return true;
}

void SendFlow::onException(uint64_t code)
{
    if (m_flags & kExceptionReceived)
        return;
    m_flags |= kExceptionReceived;
    for (int32_t handle = m_queue.next(0); handle > 0; handle = m_queue.next(handle))
        fragmentAt(m_queue, handle)->limits->flags |= MessageLimits::kAbandoned;
    if (isOpen()) {
        retain();
        m_flags &= uint8_t(~kOpen);
        listener()->onFlowException(this, userContext(), code);
        release();
    }
    askToBeServed();
}

void SendFlow::fragmentLost(SendFragment* fragment)
{
    m_outstanding -= fragment->dataLength;
    recordSample(0, 0, 1, instance()->now());
    askToBeServed();
}

void SendFlow::onProbe(Timer* timer, uint32_t, RefObject* context)
{
    auto* flow = static_cast<SendFlow*>(context);
    Session* session = flow->session();
    if (flow->m_farBuffer != 0 || !session || !session->isOpen() ||
        (flow->m_flags & (kFinished | kExceptionReceived))) {
        flow->m_probeTimer = nullptr;
        timer->cancel();
        return;
    }
    uint8_t probe[kMaxVluBytes];
    session->queueChunk(kChunkBufferProbe, probe, encodeVlu(flow->m_flowId, probe));
    uint64_t interval = flow->m_probeInterval < 1000 ? 1000 : uint64_t(flow->m_probeInterval) * 1414 / 1000;
    if (interval > kMaxProbeInterval)
        interval = kMaxProbeInterval;
    if (interval < session->erto())
        interval = session->erto();
    flow->m_probeInterval = uint32_t(interval);
    timer->rescheduleIn(flow->m_probeInterval);
}

void SendFlow::startLinger()
{
    m_flags |= kFinished;
    instance()->addTimer(kLinger, 0, &SendFlow::onLingerEnd, this, true);
    session()->dropUser();
}

void SendFlow::onLingerEnd(Timer*, uint32_t, RefObject* context)
{
    auto* flow = static_cast<SendFlow*>(context);
    flow->session()->removeSendFlow(flow);
}

} // namespace coreplayer::rtmfp
