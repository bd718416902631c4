#pragma once

// What a socket connection secured with TLS tells beyond its data: the
// result of its last handshake (0 for a verified peer, the certificate's
// fault otherwise), the certificates script gave for building chains, and
// the verified peer's certificate.

#include <cstdint>
#include <vector>

namespace coreplayer {

class SecureConnection {
public:
    virtual ~SecureConnection() = default;
    virtual int32_t connectionResult() const = 0;
    // Script's certificates, each marked trusted or not, for building the
    // peer's chain.
    virtual void addChainBuildingCertificate(std::vector<uint8_t> der, bool trusted) = 0;
    // DER; empty unless secured.
    virtual std::vector<uint8_t> serverCertificate() const = 0;
};

} // namespace coreplayer
