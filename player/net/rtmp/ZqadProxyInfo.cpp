#include "player/net/rtmp/ZqadProxyInfo.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "player/net/rtmp/ZqadPacket.h"

namespace coreplayer {

namespace {

int32_t decimal(const std::string& text)
{
    errno = 0;
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (errno || value < INT32_MIN || value > INT32_MAX)
        return 0;
    return int32_t(value);
}

// host:port or [IPv6 address]:port; a bare IPv6 address has no port.
void readHostAndPort(const std::string& value, ZqadProxyInfo& info)
{
    info.port = -1;
    std::string portText;
    if (!value.empty() && value[0] == '[') {
        const size_t close = value.find(']');
        if (close == std::string::npos) {
            info.host.clear();
            return;
        }
        info.host = value.substr(1, close - 1);
        if (close + 1 < value.size() && value[close + 1] == ':')
            portText = value.substr(close + 2);
    } else if (const size_t colon = value.find(':'); colon != std::string::npos && value.find(':', colon + 1) == std::string::npos) {
        info.host = value.substr(0, colon);
        portText = value.substr(colon + 1);
    } else {
        info.host = value;
    }
    if (!portText.empty())
        info.port = decimal(portText);
}

bool vendorMatches(const ZqadOption& option)
{
    for (const char* text : {ZqadPacket::kVendorText, ZqadPacket::kOtherVendorText}) {
        // The text with its terminator; a longer option matches neither.
        if (option.data.size() <= std::strlen(text) + 1 && std::memcmp(option.data.data(), text, option.data.size()) == 0)
            return true;
    }
    return false;
}

} // namespace

std::optional<ZqadProxyInfo> parseZqadProxyInfo(const std::string& text)
{
    ZqadProxyInfo info;
    size_t at = 0;
    while (at <= text.size()) {
        const size_t end = std::min(text.find(';', at), text.size());
        const std::string item = text.substr(at, end - at);
        at = end + 1;
        const size_t equals = item.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string key = item.substr(0, equals);
        const std::string value = item.substr(equals + 1);
        if (key == "proxyinfo")
            readHostAndPort(value, info);
        else if (key == "timestamp")
            info.timestamp = decimal(value);
        else if (key == "wait")
            info.wait = decimal(value);
        else if (key == "affinity")
            info.affinity = decimal(value);
        else
            info.extras.emplace_back(key, value);
    }
    if (info.host.empty() || info.port == 0)
        return std::nullopt;
    return info;
}

std::optional<ZqadProxyInfo> parseZqadResponse(const uint8_t* bytes, size_t count, uint32_t transactionId)
{
    ZqadPacket packet;
    if (!packet.parse(bytes, count) || packet.transactionId != transactionId)
        return std::nullopt;
    const ZqadOption* vendor = packet.option(ZqadPacket::kVendorClass);
    const ZqadOption* type = packet.option(ZqadPacket::kMessageType);
    const ZqadOption* answer = packet.option(ZqadPacket::kVendorSpecific);
    if (!vendor || !vendorMatches(*vendor) || packet.op != 2 || !type || type->data.size() != 1 || type->data[0] != 5
        || !answer || answer->data.empty())
        return std::nullopt;
    // The text ends at a NUL, as the proxy's string would.
    std::string text(answer->data.begin(), answer->data.end());
    text.resize(std::strlen(text.c_str()));
    const size_t separator = text.find(';');
    if (separator == std::string::npos || text.compare(0, separator, "tag=zqadresp") != 0)
        return std::nullopt;
    return parseZqadProxyInfo(text.substr(separator + 1));
}

const ZqadProxyInfo* chooseZqadProxy(const std::vector<ZqadProxyInfo>& answers, const std::function<bool()>& coin)
{
    const ZqadProxyInfo* chosen = nullptr;
    for (const ZqadProxyInfo& answer : answers) {
        if (!chosen || answer.affinity < chosen->affinity || (answer.affinity == chosen->affinity && coin()))
            chosen = &answer;
    }
    return chosen;
}

} // namespace coreplayer
