#include "host/cfnetwork/SystemProxyValues.h"

#include <cstdlib>

namespace host {

SystemProxyValues copySystemProxyValues()
{
    SystemProxyValues values;
    const char* setting = std::getenv("http_proxy");
    if (!setting || !*setting)
        return values;
    std::string text = setting;
    const size_t scheme = text.find("://");
    if (scheme != std::string::npos)
        text = text.substr(scheme + 3);
    text = text.substr(0, text.find('/'));
    const size_t login = text.rfind('@');
    if (login != std::string::npos)
        text = text.substr(login + 1);
    // A bracketed IPv6 host keeps its colons.
    const size_t closing = text.rfind(']');
    const size_t colon = text.rfind(':');
    std::string host = text;
    if (colon != std::string::npos && (closing == std::string::npos || colon > closing)) {
        host = text.substr(0, colon);
        char* end = nullptr;
        const long port = std::strtol(text.c_str() + colon + 1, &end, 10);
        if (end != text.c_str() + colon + 1 && *end == '\0' && port >= 0 && port <= 65535)
            values.httpPort = int32_t(port);
    }
    if (host.empty())
        return values;
    values.httpEnable = 1;
    values.httpProxy = host;
    return values;
}

} // namespace host
