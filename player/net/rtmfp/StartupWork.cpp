#include "player/net/rtmfp/StartupWork.h"

#include "player/net/rtmfp/CryptoAdapter.h"
#include "player/net/rtmfp/Session.h"
#include "player/net/rtmfp/SessionCrypto.h"

namespace coreplayer::rtmfp {

void CertificateHold::reset(CryptoAdapter* adapter, Certificate* certificate)
{
    if (m_adapter && m_certificate)
        m_adapter->releaseCertificate(m_certificate);
    m_adapter = adapter;
    m_certificate = certificate;
}

Certificate* CertificateHold::take()
{
    Certificate* certificate = m_certificate;
    m_certificate = nullptr;
    return certificate;
}

ResponderHelloWork::ResponderHelloWork(Session* session, const SocketAddress& from, int32_t interfaceHandle)
    : session(session), interfaceHandle(interfaceHandle)
{
    session->retain();
    address.copyFrom(&from);
}

ResponderHelloWork::~ResponderHelloWork()
{
    releaseIfSet(crypto);
    session->release();
}

CookieChangeWork::CookieChangeWork(Session* session) : session(session) { session->retain(); }

CookieChangeWork::~CookieChangeWork() { session->release(); }

ResponderKeyingWork::ResponderKeyingWork(Session* session) : session(session) { session->retain(); }

ResponderKeyingWork::~ResponderKeyingWork() { session->release(); }

KeyingRequest::KeyingRequest(CryptoAdapter* adapter) : adapter(adapter) {}

KeyingRequest::~KeyingRequest()
{
    releaseIfSet(crypto);
    releaseIfSet(session);
}

} // namespace coreplayer::rtmfp
