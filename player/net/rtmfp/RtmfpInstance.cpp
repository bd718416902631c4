/*
 * Runs the peer-to-peer library for a host that calls in from its loop to hand over datagrams,
 * service timers and interfaces, and return posted events. An incoming datagram gives up its
 * session id, is decrypted into the shared packet buffer and goes to the session or start-up
 * endpoint. Outgoing packets take the reverse path: finishPacket leaves a datagram in one shared
 * output buffer, which sendPacket passes to the platform. Slower work travels as events that come
 * back through deliverEvent, with their objects held meanwhile if asked. Closing aborts the
 * sessions and reports once when the table and start-up queue are empty.
 */
#include "player/net/rtmfp/RtmfpInstance.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "player/net/rtmfp/CryptoAdapter.h"
#include "player/net/rtmfp/FlowListener.h"
#include "player/net/rtmfp/LocalInterface.h"
#include "player/net/rtmfp/PlatformCallbacks.h"
#include "player/net/rtmfp/RecvFlow.h"
#include "player/net/rtmfp/SendFlow.h"
#include "player/net/rtmfp/Session.h"
#include "player/net/rtmfp/SignatureCodec.h"
#include "player/net/rtmfp/StartupSession.h"
#include "player/net/rtmfp/StartupWork.h"
#include "player/net/rtmfp/base/ClibHooks.h"

