#pragma once

// The system's proxies as the streaming connections ask for them: read
// once from the system's settings (this platform tells no changes), kept
// under a lock. A secure request takes the HTTPS proxy, any other the HTTP
// one; a host of the exception list (itself or a host below it, ignoring
// case; "*" names every host) takes none, nor does a proxy on port 0.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace vyr {

class SystemProxySettings {
public:
    // Reads the settings.
    SystemProxySettings();

    // The process's, read the first time it is asked for.
    static SystemProxySettings& shared();

    void refresh();
    // The proxy's host and port for a request to the host; false when there
    // is none.
    bool proxyFor(const std::string& host, bool secure, std::string& proxyHost, int32_t& proxyPort) const;

private:
    struct Proxy {
        bool enabled = false;
        std::string host;
        int32_t port = 0;
    };

    bool exempt(const std::string& host) const;

    mutable std::mutex m_lock;
    Proxy m_http;
    Proxy m_https;
    std::vector<std::string> m_exceptions;
};

} // namespace vyr
