// SocketAddress's texts (the IPv6 forms checked against the C library's
// inet_ntop), families, the wire form, equality and hashing, and the
// system's socket addresses.

#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "player/net/rtmfp/base/SocketAddress.h"
#include "tests/vm/gc/HeapFixture.h"

namespace coreplayer::rtmfp {
namespace {

// Addresses are counted objects, made in place.
void setIPv6(SocketAddress& address, const std::vector<uint16_t>& groups, uint16_t port)
{
    // Value-initialised, so flow info and scope id are zero and the address differs between calls
    // only by its groups and port.
    sockaddr_in6 system{};
    system.sin6_family = AF_INET6;
    system.sin6_port = htons(port);
    for (int i = 0; i < 8; ++i) {
        // Each group goes in high byte first, as the network order of an IPv6 address wants:
        // 0x2001 becomes the bytes 0x20, 0x01. The system's struct is then the one way test
        // addresses get in, as a SocketAddress is filled by setFromSockaddr.
        system.sin6_addr.s6_addr[2 * i] = uint8_t(groups[i] >> 8);
        system.sin6_addr.s6_addr[2 * i + 1] = uint8_t(groups[i]);
    }
    EXPECT_TRUE(address.setFromSockaddr(reinterpret_cast<const sockaddr*>(&system)));
}

void setIPv4(SocketAddress& address, const char* text, uint16_t port)
{
    sockaddr_in system{};
    system.sin_family = AF_INET;
    system.sin_port = htons(port);
    // inet_pton answers 1 only for a well-formed dotted address, so a mistyped test address shows
    // up here and not as a puzzling text later.
    EXPECT_EQ(inet_pton(AF_INET, text, &system.sin_addr), 1);
    EXPECT_TRUE(address.setFromSockaddr(reinterpret_cast<const sockaddr*>(&system)));
}


// Every text taken through here also has its returned length checked against strlen, so the length
// must leave out the terminating zero. Options of 0 give the form with the port.
std::string textOf(const SocketAddress& address, uint32_t options = 0)
{
    char text[SocketAddress::kTextCapacity];
    const uint32_t length = address.toText(text, options);
    EXPECT_EQ(length, std::strlen(text));
    return text;
}

std::string ipv6Text(const std::vector<uint16_t>& groups, uint16_t port, uint32_t options)
{
    SocketAddress address;
    setIPv6(address, groups, port);
    return textOf(address, options);
}

std::string ipv4Text(const char* text, uint16_t port, uint32_t options)
{
    SocketAddress address;
    setIPv4(address, text, port);
    return textOf(address, options);
}

class SocketAddressTest : public TVgc::HeapFixture {};

TEST_F(SocketAddressTest, TextsOfBothFamilies)
{
    // The longest run of zero groups is the one shortened: in 1:0:0:2::3 the run of three wins
    // over the run of two. With two runs of equal length the first wins, as in 2001:db8::1:0:0:1,
    // and a single zero group is written out as 0. Brackets appear only when a port follows.
    const struct {
        std::vector<uint16_t> groups;
        uint16_t port;
        uint32_t options;
        const char* text;
    } cases[] = {
        {{0, 0, 0, 0, 0, 0, 0, 0}, 1935, 0, "[::]:1935"},
        {{0, 0, 0, 0, 0, 0, 0, 1}, 1, SocketAddress::kAddressOnly, "::1"},
        {{1, 0, 0, 2, 0, 0, 0, 3}, 0, SocketAddress::kAddressOnly, "1:0:0:2::3"},
        {{1, 0, 0, 0, 0, 0, 0, 0}, 0, SocketAddress::kAddressOnly, "1::"},
        {{1, 0, 2, 3, 4, 5, 6, 7}, 0, SocketAddress::kAddressOnly, "1:0:2:3:4:5:6:7"},
        {{0, 0, 0, 0, 0, 0xFFFF, 0xC000, 0x0201}, 80, 0, "[::ffff:192.0.2.1]:80"},
        {{0, 0, 0, 0, 0, 0, 0xC000, 0x0201}, 0, SocketAddress::kAddressOnly, "::192.0.2.1"},
        {{0x2001, 0xdb8, 0, 0, 1, 0, 0, 1}, 65535, 0, "[2001:db8::1:0:0:1]:65535"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ipv6Text(c.groups, c.port, c.options), c.text);
    EXPECT_EQ(ipv4Text("10.0.0.1", 5, 0), "10.0.0.1:5");
    EXPECT_EQ(ipv4Text("255.255.255.255", 65535, SocketAddress::kAddressOnly), "255.255.255.255");
    // A default-made address has neither family, so there is nothing to write and the length is 0.
    SocketAddress none;
    char text[SocketAddress::kTextCapacity];
    EXPECT_EQ(none.toText(text, 0), 0u) << "an unsupported family";
    SocketAddress some;
    setIPv4(some, "1.2.3.4", 1);
    // A null buffer also gives 0, even though this address is valid; the call can't be used to
    // measure a text.
    EXPECT_EQ(some.toText(nullptr, 0), 0u);
}

// The C library writes IPv6 text by the same rules; random addresses with
// runs of zeros, and the mapped and compatible forms, agree.
TEST_F(SocketAddressTest, IPv6TextsAgreeWithInetNtop)
{
    // The fixed seed makes a failing address come up again on the next run.
    std::mt19937 random(3);
    for (int i = 0; i < 5000; ++i) {
        std::vector<uint16_t> groups(8);
        // About two groups in three are zero, which makes runs of many lengths and places. The
        // rest are mostly random, with some set to 1 so that short groups without leading zeros
        // are common.
        for (uint16_t& group : groups)
            group = random() % 3 ? 0 : uint16_t(random() % 3 ? random() : 1);
        // Every tenth address has an IPv4 tail: i = 10 or 30 gives the mapped form with 0xFFFF in
        // the sixth group, i = 0 or 20 the compatible form with zero there.
        if (i % 10 == 0)
            groups = {0, 0, 0, 0, 0, uint16_t(i % 20 ? 0xFFFF : 0), uint16_t(random()), uint16_t(random())};
        SocketAddress address;
        setIPv6(address, groups, 0);
        char judge[INET6_ADDRSTRLEN];
        // inet_ntop reads 16 bytes in network order, so this also relies on addressBytes() giving
        // them in that order.
        ASSERT_NE(inet_ntop(AF_INET6, address.addressBytes(), judge, sizeof judge), nullptr);
        ASSERT_EQ(textOf(address, SocketAddress::kAddressOnly), judge);
    }
}

TEST_F(SocketAddressTest, FamiliesConvertOnlyThroughTheMappedForm)
{
    SocketAddress mapped;
    setIPv6(mapped, {0, 0, 0, 0, 0, 0xFFFF, 0x0A00, 0x0001}, 443);
    // The second argument asks that the address itself be carried over. When it is true, a change
    // that can't keep the address fails; when it is false, the family changes anyway and the
    // address is lost, as the second half of this test shows.
    ASSERT_TRUE(mapped.setFamily(SocketAddress::kFamilyIPv4, true));
    EXPECT_EQ(textOf(mapped), "10.0.0.1:443");
    ASSERT_TRUE(mapped.setFamily(SocketAddress::kFamilyIPv6, true));
    EXPECT_EQ(textOf(mapped), "[::ffff:10.0.0.1]:443");
    EXPECT_TRUE(mapped.setFamily(SocketAddress::kFamilyIPv6, true)) << "already that family";

    SocketAddress global;
    setIPv6(global, {0x2001, 0xdb8, 0, 0, 0, 0, 0, 1}, 9);
    EXPECT_FALSE(global.setFamily(SocketAddress::kFamilyIPv4, true));
    EXPECT_EQ(textOf(global), "[2001:db8::1]:9") << "unchanged";
    ASSERT_TRUE(global.setFamily(SocketAddress::kFamilyIPv4, false));
    EXPECT_EQ(textOf(global), "0.0.0.0:9") << "zeros of the new family, the port kept";
    EXPECT_FALSE(global.setFamily(10, true));
    // The refused call left the address as IPv4, whose system form is the 16-byte sockaddr_in.
    EXPECT_EQ(global.sockaddrLength(), 16u);
}

TEST_F(SocketAddressTest, TheWireFormCarriesFamilyOriginAddressAndPort)
{
    // The first byte carries the family in its top bit and the origin in its low two bits, so 0x81
    // is IPv6 with origin 1. The whole form is 1 + 16 + 2 = 19 bytes, against 1 + 4 + 2 = 7 for
    // IPv4.
    std::vector<uint8_t> wire = {0x81};
    for (int i = 0; i < 16; ++i)
        wire.push_back(uint8_t(0x20 + i));
    // The port follows the address, high byte first: 0x078F is 1935.
    wire.push_back(0x07);
    wire.push_back(0x8F);
    SocketAddress read;
    ASSERT_EQ(read.fromWire(wire.data(), wire.data() + wire.size()), 19u);
    EXPECT_EQ(read.family(), SocketAddress::kFamilyIPv6);
    EXPECT_EQ(read.origin(), 1u);
    EXPECT_EQ(read.port(), 1935);
    EXPECT_EQ(read.addressBytes()[15], 0x2F);
    uint8_t written[SocketAddress::kMaxWireLength];
    ASSERT_EQ(read.toWire(written), 19u);
    EXPECT_EQ(std::vector<uint8_t>(written, written + 19), wire);
    EXPECT_EQ(read.fromWire(wire.data(), wire.data() + 10), 0u) << "too short";
    // A null end switches the length check off, so a caller who passes one must know that the
    // bytes are there.
    EXPECT_EQ(read.fromWire(wire.data(), nullptr), 19u) << "no end: 19 bytes are there";

    // 0x7E is 0111 1110 in bits: the clear top bit means IPv4, the low two bits give origin 2, and
    // the five set bits between them carry nothing. The port 0x01BB is 443.
    const uint8_t four[] = {0x7E, 10, 0, 0, 1, 0x01, 0xBB};
    ASSERT_EQ(read.fromWire(four, four + 7), 7u);
    EXPECT_EQ(textOf(read), "10.0.0.1:443");
    EXPECT_EQ(read.origin(), 2u) << "other flag bits are ignored";
    ASSERT_EQ(read.toWire(written), 7u);
    // The ignored bits are not kept, so reading and writing again gives 0x02 and not 0x7E.
    EXPECT_EQ(written[0], 0x02);
    SocketAddress none;
    // An unset address still has a wire form, the seven zero bytes of an IPv4 one, though it has
    // no text.
    ASSERT_EQ(none.toWire(written), 7u);
    EXPECT_EQ(std::vector<uint8_t>(written, written + 7), std::vector<uint8_t>(7, 0));
}

TEST_F(SocketAddressTest, OriginAndScopeLeaveEqualityAndTheHashAlone)
{
    sockaddr_in6 system{};
    system.sin6_family = AF_INET6;
    system.sin6_port = htons(7);
    system.sin6_addr.s6_addr[15] = 1;
    SocketAddress a, b;
    ASSERT_TRUE(a.setFromSockaddr(reinterpret_cast<const sockaddr*>(&system)));
    // From here b differs from a in scope, flow info and origin, but not in address or port.
    system.sin6_scope_id = 4;
    system.sin6_flowinfo = 9;
    ASSERT_TRUE(b.setFromSockaddr(reinterpret_cast<const sockaddr*>(&system)));
    b.setOrigin(3);
    EXPECT_TRUE(a.equals(&b));
    EXPECT_EQ(a.hash(), b.hash());
    SocketAddressKeyComparator keys;
    EXPECT_TRUE(keys.equal(&a, &b));
    // Equal keys must have equal keyed hashes, or a map could miss an entry that is there.
    EXPECT_EQ(keys.keyedHash(&a), keys.keyedHash(&b));
    EXPECT_FALSE(a.equals(nullptr));
    b.setPort(8);
    EXPECT_FALSE(a.equals(&b));
    SocketAddress four;
    // The port is the same as a's, so the difference must be found in the family and address.
    setIPv4(four, "10.0.0.1", 7);
    EXPECT_FALSE(four.equals(&a));
    EXPECT_EQ(SocketAddress().hash(), 0u);
}

TEST_F(SocketAddressTest, SystemSocketAddressesRoundTripInBothFamilies)
{
    sockaddr_in in4{};
    in4.sin_family = AF_INET;
    in4.sin_port = htons(1935);
    in4.sin_addr.s_addr = htonl(0x7F000001);
    sockaddr_in6 in6{};
    in6.sin6_family = AF_INET6;
    in6.sin6_port = htons(443);
    // Flow info and scope id don't show in the text, so it is the memcmp below that proves they
    // are carried through.
    in6.sin6_flowinfo = htonl(5);
    in6.sin6_scope_id = 2;
    in6.sin6_addr.s6_addr[0] = 0xFE;
    in6.sin6_addr.s6_addr[1] = 0x80;
    in6.sin6_addr.s6_addr[15] = 9;
    const struct {
        const sockaddr* system;
        socklen_t size;
        const char* text;
    } cases[] = {
        {reinterpret_cast<const sockaddr*>(&in4), sizeof in4, "127.0.0.1:1935"},
        {reinterpret_cast<const sockaddr*>(&in6), sizeof in6, "[fe80::9]:443"},
    };
    for (const auto& c : cases) {
        SocketAddress address;
        ASSERT_TRUE(address.setFromSockaddr(c.system));
        EXPECT_EQ(textOf(address), c.text);
        sockaddr_storage back{};
        // The length goes in as the room available and comes back as the size of the family's
        // struct.
        socklen_t length = sizeof back;
        ASSERT_TRUE(address.copySockaddr(reinterpret_cast<sockaddr*>(&back), &length));
        EXPECT_EQ(length, c.size);
        EXPECT_EQ(std::memcmp(&back, c.system, c.size), 0) << c.text;
        // One byte short must be refused outright, not answered with a cut-off address.
        socklen_t tooSmall = c.size - 1;
        EXPECT_FALSE(address.copySockaddr(reinterpret_cast<sockaddr*>(&back), &tooSmall));
        SocketAddress copy;
        ASSERT_TRUE(copy.copyFrom(&address));
        EXPECT_TRUE(copy.equals(&address));
    }
    sockaddr unix{};
    unix.sa_family = AF_UNIX;
    SocketAddress refused;
    EXPECT_FALSE(refused.setFromSockaddr(&unix));
    EXPECT_FALSE(refused.setFromSockaddr(nullptr));

    // The null and the Unix entries are skipped without failing the list, so four entries give two
    // addresses, still in the order given.
    const sockaddr* list[] = {cases[0].system, nullptr, &unix, cases[1].system};
    SlotList* addresses = addressListFromSockaddrs(list, 4);
    ASSERT_NE(addresses, nullptr);
    ASSERT_EQ(addresses->count(), 2);
    EXPECT_EQ(textOf(*static_cast<SocketAddress*>(addresses->lastValue())), "[fe80::9]:443");
    // The caller owns a reference to the returned list and has to give it back.
    addresses->release();
    EXPECT_EQ(addressListFromSockaddrs(nullptr, 1), nullptr);
}

} // namespace
} // namespace coreplayer::rtmfp