namespace coreplayer::rtmfp {
namespace {

constexpr uint32_t kTickPeriod = 1000;
// Once the first idle check has come due, the check repeats at this shorter period until a send
// moves it out again.
constexpr uint32_t kIdleRepeat = 5000;
// The session id takes the first four bytes of a datagram, outside the encrypted part.
constexpr uint32_t kScrambledIdLength = 4;

[[noreturn]] void stopForMissingSecrets(const char* why)
{
    std::fprintf(stderr, "error: the peer-to-peer instance cannot start: %s\n", why);
    std::abort();
}

uint32_t wordAt(const uint8_t* bytes) { return readSessionId(bytes); }

// A map's value for a key given as bytes.
RefObject* lookUp(const KeyedMap& map, const uint8_t* bytes, uint32_t length)
{
    ByteBuffer key;
    if (!key.init(bytes, length, ByteBuffer::kWrap))
        return nullptr;
    return map.get(&key);
}

} // namespace

uint32_t RtmfpInstance::TimerHost::now() const { return m_owner->now(); }

RtmfpInstance::RtmfpInstance(PlatformCallbacks* platform, FlowListener* defaultListener, CryptoAdapter* crypto,
                             SignatureCodec* signatureCodec)
    : m_platform(platform),
      m_defaultListener(defaultListener),
      m_crypto(crypto),
      m_signatureCodec(signatureCodec),
      m_interfaces(&retainIfSet, &releaseSlotValue),
      m_sessions(&retainIfSet, &releaseSlotValue),
      m_tags(&m_bufferOrder, false),
      m_openingByDiscriminator(&m_bufferOrder, false),
      m_openingFlows(&lessByIdentity, &equalByIdentity, &retainIfSet, &releaseIfSet),
      m_addresses(&m_addressOrder, false),
      m_discriminators(&m_bufferOrder, false),
      m_timers(this),
      m_held(&retainIfSet, &releaseSlotValue)
{
    // Tested before anything is used: the next step already calls crypto.
    if (!platform || !defaultListener || !crypto || !signatureCodec)
        stopForMissingSecrets("an interface is missing");
    if (!crypto->randomBytes(m_cookieSecret, kCookieSecretLength) ||
        !crypto->randomBytes(m_cookieTag, kCookieTagLength))
        stopForMissingSecrets("no random bytes for its cookie secret");
    // These three are retained here and released in the destructor. The platform is kept as a
    // plain pointer and so must outlive the instance.
    m_defaultListener->retain();
    m_crypto->retain();
    m_signatureCodec->retain();
    m_startup = new StartupSession(this);
    // One millisecond back, so that the first idle check finds its time reached. Started at 10000,
    // the last send counts as 9999 and the check is due at 3609999, just before the timer's first
    // firing at 3610000.
    m_lastSendTime = now() - 1;
    // The instance is its own timers' context without ownership, because it owns the list that
    // holds them.
    addTimer(kTickPeriod, kTickPeriod, &RtmfpInstance::tickSeconds, this, false);
    m_idleTimer = addTimer(kIdlePeriod, kIdleRepeat, &RtmfpInstance::checkIdle, this, false);
}

RtmfpInstance::~RtmfpInstance()
{
    // Nobody is left to hear that the instance closed.
    m_closeReported = true;
    // Aborts the sessions while the maps, timers and crypto they use still exist.
    close();
    // What the queues still hold may call back into the instance as it
    // goes: let it go while the instance is whole.
    m_openingFlows.forEachSafe([](RefObject* flow) {
        static_cast<SendFlow*>(flow)->close();
        return true;
    });
    m_openingFlows.clear();
    // Popped one by one, so a timer's context can still reach a working list as it is released.
    while (m_timers.first())
        m_timers.popFirst();
    m_held.clear();
    m_startup->release();
    static_cast<RefObject*>(m_signatureCodec)->release();
    m_crypto->release();
    m_defaultListener->release();
}

uint32_t RtmfpInstance::now() const { return m_platform->now(); }

void RtmfpInstance::tickSeconds(Timer*, uint32_t, RefObject* context)
{
    // Counts firings of the one-second timer, so it is the instance's age as its timers saw it,
    // not a clock time.
    ++static_cast<RtmfpInstance*>(context)->m_seconds;
}

Timer* RtmfpInstance::addTimer(uint32_t delay, uint32_t period, CallbackTimer::Callback callback, RefObject* context,
                               bool ownsContext)
{
    if (!callback)
        return nullptr;
    auto* timer = new CallbackTimer(callback, context, ownsContext);
    const bool queued = schedulePeriodic(&m_timers, timer, delay, int32_t(period));
    // The queue now holds the timer, so the result is a borrowed pointer that lasts as long as the
    // timer stays queued. If queueing failed, this release drops the last reference, hence the
    // null below.
    timer->release();
    return queued ? timer : nullptr;
}

// With notify set, the host is told through timersChanged if an earlier timer turns up while it
// waits. The first fire time is noted as the mark that notifyTimers compares against.
uint32_t RtmfpInstance::timeUntilNextTimer(bool notify)
{
    m_notify = notify;
    if (notify) {
        uint64_t first = 0;
        // With no timer queued the mark is the end of the longest wait. At 20000 it becomes 25000:
        // a timer then added for 22000 wakes the host, one for 27000 does not.
        m_reportedFirstTimer = nextFireTime(&m_timers, &first) ? uint32_t(first) : now() + kMaxTimerWait;
    }
    return timeToNext(&m_timers, kMaxTimerWait);
}

void RtmfpInstance::serviceTimers()
{
    // Callbacks may add timers while they run, and the host needs no wake-up for those.
    // Notification stays off until it calls timeUntilNextTimer with notify again.
    m_notify = false;
    fireDue(&m_timers);
}

// Reached from TimerHost::changed whenever the list reports a change.
void RtmfpInstance::notifyTimers()
{
    if (!m_notify)
        return;
    uint64_t first = 0;
    if (nextFireTime(&m_timers, &first) && isBefore(uint32_t(first), m_reportedFirstTimer)) {
        // The mark moves forward with each report, so only a still earlier timer is reported next.
        // After a report for 22000, one added for 23000 stays silent.
        m_reportedFirstTimer = uint32_t(first);
        m_platform->timersChanged(uint32_t(first));
    }
}

int32_t RtmfpInstance::addInterface(int32_t kind)
{
    auto* local = new LocalInterface(kind);
    const int32_t handle = m_interfaces.append(local);
    // The list took its own reference on append, which leaves it the sole owner.
    local->release();
    return handle;
}

bool RtmfpInstance::hasInterface(int32_t handle) const { return handle >= 2 && m_interfaces.valueAt(handle); }

int32_t RtmfpInstance::interfaceKind(int32_t handle) const
{
    const auto* local = static_cast<const LocalInterface*>(m_interfaces.valueAt(handle));
    // The -1 for an unknown handle also reaches the platform, as sendPacket passes this result on
    // unchecked.
    return local ? local->kind() : -1;
}

bool RtmfpInstance::queueSession(PacketEndpoint* endpoint, int32_t priority, int32_t interfaceHandle)
{
    auto* local = static_cast<LocalInterface*>(m_interfaces.valueAt(interfaceHandle));
    if (!local || priority < 0 || priority >= LocalInterface::kPriorities)
        return false;
    local->enqueue(endpoint, priority);
    // The platform is told on each enqueue, even if the interface already had endpoints waiting,
    // and answers by calling serviceInterface.
    m_platform->interfaceWantsToSend(local->kind());
    return true;
}

void RtmfpInstance::unqueueEverywhere(PacketEndpoint* endpoint)
{
    forEachInterface([&](int32_t handle) { static_cast<LocalInterface*>(m_interfaces.valueAt(handle))->remove(endpoint); });
}

bool RtmfpInstance::serviceInterface(int32_t interfaceHandle)
{
    auto* local = static_cast<LocalInterface*>(m_interfaces.valueAt(interfaceHandle));
    if (!local)
        return false;
    // Held across sendOne, which runs endpoint code, so that the queue can still be asked
    // afterwards.
    local->retain();
    const bool sent = local->sendOne(interfaceHandle);
    if (sent)
        m_lastSendTime = now();
    const bool queued = local->hasQueued();
    local->release();
    // Also true after a send that emptied the queue, so the host asks once more. It is false when
    // nothing was sent and nothing waits.
    return queued || sent;
}

Session* RtmfpInstance::newSession()
{
    if (m_closing)
        return nullptr;
    auto* session = new Session(this);
    const int32_t handle = m_sessions.append(session);
    // The table is the owner from here. If append failed, this frees the session, so the handle
    // has to be checked before the session is touched again.
    session->release();
    if (handle < 0)
        return nullptr;
    // The slot handle doubles as the local session id, which lets an arriving id index the table
    // directly.
    session->assignId(uint32_t(handle));
    return session;
}

// The table's reference goes here, so a caller that still needs the session must hold its own.
// Taking out the last session while closing is what lets checkClosed report.
void RtmfpInstance::removeSession(uint32_t id)
{
    if (id >= 2 && m_sessions.valueAt(int32_t(id)))
        m_sessions.remove(int32_t(id));
    checkClosed();
}

Session* RtmfpInstance::session(uint32_t id) const
{
    // The id may come straight from a datagram. 0 belongs to the start-up session, 1 is not in
    // use, and a value above INT32_MAX would turn negative as a slot handle.
    return id >= 2 && id <= INT32_MAX ? static_cast<Session*>(m_sessions.valueAt(int32_t(id))) : nullptr;
}

bool RtmfpInstance::makeInitiatorTag(Session* session, ByteBuffer* tag)
{
    // Drawn again while another session has the same tag, since a tag must lead back to one
    // session. The buffer given is emptied first and then serves as the map's key.
    uint8_t bytes[kTagLength];
    do {
        if (!m_crypto->randomBytes(bytes, kTagLength))
            return false;
    } while (sessionByTag(bytes, kTagLength));
    return tag->setLength(0) && tag->appendBytes(bytes, kTagLength) && m_tags.put(tag, session);
}

Session* RtmfpInstance::sessionByTag(const uint8_t* tag, uint32_t length) const
{
    return static_cast<Session*>(lookUp(m_tags, tag, length));
}

void RtmfpInstance::removeTag(const ByteBuffer* tag, const Session* session)
{
    // Without a session the entry goes whoever has it; with one, it goes only while it still names
    // that session.
    if (tag && (!session || m_tags.get(tag) == session))
        m_tags.remove(tag);
}

Session* RtmfpInstance::openingSessionTowards(const SocketAddress& address) const
{
    Session* found = nullptr;
    // The tag map serves as the list of opening sessions, so one whose tag was removed is no
    // longer found. Returning false ends the walk at the first match.
    m_tags.forEach([&](RefObject*, RefObject* value) {
        auto* session = static_cast<Session*>(value);
        if (session->hasCandidate(address))
            found = session;
        return !found;
    });
    return found;
}

bool RtmfpInstance::addAddress(const SocketAddress& address, Session* session)
{
    // The map gets a key of its own, as the caller's address may change or go away.
    auto* key = new SocketAddress;
    const bool added = key->copyFrom(&address) && m_addresses.put(key, session);
    key->release();
    return added;
}

void RtmfpInstance::removeAddress(const SocketAddress& address, const Session* session)
{
    // An address may have passed to a newer session. The old one's late removal must then leave
    // the new entry alone.
    if (m_addresses.get(&address) == session)
        m_addresses.remove(&address);
}

Session* RtmfpInstance::sessionAt(const SocketAddress& address) const
{
    return static_cast<Session*>(m_addresses.get(&address));
}

bool RtmfpInstance::addToDiscriminator(const ByteBuffer* discriminator, Session* session)
{
    if (!discriminator)
        return false;
    // Several open sessions can share a discriminator, so the map's value is a set, made when the
    // first one arrives.
    auto* sessions = static_cast<SortedSet*>(m_discriminators.get(discriminator));
    if (!sessions) {
        sessions = new SortedSet(&lessByIdentity, &equalByIdentity, &retainIfSet, &releaseIfSet);
        const bool put = m_discriminators.put(const_cast<ByteBuffer*>(discriminator), sessions);
        // After a successful put the map keeps the set alive, which is why it is still used below.
        sessions->release();
        if (!put)
            return false;
    }
    // Adding a session twice succeeds and leaves one entry.
    return sessions->contains(session) || sessions->insert(session);
}

void RtmfpInstance::removeFromDiscriminator(const ByteBuffer* discriminator, Session* session)
{
    if (!discriminator)
        return;
    auto* sessions = static_cast<SortedSet*>(m_discriminators.get(discriminator));
    if (!sessions)
        return;
    sessions->removeExact(session);
    // The set goes with its last session, so discriminators no longer in use do not pile up in the
    // map.
    if (sessions->count() == 0)
        m_discriminators.remove(discriminator);
}

Session* RtmfpInstance::firstSessionOf(const ByteBuffer* discriminator) const
{
    if (!discriminator)
        return nullptr;
    const auto* sessions = static_cast<const SortedSet*>(m_discriminators.get(discriminator));
    // First in the set's order by identity, which says nothing about which session is older.
    return sessions ? static_cast<Session*>(sessions->firstElement()) : nullptr;
}

bool RtmfpInstance::addOpening(const ByteBuffer* discriminator, Session* session)
{
    return discriminator && m_openingByDiscriminator.put(const_cast<ByteBuffer*>(discriminator), session);
}

Session* RtmfpInstance::openingSessionOf(const ByteBuffer* discriminator) const
{
    return discriminator ? static_cast<Session*>(m_openingByDiscriminator.get(discriminator)) : nullptr;
}

void RtmfpInstance::removeOpening(const ByteBuffer* discriminator, const Session* session)
{
    // Left alone if another session has since taken over the discriminator.
    if (discriminator && m_openingByDiscriminator.get(discriminator) == session)
        m_openingByDiscriminator.remove(discriminator);
}

Session* RtmfpInstance::findSession(const ByteBuffer* discriminator, const SlotList* addresses) const
{
    // A discriminator that is not empty decides alone: if it has no open session the result is
    // null, even when one of the addresses has one. An empty discriminator counts as none.
    if (discriminator && discriminator->length())
        return firstSessionOf(discriminator);
    if (!addresses)
        return nullptr;
    for (int32_t handle = addresses->next(0); handle > 0; handle = addresses->next(handle)) {
        if (Session* found = sessionAt(*static_cast<const SocketAddress*>(addresses->valueAt(handle))))
            return found;
    }
    return nullptr;
}

void RtmfpInstance::addOpeningFlow(SendFlow* flow)
{
    if (!m_openingFlows.contains(flow))
        m_openingFlows.insert(flow);
}

void RtmfpInstance::removeOpeningFlow(SendFlow* flow) { m_openingFlows.removeExact(flow); }

void RtmfpInstance::sessionOpened(Session* session, Session* replaced, const ByteBuffer* discriminator,
                                  const SocketAddress* farAddress)
{
    // Every waiting flow is told and works out from the arguments whether the session concerns it.
    // The safe walk allows for flows leaving the set as they are told.
    m_openingFlows.forEachSafe([&](RefObject* flow) {
        static_cast<SendFlow*>(flow)->sessionProgressed(session, replaced, discriminator, farAddress);
        return true;
    });
}

void RtmfpInstance::sessionFailed(Session* session)
{
    m_openingFlows.forEachSafe([&](RefObject* flow) {
        static_cast<SendFlow*>(flow)->triedSessionClosed(session);
        return true;
    });
}

void RtmfpInstance::pingAllOpenSessions()
{
    // Walks a retained copy, so a session that closes during the loop stays valid until the list
    // goes.
    SlotList sessions(&retainIfSet, &releaseSlotValue);
    if (!copySessions(&sessions))
        return;
    for (int32_t handle = sessions.next(0); handle > 0; handle = sessions.next(handle)) {
        auto* session = static_cast<Session*>(sessions.valueAt(handle));
        if (session->isOpen())
            session->sendPing();
    }
}

SendFlow* RtmfpInstance::openFlowWithDiscriminator(const sockaddr* const* addresses, uint32_t count,
                                                   uint32_t addressStagger, const uint8_t* discriminator,
                                                   uint32_t discriminatorLength, const RefObject* signature,
                                                   uint32_t sendBufferLimit, int32_t priority,
                                                   uintptr_t userContext)
{
    // A flow needs a discriminator or at least one address to find its far end by.
    if (m_closing || (count && !addresses) || (!discriminatorLength && !count))
        return nullptr;
    uint8_t* signatureBytes = nullptr;
    uint32_t signatureLength = 0;
    if (signature && !m_signatureCodec->encode(signature, &signatureBytes, &signatureLength))
        return nullptr;
    SlotList* candidates = addressListFromSockaddrs(addresses, count);
    auto* flow = new SendFlow(this, userContext, discriminator, discriminatorLength, sendBufferLimit, priority);
    // A signature of 512 bytes still passes, 513 is refused. A null signature stays at length 0.
    const bool made = candidates && signatureLength <= kMaxSignatureLength &&
                      flow->setSignature(signatureBytes, signatureLength);
    clibFree(signatureBytes);
    if (made) {
        // Entered before openTowards, so that session progress reported during that call already
        // reaches the flow. A failed open takes it out again.
        addOpeningFlow(flow);
        if (flow->openTowards(candidates, 0, addressStagger)) {
            releaseIfSet(candidates);
            // The reference from new passes to the caller, who has to release it.
            return flow;
        }
        removeOpeningFlow(flow);
    }
    releaseIfSet(candidates);
    flow->release();
    return nullptr;
}

SendFlow* RtmfpInstance::openFlowOnSession(Session* session, const RefObject* signature, uint32_t sendBufferLimit,
                                           int32_t priority, uintptr_t userContext, const RecvFlow* returnFor)
{
    // A return flow must run on the same session as the receive flow it answers.
    if (m_closing || !session || !session->isOpen() || (returnFor && returnFor->session() != session))
        return nullptr;
    uint8_t* signatureBytes = nullptr;
    uint32_t signatureLength = 0;
    if (signature && !m_signatureCodec->encode(signature, &signatureBytes, &signatureLength))
        return nullptr;
    auto* flow = new SendFlow(this, userContext, nullptr, 0, sendBufferLimit, priority);
    // The signature and the return association are both set before openOn puts the flow on the
    // session. The flow skips the opening set, since its session is already open.
    const bool made = signatureLength <= kMaxSignatureLength && flow->setSignature(signatureBytes, signatureLength) &&
                      (!returnFor || flow->setReturnAssociation(returnFor->flowId()));
    clibFree(signatureBytes);
    if (made && flow->openOn(session))
        return flow;
    flow->release();
    return nullptr;
}

void RtmfpInstance::setNoAckLimit(uint32_t milliseconds)
{
    m_limits.noAckLimit = milliseconds ? milliseconds : InstanceLimits::kDefaultNoAckLimit;
}

void RtmfpInstance::setKeepalivePeriod(uint32_t milliseconds)
{
    m_limits.keepalive = milliseconds ? milliseconds : InstanceLimits::kDefaultKeepalive;
}

void RtmfpInstance::setReceiveLimits(uint32_t flows, uint64_t bufferedBytes)
{
    // A fresh structure supplies the defaults, as these two limits have no named constants.
    const InstanceLimits defaults;
    m_limits.maxRecvFlows = flows ? flows : defaults.maxRecvFlows;
    m_limits.maxRecvBufferedBytes = bufferedBytes ? bufferedBytes : defaults.maxRecvBufferedBytes;
}

void RtmfpInstance::countTimeCriticalWindow(bool sent, bool opened)
{
    int32_t& count = sent ? m_timeCriticalSenders : m_timeCriticalReceivers;
    // There is no lower bound, so every opened window must be matched by exactly one closed one or
    // the count drifts.
    count += opened ? 1 : -1;
}

void RtmfpInstance::postEvent(int32_t code, RefObject* object, bool hold, uintptr_t data)
{
    // Held before posting, so the object is already secured when the host gets the event. Posting
    // it twice with hold makes two entries, and each drop takes away one. Without hold, the poster
    // must keep the object alive.
    if (hold && object)
        m_held.append(object);
    m_platform->postEvent(code, object, data);
}

void RtmfpInstance::dropHold(RefObject* object)
{
    const int32_t at = m_held.find(object);
    if (at >= 0)
        m_held.remove(at);
}

void RtmfpInstance::receivePacket(const uint8_t* bytes, uint32_t length, const sockaddr* address, socklen_t,
                                  int32_t interfaceHandle)
{
    if (!bytes || length < kScrambledIdLength || !address)
        return;
    // Zero filled, so a datagram under twelve bytes reads its missing part as zero, just as
    // finishPacket does when it scrambles the id.
    uint8_t head[12] = {};
    std::memcpy(head, bytes, length < 12 ? length : 12);
    const uint32_t w0 = wordAt(head), w1 = wordAt(head + 4), w2 = wordAt(head + 8);
    PacketEndpoint* endpoint = nullptr;
    // Undoes the scrambling in finishPacket. For id 5 with following words 0x10 and 0x03 the
    // sender writes 0x16, and 0x16 ^ 0x10 ^ 0x03 gives 5 again.
    const uint32_t id = w0 ^ w1 ^ w2;
    // Equal words mean id 0, the start-up session.
    if ((w0 ^ w1) == w2)
        endpoint = m_startup;
    else
        endpoint = session(id);
    SocketAddress from;
    // An id with no session is dropped without an answer.
    if (!endpoint || !from.setFromSockaddr(address))
        return;
    // Handling the packet may remove the session from the table, so a reference keeps it alive
    // until the call returns.
    endpoint->retain();
    uint32_t plainLength = 0;
    if (!m_crypto->decryptPacket(endpoint->keyContext(), bytes + kScrambledIdLength, length - kScrambledIdLength,
                                 m_packet.receiveArea(), &plainLength) ||
        plainLength > PacketBuffer::kCapacity) {
        // The endpoint gets the datagram as it arrived, still encrypted, and decides what a
        // failure means. A packet that decrypts but has an unreadable header is dropped.
        endpoint->onUndecryptable(from, interfaceHandle, bytes, length);
    } else if (m_packet.readHeader(plainLength)) {
        endpoint->onPacket(from, interfaceHandle);
    }
    endpoint->release();
}

bool RtmfpInstance::finishPacket(SessionCrypto* key, uint32_t farSessionId)
{
    uint8_t* plain = nullptr;
    uint32_t plainLength = 0;
    // The timestamp counts in steps of 4 ms and wraps at 16 bits: a time of 1000 gives 250, and
    // 262144 gives 0 again.
    if (!m_packet.finishHeader(uint16_t(now() / 4), m_echoToSend, &plain, &plainLength))
        return false;
    uint32_t cipherLength = 0;
    if (!m_crypto->encryptPacket(key, plain, plainLength, m_output + kScrambledIdLength, &cipherLength) ||
        cipherLength > PacketBuffer::kCapacity - kScrambledIdLength) {
        // A length of zero makes sendPacket do nothing.
        m_outputLength = 0;
        return false;
    }
    m_outputLength = cipherLength + kScrambledIdLength;
    if (m_outputLength < 12) {
        // Clears the bytes an earlier, longer datagram left behind, since the scrambling reads up
        // to byte 12 and the receiver will see zeros there. With 9 bytes of output, bytes 9 to 16
        // are cleared.
        std::memset(m_output + m_outputLength, 0, 8);
    }
    // Comes after encryption because it mixes in the first two words of the ciphertext, which must
    // be final by then.
    const uint32_t scrambled = farSessionId ^ wordAt(m_output + 4) ^ wordAt(m_output + 8);
    writeSessionId(scrambled, m_output);
    return true;
}

void RtmfpInstance::setTimestampEcho(uint16_t echo)
{
    // The value waits here until finishPacket hands it to the header. The flag is added to those
    // already set on the packet.
    m_echoToSend = echo;
    m_packet.setFlags(uint8_t(m_packet.flags() | PacketBuffer::kTimestampEcho));
}

void RtmfpInstance::sendPacket(const SocketAddress& address, int32_t interfaceHandle)
{
    sockaddr_storage storage;
    socklen_t length = sizeof(storage);
    // The length is not cleared after sending, so one finished datagram can go to several
    // addresses or interfaces in turn.
    if (!m_outputLength || !address.copySockaddr(reinterpret_cast<sockaddr*>(&storage), &length))
        return;
    m_platform->sendPacket(m_output, m_outputLength, reinterpret_cast<sockaddr*>(&storage), length,
                           interfaceKind(interfaceHandle));
    m_lastSendTime = now();
}

// The host must pass back the same code and object it was given, since the code alone decides
// which type the object is cast to. The keying steps leave their hold in place here, while the
// flow and address events drop theirs once handled.
void RtmfpInstance::deliverEvent(int32_t code, RefObject* object)
{
    switch (code) {
    case kEventDropHold:
        dropHold(object);
        return;
    case kEventBuildInitiatorKeying:
        static_cast<ResponderHelloWork*>(object)->session->buildInitiatorKeying(static_cast<ResponderHelloWork*>(object));
        return;
    case kEventStartInitiatorKeying:
        static_cast<ResponderHelloWork*>(object)->session->startInitiatorKeying(static_cast<ResponderHelloWork*>(object));
        return;
    case kEventComputeResponderKeying:
        computeResponderKeying(static_cast<KeyingRequest*>(object));
        return;
    case kEventCreateResponderSession:
        createResponderSession(static_cast<KeyingRequest*>(object));
        return;
    case kEventSignResponderKeying:
        static_cast<KeyingRequest*>(object)->session->signResponderKeying(static_cast<KeyingRequest*>(object));
        return;
    case kEventSendResponderKeying:
        static_cast<KeyingRequest*>(object)->session->sendResponderKeying(static_cast<KeyingRequest*>(object));
        return;
    case kEventVerifyResponderKeying:
        static_cast<ResponderKeyingWork*>(object)->session->verifyResponderKeying(
            static_cast<ResponderKeyingWork*>(object));
        return;
    case kEventOpenInitiatorSession:
        static_cast<ResponderKeyingWork*>(object)->session->openAsInitiator(static_cast<ResponderKeyingWork*>(object));
        return;
    case kEventRebuildInitiatorKeying:
        static_cast<CookieChangeWork*>(object)->session->rebuildInitiatorKeying(static_cast<CookieChangeWork*>(object));
        return;
    case kEventAdoptRebuiltKeying:
        static_cast<CookieChangeWork*>(object)->session->adoptRebuiltKeying(static_cast<CookieChangeWork*>(object));
        return;
    case kEventFlowWritable:
        static_cast<SendFlow*>(object)->notifyWritable();
        // Dropped last, because the hold may be the final reference to the flow.
        dropHold(object);
        return;
    case kEventRecvFlowDelivery:
        static_cast<RecvFlow*>(object)->deferredDelivery();
        dropHold(object);
        return;
    case kEventClosed:
        m_platform->closed();
        return;
    case kEventAddressChanged:
        static_cast<Session*>(object)->tellFlowsAddressChanged();
        dropHold(object);
        return;
    default:
        return;
    }
}

void RtmfpInstance::close()
{
    // Set first, so that no new session or flow starts while the present ones are being aborted.
    m_closing = true;
    SlotList sessions(&retainIfSet, &releaseSlotValue);
    if (copySessions(&sessions)) {
        for (int32_t handle = sessions.next(0); handle > 0; handle = sessions.next(handle))
            static_cast<Session*>(sessions.valueAt(handle))->close(Session::kAbort);
    }
    // Needed for an instance without sessions, where no removeSession call would run the check.
    checkClosed();
}

bool RtmfpInstance::sendStartupChunk(uint8_t type, const uint8_t* payload, uint32_t length,
                                     const SocketAddress& address, int32_t interfaceHandle)
{
    // Refused while closing, since checkClosed waits for the start-up queue to empty and new
    // chunks would put that off.
    return !m_closing && m_startup->enqueue(type, payload, length, nullptr, 0, interfaceHandle, address, true);
}

void RtmfpInstance::checkClosed()
{
    if (!m_closing || m_closeReported || m_sessions.count() > 0 || m_startup->hasQueued())
        return;
    // Set before posting, so that repeated calls report the end once. The event is posted without
    // a hold, as an instance holding itself would never be destroyed.
    m_closeReported = true;
    postEvent(kEventClosed, this, false);
}

void RtmfpInstance::checkIdle(Timer* timer, uint32_t now, RefObject* context)
{
    auto* instance = static_cast<RtmfpInstance*>(context);
    const uint32_t due = instance->m_lastSendTime + kIdlePeriod;
    // Something was sent within the last hour, so the timer moves to one hour after that send.
    // With the last send at 1000000 and a check at 4000000, the next one is at 4600000.
    if (isBefore(now, due)) {
        timer->setFireTime(due);
        return;
    }
    Session* oldest = nullptr;
    instance->m_addresses.forEach([&](RefObject*, RefObject* value) {
        auto* session = static_cast<Session*>(value);
        // Picks the open session that has been silent longest, passing over those with a
        // retransmission running. One ping is enough, as its packet renews the instance's last
        // send time.
        if (session->isOpen() && !(session->flags() & Session::kRetransmissionRunning) &&
            (!oldest || isBefore(session->lastSendTime(), oldest->lastSendTime())))
            oldest = session;
        return true;
    });
    if (oldest)
        oldest->sendPing();
}

} // namespace coreplayer::rtmfp
