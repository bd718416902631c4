#pragma once

// The defaults every new request starts from and the login credentials
// stored per host; only application-sandbox content reads or sets them.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace coreplayer::api {

class URLRequestDefaultsState {
public:
    static constexpr int32_t kErrOutOfBounds = 2006;     // RangeError
    static constexpr int32_t kErrApplicationOnly = 3205; // SecurityError

    struct Credentials {
        std::string user;
        std::string password;
    };

    explicit URLRequestDefaultsState(std::string defaultUserAgent) : m_defaultUserAgent(std::move(defaultUserAgent)) {}

    // 0 when the caller's sandbox is "application", else 3205.
    static int32_t checkCaller(const std::string& sandboxType);

    // An empty agent reads as the player's.
    const std::string& userAgent() const;
    void setUserAgent(std::optional<std::string> agent) { m_userAgent = std::move(agent); }
    double idleTimeout() const { return m_idleTimeout; }
    // 0, or 2006 for a negative time.
    int32_t setIdleTimeout(double milliseconds);

    // host is a bare host name or "host:port".
    void setLoginCredentialsForHost(const std::string& host, const std::string& user, const std::string& password);
    // What a request to that scheme, host and port may answer a challenge
    // with. A bare host entry serves https on its default port only, so a
    // password meant for https never goes over plain http.
    const Credentials* credentialsFor(const std::string& scheme, const std::string& host, int32_t port) const;

private:
    std::string m_defaultUserAgent;
    std::optional<std::string> m_userAgent;
    double m_idleTimeout = 0;
    std::map<std::string, Credentials> m_credentials;
};

} // namespace coreplayer::api
