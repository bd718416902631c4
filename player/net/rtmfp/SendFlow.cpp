#include "player/net/rtmfp/SendFlow.h"

#include "player/net/rtmfp/CryptoAdapter.h"
#include "player/net/rtmfp/FlowListener.h"
#include "player/net/rtmfp/RtmfpInstance.h"
#include "player/net/rtmfp/Session.h"
#include "player/net/rtmfp/base/SocketAddress.h"
#include "player/net/rtmfp/base/Vlu.h"

namespace coreplayer::rtmfp {
namespace {

constexpr uint64_t kMetadataOption = 0;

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
      m_priority(priority)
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
    dropTried(nullptr);
    m_candidates.clear();
    instance()->removeOpeningFlow(this);
    session->release();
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
    close();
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
    session()->dropUser();
}

} // namespace coreplayer::rtmfp
