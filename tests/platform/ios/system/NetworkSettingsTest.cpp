#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ios/system/LocalAddresses.h"
#include "platform/ios/system/PlatformUdpSocket.h"
#include "platform/ios/system/SystemProxySettings.h"
#include "tests/host/ScopedEnvironment.h"

namespace vyr {
namespace {

TEST(SystemProxySettingsTest, APlainRequestFindsTheHttpProxyOnlyOnANonZeroPort)
{
    struct Case {
        const char* setting;
        bool secure;
        const char* host;
        int32_t port;
    };
    const Case cases[] = {
        {"http://127.0.0.1:3128/", false, "127.0.0.1", 3128},
        {"http://someone:secret@proxy.test:8080", false, "proxy.test", 8080},
        {"[::1]:3128", false, "[::1]", 3128},
        {"http://127.0.0.1:3128/", true, nullptr, 0},
        {"http://127.0.0.1:0", false, nullptr, 0},
        {"http://127.0.0.1", false, nullptr, 0},
        {nullptr, false, nullptr, 0},
    };
    hosttest::ScopedEnvironment noSecure("https_proxy", nullptr);
    hosttest::ScopedEnvironment noExceptions("no_proxy", nullptr);
    for (const Case& test : cases) {
        SCOPED_TRACE(test.setting ? test.setting : "(none)");
        hosttest::ScopedEnvironment setting("http_proxy", test.setting);
        const SystemProxySettings settings;
        std::string host = "unchanged";
        int32_t port = -1;
        EXPECT_EQ(settings.proxyFor("example.test", test.secure, host, port), test.host != nullptr);
        EXPECT_EQ(host, test.host ? test.host : "unchanged");
        EXPECT_EQ(port, test.host ? test.port : -1);
    }
}

// A secure request takes https_proxy; no_proxy's hosts, and the hosts below
// them, take no proxy of either kind.
TEST(SystemProxySettingsTest, SecureRequestsTakeTheHttpsProxyAndExceptionsTakeNone)
{
    hosttest::ScopedEnvironment plain("http_proxy", "http://plain.test:3128");
    hosttest::ScopedEnvironment secure("https_proxy", "http://user:pw@secure.test:8443/");
    hosttest::ScopedEnvironment exceptions("no_proxy", " intranet.test , .Corp.TEST,10.0.0.5,,");
    const SystemProxySettings settings;
    struct Case {
        const char* host;
        bool secure;
        const char* proxy;
        int32_t port;
    };
    const Case cases[] = {
        {"example.test", false, "plain.test", 3128},
        {"example.test", true, "secure.test", 8443},
        {"intranet.test", false, nullptr, 0},
        {"INTRANET.test", true, nullptr, 0},
        {"www.intranet.test", false, nullptr, 0},
        {"myintranet.test", false, "plain.test", 3128},
        {"corp.test", true, nullptr, 0},
        {"a.b.corp.test", false, nullptr, 0},
        {"10.0.0.5", false, nullptr, 0},
        {"10.0.0.50", false, "plain.test", 3128},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.host) + (test.secure ? " secure" : ""));
        std::string host = "unchanged";
        int32_t port = -1;
        EXPECT_EQ(settings.proxyFor(test.host, test.secure, host, port), test.proxy != nullptr);
        EXPECT_EQ(host, test.proxy ? test.proxy : "unchanged");
        EXPECT_EQ(port, test.proxy ? test.port : -1);
    }
    hosttest::ScopedEnvironment everything("no_proxy", "*");
    SystemProxySettings none;
    std::string host;
    int32_t port = 0;
    EXPECT_FALSE(none.proxyFor("example.test", false, host, port));
    EXPECT_FALSE(none.proxyFor("example.test", true, host, port));
}

TEST(SystemProxySettingsTest, TheValuesStayAsReadUntilRefreshed)
{
    hosttest::ScopedEnvironment first("http_proxy", "http://127.0.0.1:3128");
    SystemProxySettings settings;
    hosttest::ScopedEnvironment second("http_proxy", "http://127.0.0.2:8080");
    std::string host;
    int32_t port = 0;
    ASSERT_TRUE(settings.proxyFor("a.test", false, host, port));
    EXPECT_EQ(host, "127.0.0.1");
    settings.refresh();
    ASSERT_TRUE(settings.proxyFor("a.test", false, host, port));
    EXPECT_EQ(port, 8080);
}

