#pragma once

// The system's proxy settings as the platform hands them out: each value
// only when the system names it. On this host they come from http_proxy
// ("http://host:port/"), which enables the HTTP proxy; a value the text
// does not give stays absent.

#include <cstdint>
#include <optional>
#include <string>

namespace host {

struct SystemProxyValues {
    std::optional<int32_t> httpEnable;
    std::optional<std::string> httpProxy;
    std::optional<int32_t> httpPort;
};

SystemProxyValues copySystemProxyValues();

} // namespace host
