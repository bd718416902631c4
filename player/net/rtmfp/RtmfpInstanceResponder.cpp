// The instance's answers to start-up chunks that come before any session:
// hellos answered with a cookie and the certificate, keying accepted only
// with a fresh cookie of ours (its expensive work posted out of the packet
// handler), and the routing of answers to the initiator that owns a tag.

#include <cstring>

#include "player/net/rtmfp/ChunkCodec.h"
#include "player/net/rtmfp/CryptoAdapter.h"
#include "player/net/rtmfp/FlowListener.h"
#include "player/net/rtmfp/RtmfpInstance.h"
#include "player/net/rtmfp/Session.h"
#include "player/net/rtmfp/SessionCrypto.h"
#include "player/net/rtmfp/StartupSession.h"
#include "player/net/rtmfp/StartupWork.h"
#include "player/net/rtmfp/base/ClibHooks.h"

namespace coreplayer::rtmfp {
namespace {

constexpr uint64_t kCookieSlotSeconds = 75;
constexpr uint32_t kMaxDigest = 64;

// Bytes the adapter handed out, freed when this goes.
struct AdapterBytes {
    ~AdapterBytes() { clibFree(bytes); }
    uint8_t* bytes = nullptr;
    uint32_t length = 0;
};

} // namespace

bool RtmfpInstance::makeCookie(const SocketAddress& farAddress, uint32_t age, ByteBuffer* cookie)
{
    const uint32_t digestSize = m_crypto->digestSize();
    if (digestSize == 0 || digestSize > kMaxDigest)
        return false;
    const uint64_t slot = m_seconds / kCookieSlotSeconds - age;
    uint8_t input[8 + 16 + 4 + kCookieSecretLength];
    uint32_t at = 0;
    for (int i = 0; i < 8; ++i)
        input[at++] = uint8_t(slot >> (8 * i));
    std::memcpy(input + at, farAddress.addressBytes(), farAddress.addressLength());
    at += farAddress.addressLength();
    for (int i = 0; i < 4; ++i)
        input[at++] = uint8_t(uint32_t(farAddress.port()) >> (8 * i));
    std::memcpy(input + at, m_cookieSecret, kCookieSecretLength);
    at += kCookieSecretLength;
    uint8_t digest[kMaxDigest];
    if (!m_crypto->digest(input, at, digest))
        return false;
    return cookie->setLength(0) && cookie->appendBytes(digest, digestSize) &&
           cookie->appendBytes(m_cookieTag, kCookieTagLength);
}

bool RtmfpInstance::isStaleOwnCookie(const uint8_t* cookie, uint32_t length) const
{
    return length == m_crypto->digestSize() + kCookieTagLength &&
           std::memcmp(cookie + length - kCookieTagLength, m_cookieTag, kCookieTagLength) == 0;
}

bool RtmfpInstance::onInitiatorHello(const uint8_t* discriminator, uint32_t discriminatorLength, const uint8_t* tag,
                                     uint32_t tagLength, const SocketAddress& farAddress, int32_t interfaceHandle,
                                     bool forwarded)
{
    if (m_closing)
        return false;
    if (!m_crypto->selectsOwnCertificate(discriminator, discriminatorLength)) {
        if (!forwarded)
            m_defaultListener->helloForOtherEndpoint(discriminator, discriminatorLength, tag, tagLength, farAddress,
                                                     interfaceHandle);
        return true;
    }
    ByteBuffer cookie;
    AdapterBytes certificate;
    if (!makeCookie(farAddress, 0, &cookie) || !m_crypto->copyOwnCertificate(&certificate.bytes, &certificate.length))
        return false;
    ByteBuffer payload;
    if (!writeResponderHello({{tag, tagLength}, {cookie.data(), cookie.length()}, {certificate.bytes, certificate.length}},
                             &payload))
        return false;
    return m_startup->enqueue(kChunkResponderHello, payload.data(), payload.length(), nullptr, 0, interfaceHandle,
                              farAddress, true);
}

bool RtmfpInstance::onInitiatorKeying(const uint8_t* chunk, uint32_t chunkLength, const SocketAddress& farAddress,
                                      int32_t interfaceHandle)
{
    InitiatorKeying keying;
    if (m_closing || !readInitiatorKeying(chunk, chunkLength, &keying))
        return false;
    ByteBuffer current, previous;
    if (!makeCookie(farAddress, 0, &current) || !makeCookie(farAddress, 1, &previous))
        return false;
    if (!current.equalsBytes(keying.cookie.data, keying.cookie.length) &&
        !previous.equalsBytes(keying.cookie.data, keying.cookie.length)) {
        if (isStaleOwnCookie(keying.cookie.data, keying.cookie.length)) {
            ByteBuffer change;
            if (writeCookieChange({keying.cookie, {current.data(), current.length()}}, &change))
                m_startup->enqueue(kChunkCookieChange, change.data(), change.length(), nullptr,
                                   keying.initiatorSessionId, interfaceHandle, farAddress, true);
        }
        return false;
    }
    CertificateHold certificate;
    certificate.reset(m_crypto, m_crypto->parseCertificate(keying.certificate.data, keying.certificate.length));
    if (!certificate.get() || m_crypto->compareWithOwnCertificate(certificate.get()) == 0)
        return false;
    if (Session* existing = sessionAt(farAddress)) {
        if (existing->recognisesRepeat(keying.initiatorSessionId, keying.component, certificate.get())) {
            existing->resendResponderKeying();
            return true;
        }
        if (!m_crypto->certificatesEqual(existing->farCertificate(), certificate.get()))
            return false;
    }
    auto* request = new KeyingRequest(m_crypto);
    request->initiatorSessionId = keying.initiatorSessionId;
    request->certificate.reset(m_crypto, certificate.take());
    request->signatureLength = keying.signature.length;
    request->farAddress.copyFrom(&farAddress);
    request->interfaceHandle = interfaceHandle;
    const bool copied = request->initiatorComponent.appendBytes(keying.component.data, keying.component.length) &&
                        request->chunk.appendBytes(chunk, chunkLength);
    if (copied)
        postEvent(kEventComputeResponderKeying, request, true);
    request->release();
    return copied;
}

void RtmfpInstance::computeResponderKeying(KeyingRequest* request)
{
    const Certificate* initiator = request->certificate.get();
    const uint32_t signedLength = request->chunk.length() - request->signatureLength;
    uint8_t* component = nullptr;
    uint32_t componentLength = 0;
    const bool computed =
        m_crypto->acceptCertificate(initiator, true) &&
        m_crypto->verifySignature(request->chunk.data(), signedLength, request->chunk.data() + signedLength,
                                  request->signatureLength, initiator) &&
        m_crypto->makeResponderComponent(initiator, request->initiatorComponent.data(),
                                         request->initiatorComponent.length(), &request->crypto, &component,
                                         &componentLength);
    const bool kept = computed && request->responderComponent.appendBytes(component, componentLength);
    clibFree(component);
    postEvent(kept ? kEventCreateResponderSession : kEventDropHold, request, false);
}

void RtmfpInstance::createResponderSession(KeyingRequest* request)
{
    if (m_closing) {
        postEvent(kEventDropHold, request, false);
        return;
    }
    const Certificate* initiator = request->certificate.get();
    if (Session* existing = sessionAt(request->farAddress)) {
        ByteView component{request->initiatorComponent.data(), request->initiatorComponent.length()};
        if (existing->recognisesRepeat(request->initiatorSessionId, component, initiator) ||
            !m_crypto->certificatesEqual(existing->farCertificate(), initiator)) {
            postEvent(kEventDropHold, request, false);
            return;
        }
        existing->close(Session::kAbort);
    }
    Session* superseded = nullptr;
    if (Session* opening = openingSessionTowards(request->farAddress)) {
        if (m_crypto->compareWithOwnCertificate(initiator) <= 0) {
            postEvent(kEventDropHold, request, false);
            return;
        }
        if (opening->state() == Session::kKeyingSent &&
            m_crypto->certificatesEqual(opening->farCertificate(), initiator))
            superseded = opening;
    }
    Session* session = newSession();
    if (!session || !session->setUpAsResponder(request)) {
        if (session)
            session->close(Session::kAbort);
        postEvent(kEventDropHold, request, false);
        return;
    }
    if (superseded)
        superseded->close(Session::kAbort);
}

bool RtmfpInstance::onResponderHello(const uint8_t* payload, uint32_t length, const SocketAddress& farAddress,
                                     int32_t interfaceHandle)
{
    ResponderHello hello;
    if (!readResponderHello(payload, length, &hello))
        return false;
    Session* session = sessionByTag(hello.tag.data, hello.tag.length);
    if (!session) {
        m_defaultListener->unknownTag(hello.tag.data, hello.tag.length, farAddress);
        return false;
    }
    return session->onResponderHello(hello, farAddress, interfaceHandle);
}

bool RtmfpInstance::onRedirect(const uint8_t* payload, uint32_t length, const SocketAddress& farAddress)
{
    Redirect redirect;
    if (!readRedirect(payload, length, &redirect))
        return false;
    Session* session = sessionByTag(redirect.tag.data, redirect.tag.length);
    if (!session) {
        m_defaultListener->unknownTag(redirect.tag.data, redirect.tag.length, farAddress);
        return false;
    }
    return session->onRedirect(redirect, farAddress);
}

} // namespace coreplayer::rtmfp
