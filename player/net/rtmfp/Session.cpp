/*
 * Runs one session with a far end, from incoming packets to final clean-up. onPacket filters a
 * packet by its mode, takes its timestamps, hands its chunks to handleChunk one by one, then
 * settles acknowledgements and address changes for the packet as a whole. The instance supplies
 * the packet buffer, the clock, the timers and the outgoing queue. Round-trip samples set the
 * retransmission timeout, and data in flight and keepalive pings share one retransmission timer.
 * Closing starts in close, which runs tearDown once; finalCleanUp follows at once or after a
 * linger.
 */
#include "player/net/rtmfp/Session.h"

#include <cstring>
#include <initializer_list>

#include "player/net/rtmfp/CryptoAdapter.h"
#include "player/net/rtmfp/FlowListener.h"
#include "player/net/rtmfp/RecvFlow.h"
#include "player/net/rtmfp/RtmfpInstance.h"
#include "player/net/rtmfp/SendFlow.h"
#include "player/net/rtmfp/SessionCrypto.h"
#include "player/net/rtmfp/StartupSession.h"
#include "player/net/rtmfp/base/Timer.h"

namespace coreplayer::rtmfp {
namespace {

// Bounds the digest buffers on the stack; code that fills one checks the adapter's digestSize
// against it first.
constexpr uint32_t kMaxDigest = 64;
// Must equal the size of a uint64_t, since nonces are copied between payloads and 64-bit integers
// with memcpy.
constexpr uint32_t kNonceLength = 8;
constexpr uint32_t kMinimumErto = 250;
constexpr uint32_t kRtoFloor = 201;
constexpr uint32_t kErtoCeiling = 10000;

// The cast is unchecked: a timer callback that uses this must have been started with a Session as
// its context, as startTimer does by passing this.
Session* sessionOf(RefObject* context) { return static_cast<Session*>(context); }

} // namespace

// The time limits are copied from the instance here, so a session keeps its own values;
// setKeepalivePeriod and setNoAckLimit read the instance again only when given 0.
Session::Session(RtmfpInstance* instance)
    : m_instance(instance),
      m_noAckLimit(instance->limits().noAckLimit),
      m_idleClose(instance->limits().idleClose),
      m_nearClose(instance->limits().nearClose),
      m_keepalive(instance->limits().keepalive),
      m_lastSendTime(instance->now() - 1),
      m_candidates(&retainIfSet, &releaseSlotValue),
      m_undecryptable(&retainIfSet, &releaseSlotValue)
{
}

Session::~Session()
{
    releaseIfSet(m_tag);
    releaseIfSet(m_farDiscriminator);
    releaseIfSet(m_pendingKeying);
    releaseIfSet(m_nearComponent);
    releaseIfSet(m_farComponent);
    releaseIfSet(m_responderKeying);
    releaseIfSet(m_crypto);
}

// Null until the session is flagged as keyed, even if m_crypto is already set.
SessionCrypto* Session::keyContext() { return (m_flags & kKeyed) ? m_crypto : nullptr; }

bool Session::hasCandidate(const SocketAddress& address) const
{
    for (int32_t handle = m_candidates.next(0); handle > 0; handle = m_candidates.next(handle)) {
        if (static_cast<const SocketAddress*>(m_candidates.valueAt(handle))->equals(&address))
            return true;
    }
    return false;
}

void Session::stampHeader()
{
    PacketBuffer& packet = m_instance->packet();
    const uint32_t now = m_instance->now();
    uint8_t flags = uint8_t(packet.flags() | PacketBuffer::kTimestamp);
    flags = uint8_t((flags & ~PacketBuffer::kModeMask) |
                    (isInitiator() ? PacketBuffer::kInitiatorMode : PacketBuffer::kResponderMode));
    if (sendsTimeCriticalReverse())
        flags |= PacketBuffer::kTimeCriticalReverse;
    packet.setFlags(flags);
    // Timestamps count 4 ms ticks in 16 bits, so they wrap about every 262 seconds.
    m_lastTimestampSent = (now / 4) & 0xFFFF;
    if (m_timestampReceived && now - m_timestampReceiveTime < kEchoLifetime) {
        // The far end's timestamp is moved on by the time it was held here, so the delay at this
        // end does not count in the far end's sample. A timestamp of 500 received 40 ms ago is
        // echoed as 510.
        const uint32_t echo = (m_lastTimestampReceived + (now - m_timestampReceiveTime) / 4) & 0xFFFF;
        if (echo != m_lastEchoSent) {
            m_instance->setTimestampEcho(uint16_t(echo));
            m_lastEchoSent = echo;
        }
    }
    m_lastSendTime = now;
}

void Session::takeRttSample(uint16_t echo, uint32_t now)
{
    // The 16-bit mask makes the difference hold across a wrap: at 262184 ms the tick count is
    // 65546, and an echo of 65530 gives 16 ticks, or 64 ms. An echo from the future turns into a
    // very large count, which the limit below is there to drop.
    const uint32_t ticks = ((now / 4) - echo) & 0xFFFF;
    if (ticks > kMaxRttSample)
        return;
    const uint32_t sample = ticks * 4;
    // The first sample, also after a change of address or interface, replaces the averages instead
    // of blending into them. A sample of 100 ms gives a smoothed time of 100, a variation of 50
    // and a timeout of 100 + 200 + 201 = 501. A following sample of 60 gives a variation of (40 +
    // 150) / 4 = 47, a smoothed time of 95 and a timeout of 484.
    if (!(m_flags & kRttMeasured)) {
        m_srtt = sample ? sample : 1;
        m_rttvar = sample / 2;
        m_flags |= kRttMeasured;
    } else {
        const uint32_t difference = m_srtt > sample ? m_srtt - sample : sample - m_srtt;
        m_rttvar = (difference + 3 * m_rttvar) / 4;
        m_srtt = (7 * m_srtt + sample) / 8;
        if (m_srtt == 0)
            m_srtt = 1;
    }
    m_rto = m_srtt + 4 * m_rttvar + kRtoFloor;
    // A new sample also undoes the growth that earlier timeouts gave m_erto.
    m_erto = m_rto < kMinimumErto ? kMinimumErto : m_rto;
}

void Session::onPacket(const SocketAddress& from, int32_t interfaceHandle)
{
    // A chunk can close the session and make the instance drop it, so a reference is held until
    // the last use of a member below.
    retain();
    PacketBuffer& packet = m_instance->packet();
    const uint32_t now = m_instance->now();
    const uint8_t mode = packet.flags() & PacketBuffer::kModeMask;
    PacketBuffer::Chunk chunk;
    if (mode == PacketBuffer::kStartupMode) {
        while (packet.nextChunk(&chunk) == PacketBuffer::Read::kChunk) {
            if (chunk.type == kChunkResponderKeying) {
                ResponderKeying keying;
                if (!readResponderKeying(chunk.payload, chunk.length, &keying) ||
                    !onResponderKeying(keying, chunk.payload, chunk.length))
                    break;
            } else if (chunk.type == kChunkCookieChange) {
                CookieChange change;
                if (!readCookieChange(chunk.payload, chunk.length, &change) || !onCookieChange(change))
                    break;
            }
        }
        release();
        return;
    }
    // Each end accepts only the other role's mode, so a packet carrying this end's own mode is
    // ignored.
    if (mode != (isInitiator() ? PacketBuffer::kResponderMode : PacketBuffer::kInitiatorMode)) {
        release();
        return;
    }
    // A repeated timestamp keeps its first receive time; otherwise the echo computed in
    // stampHeader would leave out the time already spent here.
    if ((packet.flags() & PacketBuffer::kTimestamp) &&
        (!m_timestampReceived || packet.timestamp() != m_lastTimestampReceived)) {
        m_timestampReceived = true;
        m_lastTimestampReceived = packet.timestamp();
        m_timestampReceiveTime = now;
    }
    if ((packet.flags() & PacketBuffer::kTimestampEcho) && packet.timestampEcho() != m_lastEchoProcessed) {
        m_lastEchoProcessed = packet.timestampEcho();
        takeRttSample(packet.timestampEcho(), now);
    }
    noteReceivedFlags(packet.flags(), now);
    // Taken before any chunk is handled, so that processAcknowledgements gets the weight in flight
    // from before this packet's acknowledgements.
    const uint64_t weightBefore = m_inFlightWeight;
    UserData previousData;
    bool heldData = false, heldAcknowledgements = false, previousWasUserData = false, refused = false;
    uint64_t highest = 0;
    PacketBuffer::Read read;
    while ((read = packet.nextChunk(&chunk)) == PacketBuffer::Read::kChunk) {
        // This chunk type carries no flow or sequence of its own and continues the user data chunk
        // directly before it, so it is refused after anything else.
        if (chunk.type == kChunkNextUserData && !previousWasUserData) {
            refused = true;
            break;
        }
        previousWasUserData = chunk.type == kChunkUserData || chunk.type == kChunkNextUserData;
        if (!handleChunk(chunk, from, interfaceHandle, &previousData, &heldData, &heldAcknowledgements, &highest)) {
            refused = true;
            break;
        }
    }
    // Done once per packet, however many data chunks it held: the first such packet only sets the
    // flag, and one that finds it set schedules an acknowledgement.
    if (heldData && isOpen()) {
        if (m_dataAwaitingAck)
            scheduleAcknowledgement(nullptr, true);
        m_dataAwaitingAck = true;
    }
    // Acknowledgements are settled after the whole packet, with the highest data packet found
    // across its chunks. Clearing kRetransmissionRunning last lets the next arming restart the
    // no-acknowledgement clock.
    if (heldAcknowledgements && isOpen()) {
        m_burst = 0;
        m_flags &= ~kKeepaliveOutstanding;
        processAcknowledgements(highest, weightBefore);
        m_flags &= ~kRetransmissionRunning;
    }
    // Only a packet read to its end without a refused chunk may start an address check.
    if (!refused && packet.endedCleanly())
        checkMobility(from, interfaceHandle);
    release();
}

// Returns false to stop reading the packet, which also keeps it from starting an address check.
// Chunks that need an open session are mostly skipped with true when it is not open, so the rest
// of the packet is still read.
bool Session::handleChunk(const PacketBuffer::Chunk& chunk, const SocketAddress& from, int32_t interfaceHandle,
                          UserData* previousData, bool* heldData, bool* heldAcknowledgements, uint64_t* highest)
{
    const bool sameEnd = interfaceHandle == m_interface && from.equals(&m_farAddress);
    switch (chunk.type) {
    case kChunkPing:
        if (isOpen())
            queueChunk(kChunkPingReply, chunk.payload, chunk.length);
        return true;
    case kChunkPingReply:
        // A reply to a keepalive ends the wait that onKeepalive began, so the timer neither
        // repeats the ping nor counts towards the no-acknowledgement limit.
        if (m_flags & kKeepaliveOutstanding)
            stopTimer(&m_retransmissionTimer);
        m_flags &= ~(kKeepaliveOutstanding | kRetransmissionRunning);
        if (!isOpen())
            return false;
        // A leading zero byte marks the payload checkMobility builds; keepalive pings are empty,
        // so their replies stop here.
        if (chunk.length > 0 && chunk.payload[0] == 0x00)
            handlePingReply(chunk.payload, chunk.length, from, interfaceHandle);
        return true;
    case kChunkCloseRequest:
        if (!(m_flags & kKeyed) || !sameEnd)
            return false;
        // When the session is already closing, close returns without changing anything, but the
        // acknowledgement is still queued, so a repeated request gets a repeated answer.
        close(kFarAsked);
        queueChunk(kChunkCloseAcknowledgement, nullptr, 0);
        return true;
    case kChunkCloseAcknowledgement:
        if (!(m_flags & kKeyed) || !sameEnd)
            return false;
        // No linger is needed once the far end has acknowledged; the session is cleaned up at once
        // and the rest of the packet is dropped.
        if (m_state == kOpen || m_state == kNearClose || m_state == kFarCloseLinger) {
            close(kFarAcknowledged);
            return false;
        }
        return true;
    case kChunkForwardedHello: {
        if (!isOpen())
            return true;
        ForwardedHello hello;
        SocketAddress reply;
        ByteView address;
        if (!readForwardedHello(chunk.payload, chunk.length, &hello))
            return false;
        address = hello.address;
        if (!nextRedirectAddress(&address, &reply))
            return false;
        m_instance->onInitiatorHello(hello.discriminator.data, hello.discriminator.length, hello.tag.data,
                                     hello.tag.length, reply, -1, true);
        return true;
    }
    case kChunkUserData:
    case kChunkNextUserData: {
        if (!isOpen())
            return true;
        UserData data;
        if (chunk.type == kChunkUserData) {
            if (!readUserData(chunk.payload, chunk.length, &data))
                return false;
        } else {
            if (!readNextUserData(chunk.payload, chunk.length, &data))
                return false;
            // Both the sequence and the offset grow by one, so their difference, the forward
            // sequence, stays the same: sequence 12 with offset 3 is followed by 13 with offset 4,
            // and both give 9.
            data.flowId = previousData->flowId;
            data.sequence = previousData->sequence + 1;
            data.forwardOffset = previousData->forwardOffset + 1;
        }
        *previousData = data;
        *heldData = true;
        return handleUserData(data, from);
    }
    case kChunkBufferProbe: {
        uint64_t flowId = 0;
        if (!isOpen())
            return true;
        if (!readBufferProbe(chunk.payload, chunk.length, &flowId))
            return false;
        // An unknown flow id is ignored without refusing the packet.
        if (RecvFlow* flow = recvFlow(flowId))
            scheduleAcknowledgement(flow, true);
        return true;
    }
    case kChunkAckBitmap:
    case kChunkAckRanges:
        if (!isOpen())
            return true;
        *heldAcknowledgements = true;
        return handleAcknowledgement(chunk, highest);
    case kChunkFlowException: {
        FlowException report;
        if (!isOpen())
            return true;
        if (!readFlowException(chunk.payload, chunk.length, &report))
            return false;
        if (auto* flow = static_cast<SendFlow*>(m_sendFlows.get(report.flowId)))
            flow->onException(report.code);
        return true;
    }
    default:
        return true;
    }
}

// Moves the session to a new address once the far end has returned a nonce and digest made by
// checkMobility. Nothing is stored per ping: the digest is computed again over the nonce and the
// address the reply came from, so it matches only if the ping was sent to that same address.
void Session::handlePingReply(const uint8_t* payload, uint32_t length, const SocketAddress& from,
                              int32_t interfaceHandle)
{
    const uint32_t digestSize = m_instance->crypto()->digestSize();
    if (digestSize > kMaxDigest || length != 1 + kNonceLength + digestSize)
        return;
    uint64_t nonce = 0;
    std::memcpy(&nonce, payload + 1, kNonceLength);
    const uint64_t seconds = m_instance->seconds();
    // The nonce is the second the ping was made, so it must not lie ahead, be too old, or be at or
    // below the last one accepted. With 700 accepted, a second reply carrying 700 or 699 changes
    // nothing.
    if (nonce > seconds || seconds - nonce > kMobilityNonceAge || nonce <= m_lastMobilityNonce)
        return;
    uint8_t digest[kMaxDigest];
    if (!mobilityDigest(nonce, from, digest) || std::memcmp(digest, payload + 1 + kNonceLength, digestSize) != 0)
        return;
    m_lastMobilityNonce = nonce;
    setFarAddress(from);
    setInterface(interfaceHandle);
    m_instance->postEvent(kEventAddressChanged, this, true);
}

void Session::tellFlowsAddressChanged()
{
    m_sendFlows.forEachSafe([](uint64_t, RefObject* value) {
        auto* flow = static_cast<SendFlow*>(value);
        if (flow->isOpen())
            flow->listener()->onSendFlowAddressChanged(flow, flow->userContext());
        return true;
    });
    m_recvFlows.forEachSafe([](uint64_t, RefObject* value) {
        auto* flow = static_cast<RecvFlow*>(value);
        if (flow->isOpen())
            flow->listener()->onRecvFlowAddressChanged(flow, flow->userContext());
        return true;
    });
}

// Hashes a zero byte, the nonce, the address bytes and the instance's cookie secret, in that
// order. Sender and checker are both this end, so the nonce can stay in host byte order. The
// buffer allows 16 address bytes, the length of an IPv6 address.
bool Session::mobilityDigest(uint64_t nonce, const SocketAddress& address, uint8_t* digest) const
{
    uint8_t input[1 + kNonceLength + 16 + RtmfpInstance::kCookieSecretLength];
    uint32_t at = 0;
    input[at++] = 0x00;
    std::memcpy(input + at, &nonce, kNonceLength);
    at += kNonceLength;
    std::memcpy(input + at, address.addressBytes(), address.addressLength());
    at += address.addressLength();
    std::memcpy(input + at, m_instance->cookieSecret(), RtmfpInstance::kCookieSecretLength);
    at += RtmfpInstance::kCookieSecretLength;
    return m_instance->crypto()->digest(input, at, digest);
}

// Called for a cleanly read packet; if it came from another address or interface, a ping goes
// there, while the session keeps its current address until handlePingReply accepts the answer.
void Session::checkMobility(const SocketAddress& from, int32_t interfaceHandle)
{
    if (!isOpen() || !(m_flags & kFarAddressKnown))
        return;
    if (interfaceHandle == m_interface && from.equals(&m_farAddress))
        return;
    const uint64_t second = m_instance->seconds();
    // At most one such ping goes out per clock second, which also gives each ping of this session
    // a different nonce.
    if (second == m_lastMobilitySecond)
        return;
    const uint32_t digestSize = m_instance->crypto()->digestSize();
    uint8_t payload[1 + kNonceLength + kMaxDigest];
    if (digestSize > kMaxDigest)
        return;
    payload[0] = 0x00;
    std::memcpy(payload + 1, &second, kNonceLength);
    if (!mobilityDigest(second, from, payload + 1 + kNonceLength))
        return;
    m_lastMobilitySecond = second;
    queueChunk(kChunkPing, payload, 1 + kNonceLength + digestSize, &from, interfaceHandle);
}

// Without an address the chunk goes to the current far address, and an interface of -2 stands for
// the current interface. checkMobility passes both, as its ping must reach an address the session
// has not adopted.
bool Session::queueChunk(uint8_t type, const uint8_t* payload, uint32_t length, const SocketAddress* to,
                         int32_t interfaceHandle)
{
    return m_instance->startupSession()->enqueue(type, payload, length, this, m_farSessionId,
                                                 interfaceHandle == -2 ? m_interface : interfaceHandle,
                                                 to ? *to : m_farAddress, false);
}

void Session::sendPing()
{
    if (isOpen())
        queueChunk(kChunkPing, nullptr, 0);
}

void Session::setFarAddress(const SocketAddress& address)
{
    if ((m_flags & kFarAddressKnown) && address.equals(&m_farAddress))
        return;
    // The instance's entry has to go before m_farAddress is overwritten, because the old address
    // is needed to remove it.
    if ((m_flags & kFarAddressKnown) && isOpen())
        m_instance->removeAddress(m_farAddress, this);
    m_farAddress.copyFrom(&address);
    m_flags |= kFarAddressKnown;
    // Measurements from the old path say little about the new one, so the next sample starts the
    // averages afresh.
    m_flags &= ~kRttMeasured;
    if (isOpen())
        m_instance->addAddress(m_farAddress, this);
}

void Session::setInterface(int32_t interfaceHandle)
{
    if (interfaceHandle == m_interface)
        return;
    m_interface = interfaceHandle;
    m_flags &= ~kRttMeasured;
}

void Session::addUser()
{
    ++m_users;
    stopTimer(&m_idleTimer);
}

// When the last user leaves, an open session gets an idle period in which addUser can still keep
// it, while one that has only sent its hello is aborted at once.
void Session::dropUser()
{
    --m_users;
    if (m_users > 0)
        return;
    if (isOpen())
        startIdleTimer();
    else if (m_state == kHelloSent)
        close(kAbort);
}

// Stops whatever timer the slot holds first, so a slot never has two running timers. One-shot
// callbacks must empty their slot themselves.
void Session::startTimer(Timer** slot, uint32_t delay, uint32_t period,
                         void (*callback)(Timer*, uint32_t, RefObject*))
{
    stopTimer(slot);
    *slot = m_instance->addTimer(delay, period, callback, this, true);
}

void Session::stopTimer(Timer** slot)
{
    if (!*slot)
        return;
    // The slot is emptied before cancel runs, so anything cancel sets off finds no timer there.
    Timer* timer = *slot;
    *slot = nullptr;
    timer->cancel();
}

void Session::startIdleTimer()
{
    if (!m_idleTimer)
        startTimer(&m_idleTimer, m_idleClose, kRepeatPeriod, &Session::onIdle);
}

void Session::onIdle(Timer* timer, uint32_t, RefObject* context)
{
    Session* session = sessionOf(context);
    if (session->isOpen() && session->m_users <= 0) {
        session->close(kClosePolitely);
        return;
    }
    session->stopTimer(&session->m_idleTimer);
}

void Session::setKeepalivePeriod(uint32_t milliseconds)
{
    m_keepalive = milliseconds ? milliseconds : m_instance->limits().keepalive;
    // A running keepalive takes the new period from now.
    if (m_keepaliveTimer)
        startKeepalive();
}

void Session::setNoAckLimit(uint32_t milliseconds)
{
    m_noAckLimit = milliseconds ? milliseconds : m_instance->limits().noAckLimit;
}

void Session::startKeepalive() { startTimer(&m_keepaliveTimer, m_keepalive, kRepeatPeriod, &Session::onKeepalive); }

void Session::onKeepalive(Timer* timer, uint32_t now, RefObject* context)
{
    Session* session = sessionOf(context);
    if (!session->isOpen())
        return;
    // While a retransmission wait is running, the ping is put off by a full period from now;
    // otherwise the period counts from the last packet sent. With a period of 10000, a last send
    // at 7000 and a timer firing at 12000, the timer is moved to 17000.
    const uint32_t since = (session->m_flags & kRetransmissionRunning) ? now : session->m_lastSendTime;
    const uint32_t due = since + session->m_keepalive;
    if (isBefore(now, due)) {
        timer->setFireTime(due);
        return;
    }
    session->queueChunk(kChunkPing, nullptr, 0);
    session->m_flags |= kKeepaliveOutstanding;
    session->armRetransmission();
}

// Pushing the deadline back leaves the timer alone; only an earlier deadline moves it. Armed at
// 1000 with a timeout of 250 it fires at 1250; if armed again at 1100 the deadline is 1350, and
// onRetransmission then restarts the timer for the missing 100 ms.
void Session::armRetransmission()
{
    if (!isOpen())
        return;
    const uint32_t now = m_instance->now();
    m_retransmissionDeadline = now + m_erto;
    if (!m_retransmissionTimer)
        startTimer(&m_retransmissionTimer, m_erto, 0, &Session::onRetransmission);
    else if (isBefore(m_retransmissionDeadline, uint32_t(m_retransmissionTimer->fireTime())))
        m_retransmissionTimer->setFireTime(m_retransmissionDeadline);
    // Set only by the first arming since the last acknowledgement or reply, so
    // m_firstUnacknowledgedTime measures the whole silence and not just the latest wait.
    if (!(m_flags & kRetransmissionRunning)) {
        m_firstUnacknowledgedTime = now;
        m_flags |= kRetransmissionRunning;
    }
}

void Session::onRetransmission(Timer*, uint32_t now, RefObject* context)
{
    Session* session = sessionOf(context);
    // A one-shot timer is gone once it fired.
    session->m_retransmissionTimer = nullptr;
    if (!session->isOpen())
        return;
    // Checked before the deadline, so a session that keeps sending and pushing the deadline back
    // still closes when nothing has been acknowledged for the limit.
    if ((session->m_flags & kRetransmissionRunning) &&
        now - session->m_firstUnacknowledgedTime >= session->m_noAckLimit) {
        session->close(kClosePolitely);
        return;
    }
    if (isBefore(now, session->m_retransmissionDeadline)) {
        session->startTimer(&session->m_retransmissionTimer, session->m_retransmissionDeadline - now, 0,
                            &Session::onRetransmission);
        return;
    }
    if (session->m_inFlight.count() == 0 && !(session->m_flags & kKeepaliveOutstanding))
        return;
    session->retransmissionTimeout();
    if (session->isOpen() && (session->m_flags & kKeepaliveOutstanding)) {
        session->queueChunk(kChunkPing, nullptr, 0);
        session->armRetransmission();
    }
}

void Session::retransmissionTimeout()
{
    // The threshold is only raised here: a window of 40000 lifts a threshold of 20000 to 30000 but
    // leaves one of 35000 alone.
    const uint64_t threeQuarters = m_window * 3 / 4;
    if (threeQuarters > m_threshold)
        m_threshold = threeQuarters;
    m_window = m_inFlight.count() > 0 ? kTimeoutWindow : kMinimumWindow;
    m_acknowledgedBytes = 0;
    m_burst = 0;
    const uint32_t ceiling = m_rto > kErtoCeiling ? m_rto : kErtoCeiling;
    // Grows by about the square root of two, so two timeouts in a row double the wait: 250 becomes
    // 354, then 501. The 64-bit product cannot overflow, and the ceiling gives way when the
    // measured timeout itself is above it.
    const uint64_t grown = uint64_t(m_erto) * 1414 / 1000 + 1;
    m_erto = grown < ceiling ? uint32_t(grown) : ceiling;
    // Comes last, since the choice of window above depends on how many fragments are still in
    // flight.
    loseAllInFlight();
}

void Session::close(int32_t reason)
{
    if (m_flags & kTornDown)
        return;
    // A session that is already closing listens only to an abort or the far end's acknowledgement,
    // so a second polite close does not restart the linger.
    if ((m_flags & kClosing) && reason != kAbort && reason != kFarAcknowledged)
        return;
    retain();
    // tearDown runs once, while m_state still has its old value; the abort branch below relies on
    // that value to choose between aborted and closed.
    if (!(m_flags & kClosing)) {
        m_flags |= kClosing;
        tearDown();
    }
    switch (reason) {
    case kFarAcknowledged:
        m_state = kClosed;
        finalCleanUp();
        break;
    case kFarAsked:
        m_state = kFarCloseLinger;
        startTimer(&m_lingerTimer, kFarCloseDuration, 0, &Session::onLingerEnd);
        break;
    case kClosePolitely:
        m_state = kNearClose;
        m_nearCloseStart = m_instance->now();
        queueChunk(kChunkCloseRequest, nullptr, 0);
        // These two timers start after tearDown and are stopped by finalCleanUp: one repeats the
        // request, the other ends the wait if no acknowledgement comes.
        startTimer(&m_closeTimer, kRepeatPeriod, kRepeatPeriod, &Session::onNearCloseRepeat);
        startTimer(&m_lingerTimer, m_nearClose, 0, &Session::onLingerEnd);
        break;
    default:
        if (m_state == kNew || m_state == kHelloSent || m_state == kKeyingSent) {
            m_state = kAborted;
        } else {
            if (m_state == kOpen || m_state == kNearClose)
                queueChunk(kChunkCloseAcknowledgement, nullptr, 0);
            m_state = kClosed;
        }
        finalCleanUp();
        break;
    }
    release();
}

void Session::onNearCloseRepeat(Timer* timer, uint32_t now, RefObject* context)
{
    Session* session = sessionOf(context);
    // The last request goes before the near close ends, not with its end.
    if (session->m_state == kNearClose && now - session->m_nearCloseStart < session->m_nearClose)
        session->queueChunk(kChunkCloseRequest, nullptr, 0);
    else
        session->stopTimer(&session->m_closeTimer);
}

void Session::onLingerEnd(Timer*, uint32_t, RefObject* context)
{
    Session* session = sessionOf(context);
    // Emptied first, so that finalCleanUp does not cancel the one-shot timer that is firing.
    session->m_lingerTimer = nullptr;
    session->m_state = kClosed;
    session->finalCleanUp();
}

// Takes the session out of the instance's lookups before the instance and the flows hear that it
// failed. The session itself stays registered under its id until finalCleanUp, so closing chunks
// can still be exchanged during a linger.
void Session::tearDown()
{
    stopTimer(&m_keepaliveTimer);
    stopTimer(&m_idleTimer);
    stopTimer(&m_giveUpTimer);
    stopTimer(&m_retransmissionTimer);
    m_flags &= ~(kKeepaliveOutstanding | kRetransmissionRunning);
    m_instance->removeTag(m_tag, this);
    if (m_flags & kFarAddressKnown)
        m_instance->removeAddress(m_farAddress, this);
    m_instance->removeFromDiscriminator(m_farDiscriminator, this);
    m_instance->removeOpening(m_farDiscriminator, this);
    m_instance->sessionFailed(this);
    closeFlows();
}

void Session::closeFlows()
{
    retain();
    stopTimer(&m_ackTimer);
    for (bool sent : {true, false}) {
        // Each window is counted out only if it was counted in as open, which keeps the instance's
        // total balanced.
        bool& open = sent ? m_sentWindowOpen : m_receivedWindowOpen;
        if (open) {
            open = false;
            m_instance->countTimeCriticalWindow(sent, false);
        }
    }
    stopTimer(&m_sentWindowTimer);
    stopTimer(&m_receivedWindowTimer);
    // Emptied before the flows are told, because a fragment points at its flow without holding a
    // reference. The loop relies on removeInFlight taking the entry off the list.
    while (m_inFlight.count() > 0)
        removeInFlight(static_cast<SendFragment*>(m_inFlight.firstValue()));
    m_ackList.clear();
    for (SlotList& queue : m_queues)
        queue.clear();
    m_recvFlows.forEachSafe([](uint64_t, RefObject* flow) {
        static_cast<RecvFlow*>(flow)->sessionClosed();
        return true;
    });
    m_sendFlows.forEachSafe([](uint64_t, RefObject* flow) {
        static_cast<SendFlow*>(flow)->sessionGone();
        return true;
    });
    release();
}

void Session::finalCleanUp()
{
    // The guard makes a second call harmless, whichever of close and onLingerEnd comes first.
    if (m_flags & kTornDown)
        return;
    m_flags |= kTornDown;
    stopTimer(&m_closeTimer);
    stopTimer(&m_lingerTimer);
    m_undecryptable.clear();
    m_recvFlows.clear();
    m_sendFlows.clear();
    // The adapter may go before the last holder of this session does.
    m_farCertificate.reset(nullptr, nullptr);
    m_instance->unqueueEverywhere(this);
    // Keeps the object alive through removeSession, in case the instance held the last reference.
    retain();
    m_instance->removeSession(m_id);
    release();
}

} // namespace coreplayer::rtmfp
