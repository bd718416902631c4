#pragma once

// The work items of session start-up that travel through the host's event
// queue: the expensive steps of keying run when the host hands them back,
// not inside packet handling. Each is held by the instance from its first
// posting until event 0 names it.

#include <cstdint>

#include "player/net/rtmfp/base/ByteBuffer.h"
#include "player/net/rtmfp/base/RefObject.h"
#include "player/net/rtmfp/base/SocketAddress.h"

namespace coreplayer::rtmfp {

class Certificate;
class CryptoAdapter;
class Session;
class SessionCrypto;

// Gives the certificate back to its adapter when it goes.
class CertificateHold {
public:
    CertificateHold() = default;
    CertificateHold(const CertificateHold&) = delete;
    CertificateHold& operator=(const CertificateHold&) = delete;
    ~CertificateHold() { reset(nullptr, nullptr); }

    void reset(CryptoAdapter* adapter, Certificate* certificate);
    Certificate* take();
    Certificate* get() const { return m_certificate; }

private:
    CryptoAdapter* m_adapter = nullptr;
    Certificate* m_certificate = nullptr;
};

// An initiator's answer to a responder hello: events 1 and 2.
class ResponderHelloWork : public RefObject {
public:
    ResponderHelloWork(Session* session, const SocketAddress& from, int32_t interfaceHandle);
    ~ResponderHelloWork() override;

    Session* session;
    SocketAddress address;
    int32_t interfaceHandle;
    ByteBuffer cookie;
    CertificateHold certificate;
    ByteBuffer component;
    ByteBuffer message;
    SessionCrypto* crypto = nullptr;
};

// A new cookie for the initiator's keying: events 9 and 10.
class CookieChangeWork : public RefObject {
public:
    explicit CookieChangeWork(Session* session);
    ~CookieChangeWork() override;

    Session* session;
    ByteBuffer cookie;
    ByteBuffer message;
};

// The responder's keying as the initiator checks it: events 7 and 8.
class ResponderKeyingWork : public RefObject {
public:
    explicit ResponderKeyingWork(Session* session);
    ~ResponderKeyingWork() override;

    Session* session;
    ByteBuffer signedPart;
    ByteBuffer component;
    ByteBuffer signature;
};

// An accepted initiator keying on the responder's side: events 3 to 6.
class KeyingRequest : public RefObject {
public:
    explicit KeyingRequest(CryptoAdapter* adapter);
    ~KeyingRequest() override;

    CryptoAdapter* adapter;
    uint32_t initiatorSessionId = 0;
    CertificateHold certificate;
    ByteBuffer initiatorComponent;
    ByteBuffer chunk;
    uint32_t signatureLength = 0;
    SocketAddress farAddress;
    int32_t interfaceHandle = -1;
    SessionCrypto* crypto = nullptr;
    ByteBuffer responderComponent;
    // The session it became, once made (events 5 and 6).
    Session* session = nullptr;
};

} // namespace coreplayer::rtmfp
