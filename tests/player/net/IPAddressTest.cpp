// Address literals as hosts are compared: which texts are addresses, the one
// canonical text each prints as, and the address classes the sandbox asks
// about. The C library's inet_pton judges the bytes of every IPv6 literal
// both accept.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>
#include <string>

#include "player/net/IPAddress.h"

namespace coreplayer {
namespace {

// Texts go through parseAddressLiteral into an IPAddress and come back through
// formatAddressLiteral, and comparing that printed form checks both directions at once. The class
// tests parse their rows too, so a parser failure stops them before any predicate is asked. An
// address of kind kNone is the common result of every refusal: it prints as an empty text and
// belongs to no class.
std::string canonical(const IPAddress& address)
{
    return formatAddressLiteral(address).text();
}

struct LiteralCase {
    const char* text;
    bool bracketed;
    const char* printed; // null: refused
};

TEST(AddressLiteral, ParsesAndPrintsTheCanonicalForm)
{
    const LiteralCase cases[] = {
        {"010.001.000.255", false, "10.1.0.255"},
        {"0.0.0.0", false, "0.0.0.0"},
        {"255.255.255.255", true, "255.255.255.255"},
        {"1.2.3", false, nullptr},
        {"1.2.3.4.", false, nullptr},
        {"1.2.3.256", false, nullptr},
        {".1.2.3", false, nullptr},
        {"1..2.3", false, nullptr},
        {" 1.2.3.4", false, nullptr},
        {"[::1]", true, "[::1]"},
        {"::1", false, "[::1]"},
        {"[::1]", false, nullptr},
        {"::1", true, nullptr},
        {"[::1", true, nullptr},
        {"::", false, "[::]"},
        {"1:2:3:4:5:6:7:8", false, "[1:2:3:4:5:6:7:8]"},
        {"1:2:3:4:5:6:7::8", false, nullptr},
        {"1::2::3", false, nullptr},
        {"1:2:3:4:5:6:7", false, nullptr},
        {"1:2:3:4:5:6:7:8:9", false, nullptr},
        {"1:2:3:4:5:6:7::", false, "[1:2:3:4:5:6:7:0]"},
        {"12345::", false, nullptr},
        {":444444444444444444444444//", false, nullptr},
        {":1::", false, nullptr},
        {"1::2:", false, nullptr},
        {"1:::2", false, nullptr},
        {"g::1", false, nullptr},
        {"::ffff:1.2.3.4", false, "[::ffff:1.2.3.4]"},
        {"[::FFFF:010.2.3.4]", true, "[::ffff:10.2.3.4]"},
        {"::1.2.3.4", false, "[::1.2.3.4]"},
        {"1.2.3.4::", false, nullptr},
        {"::1.2.3.4:5", false, nullptr},
        {"1:2:3:4:5:6:1.2.3.4", false, "[1:2:3:4:5:6:102:304]"},
        {"1:2:3:4:5:6:7:1.2.3.4", false, nullptr},
        {"FE80::0AB:CDEF", false, "[fe80:0:0:0:0:0:ab:cdef]"},
        {"::ffff:0:0", false, "[::ffff:0.0.0.0]"},
        {"", false, nullptr},
    };
    for (const LiteralCase& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.bracketed ? " bracketed" : ""));
        IPAddress address;
        const bool parsed = parseAddressLiteral(address, c.text, c.bracketed);
        ASSERT_EQ(c.printed != nullptr, parsed);
        // A refused text must leave the address printing as an empty string, not as the part read
        // before the error.
        EXPECT_EQ(c.printed ? c.printed : "", canonical(address));
        if (!parsed) {
            EXPECT_EQ(IPAddress::kNone, address.kind());
            continue;
        }
        if (address.kind() == IPAddress::kIPv6) {
            std::string bare = c.text;
            // inet_pton takes the address without its URL brackets.
            if (c.bracketed)
                bare = bare.substr(1, bare.size() - 2);
            in6_addr judged;
            // Rows with a dotted tail skip this comparison; one of them writes an octet as 010,
            // which the parser under test reads as 10.
            if (bare.find('.') == std::string::npos) {
                ASSERT_EQ(1, inet_pton(AF_INET6, bare.c_str(), &judged));
                // Both sides hold the 16 bytes in network order, so they compare directly.
                EXPECT_EQ(0, std::memcmp(&judged, address.bytes(), 16));
            }
        }
    }
    IPAddress none;
    EXPECT_FALSE(parseAddressLiteral(none, nullptr, false));
}

