/*
 * Reads the proxy settings from the process environment, afresh at each call.
 * copySystemProxyValues() passes the fields of one scheme to readProxy(), which fills in what the
 * variable gives and leaves the others absent.
 */
#include "host/cfnetwork/SystemProxyValues.h"

#include <cstdlib>

namespace host {

namespace {

// One variable's proxy: its host (a user and password dropped) and port.
void readProxy(const char* variable, std::optional<int32_t>& enable, std::optional<std::string>& proxy,
               std::optional<int32_t>& port)
{
    const char* setting = std::getenv(variable);
    if (!setting || !*setting)
        return;
    std::string text = setting;
    const size_t scheme = text.find("://");
    if (scheme != std::string::npos)
        text = text.substr(scheme + 3);
    text = text.substr(0, text.find('/'));
    // The last @ ends the login, so a password may hold one: "u:p@q@box:81" leaves "box:81".
    const size_t login = text.rfind('@');
    if (login != std::string::npos)
        text = text.substr(login + 1);
    // A bracketed IPv6 host keeps its colons.
    const size_t closing = text.rfind(']');
    const size_t colon = text.rfind(':');
    std::string host = text;
    // A colon counts as the port's only after the bracket: "[::1]:3128" gives host "[::1]" and
    // port 3128, while "[::1]" has its last colon inside and stays whole.
    if (colon != std::string::npos && (closing == std::string::npos || colon > closing)) {
        host = text.substr(0, colon);
        char* end = nullptr;
        const long number = std::strtol(text.c_str() + colon + 1, &end, 10);
        // The whole rest must be a number in range: "box:80x" or "box:" still gives the host, but
        // no port.
        if (end != text.c_str() + colon + 1 && *end == '\0' && number >= 0 && number <= 65535)
            port = int32_t(number);
    }
    if (host.empty())
        return;
    enable = 1;
    proxy = host;
}

// The entries of no_proxy, white space around each dropped, empty ones left out.
std::optional<std::vector<std::string>> readExceptions()
{
    const char* setting = std::getenv("no_proxy");
    // An unset variable gives no list, an empty one a list without entries.
    if (!setting)
        return std::nullopt;
    std::vector<std::string> entries;
    const std::string text = setting;
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find(',', start);
        if (end == std::string::npos)
            end = text.size();
        const size_t first = text.find_first_not_of(" \t", start);
        const size_t last = text.find_last_not_of(" \t", end == 0 ? 0 : end - 1);
        // The searches may run past the entry's own bounds, which these tests catch. In "a, b ,,c"
        // the third entry starts and ends at 6, first is 6 too, and it is skipped; the result is
        // a, b, c.
        if (first != std::string::npos && first < end && last != std::string::npos && last >= first)
            entries.push_back(text.substr(first, last - first + 1));
        start = end + 1;
    }
    return entries;
}

} // namespace

SystemProxyValues copySystemProxyValues()
{
    SystemProxyValues values;
    readProxy("http_proxy", values.httpEnable, values.httpProxy, values.httpPort);
    readProxy("https_proxy", values.httpsEnable, values.httpsProxy, values.httpsPort);
    values.exceptions = readExceptions();
    return values;
}

} // namespace host
