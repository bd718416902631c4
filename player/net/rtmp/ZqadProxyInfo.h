#pragma once

// What one edge proxy answered to a discovery request, read from the text
// of its reply ("tag=zqadresp;proxyinfo=host:port;affinity=2;..."), and the
// choice among the answers: the smallest affinity, a tie settled by a coin.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace coreplayer {

struct ZqadProxyInfo {
    std::string host;
    // -1 when the reply gave none.
    int32_t port = -1;
    int32_t timestamp = 0;
    int32_t wait = 0;
    int32_t affinity = 0;
    // Every other key, in the order of the reply.
    std::vector<std::pair<std::string, std::string>> extras;
};

// The items after the tag; none without a host or with port 0.
std::optional<ZqadProxyInfo> parseZqadProxyInfo(const std::string& text);
// A whole reply datagram: op 2, either vendor class, message type 5, the
// request's own transaction id echoed, and a text that starts with
// "tag=zqadresp;". Anything else is none.
std::optional<ZqadProxyInfo> parseZqadResponse(const uint8_t* bytes, size_t count, uint32_t transactionId);
// Walks the answers in arrival order; on an equal affinity the later one
// wins when the coin says so. Null for none.
const ZqadProxyInfo* chooseZqadProxy(const std::vector<ZqadProxyInfo>& answers, const std::function<bool()>& coin);

} // namespace coreplayer
