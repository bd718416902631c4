// A session's start-up: as initiator, hellos to its candidates, the
// answers that route to it by its tag, its keying and the checks of the
// responder's; as responder, the set-up from an accepted keying and the
// answer it signs. Every step that needs the crypto adapter's heavy work
// runs as a posted event.

#include <cstring>

#include "player/net/rtmfp/CryptoAdapter.h"
#include "player/net/rtmfp/RtmfpInstance.h"
#include "player/net/rtmfp/Session.h"
#include "player/net/rtmfp/SessionCrypto.h"
#include "player/net/rtmfp/StartupSession.h"
#include "player/net/rtmfp/base/ClibHooks.h"
#include "player/net/rtmfp/base/Timer.h"
#include "player/net/rtmfp/base/Vlu.h"

namespace coreplayer::rtmfp {
namespace {

// Bytes the adapter handed out, freed when this goes.
struct HandedBytes {
    ~HandedBytes() { clibFree(bytes); }
    uint8_t* bytes = nullptr;
    uint32_t length = 0;
};

// A null buffer becomes an empty view, which lets a hello be written for a session that has no far
// discriminator.
ByteView viewOf(const ByteBuffer* buffer)
{
    return buffer ? ByteView{buffer->data(), buffer->length()} : ByteView{};
}

// A retained copy of the bytes; null when it cannot be had.
ByteBuffer* newCopy(const uint8_t* bytes, uint32_t length)
{
    auto* copy = new ByteBuffer;
    if (copy->appendBytes(bytes, length))
        return copy;
    copy->release();
    return nullptr;
}

// Takes over the caller's reference to value. The old buffer is released first, so value must not
// be the field's own buffer without a further reference; null simply clears the field.
void replace(ByteBuffer** field, ByteBuffer* value)
{
    releaseIfSet(*field);
    *field = value;
}

// One candidate's hellos.
class HelloSender : public RefObject {
public:
    // The reference keeps the session alive for as long as a timer may still call back with this
    // sender.
    HelloSender(Session* session, const SocketAddress& address) : session(session)
    {
        session->retain();
        this->address.copyFrom(&address);
    }
    ~HelloSender() override { session->release(); }

    Session* session;
    SocketAddress address;
    uint32_t sends = 0;
};

// One keying message's repeats.
class KeyingRepeat : public RefObject {
public:
    // Holding the message does more than keep its bytes: while it is held, no new buffer can have
    // its address, so onKeyingRepeat can tell an outdated message by comparing pointers.
    KeyingRepeat(Session* session, ByteBuffer* message) : session(session), message(message)
    {
        session->retain();
        message->retain();
    }
    ~KeyingRepeat() override
    {
        message->release();
        session->release();
    }

