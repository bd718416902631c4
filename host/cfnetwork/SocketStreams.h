#pragma once

// Makes the pairs of socket streams; tests install one that trusts their
// own certificate authority.

#include <cstdint>
#include <memory>
#include <string>

#include "host/cfnetwork/SocketStreamPair.h"

struct ssl_ctx_st;

namespace host {

class SocketStreams {
public:
    // Trusts the system's authorities and those of the PEM text.
    explicit SocketStreams(const std::string& extraAuthoritiesPem = "");
    virtual ~SocketStreams();
    SocketStreams(const SocketStreams&) = delete;
    SocketStreams& operator=(const SocketStreams&) = delete;

    virtual std::unique_ptr<SocketStreamPair> createPair(const char* host, int32_t port);
    // False when the TLS context or the extra authorities could not be set up.
    bool ready() const { return m_tls != nullptr; }

    // The system's, unless one was installed; null brings it back.
    static SocketStreams& current();
    static void install(SocketStreams* streams);

private:
    ssl_ctx_st* m_tls = nullptr;
};

} // namespace host
