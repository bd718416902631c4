#pragma once

// The system's proxy settings as the platform hands them out: each value
// only when the system names it. On this host they come from http_proxy
// and https_proxy ("http://host:port/"), each of which enables its proxy,
// and no_proxy, the comma-separated hosts no proxy serves; a value the
// text does not give stays absent.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace host {

struct SystemProxyValues {
    std::optional<int32_t> httpEnable;
    std::optional<std::string> httpProxy;
    std::optional<int32_t> httpPort;
    std::optional<int32_t> httpsEnable;
    std::optional<std::string> httpsProxy;
    std::optional<int32_t> httpsPort;
    std::optional<std::vector<std::string>> exceptions;
};

SystemProxyValues copySystemProxyValues();

} // namespace host