    Session* session;
    ByteBuffer* message;
    uint32_t sends = 0;
};

// The keying message without its signature: our id, the cookie, our
// certificate, our component.
bool writeUnsignedKeying(uint32_t sessionId, const ByteView& cookie, const ByteView& certificate,
                         const ByteView& component, ByteBuffer* out)
{
    // The signature is left empty so that appendSignature can sign exactly these bytes and then
    // put the signature at their end.
    return writeInitiatorKeying({sessionId, cookie, certificate, component, {}}, out);
}

// The extra bytes are signed but not added to the message. The far end has to supply them from its
// own state, as verifyResponderKeying does with its near component.
bool appendSignature(CryptoAdapter* crypto, ByteBuffer* message, const uint8_t* extra = nullptr,
                     uint32_t extraLength = 0)
{
    HandedBytes signature;
    bool signedIt = false;
    if (extraLength) {
        ByteBuffer material;
        signedIt = material.appendBuffer(message) && material.appendBytes(extra, extraLength) &&
                   crypto->sign(material.data(), material.length(), &signature.bytes, &signature.length);
    } else {
        signedIt = crypto->sign(message->data(), message->length(), &signature.bytes, &signature.length);
    }
    return signedIt && message->appendBytes(signature.bytes, signature.length);
}

} // namespace

// The state moves to kHelloSent although nothing is sent yet; hellos begin with addCandidate,
// which refuses any other state. Without a discriminator, the session isn't entered as an opening
// one here, and onResponderHello takes whichever certificate parses.
bool Session::startAsInitiator(const uint8_t* discriminator, uint32_t length)
{
    if (m_state != kNew)
        return false;
    m_tag = new ByteBuffer;
    if (!m_instance->makeInitiatorTag(this, m_tag))
        return false;
    m_state = kHelloSent;
    m_flags |= kInitiator;
    if (length) {
        m_farDiscriminator = newCopy(discriminator, length);
        if (!m_farDiscriminator || !m_instance->addOpening(m_farDiscriminator, this))
            return false;
    }
    startTimer(&m_giveUpTimer, kStartupGiveUp, 0, &Session::onGiveUp);
    return true;
}

void Session::onGiveUp(Timer*, uint32_t, RefObject* context)
{
    auto* session = static_cast<Session*>(context);
    // The timer has fired, so its field is emptied before close can run and find it there.
    session->m_giveUpTimer = nullptr;
    if (session->m_state == kNew || session->m_state == kHelloSent || session->m_state == kKeyingSent)
        session->close(kAbort);
}

bool Session::addCandidate(const SocketAddress& address, uint32_t delay)
{
    if (m_state != kHelloSent)
        return false;
    // This comes before the limit, so that naming a held address again succeeds even when 24 are
    // held, and it starts no second series of hellos.
    if (hasCandidate(address))
        return true;
    if (uint32_t(m_candidates.count()) >= kMaxCandidates)
        return false;
    auto* copy = new SocketAddress;
    copy->copyFrom(&address);
    const bool added = m_candidates.append(copy) >= 0;
    copy->release();
    if (!added)
        return false;
    auto* sender = new HelloSender(this, address);
    const bool started = m_instance->addTimer(delay, 0, &Session::onHelloRepeat, sender, true) != nullptr;
    sender->release();
    return started;
}

// The gap grows by 1500 ms with each send: with no initial delay, hellos leave at 0, 1500, 4500
// and 9000 ms. A series started together with the session gets its eleventh hello out at 82500 ms;
// the twelfth would fall at 99000, after the give-up at 95000.
void Session::onHelloRepeat(Timer* timer, uint32_t, RefObject* context)
{
    auto* sender = static_cast<HelloSender*>(context);
    Session* session = sender->session;
    // Nothing stops these timers when keying starts or the session closes. Each one notices the
    // changed state at its next turn and cancels itself, which also lets go of its sender.
    if (session->m_state != kHelloSent) {
        timer->cancel();
        return;
    }
    ByteBuffer payload;
    const ByteView tag = viewOf(session->m_tag);
    if (!writeInitiatorHello({viewOf(session->m_farDiscriminator), tag}, &payload))
        return;
    session->m_instance->startupSession()->enqueue(kChunkInitiatorHello, payload.data(), payload.length(), nullptr,
                                                   0, -1, sender->address, true);
    ++sender->sends;
    timer->rescheduleIn(kResendStep * sender->sends);
}

// Once keying is under way one responder has been chosen, so the other candidates no longer count
// as this session's address.
bool Session::matchesAddress(const SocketAddress& address) const
{
    if (m_state == kKeyingSent)
        return address.equals(&m_farAddress);
    return hasCandidate(address);
}

// True is also returned for a redirect that comes too late and is ignored. One without addresses
// makes its own sender a candidate.
bool Session::onRedirect(const Redirect& redirect, const SocketAddress& from)
{
    if (m_state != kHelloSent)
        return true;
    if (redirect.addresses.length == 0) {
        if (m_candidates.count() < int32_t(kMaxCandidates))
            addCandidate(from, 0);
        return true;
    }
    ByteView addresses = redirect.addresses;
    SocketAddress address;
    // The limit is tested before an address is read, so a long list stops being parsed once 24 are
    // held. Duplicates use up an entry of the list but no place among the candidates.
    while (uint32_t(m_candidates.count()) < kMaxCandidates && nextRedirectAddress(&addresses, &address))
        addCandidate(address, 0);
    return true;
}

// Does only the cheaper checks and leaves the keying to an event. Several candidates may answer
// and each can post work, because the state doesn't change here; buildInitiatorKeying lets the
// first success win.
bool Session::onResponderHello(const ResponderHello& hello, const SocketAddress& from, int32_t interfaceHandle)
{
    if (m_state != kHelloSent)
        return true;
    CryptoAdapter* crypto = m_instance->crypto();
    auto* work = new ResponderHelloWork(this, from, interfaceHandle);
    work->certificate.reset(crypto, crypto->parseCertificate(hello.certificate.data, hello.certificate.length));
    bool accepted = work->certificate.get() && work->cookie.appendBytes(hello.cookie.data, hello.cookie.length);
    if (accepted && m_farDiscriminator) {
        HandedBytes fingerprint;
        const bool byFingerprint =
            crypto->fingerprintDiscriminator(work->certificate.get(), &fingerprint.bytes, &fingerprint.length) &&
            m_farDiscriminator->equalsBytes(fingerprint.bytes, fingerprint.length);
        // The discriminator may be the certificate's fingerprint itself or something the adapter
        // has to match in its own way. The flag records the second case, so that
        // startInitiatorKeying can put the fingerprint in its place.
        if (!byFingerprint) {
            accepted = crypto->discriminatorMatches(m_farDiscriminator->data(), m_farDiscriminator->length(),
                                                    work->certificate.get());
            if (accepted)
                m_flags |= kMatchedByDiscriminator;
        }
    }
    if (accepted)
        m_instance->postEvent(kEventBuildInitiatorKeying, work, true);
    work->release();
    return true;
}

// First of two steps. The state stays kHelloSent, and it is m_crypto that shuts out the work of a
// second responder. As in the other event steps, each path posts exactly one event for the work:
// the next step, or kEventDropHold to end the chain.
void Session::buildInitiatorKeying(ResponderHelloWork* work)
{
    CryptoAdapter* crypto = m_instance->crypto();
    SessionCrypto* made = nullptr;
    HandedBytes component, certificate;
    const bool built =
        m_state == kHelloSent && !m_crypto && crypto->acceptCertificate(work->certificate.get(), false) &&
        crypto->makeInitiatorComponent(work->certificate.get(), &made, &component.bytes, &component.length) &&
        work->component.appendBytes(component.bytes, component.length) &&
        crypto->copyOwnCertificate(&certificate.bytes, &certificate.length) &&
        writeUnsignedKeying(m_id, viewOf(&work->cookie), {certificate.bytes, certificate.length},
                            viewOf(&work->component), &work->message) &&
        appendSignature(crypto, &work->message);
    // m_crypto is still null here, so after the half-made crypto is released another responder's
    // hello can try afresh.
    if (!built) {
        if (made)
            crypto->releaseSessionCrypto(made);
        m_instance->postEvent(kEventDropHold, work, false);
        return;
    }
    m_crypto = made;
    m_instance->postEvent(kEventStartInitiatorKeying, work, false);
}

void Session::startInitiatorKeying(ResponderHelloWork* work)
{
    // The session may have been closed between the two events, so the state is tested again.
    if (m_state != kHelloSent) {
        m_instance->postEvent(kEventDropHold, work, false);
        return;
    }
    // The calls into the instance below might drop the last outside reference, and members are
    // still used after them.
    retain();
    setFarAddress(work->address);
    setInterface(work->interfaceHandle);
    replace(&m_nearComponent, newCopy(work->component.data(), work->component.length()));
    replace(&m_pendingKeying, newCopy(work->message.data(), work->message.length()));
    m_farCertificate.reset(m_instance->crypto(), work->certificate.take());
    // The opening entry is removed while the old discriminator still exists, since it is the key
    // of that entry. Clearing the field then makes the code below derive the fingerprint.
    if ((m_flags & kMatchedByDiscriminator) && m_farDiscriminator) {
        m_instance->removeOpening(m_farDiscriminator, this);
        replace(&m_farDiscriminator, nullptr);
    }
    Session* replaced = nullptr;
    bool known = m_farDiscriminator != nullptr;
    if (!known) {
        HandedBytes fingerprint;
        if (m_instance->crypto()->fingerprintDiscriminator(m_farCertificate.get(), &fingerprint.bytes,
                                                           &fingerprint.length)) {
            replace(&m_farDiscriminator, newCopy(fingerprint.bytes, fingerprint.length));
            known = m_farDiscriminator != nullptr;
        }
        // Under a newly derived fingerprint the same far end may already have a session. An
        // established one is looked for first, then one still opening; only if there is neither
        // does this session enter itself as the opening one. A session started with the
        // fingerprint was entered in startAsInitiator and skips the search.
        if (known) {
            replaced = m_instance->firstSessionOf(m_farDiscriminator);
            if (!replaced)
                replaced = m_instance->openingSessionOf(m_farDiscriminator);
            if (!replaced)
                m_instance->addOpening(m_farDiscriminator, this);
        }
    }
    if (known && m_pendingKeying) {
        // The extra user keeps the count above zero during the call. Both the call and dropUser
        // can change the state, so it is tested again before the keying is scheduled.
        addUser();
        m_instance->sessionOpened(this, replaced, m_farDiscriminator, &m_farAddress);
        dropUser();
        if (m_state == kHelloSent) {
            auto* repeat = new KeyingRepeat(this, m_pendingKeying);
            m_instance->addTimer(0, 0, &Session::onKeyingRepeat, repeat, true);
            repeat->release();
            // Must be set by the time the timer fires, because onKeyingRepeat cancels itself in
            // any other state. It also ends the hello timers at their next turn.
            m_state = kKeyingSent;
        }
    }
    m_instance->postEvent(kEventDropHold, work, false);
    release();
}

void Session::onKeyingRepeat(Timer* timer, uint32_t, RefObject* context)
{
    auto* repeat = static_cast<KeyingRepeat*>(context);
    Session* session = repeat->session;
    // After a cookie change m_pendingKeying is null or another buffer, so the repeats of the old
    // message stop here while those of the new one run on their own timer.
    if (session->m_state != kKeyingSent || session->m_pendingKeying != repeat->message) {
        timer->cancel();
        return;
    }
    // Goes out under session id 0, as the hellos do, because the responder's id is learnt only
    // from its answer.
    session->m_instance->startupSession()->enqueue(kChunkInitiatorKeying, repeat->message->data(),
                                                   repeat->message->length(), nullptr, 0, session->m_interface,
                                                   session->m_farAddress, true);
    ++repeat->sends;
    timer->rescheduleIn(kResendStep * repeat->sends);
}

// A cookie is replaced at most once per session: the flag is cleared here, and also by the first
// responder keying that arrives.
bool Session::onCookieChange(const CookieChange& change)
{
    if (m_state != kKeyingSent || !(m_flags & kCookieChangeAllowed) || !m_pendingKeying)
        return true;
    m_flags &= ~kCookieChangeAllowed;
    // Clearing the message stops the repeats with the old cookie, and rebuildInitiatorKeying
    // requires the field to be empty.
    replace(&m_pendingKeying, nullptr);
    auto* work = new CookieChangeWork(this);
    if (work->cookie.appendBytes(change.newCookie.data, change.newCookie.length))
        m_instance->postEvent(kEventRebuildInitiatorKeying, work, true);
    work->release();
    return true;
}

// The near component is used again, so the key agreement already in m_crypto still fits. Only the
// cookie and therefore the signature differ. A session that has verified an answer in the meantime
// needs no new message.
void Session::rebuildInitiatorKeying(CookieChangeWork* work)
{
    CryptoAdapter* crypto = m_instance->crypto();
    HandedBytes certificate;
    const bool rebuilt = m_state == kKeyingSent && !m_verified && !m_pendingKeying && m_nearComponent &&
                         !m_farComponent && crypto->copyOwnCertificate(&certificate.bytes, &certificate.length) &&
                         writeUnsignedKeying(m_id, viewOf(&work->cookie), {certificate.bytes, certificate.length},
                                             viewOf(m_nearComponent), &work->message) &&
                         appendSignature(crypto, &work->message);
    m_instance->postEvent(rebuilt ? kEventAdoptRebuiltKeying : kEventDropHold, work, false);
}

void Session::adoptRebuiltKeying(CookieChangeWork* work)
{
    if (m_state == kKeyingSent) {
        replace(&m_pendingKeying, newCopy(work->message.data(), work->message.length()));
        if (m_pendingKeying) {
            // The new message has its own count of sends, so its gaps start from 1500 ms again.
            auto* repeat = new KeyingRepeat(this, m_pendingKeying);
            m_instance->addTimer(0, 0, &Session::onKeyingRepeat, repeat, true);
            repeat->release();
        }
    }
    m_instance->postEvent(kEventDropHold, work, false);
}

bool Session::onResponderKeying(const ResponderKeying& keying, const uint8_t* payload, uint32_t length)
{
    if (m_state != kKeyingSent)
        return true;
    m_farSessionId = keying.responderSessionId;
    m_flags &= ~kCookieChangeAllowed;
    auto* work = new ResponderKeyingWork(this);
    // The signature is the tail of the payload, so what precedes it is what was signed: of a
    // 300-byte payload with a 128-byte signature, the first 172 bytes.
    const uint32_t signedLength = length - keying.signature.length;
    const bool copied = work->signedPart.appendBytes(payload, signedLength) &&
                        work->component.appendBytes(keying.component.data, keying.component.length) &&
                        work->signature.appendBytes(keying.signature.data, keying.signature.length);
    if (copied)
        m_instance->postEvent(kEventVerifyResponderKeying, work, true);
    work->release();
    return true;
}

// Rebuilds what signResponderKeying signed: the answer without its signature, followed by the
// initiator's component, which is this side's near one. The keys are completed only if the
// signature holds. m_verified makes this happen once, so a repeated answer ends in kEventDropHold.
void Session::verifyResponderKeying(ResponderKeyingWork* work)
{
    CryptoAdapter* crypto = m_instance->crypto();
    ByteBuffer material;
    const bool verified = !m_verified && m_crypto && m_nearComponent && material.appendBuffer(&work->signedPart) &&
                          material.appendBuffer(m_nearComponent) &&
                          crypto->verifySignature(material.data(), material.length(), work->signature.data(),
                                                  work->signature.length(), m_farCertificate.get()) &&
                          crypto->completeInitiatorKeying(m_farCertificate.get(), work->component.data(),
                                                          work->component.length(), m_crypto);
    if (verified)
        m_verified = true;
    m_instance->postEvent(verified ? kEventOpenInitiatorSession : kEventDropHold, work, false);
}

void Session::openAsInitiator(ResponderKeyingWork* work)
{
    if (m_state == kKeyingSent) {
        retain();
        replace(&m_farComponent, newCopy(work->component.data(), work->component.length()));
        m_flags |= kKeyed;
        // Has to precede the replay: onUndecryptable keeps packets only in kKeyingSent, so a
        // datagram that fails again is not stored a second time.
        m_state = kOpen;
        becomeOpen();
        replayUndecryptable();
        release();
    }
    m_instance->postEvent(kEventDropHold, work, false);
}

// Shared by both roles. The session moves from the start-up indexes, by tag and opening
// discriminator, to those by address and discriminator. The instance is told last, when those
// entries and the timers are in place.
void Session::becomeOpen()
{
    stopTimer(&m_giveUpTimer);
    m_flags |= kFarAddressKnown;
    m_instance->addAddress(m_farAddress, this);
    m_instance->addToDiscriminator(m_farDiscriminator, this);
    m_instance->removeTag(m_tag, this);
    m_instance->removeOpening(m_farDiscriminator, this);
    // With users present the idle timer isn't started, since the session is in use.
    if (m_users <= 0)
        startIdleTimer();
    startKeepalive();
    m_instance->sessionOpened(this, nullptr, m_farDiscriminator, &m_farAddress);
}

// The responder is open as soon as it accepts the keying, so its packets can arrive before this
// side has finished the keys. They are kept for replayUndecryptable; a thirteenth pushes out the
// oldest.
void Session::onUndecryptable(const SocketAddress&, int32_t, const uint8_t* bytes, uint32_t length)
{
    if (m_state != kKeyingSent)
        return;
    ByteBuffer* copy = newCopy(bytes, length);
    if (!copy)
        return;
    m_undecryptable.append(copy);
    copy->release();
    if (uint32_t(m_undecryptable.count()) > kMaxUndecryptable)
        m_undecryptable.removeFirst();
}

void Session::replayUndecryptable()
{
    // The datagrams move to a local list with its own references, so that receiving them can
    // change or clear m_undecryptable without disturbing the loop.
    SlotList kept(&retainIfSet, &releaseSlotValue);
    kept.appendAll(&m_undecryptable);
    m_undecryptable.clear();
    sockaddr_storage from;
    socklen_t length = sizeof(from);
    if (!m_farAddress.copySockaddr(reinterpret_cast<sockaddr*>(&from), &length))
        return;
    // A replayed packet may close the session, and the rest are then dropped. The packets are
    // presented as coming from the current far address and interface, because their own were not
    // kept.
    for (int32_t handle = kept.next(0); handle > 0 && !(m_flags & kTornDown); handle = kept.next(handle)) {
        const auto* datagram = static_cast<const ByteBuffer*>(kept.valueAt(handle));
        m_instance->receivePacket(datagram->data(), datagram->length(), reinterpret_cast<sockaddr*>(&from), length,
                                  m_interface);
    }
}

// The steps that can fail come before the state changes, so a false return leaves the session in
// kNew and the crypto with the request.
bool Session::setUpAsResponder(KeyingRequest* request)
{
    if (m_state != kNew)
        return false;
    CryptoAdapter* crypto = m_instance->crypto();
    HandedBytes fingerprint;
    if (!crypto->fingerprintDiscriminator(request->certificate.get(), &fingerprint.bytes, &fingerprint.length))
        return false;
    replace(&m_farDiscriminator, newCopy(fingerprint.bytes, fingerprint.length));
    replace(&m_farComponent, newCopy(request->initiatorComponent.data(), request->initiatorComponent.length()));
    replace(&m_nearComponent, newCopy(request->responderComponent.data(), request->responderComponent.length()));
    if (!m_farDiscriminator || !m_farComponent || !m_nearComponent)
        return false;
    m_state = kOpen;
    m_farSessionId = request->initiatorSessionId;
    // Kept apart from m_farSessionId so that recognisesRepeat has the id from the keying itself to
    // compare with.
    m_initiatorSessionId = request->initiatorSessionId;
    setFarAddress(request->farAddress);
    setInterface(request->interfaceHandle);
    m_farCertificate.reset(crypto, crypto->cloneCertificate(request->certificate.get()));
    m_crypto = request->crypto;
    // Ownership of the crypto has passed to the session, and clearing the pointer keeps the
    // request from holding it too.
    request->crypto = nullptr;
    m_flags |= kKeyed;
    request->session = this;
    // This reference belongs to request->session and keeps the session alive through the signing
    // and sending events.
    retain();
    m_instance->postEvent(kEventSignResponderKeying, request, false);
    becomeOpen();
    return true;
}

// The initiator's component is signed along with the answer but not sent, which ties the answer to
// this one keying. On success replace takes over the only reference to the answer, so it is
// released only on the failing path.
void Session::signResponderKeying(KeyingRequest* request)
{
    auto* answer = new ByteBuffer;
    const bool signedIt = writeResponderKeying({m_id, viewOf(m_nearComponent), {}}, answer) &&
                          appendSignature(m_instance->crypto(), answer, m_farComponent->data(),
                                          m_farComponent->length());
    if (signedIt) {
        replace(&m_responderKeying, answer);
        m_instance->postEvent(kEventSendResponderKeying, request, false);
        return;
    }
    answer->release();
    m_instance->postEvent(kEventDropHold, request, false);
}

void Session::sendResponderKeying(KeyingRequest* request)
{
    resendResponderKeying();
    m_instance->postEvent(kEventDropHold, request, false);
}

// Sends the stored bytes, so a repeated keying costs no second signature. The packet carries the
// initiator's session id, known from its keying. Before the answer is signed, or once the session
// is no longer open, nothing is sent.
void Session::resendResponderKeying()
{
    if (!isOpen() || !m_responderKeying)
        return;
    m_instance->startupSession()->enqueue(kChunkResponderKeying, m_responderKeying->data(),
                                          m_responderKeying->length(), nullptr, m_farSessionId, m_interface,
                                          m_farAddress, true);
}

bool Session::recognisesRepeat(uint32_t initiatorSessionId, const ByteView& component,
                               const Certificate* certificate) const
{
    // The cheap comparisons come first, and the adapter is asked about the certificates only when
    // the id and component already agree.
    return isOpen() && !isInitiator() && m_initiatorSessionId == initiatorSessionId && m_farComponent &&
           m_farComponent->equalsBytes(component.data, component.length) &&
           m_instance->crypto()->certificatesEqual(m_farCertificate.get(), certificate);
}

} // namespace coreplayer::rtmfp
