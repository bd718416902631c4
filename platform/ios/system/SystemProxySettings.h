#pragma once

// The system's HTTP proxy as the streaming connections ask for it: read
// once from the system's settings (this platform tells no changes), kept
// under a lock. The system's HTTPS proxy and exception list are never read,
// so a secure request finds none; nor does a proxy on port 0.

#include <cstdint>
#include <mutex>
#include <string>

namespace vyr {

class SystemProxySettings {
public:
    // Reads the settings.
    SystemProxySettings();

    // The process's, read the first time it is asked for.
    static SystemProxySettings& shared();

    void refresh();
    // The proxy's host and port for a request to the host; false when there
    // is none. No host is exempt: the system's exceptions are never read.
    bool proxyFor(const std::string& host, bool secure, std::string& proxyHost, int32_t& proxyPort) const;

private:
    struct Proxy {
        bool enabled = false;
        std::string host;
        int32_t port = 0;
    };

    mutable std::mutex m_lock;
    Proxy m_http;
};

} // namespace vyr
