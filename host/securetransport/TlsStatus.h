#pragma once

// The status codes of the platform's TLS contexts: 0 for success, the
// platform's negative numbers for the rest.

#include <cstdint>

namespace host {

enum TlsStatus : int32_t {
    kTlsOk = 0,
    kTlsParameterError = -50,
    kTlsProtocolError = -9800,
    kTlsNegotiationFailed = -9801,
    kTlsWouldBlock = -9803,
    kTlsClosedGraceful = -9805,
    kTlsClosedAbort = -9806,
    kTlsChainInvalid = -9807,
    kTlsBadCertificate = -9808,
    kTlsUnknownRoot = -9812,
    kTlsNoRoot = -9813,
    kTlsCertificateExpired = -9814,
    kTlsCertificateNotYetValid = -9815,
    kTlsPeerBadCertificate = -9825,
    kTlsPeerUnsupportedCertificate = -9826,
    kTlsPeerCertificateRevoked = -9827,
    kTlsPeerCertificateExpired = -9828,
    kTlsPeerUnknownAuthority = -9831,
    kTlsHostNameMismatch = -9843,
};

} // namespace host
