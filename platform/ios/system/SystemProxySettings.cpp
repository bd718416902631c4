/*
 * Answers which proxy a request should take from a kept copy of the system's settings, so proxyFor
 * does not go back to the system. refresh fills the copy and proxyFor reads it, both under the
 * same lock, which lets several threads share one instance.
 */
#include "platform/ios/system/SystemProxySettings.h"

#include "host/cfnetwork/SystemProxyValues.h"

#include <cctype>

namespace vyr {

SystemProxySettings::SystemProxySettings()
{
    refresh();
}

SystemProxySettings& SystemProxySettings::shared()
{
    // Allocated and never deleted, so threads still asking while the process exits find it alive.
    static SystemProxySettings* settings = new SystemProxySettings;
    return *settings;
}

void SystemProxySettings::refresh()
{
    // Read before the lock is taken, so lookups do not wait for the system.
    const host::SystemProxyValues values = host::copySystemProxyValues();
    std::lock_guard<std::mutex> hold(m_lock);
    const auto take = [](Proxy& proxy, const std::optional<int32_t>& enable, const std::optional<std::string>& host,
                         const std::optional<int32_t>& port) {
        // A value the system leaves out keeps what was stored before.
        if (enable)
            proxy.enabled = *enable == 1;
        if (host)
            proxy.host = *host;
        if (port)
            proxy.port = *port;
    };
    take(m_http, values.httpEnable, values.httpProxy, values.httpPort);
    take(m_https, values.httpsEnable, values.httpsProxy, values.httpsPort);
    if (values.exceptions) {
        m_exceptions.clear();
        for (const std::string& entry : *values.exceptions) {
            std::string lowered = entry.front() == '.' ? entry.substr(1) : entry;
            for (char& c : lowered)
                c = char(std::tolower(static_cast<unsigned char>(c)));
            m_exceptions.push_back(lowered);
        }
    }
}

// The caller holds m_lock; the mutex is not recursive, so taking it here would block proxyFor for
// good.
bool SystemProxySettings::exempt(const std::string& host) const
{
    std::string lowered = host;
    for (char& c : lowered)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    for (const std::string& entry : m_exceptions) {
        if (entry == "*" || lowered == entry)
            return true;
        if (lowered.size() > entry.size() && lowered.compare(lowered.size() - entry.size(), entry.size(), entry) == 0 &&
            lowered[lowered.size() - entry.size() - 1] == '.')
            return true;
    }
    return false;
}

bool SystemProxySettings::proxyFor(const std::string& host, bool secure, std::string& proxyHost,
                                   int32_t& proxyPort) const
{
    std::lock_guard<std::mutex> hold(m_lock);
    const Proxy& proxy = secure ? m_https : m_http;
    if (!proxy.enabled || proxy.host.empty() || proxy.port == 0 || exempt(host))
        return false;
    proxyHost = proxy.host;
    proxyPort = proxy.port;
    return true;
}

} // namespace vyr
