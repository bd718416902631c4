#include "platform/ios/system/SystemProxySettings.h"

#include "host/cfnetwork/SystemProxyValues.h"

namespace vyr {

SystemProxySettings::SystemProxySettings()
{
    refresh();
}

SystemProxySettings& SystemProxySettings::shared()
{
    static SystemProxySettings* settings = new SystemProxySettings;
    return *settings;
}

void SystemProxySettings::refresh()
{
    const host::SystemProxyValues values = host::copySystemProxyValues();
    std::lock_guard<std::mutex> hold(m_lock);
    if (values.httpEnable)
        m_http.enabled = *values.httpEnable == 1;
    if (values.httpProxy)
        m_http.host = *values.httpProxy;
    if (values.httpPort)
        m_http.port = *values.httpPort;
}

bool SystemProxySettings::proxyFor(const std::string&, bool secure, std::string& proxyHost,
                                   int32_t& proxyPort) const
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (secure || !m_http.enabled || m_http.host.empty() || m_http.port == 0)
        return false;
    proxyHost = m_http.host;
    proxyPort = m_http.port;
    return true;
}

} // namespace vyr
