/*
 * Parses, classifies and prints IP addresses held as up to 16 bytes in network order plus a kind.
 * Literals go through parseAddressLiteral, which tries IPv4 before IPv6, while socket addresses
 * are copied directly. An IPv4 address uses the first four bytes and the rest stay zero. The
 * predicates and formatAddressLiteral check the kind before they interpret the bytes.
 */
#include "player/net/IPAddress.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>

#include "player/core/util/CStrings.h"

namespace coreplayer {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Where the dotted tail of an IPv6 literal would end: the next ':' or the
// end; it is one only when a '.' stands before that.
bool tokenHasDot(const char* p, const char* end)
{
    for (; p < end && *p != ':'; ++p) {
        if (*p == '.')
            return true;
    }
    return false;
}

} // namespace

void IPAddress::clear()
{
    std::memset(m_bytes, 0, sizeof m_bytes);
    m_kind = kNone;
}

// Accepts exactly four decimal parts that fill the whole range. The object is touched only once
// everything has matched, so a failed parse leaves the old address in place.
bool IPAddress::parseIPv4(const char* begin, const char* end)
{
    uint8_t parts[4];
    int32_t count = 0;
    const char* p = begin;
    while (count < 4) {
        if (p == end || !isDigit(*p))
            return false;
        int32_t value = 0;
        for (; p < end && isDigit(*p); ++p) {
            value = value * 10 + (*p - '0');
            // Checked after each digit, so a long run of digits can't overflow value. Leading
            // zeros are still decimal: "010" is 10.
            if (value > 255)
                return false;
        }
        parts[count++] = static_cast<uint8_t>(value);
        if (count < 4) {
            if (p == end || *p != '.')
                return false;
            ++p;
        }
    }
    if (p != end)
        return false;
    clear();
    std::memcpy(m_bytes, parts, 4);
    m_kind = kIPv4;
    return true;
}

// Collects the bytes before "::" in head and those after it in tail, then puts tail at the end of
// the 16 bytes. "fe80::1" gives FE 80 in head and 00 01 in tail, with twelve zero bytes between
// them. Like parseIPv4, it changes the object only on success.
bool IPAddress::parseIPv6(const char* begin, const char* end)
{
    uint8_t head[16];
    uint8_t tail[16];
    int32_t headLength = 0;
    int32_t tailLength = 0;
    int32_t groups = 0;
    bool sawDoubleColon = false;
    bool sawAnything = false;
    const char* p = begin;
    while (p < end) {
        uint8_t* out = sawDoubleColon ? tail : head;
        int32_t& length = sawDoubleColon ? tailLength : headLength;
        if (end - p >= 2 && p[0] == ':' && p[1] == ':') {
            // A second "::" would make the lengths of the two gaps ambiguous.
            if (sawDoubleColon)
                return false;
            sawDoubleColon = true;
            sawAnything = true;
            p += 2;
            continue;
        }
        if (tokenHasDot(p, end)) {
            IPAddress embedded;
            if (!sawAnything || length + 4 > 16 || !embedded.parseIPv4(p, end))
                return false;
            std::memcpy(out + length, embedded.m_bytes, 4);
            length += 4;
            p = end;
            break;
        }
        int32_t value = 0;
        int32_t digits = 0;
        // Reads up to five digits, one more than allowed, so that an overlong group such as
        // "12345" is noticed and rejected below.
        for (; p < end && hexDigitValue(*p) >= 0 && digits <= 4; ++p, ++digits)
            value = value * 16 + hexDigitValue(*p);
        if (digits == 0 || digits > 4 || ++groups > 8)
            return false;
        out[length++] = static_cast<uint8_t>(value >> 8);
        out[length++] = static_cast<uint8_t>(value);
        sawAnything = true;
        if (p == end)
            break;
        if (*p != ':')
            return false;
        // A single ':' joins two groups; "::" is the next token.
        if (end - p >= 2 && p[1] == ':')
            continue;
        // A single ':' must be followed by another group, so "1:" fails here, while "1::" took the
        // branch above.
        if (++p == end)
            return false;
    }
    const int32_t total = headLength + tailLength;
    // "::" has to stand for at least one byte pair, so with it the written bytes must come to less
    // than 16; without it they must be exactly 16.
    if (sawDoubleColon ? total >= 16 : total != 16)
        return false;
    clear();
    // clear() has zeroed the bytes, so the gap between head and tail needs no filling.
    std::memcpy(m_bytes, head, static_cast<size_t>(headLength));
    std::memcpy(m_bytes + 16 - tailLength, tail, static_cast<size_t>(tailLength));
    m_kind = kIPv6;
    return true;
}

