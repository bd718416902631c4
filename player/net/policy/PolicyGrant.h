#pragma once

// One grant of a policy document: who it admits and, for header grants and
// socket files, which header names and ports.

#include <cstdint>
#include <string>
#include <vector>

namespace coreplayer {

struct PortRange {
    bool anyPort = false;
    int32_t low = 0;
    int32_t high = 0;
};

struct PolicyGrant {
    // "*", "*." and a host name, a host name, or a canonical address literal.
    std::string domain;
    // Requesters whose URL is not https are matched.
    bool allowInsecure = true;
    std::vector<std::string> headers;
    std::vector<PortRange> ports;
};

} // namespace coreplayer
