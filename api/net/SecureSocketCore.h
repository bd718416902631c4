#pragma once

// One connection attempt of a script SecureSocket: the socket's attempt
// over a connection secured with TLS, checked under "tlssocket://", whose
// handshake result reaches the socket before the common handling of the
// connect's outcome.

#include "api/net/SocketCore.h"

namespace coreplayer::api {

class SecureSocketObject;

class SecureSocketCore final : public SocketCore {
public:
    static constexpr int32_t kAttemptSecure = 4;

    SecureSocketCore(SecureSocketObject* owner, CorePlayer& player);

    void onConnectResult(bool failed) override;

protected:
    const char* policyScheme() const override { return "tlssocket"; }
    bool openConnection(const char* host, int32_t port) override;

private:
    SecureSocketObject* m_secureOwner;
};

} // namespace coreplayer::api