std::vector<std::string> texts(const std::vector<PlatformSocketAddress>& addresses, std::vector<int32_t>& ports)
{
    std::vector<std::string> list;
    for (const PlatformSocketAddress& address : addresses) {
        char text[64] = {};
        const void* raw = address.family() == AF_INET6
                              ? static_cast<const void*>(&reinterpret_cast<const sockaddr_in6*>(address.address())->sin6_addr)
                              : static_cast<const void*>(&reinterpret_cast<const sockaddr_in*>(address.address())->sin_addr);
        inet_ntop(address.family(), raw, text, sizeof text);
        list.push_back(text);
        ports.push_back(address.family() == AF_INET6
                            ? ntohs(reinterpret_cast<const sockaddr_in6*>(address.address())->sin6_port)
                            : ntohs(reinterpret_cast<const sockaddr_in*>(address.address())->sin_port));
    }
    return list;
}

bool holds(const std::vector<std::string>& list, const char* text)
{
    return std::find(list.begin(), list.end(), text) != list.end();
}

TEST(LocalAddressesTest, TheInterfaceListGivesTheLoopbackAddressesOfEachFamilyWithTheSocketsPort)
{
    PlatformUdpSocket socket;
    ASSERT_TRUE(socket.open(AF_INET6));
    PlatformSocketAddress any;
    any.setAny(AF_INET6);
    ASSERT_TRUE(socket.bind(any));
    const int32_t port = socket.localPort();
    ASSERT_NE(port, 0);

    std::vector<PlatformSocketAddress> addresses;
    ASSERT_TRUE(localAddresses(&socket, 0, addresses));
    std::vector<int32_t> ports;
    const std::vector<std::string> both = texts(addresses, ports);
    EXPECT_TRUE(holds(both, "127.0.0.1"));
    EXPECT_TRUE(holds(both, "::1"));
    for (const int32_t each : ports)
        EXPECT_EQ(each, port);

    ASSERT_TRUE(localAddresses(nullptr, AF_INET, addresses));
    ports.clear();
    const std::vector<std::string> four = texts(addresses, ports);
    EXPECT_TRUE(holds(four, "127.0.0.1"));
    EXPECT_FALSE(holds(four, "::1"));
    EXPECT_EQ(ports, std::vector<int32_t>(ports.size(), 0));
}

TEST(LocalAddressesTest, AnIpv4FilterOnADeviceWithOnlyIpv6AddressesFindsNone)
{
    sockaddr_in6 loopback{};
    loopback.sin6_family = AF_INET6;
    loopback.sin6_addr = in6addr_loopback;
    sockaddr_in6 linkLocal = loopback;
    inet_pton(AF_INET6, "fe80::1", &linkLocal.sin6_addr);
    ifaddrs second{};
    second.ifa_name = const_cast<char*>("en0");
    second.ifa_addr = reinterpret_cast<sockaddr*>(&linkLocal);
    ifaddrs first{};
    first.ifa_name = const_cast<char*>("lo0");
    first.ifa_addr = reinterpret_cast<sockaddr*>(&loopback);
    first.ifa_next = &second;
    // An interface without an address is passed over.
    ifaddrs bare{};
    bare.ifa_name = const_cast<char*>("gif0");
    second.ifa_next = &bare;

    std::vector<PlatformSocketAddress> addresses(3);
    EXPECT_FALSE(localAddressesOf(&first, AF_INET, 0, addresses));
    EXPECT_TRUE(addresses.empty());
    EXPECT_TRUE(localAddressesOf(&first, AF_INET6, 9, addresses));
    EXPECT_EQ(addresses.size(), 2u);
    EXPECT_TRUE(localAddressesOf(&first, 0, 9, addresses));
    EXPECT_EQ(addresses.size(), 2u);
}

} // namespace
} // namespace vyr
