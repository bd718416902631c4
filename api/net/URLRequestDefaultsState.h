#pragma once

// The defaults every new request starts from and the login credentials
// stored per host; only application-sandbox content reads or sets them.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace coreplayer {
class UrlResolution;
struct URLStreamLogin;
} // namespace coreplayer

namespace coreplayer::api {

class URLRequestDefaultsState {
public:
    static constexpr int32_t kErrOutOfBounds = 2006;     // RangeError
    static constexpr int32_t kErrApplicationOnly = 3205; // SecurityError

    // The transfer's switches a request starts with, all on at first.
    enum Switch : uint8_t { kFollowRedirects, kManageCookies, kAuthenticate, kUseCache, kCacheResponse, kSwitchCount };

    struct Credentials {
        std::string user;
        std::string password;
    };

    explicit URLRequestDefaultsState(std::string defaultUserAgent) : m_defaultUserAgent(std::move(defaultUserAgent)) {}

    // 0 when the caller's sandbox is "application", else 3205.
    static int32_t checkCaller(const std::string& sandboxType);

    // An empty agent reads as the player's.
    const std::string& userAgent() const;
    // What a new request takes: the agent as set, even empty; the player's
    // only while none was set.
    const std::string& agentForNewRequests() const { return m_userAgent ? *m_userAgent : m_defaultUserAgent; }
    void setUserAgent(std::optional<std::string> agent) { m_userAgent = std::move(agent); }
    double idleTimeout() const { return m_idleTimeout; }
    // 0, or 2006 for a negative time.
    int32_t setIdleTimeout(double milliseconds);
    bool switchOn(Switch which) const { return m_switches[which]; }
    void setSwitch(Switch which, bool on) { m_switches[which] = on; }

    // host is a bare host name or "host:port".
    void setLoginCredentialsForHost(const std::string& host, const std::string& user, const std::string& password);
    // What a request to that scheme, host and port may answer a challenge
    // with. A bare host entry serves https on its default port only, so a
    // password meant for https never goes over plain http.
    const Credentials* credentialsFor(const std::string& scheme, const std::string& host, int32_t port) const;
    // The login a load's transfer looks up for its URL and again for each
    // URL it is redirected to, over the credentials stored when the load
    // began: the transfer may outlive the script objects.
    using LoginFinder = std::function<bool(const UrlResolution&, URLStreamLogin&)>;
    LoginFinder loginFinder() const;

private:
    std::string m_defaultUserAgent;
    std::optional<std::string> m_userAgent;
    double m_idleTimeout = 0;
    std::array<bool, kSwitchCount> m_switches = {true, true, true, true, true};
    std::map<std::string, Credentials> m_credentials;
};

} // namespace coreplayer::api