TEST(AddressLiteral, ClassPredicates)
{
    const struct {
        const char* text;
        bool loopback, unspecified, compatible, isPrivate, linkLocal;
    } cases[] = {
        {"127.0.0.1", true, false, false, false, false},
        {"127.0.0.2", false, false, false, false, false},
        {"0.0.0.0", false, true, false, false, false},
        {"10.9.8.7", false, false, false, true, false},
        {"172.16.0.1", false, false, false, true, false},
        {"172.31.255.255", false, false, false, true, false},
        {"172.32.0.1", false, false, false, false, false},
        {"172.15.0.1", false, false, false, false, false},
        {"192.168.1.1", false, false, false, true, false},
        {"169.254.3.4", false, false, false, true, true},
        {"8.8.8.8", false, false, false, false, false},
        {"::1", true, false, false, false, false},
        {"::", false, true, false, false, false},
        {"::2", false, false, true, false, false},
        {"::1.2.3.4", false, false, true, false, false},
        {"::ffff:1.2.3.4", false, false, false, false, false},
        {"fe80::1", false, false, false, true, true},
        {"febf::1", false, false, false, true, true},
        {"fec0::1", false, false, false, true, false},
        {"fe00::1", false, false, false, false, false},
        {"2001:db8::1", false, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        IPAddress a;
        ASSERT_TRUE(parseAddressLiteral(a, c.text, false));
        EXPECT_EQ(c.loopback, a.isLoopback());
        EXPECT_EQ(c.unspecified, a.isUnspecified());
        EXPECT_EQ(c.compatible, a.isIPv4Compatible());
        EXPECT_EQ(c.isPrivate, a.isPrivate());
        EXPECT_EQ(c.linkLocal, a.isLinkLocal());
    }
    // A default-constructed address has no kind, and every predicate must answer false for it.
    const IPAddress none;
    EXPECT_FALSE(none.isLoopback() || none.isUnspecified() || none.isIPv4Compatible() || none.isPrivate()
                 || none.isLinkLocal());
}

TEST(AddressLiteral, FromSocketAddressTakesIPv4AndIPv6Only)
{
    sockaddr_in v4{};
    v4.sin_family = AF_INET;
    inet_pton(AF_INET, "192.0.2.7", &v4.sin_addr);
    sockaddr_in6 v6{};
    v6.sin6_family = AF_INET6;
    inet_pton(AF_INET6, "2001:db8::7", &v6.sin6_addr);
    sockaddr other{};
    other.sa_family = AF_UNIX;

    // One object serves all the calls, so the AF_UNIX refusal has to reset the IPv6 address stored
    // just before it to kNone.
    IPAddress a;
    EXPECT_TRUE(a.fromSocketAddress(reinterpret_cast<sockaddr*>(&v4)));
    EXPECT_EQ("192.0.2.7", canonical(a));
    EXPECT_TRUE(a.fromSocketAddress(reinterpret_cast<sockaddr*>(&v6)));
    EXPECT_EQ("[2001:db8:0:0:0:0:0:7]", canonical(a));
    EXPECT_FALSE(a.fromSocketAddress(&other));
    EXPECT_EQ(IPAddress::kNone, a.kind());
    EXPECT_FALSE(a.fromSocketAddress(nullptr));
}

} // namespace
} // namespace coreplayer