bool IPAddress::fromSocketAddress(const sockaddr* address)
{
    clear();
    if (!address)
        return false;
    if (address->sa_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(address);
        // Socket addresses are already in network order, the same order the parsers produce, so
        // the bytes can be copied as they are.
        std::memcpy(m_bytes, &v6->sin6_addr, 16);
        m_kind = kIPv6;
        return true;
    }
    if (address->sa_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(address);
        std::memcpy(m_bytes, &v4->sin_addr, 4);
        m_kind = kIPv4;
        return true;
    }
    return false;
}

// Tests leading bytes without looking at the kind; isUnspecified also uses it for the four IPv4
// bytes.
bool IPAddress::ipv6HasZeroPrefix(int32_t count) const
{
    for (int32_t i = 0; i < count; ++i) {
        if (m_bytes[i] != 0)
            return false;
    }
    return true;
}

bool IPAddress::isLoopback() const
{
    if (m_kind == kIPv4)
        return m_bytes[0] == 127 && m_bytes[1] == 0 && m_bytes[2] == 0 && m_bytes[3] == 1;
    return m_kind == kIPv6 && ipv6HasZeroPrefix(15) && m_bytes[15] == 1;
}

bool IPAddress::isUnspecified() const
{
    if (m_kind == kIPv4)
        return ipv6HasZeroPrefix(4);
    return m_kind == kIPv6 && ipv6HasZeroPrefix(16);
}

bool IPAddress::isIPv4Compatible() const
{
    // Without the two exclusions, ::1 and :: would also qualify, as both begin with twelve zero
    // bytes.
    return m_kind == kIPv6 && ipv6HasZeroPrefix(12) && !isLoopback() && !isUnspecified();
}

bool IPAddress::isIPv4Mapped() const
{
    return m_kind == kIPv6 && ipv6HasZeroPrefix(10) && m_bytes[10] == 0xFF && m_bytes[11] == 0xFF;
}

bool IPAddress::isPrivate() const
{
    if (m_kind == kIPv4) {
        return (m_bytes[0] == 169 && m_bytes[1] == 254) || m_bytes[0] == 10 || (m_bytes[0] == 192 && m_bytes[1] == 168)
            || (m_bytes[0] == 172 && m_bytes[1] >= 16 && m_bytes[1] <= 31);
    }
    // fe80::/10 link-local and fec0::/10 site-local.
    return m_kind == kIPv6 && m_bytes[0] == 0xFE && ((m_bytes[1] & 0xC0) == 0x80 || (m_bytes[1] & 0xC0) == 0xC0);
}

bool IPAddress::isLinkLocal() const
{
    if (m_kind == kIPv4)
        return m_bytes[0] == 169 && m_bytes[1] == 254;
    return m_kind == kIPv6 && m_bytes[0] == 0xFE && (m_bytes[1] & 0xC0) == 0x80;
}

bool parseAddressLiteral(IPAddress& address, const char* text, bool bracketed)
{
    // Null text becomes length 0, which the other overload turns into an emptied address and
    // false.
    return parseAddressLiteral(address, text, text ? static_cast<int32_t>(std::strlen(text)) : 0, bracketed);
}

bool parseAddressLiteral(IPAddress& address, const char* text, int32_t length, bool bracketed)
{
    // Clearing first means that a failure leaves kNone, since the parsers write only when they
    // succeed.
    address.clear();
    if (!text || length <= 0)
        return false;
    const char* end = text + length;
    // Dotted IPv4 is accepted without brackets even when bracketed is set.
    if (address.parseIPv4(text, end))
        return true;
    if (bracketed) {
        if (length < 2 || text[0] != '[' || end[-1] != ']')
            return false;
        ++text;
        --end;
    }
    return address.parseIPv6(text, end);
}

namespace {

void appendDotted(ZephylString& out, const uint8_t* bytes)
{
    for (int32_t i = 0; i < 4; ++i) {
        if (i > 0)
            out.appendChar('.');
        out.appendInteger(bytes[i], 10);
    }
}

} // namespace

ZephylString formatAddressLiteral(const IPAddress& address)
{
    ZephylString out;
    out.assignCString("");
    const uint8_t* bytes = address.bytes();
    if (address.kind() == IPAddress::kIPv4) {
        appendDotted(out, bytes);
        return out;
    }
    if (address.kind() != IPAddress::kIPv6)
        return out;
    out.appendChar('[');
    if (address.isUnspecified()) {
        out.appendCString("::");
    } else if (address.isLoopback()) {
        out.appendCString("::1");
    } else if (address.isIPv4Mapped() || address.isIPv4Compatible()) {
        out.appendCString(address.isIPv4Mapped() ? "::ffff:" : "::");
        appendDotted(out, bytes + 12);
    } else {
        // Writes all eight groups without shortening zero runs, so "fe80::1" and
        // "fe80:0:0:0:0:0:0:1" print alike.
        for (int32_t i = 0; i < 16; i += 2) {
            if (i > 0)
                out.appendChar(':');
            out.appendInteger((bytes[i] << 8) | bytes[i + 1], 16);
        }
    }
    out.appendChar(']');
    return out;
}

} // namespace coreplayer
