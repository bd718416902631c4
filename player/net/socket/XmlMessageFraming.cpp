#include "player/net/socket/XmlMessageFraming.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "host/codepage/CodePage.h"
#include "player/core/util/TextEncodings.h"

namespace coreplayer {

namespace {

// Three UTF-8 bytes per UTF-16 unit must stay within the converter's
// 32-bit sizes.
constexpr size_t kLargestLimit = size_t(INT32_MAX) / 3 - 1;

} // namespace

XmlMessageFraming::XmlMessageFraming(size_t messageLimit) : m_limit(std::min(messageLimit, kLargestLimit)) {}

XmlMessageFraming::Result XmlMessageFraming::receive(const uint8_t* bytes, size_t count, bool useCodePage,
                                                     const MessageSink& sink, bool asReceived)
{
    const uint8_t* at = bytes;
    const uint8_t* end = bytes + count;
    while (at < end) {
        const uint8_t* zero = static_cast<const uint8_t*>(std::memchr(at, 0, size_t(end - at)));
        const size_t run = size_t((zero ? zero : end) - at);
        if (m_message.size() + run > m_limit) {
            m_message.clear();
            return kMessageTooLong;
        }
        m_message.append(reinterpret_cast<const char*>(at), run);
        if (!zero)
            break;
        const std::string text = asReceived ? m_message : decodeXmlMessage(m_message, useCodePage);
        m_message.clear();
        sink(text);
        at = zero + 1;
    }
    return kReceived;
}

std::string decodeXmlMessage(std::string_view bytes, bool useCodePage)
{
    if (bytes.size() >= 2 && uint8_t(bytes[0]) == 0xFE && uint8_t(bytes[1]) == 0xFF)
        return utf16BytesToUtf8(bytes.substr(2), true);
    if (bytes.size() >= 2 && uint8_t(bytes[0]) == 0xFF && uint8_t(bytes[1]) == 0xFE)
        return utf16BytesToUtf8(bytes.substr(2), false);
    if (useCodePage)
        return host::codePageToUtf8(std::string(bytes).c_str(), kEncodingSystem, false);
    return std::string(bytes);
}

} // namespace coreplayer
