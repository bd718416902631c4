/*
 * The tests drive a DebuggerListener through real sockets, with the test itself as the connecting
 * debugger. Each one takes a port from a short-lived probe socket, builds a listener on it and
 * calls listen() before anything connects. Where a debugger should come, the client connects first
 * and acceptOrTimeOut() then picks the connection up, so one thread plays both sides. What is
 * judged is whether listen() succeeds, what the accept returns and what boundPort() says
 * afterwards.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/ios/DebuggerListener.h"

namespace vyr {
namespace {

// A port nobody listens on now, on the loopback address.
int32_t listenerFreePort()
{
    // The port in the address stays zero, so bind lets the system choose one and getsockname reads
    // the choice back. The probe is closed before returning because the listener has to bind the
    // same number itself.
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    EXPECT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length), 0);
    close(probe);
    return ntohs(address.sin_port);
}

// The first IPv4 address of an interface other than the loopback; empty
// when the machine has none.
std::string listenerOutsideAddress()
{
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0)
        return "";
    std::string found;
    for (ifaddrs* entry = interfaces; entry && found.empty(); entry = entry->ifa_next) {
        // getifaddrs lists interfaces without an address too, with a null ifa_addr, so the pointer
        // is tested before the family is read.
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET)
            continue;
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        if ((ntohl(v4->sin_addr.s_addr) >> 24) == 127)
            continue;
        char text[INET_ADDRSTRLEN];
        found = inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
    }
    freeifaddrs(interfaces);
    return found;
}

// A connected client socket, or -1.
int listenerConnect(const std::string& host, int32_t port)
{
    const int client = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    inet_pton(AF_INET, host.c_str(), &address.sin_addr);
    if (connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(client);
        return -1;
    }
    return client;
}

TEST(DebuggerListenerTest, ListensOnTheLoopbackAddressOnlyUnlessRemoteDebuggersAreAllowed)
{
    struct Case {
        const char* host;
        bool allowRemote;
        bool listens;
    };
    // Without remote debuggers an empty host counts as loopback, while the wildcard, another
    // address and even the name "localhost" are refused. The last row shows that the permission
    // alone turns the wildcard from refused to accepted.
    const Case cases[] = {
        {"127.0.0.1", false, true}, {"", false, true},         {"0.0.0.0", false, false},
        {"192.0.2.1", false, false}, {"localhost", false, false}, {"0.0.0.0", true, true},
    };
    for (const Case& c : cases) {
        DebuggerListener listener(c.host, listenerFreePort(), {c.allowRemote, ""});
        EXPECT_EQ(listener.listen(), c.listens && DebuggerListener::kAvailable) << "'" << c.host << "'";
    }
    EXPECT_EQ(DebuggerListener("", 0).port(), DebuggerListener::kDefaultPort);
}

TEST(DebuggerListenerTest, AcceptsADebuggerOnTheLoopbackAddress)
{
    if (!DebuggerListener::kAvailable)
        GTEST_SKIP() << "builds without assertions never listen";
    const int32_t port = listenerFreePort();
    DebuggerListener listener("127.0.0.1", port);
    ASSERT_TRUE(listener.listen());
    EXPECT_EQ(listener.boundPort(), port);
    // The system completes the connection into the listening socket's queue, so this returns
    // before acceptOrTimeOut is called.
    const int client = listenerConnect("127.0.0.1", port);
    ASSERT_GE(client, 0);
    const int accepted = listener.acceptOrTimeOut(5);
    EXPECT_GE(accepted, 0);
    EXPECT_EQ(listener.boundPort(), -1) << "the listening socket is closed once a debugger came";
    close(accepted);
    close(client);
}

TEST(DebuggerListenerTest, ARemoteDebuggerIsAcceptedOnlyFromTheAllowedMachine)
{
    if (!DebuggerListener::kAvailable)
        GTEST_SKIP() << "builds without assertions never listen";
    const std::string outside = listenerOutsideAddress();
    if (outside.empty())
        GTEST_SKIP() << "no address outside the loopback interface";
    struct Case {
        std::string allowedPeer;
        bool accepted;
    };
    // The client connects to the machine's own outside address, so the listener sees that same
    // address as the peer. It matches the second row, differs from the first, and passes the third
    // because an empty allowed peer sets no restriction.
    for (const Case& c : {Case{"192.0.2.7", false}, Case{outside, true}, Case{"", true}}) {
        const int32_t port = listenerFreePort();
        DebuggerListener listener("0.0.0.0", port, {true, c.allowedPeer});
        ASSERT_TRUE(listener.listen());
        const int client = listenerConnect(outside, port);
        ASSERT_GE(client, 0);
        // A refused peer still gets a TCP connection, so the refusal shows in this result and not
        // in the client's connect.
        const int accepted = listener.acceptOrTimeOut(1);
        EXPECT_EQ(accepted >= 0, c.accepted) << "allowed peer '" << c.allowedPeer << "'";
        if (accepted >= 0)
            close(accepted);
        close(client);
    }
}

TEST(DebuggerListenerTest, TheWaitCountsDownEachSecondAndEndsWithoutADebugger)
{
    if (!DebuggerListener::kAvailable)
        GTEST_SKIP() << "builds without assertions never listen";
    DebuggerListener listener("127.0.0.1", listenerFreePort());
    ASSERT_TRUE(listener.listen());
    std::vector<int32_t> told;
    // A wait of two seconds reports once, with 1 left after the first second; the end of the wait
    // is told by the -1 result, not by a call with 0.
    EXPECT_EQ(listener.acceptOrTimeOut(2, [&](int32_t left) { told.push_back(left); }), -1);
    EXPECT_EQ(told, std::vector<int32_t>{1});
    EXPECT_EQ(listener.boundPort(), -1);
}

} // namespace
} // namespace vyr
