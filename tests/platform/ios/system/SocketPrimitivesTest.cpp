/*
 * Exercises the socket layer over the loopback interface, from host lookup and address comparison
 * up to TCP, UDP and waiting on several sockets at once. The TCP tests connect a PlatformSocket to
 * a LoopbackPeer, which listens on a port of its own and plays the other end. The selector tests
 * join a UDP socket and a WakePipe in one wait and check which member is answered. Where data or a
 * close has to cross between two sockets first, a poll with a time limit comes before the check,
 * so that the outcome doesn't hang on timing.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <thread>

#include "platform/ios/system/PlatformSocket.h"
#include "platform/ios/system/PlatformSocketAddress.h"
#include "platform/ios/system/PlatformUdpSocket.h"
#include "platform/ios/system/SocketCalls.h"
#include "platform/ios/system/SocketSelector.h"
#include "platform/ios/system/UdpSocketWaitNode.h"
#include "platform/ios/system/WakePipe.h"
#include "tests/Eventually.h"
#include "tests/platform/ios/system/LoopbackPeer.h"

namespace vyr {
namespace {

// Builds an address from dotted text and a port in host order; htons puts the port in network
// order, as the system structure requires. Port 0 is used to bind to any free port or where the
// port doesn't matter.
PlatformSocketAddress ipv4Address(const char* text, uint16_t port)
{
    sockaddr_in raw{};
    raw.sin_family = AF_INET;
    raw.sin_port = htons(port);
    inet_pton(AF_INET, text, &raw.sin_addr);
    PlatformSocketAddress address;
    address.setRaw(&raw, sizeof raw);
    return address;
}

// The address bytes sit at different offsets in the IPv4 and IPv6 structures, so the family picks
// the cast. The buffer has the IPv6 length, which is enough for both.
std::string resolvedText(const addrinfo* entry)
{
    char text[INET6_ADDRSTRLEN] = {};
    const void* raw = entry->ai_family == AF_INET6
                          ? static_cast<const void*>(&reinterpret_cast<const sockaddr_in6*>(entry->ai_addr)->sin6_addr)
                          : static_cast<const void*>(&reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr);
    inet_ntop(entry->ai_family, raw, text, sizeof text);
    return text;
}

TEST(SocketCalls, BracketedHostsLoseTheirBracketsAndAnUnclosedOneIsRefused)
{
    addrinfo* list = nullptr;
    ASSERT_EQ(resolveHost("[::1]", 80, 0, &list, true), 0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->ai_family, AF_INET6);
    EXPECT_EQ(resolvedText(list), "::1");
    EXPECT_EQ(ntohs(reinterpret_cast<sockaddr_in6*>(list->ai_addr)->sin6_port), 80);
    EXPECT_EQ(list->ai_protocol, IPPROTO_TCP);
    freeAddressList(list);

    // The resolver itself would answer its own negative code for these.
    for (const char* host : {"[::1", "[", "x]"}) {
        // The list is cleared in each round, so the check at the end proves that a failed lookup
        // stored nothing in it.
        list = nullptr;
        const int32_t status = resolveHost(host, 80, 0, &list, true);
        // A host that opens a bracket without closing it is refused with a fixed code. "x]"
        // doesn't start with a bracket and gets whatever error the resolver gives, so the check
        // asks just for a failure.
        if (host[0] == '[') {
            EXPECT_EQ(status, kResolveRefused) << host;
        } else {
            EXPECT_NE(status, 0) << host;
        }
        EXPECT_EQ(list, nullptr);
    }
    EXPECT_EQ(resolveHost("127.0.0.1", 80, 0, nullptr, true), kResolveRefused);
    freeAddressList(nullptr);
}

TEST(PlatformSocketAddress, EqualityLooksAtFamilyAddressAndPort)
{
    const PlatformSocketAddress a = ipv4Address("10.0.0.1", 80);
    const PlatformSocketAddress otherPort = ipv4Address("10.0.0.1", 81);
    const PlatformSocketAddress otherHost = ipv4Address("10.0.0.2", 80);
    PlatformSocketAddress ipv6Any;
    ipv6Any.setAny(AF_INET6);
    const PlatformSocketAddress invalid;

    EXPECT_TRUE(a.equals(ipv4Address("10.0.0.1", 80)));
    EXPECT_FALSE(a.equals(otherPort));
    EXPECT_TRUE(a.equalsIgnoringPort(otherPort));
    EXPECT_FALSE(a.equalsIgnoringPort(otherHost));
    EXPECT_FALSE(a.equals(ipv6Any));
    // Two addresses that were never set are equal, while one that is set differs from one that
    // isn't, whichever side it stands on.
    EXPECT_TRUE(invalid.equals(PlatformSocketAddress()));
    EXPECT_FALSE(invalid.equals(a));
    EXPECT_FALSE(a.equals(invalid));
    // withPort() answers a changed address and leaves its source alone, so ipv6Any still has its
    // own port on the right-hand side.
    EXPECT_TRUE(ipv6Any.withPort(9).equalsIgnoringPort(ipv6Any));
    EXPECT_FALSE(ipv6Any.withPort(9).equals(ipv6Any));

    sockaddr_un local{};
    local.sun_family = AF_UNIX;
    PlatformSocketAddress unix1;
    unix1.setRaw(&local, sizeof local);
    // A Unix domain address has no host and port to compare and isn't equal even to itself.
    EXPECT_FALSE(unix1.equals(unix1));
}

TEST(PlatformSocketAddress, AnyAddressesAndOversizedOnes)
{
    PlatformSocketAddress address;
    address.setAny(AF_INET);
    EXPECT_TRUE(address.isValid());
    // 16 and 28 are the sizes of sockaddr_in and sockaddr_in6.
    EXPECT_EQ(address.length(), 16);
    address.setAny(AF_INET6);
    EXPECT_EQ(address.length(), 28);
    EXPECT_EQ(address.family(), AF_INET6);

    // An address too long for the store leaves nothing that passes for one.
    const uint8_t large[200] = {2, 0};
    // The store held an IPv6 address of 28 bytes until now. Refusing the 200 bytes must also clear
    // that, or the old family and length would remain.
    address.setRaw(large, sizeof large);
    EXPECT_FALSE(address.isValid());
    EXPECT_EQ(address.length(), 0);
    EXPECT_EQ(address.family(), 0);

    // A null address of length 0 is accepted and counts as valid, so isValid() alone doesn't
    // promise that there are any address bytes.
    address.setRaw(nullptr, 0);
    EXPECT_TRUE(address.isValid());
    EXPECT_EQ(address.length(), 0);

    PlatformSocketAddress invalid;
    // Setting a port doesn't turn an unset address into a valid one.
    invalid.setPort(80);
    EXPECT_FALSE(invalid.withPort(80).isValid());
    EXPECT_STREQ(invalid.description(), "VU_DER_AZURO_RORUV_EDUZEZUZAROZAZ_IDEV");
}

TEST(PlatformSocket, ConnectsByNameToBothLoopbacksAndExchangesBytes)
{
    for (int family : {AF_INET, AF_INET6}) {
        LoopbackPeer peer(family);
        PlatformSocket socket;
        // The IPv6 literal is given in brackets, which the host lookup strips, while
        // remoteAddress() must answer the text without them.
        ASSERT_TRUE(socket.connectToHost(family == AF_INET6 ? "[::1]" : "127.0.0.1", peer.port(), 0)) << family;
        ASSERT_NE(peer.accept(), -1);
        EXPECT_EQ(socket.peer().family(), family);
        EXPECT_EQ(socket.local().family(), family);
        EXPECT_EQ(socket.remotePort(), peer.port());
        EXPECT_NE(socket.localPort(), 0);
        char text[64];
        int32_t addressFamily = 0;
        ASSERT_TRUE(socket.remoteAddress(text, sizeof text, &addressFamily));
        EXPECT_STREQ(text, peer.host());
        EXPECT_EQ(addressFamily, family);

        EXPECT_EQ(socket.write("ping", 4), 4);
        EXPECT_EQ(peer.receive(4), "ping");
        peer.sendText("pong");
        // The buffer is larger than the reply and zeroed, so the four bytes read end in a zero for
        // the string comparison.
        char reply[8] = {};
        EXPECT_EQ(socket.read(reply, 4), 4);
        EXPECT_STREQ(reply, "pong");
        EXPECT_EQ(socket.socketError(), 0);
    }
}

TEST(PlatformSocket, APeersCloseReadsAsFailureWhileBlockingAndAsNothingAfter)
{
    LoopbackPeer peer;
    for (bool nonBlocking : {false, true}) {
        PlatformSocket socket;
        ASSERT_TRUE(socket.connectToHost("127.0.0.1", peer.port(), 0));
        ASSERT_NE(peer.accept(), -1);
        if (nonBlocking) {
            ASSERT_TRUE(socket.setNonBlocking());
        }
        EXPECT_EQ(socket.waitReadable(), 0);
        peer.closeAccepted();
        // The peer's close needs a moment to arrive, so the poll waits up to five seconds for it.
        // Without that, waitReadable() could still answer 0.
        pollfd closed{socket.fd(), POLLIN, 0};
        ASSERT_EQ(poll(&closed, 1, 5000), 1);
        EXPECT_EQ(socket.waitReadable(), 1);
        char byte;
        // The end of the stream counts as readable, but reading it depends on the mode: -1 on a
        // blocking socket and 0 on a non-blocking one.
        EXPECT_EQ(socket.read(&byte, 1), nonBlocking ? 0 : -1);
    }
}

TEST(PlatformSocket, AClosedSocketAnswersItsQueriesWithFailure)
{
    PlatformSocket socket;
    EXPECT_FALSE(socket.isOpen());
    // Closing a socket that was never opened succeeds, whereas the queries below answer -1, 0 or
    // false.
    EXPECT_TRUE(socket.close());
    EXPECT_EQ(socket.socketError(), -1);
    EXPECT_EQ(socket.waitReadable(), 0);
    char text[64];
    EXPECT_FALSE(socket.localAddress(text, sizeof text, nullptr));
    EXPECT_EQ(socket.remotePort(), 0);
}

TEST(PlatformSocket, ConnectsToAnAddressAndAdoptsAnAcceptedDescriptor)
{
    LoopbackPeer peer;
    PlatformSocket client;
    ASSERT_TRUE(client.connectToAddress(ipv4Address("127.0.0.1", uint16_t(peer.port()))));
    // Connecting by address fills in the local end but leaves peer() unset, unlike connecting by
    // name.
    EXPECT_FALSE(client.peer().isValid());
    EXPECT_TRUE(client.local().isValid());
    const int accepted = peer.accept();
    ASSERT_NE(accepted, -1);

    PlatformSocket server;
    // The descriptor is duplicated because both the peer and the adopting socket will close
    // theirs. Adoption also finds out the address of the other end, which must be the client's
    // local one.
    server.adoptDescriptor(dup(accepted));
    EXPECT_TRUE(server.peer().equals(client.local()));
    EXPECT_EQ(server.remotePort(), client.localPort());
    EXPECT_EQ(client.write("x", 1), 1);
    char byte = 0;
    EXPECT_EQ(server.read(&byte, 1), 1);
    EXPECT_TRUE(server.close());
    EXPECT_FALSE(server.isOpen());
}

TEST(PlatformSocket, RefusedAndAbortedConnectsFail)
{
    int port;
    {
        // A listener is opened just to learn a port and is gone when the block ends, so a connect
        // to that port is refused.
        LoopbackPeer closed;
        port = closed.port();
    }
    PlatformSocket refused;
    EXPECT_FALSE(refused.connectToHost("127.0.0.1", port, 0));
    EXPECT_FALSE(refused.isOpen());
    EXPECT_FALSE(refused.connectToAddress(ipv4Address("127.0.0.1", uint16_t(port))));

    LoopbackPeer peer;
    PlatformSocket aborted;
    // The flag is set before the connect, which must then fail although the peer is listening.
    aborted.setAborting(true);
    EXPECT_FALSE(aborted.connectToHost("127.0.0.1", peer.port(), 0));
    EXPECT_FALSE(aborted.isOpen());
}

// A connect that hangs (the listener's queue is full) ends when another
// thread closes the socket; the descriptor is closed by the connect.
TEST(PlatformSocket, ACloseFromAnotherThreadStopsAHangingConnect)
{
    LoopbackPeer peer(AF_INET, 0);
    PlatformSocket filler;
    ASSERT_TRUE(filler.connectToHost("127.0.0.1", peer.port(), 0));
    PlatformSocket hanging;
    // It starts as true, so the false checked below must have come from the connect itself.
    bool connected = true;
    std::thread connecting([&] { connected = hanging.connectToHost("127.0.0.1", peer.port(), 0); });
    // The close has to wait until the connecting thread has a descriptor. On a socket not yet open
    // it would have nothing to stop.
    EXPECT_TRUE(eventually([&] { return hanging.isOpen(); }));
    EXPECT_TRUE(hanging.close());
    // The join comes before the result is read, since the other thread writes it.
    connecting.join();
    EXPECT_FALSE(connected);
    EXPECT_FALSE(hanging.isOpen());
}

TEST(PlatformUdpSocket, SendsAndReceivesDatagramsBetweenLoopbackSockets)
{
    PlatformUdpSocket receiver;
    ASSERT_TRUE(receiver.open(AF_INET));
    // A UDP socket is non-blocking as soon as it is opened. That is why a poll comes before the
    // first receive, and why the last one, with nothing queued, returns -1 and doesn't hang.
    EXPECT_FALSE(receiver.blocking());
    ASSERT_TRUE(receiver.setReuse(true));
    ASSERT_TRUE(receiver.bind(ipv4Address("127.0.0.1", 0)));
    // Binding to port 0 lets the system choose, so the number must be asked for before the sender
    // can use it.
    const int32_t port = receiver.localPort();
    ASSERT_NE(port, 0);

    PlatformUdpSocket sender;
    ASSERT_TRUE(sender.open(AF_INET));
    EXPECT_EQ(sender.sendTo("hello", 5, ipv4Address("127.0.0.1", uint16_t(port))), 5);
    pollfd ready{receiver.fd(), POLLIN, 0};
    ASSERT_EQ(poll(&ready, 1, 5000), 1);
    char buffer[16] = {};
    PlatformSocketAddress source;
    EXPECT_EQ(receiver.receiveFrom(buffer, sizeof buffer, &source), 5);
    EXPECT_STREQ(buffer, "hello");
    EXPECT_EQ(source.family(), AF_INET);
    // The sender was never bound, so the system picked its port and only the host can be compared.
    EXPECT_TRUE(source.equalsIgnoringPort(ipv4Address("127.0.0.1", 0)));
    EXPECT_EQ(receiver.receiveFrom(buffer, sizeof buffer, &source), -1);
}

TEST(PlatformUdpSocket, AnOpenSocketDoesNotBroadcastAndAClosedOneRefusesOptions)
{
    PlatformUdpSocket open;
    ASSERT_TRUE(open.open(AF_INET));
    EXPECT_EQ(open.broadcast("x", 1, 9, AF_INET), 0);
    EXPECT_EQ(open.broadcast("x", 1, 9, AF_INET6), 0);

    PlatformUdpSocket closed;
    PlatformSocketAddress group = ipv4Address("239.1.2.3", 0);
    EXPECT_FALSE(closed.setReuse(true));
    EXPECT_FALSE(closed.setMembership(true, group));
    EXPECT_FALSE(closed.joinSourceGroup(group, ipv4Address("127.0.0.1", 0)));
    EXPECT_EQ(closed.localPort(), 0);
    EXPECT_TRUE(closed.close());

    PlatformSocketAddress ipv6Group;
    ipv6Group.setAny(AF_INET6);
    // The open socket is an IPv4 one, so an IPv6 group doesn't fit it; a source address that was
    // never set is refused as well.
    EXPECT_FALSE(open.setMembership(true, ipv6Group));
    EXPECT_FALSE(open.joinSourceGroup(group, PlatformSocketAddress()));
}

TEST(SocketSelector, NumbersOnlyTheMembersWithADescriptor)
{
    UdpSocketWaitNode withoutSocket;
    PlatformUdpSocket socket;
    ASSERT_TRUE(socket.open(AF_INET));
    ASSERT_TRUE(socket.bind(ipv4Address("127.0.0.1", 0)));
    UdpSocketWaitNode datagrams;
    datagrams.setSocket(&socket);
    WakePipe wake;

    SocketSelector selector;
    selector.add(&withoutSocket);
    selector.add(&datagrams);
    selector.add(&wake);
    bool failed = true;
    // A wait of 0 ms answers at once, and 0 means that no member is ready. It also numbers the
    // members from 1, passing over the one without a descriptor, which makes the datagram socket 1
    // and the pipe 2 although they were added second and third.
    EXPECT_EQ(selector.wait(0, &failed), 0);
    EXPECT_FALSE(failed);
    EXPECT_EQ(datagrams.index, 1);
    EXPECT_EQ(wake.index, 2);

    ASSERT_TRUE(wake.signal());
    ASSERT_TRUE(wake.signal());
    // Signals are counted, not merged: two of them answer two waits, each taking one, and the
    // third wait finds nothing.
    EXPECT_EQ(selector.wait(1000, &failed), 2);
    EXPECT_EQ(selector.wait(1000, &failed), 2);
    EXPECT_EQ(selector.wait(0, &failed), 0);
    EXPECT_FALSE(failed);

    PlatformUdpSocket sender;
    ASSERT_TRUE(sender.open(AF_INET));
    sender.sendTo("d", 1, ipv4Address("127.0.0.1", uint16_t(socket.localPort())));
    ASSERT_TRUE(wake.signal());
    // The first ready member in list order wins; the datagram stays for its reader.
    EXPECT_EQ(selector.wait(1000, &failed), 1);
    // The same answer again shows that the wait neither read the datagram nor used up the pipe's
    // signal, which is still pending behind it.
    EXPECT_EQ(selector.wait(1000, &failed), 1);
    selector.remove(&datagrams);
    EXPECT_EQ(selector.wait(1000, &failed), 1);
    // With the datagram socket removed, the pipe moves up from 2 to 1. An index therefore holds
    // just for the latest wait and must not be kept across a change of the list.
    EXPECT_EQ(wake.index, 1);
}

TEST(SocketSelector, AWaitFromAnotherThreadReturnsOnASignal)
{
    WakePipe wake;
    SocketSelector selector;
    selector.add(&wake);
    std::thread signaller([&] { wake.signal(); });
    bool failed = true;
    // The signal may come before or during the wait; either way it stays in the pipe until it is
    // taken, so the ten-second limit isn't reached.
    EXPECT_EQ(selector.wait(10000, &failed), 1);
    EXPECT_FALSE(failed);
    signaller.join();
}

} // namespace
} // namespace vyr
