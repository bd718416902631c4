// The relay client against a responder of the test's own on the virtual
// clock: what its requests hold, when it refreshes, when it gives up, what
// it releases, how it asks for peers' permissions and wraps and unwraps
// their datagrams, and which datagrams it passes on untouched.

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "player/net/rtmfp/TurnClient.h"
#include "tests/player/net/rtmfp/InstanceFixture.h"

namespace coreplayer::rtmfp {
namespace {

// Plays the STUN and TURN server for the relay client and checks both directions byte by byte.
// Requests the client hands to RecordingRelayHost are stored with their time and decoded by
// Message; Answer encodes replies, which the fixture passes back through receive(). Encoder and
// decoder share the XOR masking of addresses with the cookie and the transaction id, so a reply
// has to carry the id of the request it answers. allocate() brings the client to a working relay
// and empties the record, so later indices count from what follows.
constexpr uint32_t kCookie = 0x2112A442;

// Returns 32 bits rather than 16 so that read32() can shift the upper half by 16 without
// overflowing a signed int.
uint32_t read16(const uint8_t* at) { return uint32_t(at[0]) << 8 | at[1]; }
uint32_t read32(const uint8_t* at) { return read16(at) << 16 | read16(at + 2); }

// A colon in the text selects IPv6. Port and address are stored in network byte order, and the
// storage is zeroed first so unused fields hold no leftovers.
sockaddr_storage addressOf(const char* text, uint16_t port)
{
    sockaddr_storage storage{};
    if (std::strchr(text, ':')) {
        auto* in6 = reinterpret_cast<sockaddr_in6*>(&storage);
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(port);
        inet_pton(AF_INET6, text, &in6->sin6_addr);
    } else {
        auto* in = reinterpret_cast<sockaddr_in*>(&storage);
        in->sin_family = AF_INET;
        in->sin_port = htons(port);
        inet_pton(AF_INET, text, &in->sin_addr);
    }
    return storage;
}

// Points into its argument, so the storage has to outlive the use of the result.
const sockaddr* raw(const sockaddr_storage& storage) { return reinterpret_cast<const sockaddr*>(&storage); }

std::string textOf(const sockaddr* address)
{
    char text[INET6_ADDRSTRLEN] = {};
    uint16_t port = 0;
    if (address->sa_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(address);
        inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
        port = ntohs(in->sin_port);
    } else {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(address);
        inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
        port = ntohs(in6->sin6_port);
    }
    return std::string(text) + " " + std::to_string(port);
}

// One STUN message as a server reads it.
struct Message {
    uint16_t type = 0;
    Bytes transaction;
    // Values are kept without their padding.
    std::multimap<uint16_t, Bytes> attributes;

    // Accepts a message only if its length field matches the bytes after the 20-byte header and
    // the total is a multiple of 4. The size test comes first because the reads after it need
    // those bytes.
    static std::optional<Message> parse(const Bytes& bytes)
    {
        if (bytes.size() < 20 || read32(&bytes[4]) != kCookie || read16(&bytes[2]) != bytes.size() - 20 ||
            bytes.size() % 4)
            return std::nullopt;
        Message message;
        message.type = uint16_t(read16(&bytes[0]));
        message.transaction.assign(bytes.begin() + 8, bytes.begin() + 20);
        // Each attribute is a 2-byte type, a 2-byte length and the value. The length has to be
        // checked before the copy, which would otherwise run past the end.
        for (size_t at = 20; at + 4 <= bytes.size();) {
            const uint32_t length = read16(&bytes[at + 2]);
            if (at + 4 + length > bytes.size())
                return std::nullopt;
            message.attributes.emplace(uint16_t(read16(&bytes[at])),
                                       Bytes(bytes.begin() + at + 4, bytes.begin() + at + 4 + length));
            // The length excludes padding, so the step rounds it up to 4: a value of 5 bytes moves
            // on by 4 + 8 = 12.
            at += 4 + ((length + 3) & ~3u);
        }
        return message;
    }
    // Returns null when the attribute is absent; the pointer is good for as long as the message
    // lives.
    const Bytes* attribute(uint16_t type) const
    {
        auto found = attributes.find(type);
        return found == attributes.end() ? nullptr : &found->second;
    }
    // The XOR address of an attribute as text and port.
    std::string address(uint16_t type) const
    {
        const Bytes* value = attribute(type);
        if (!value || value->size() < 8)
            return "";
        // The mask is the cookie followed by the 12-byte transaction id, 16 bytes in all. IPv4
        // uses the cookie part alone, IPv6 the whole.
        Bytes mask = {0x21, 0x12, 0xA4, 0x42};
        mask.insert(mask.end(), transaction.begin(), transaction.end());
        // The port is masked with the cookie's upper half: 1935 is 0x078F and travels as 0x269D.
        const uint16_t port = uint16_t(read16(&(*value)[2]) ^ 0x2112);
        const bool six = (*value)[1] == 2;
        Bytes plain;
        for (size_t i = 0; i < (six ? 16u : 4u); ++i)
            plain.push_back((*value)[4 + i] ^ mask[i]);
        char text[INET6_ADDRSTRLEN] = {};
        inet_ntop(six ? AF_INET6 : AF_INET, plain.data(), text, sizeof text);
        return std::string(text) + " " + std::to_string(port);
    }
};

// A server's answer to a transaction, attributes in order.
class Answer {
public:
    // Writes the header with a length of 0, which bytes() fills in once the attributes are known.
    // The id is kept as well, because xorAddress() masks with it.
    Answer(uint16_t type, const Bytes& transaction) : m_transaction(transaction)
    {
        m_bytes = {uint8_t(type >> 8), uint8_t(type), 0, 0, 0x21, 0x12, 0xA4, 0x42};
        m_bytes.insert(m_bytes.end(), transaction.begin(), transaction.end());
    }
    // The length written is that of the bare value; zeros then pad to a multiple of 4. Three bytes
    // of data thus carry length 3 and take up 8 bytes with the attribute header.
    Answer& add(uint16_t type, const Bytes& value)
    {
        m_bytes.insert(m_bytes.end(), {uint8_t(type >> 8), uint8_t(type), uint8_t(value.size() >> 8),
                                       uint8_t(value.size())});
        m_bytes.insert(m_bytes.end(), value.begin(), value.end());
        m_bytes.resize((m_bytes.size() + 3) & ~size_t(3));
        return *this;
    }
    // LIFETIME in seconds, highest byte first: 600 becomes 0, 0, 2, 0x58.
    Answer& lifetime(uint32_t seconds)
    {
        return add(0x000D, {uint8_t(seconds >> 24), uint8_t(seconds >> 16), uint8_t(seconds >> 8), uint8_t(seconds)});
    }
    // The reverse of Message::address(): family 1 for IPv4 or 2 for IPv6, then port and address
    // under the same mask.
    Answer& xorAddress(uint16_t type, const char* text, uint16_t port)
    {
        const sockaddr_storage address = addressOf(text, port);
        Bytes mask = {0x21, 0x12, 0xA4, 0x42};
        mask.insert(mask.end(), m_transaction.begin(), m_transaction.end());
        const bool six = address.ss_family == AF_INET6;
        const auto* bytes = six ? reinterpret_cast<const sockaddr_in6*>(&address)->sin6_addr.s6_addr
                                : reinterpret_cast<const uint8_t*>(&reinterpret_cast<const sockaddr_in*>(&address)->sin_addr);
        Bytes value = {0, uint8_t(six ? 2 : 1), uint8_t((port ^ 0x2112) >> 8), uint8_t(port ^ 0x2112)};
        for (size_t i = 0; i < (six ? 16u : 4u); ++i)
            value.push_back(bytes[i] ^ mask[i]);
        return add(type, value);
    }
    // ERROR-CODE splits the number into hundreds and remainder, so 401 is stored as 4 and 1.
    Answer& error(int code) { return add(0x0009, {0, 0, uint8_t(code / 100), uint8_t(code % 100)}); }
    // Sets the length in a copy, without the 20 header bytes, so the answer itself can still be
    // extended.
    Bytes bytes() const
    {
        Bytes out = m_bytes;
        out[2] = uint8_t((out.size() - 20) >> 8);
        out[3] = uint8_t(out.size() - 20);
        return out;
    }

private:
    Bytes m_transaction;
    Bytes m_bytes;
};

// Records each callback for the tests to read later. Bytes are copied and addresses turned into
// text, so the records don't depend on the caller's buffers. The clock has to be set before the
// client first sends or fails, since calling an empty std::function throws.
class RecordingRelayHost : public TurnClientCallbacks {
public:
    void allocated(TurnClient*, uintptr_t userData) override
    {
        ++allocations;
        EXPECT_EQ(userData, 77u);
    }
    void allocationFailed(TurnClient*, uintptr_t) override { failedAt.push_back(clock()); }
    void datagramArrived(TurnClient*, uintptr_t, const uint8_t* bytes, uint32_t length, const sockaddr* source,
                         socklen_t, int32_t interfaceHandle, uintptr_t extra) override
    {
        arrived.push_back({Bytes(bytes, bytes + length), textOf(source), interfaceHandle, extra});
    }
    void sendToServer(TurnClient*, uintptr_t, const uint8_t* bytes, uint32_t length, const sockaddr* server,
                      socklen_t) override
    {
        sent.push_back({clock(), Bytes(bytes, bytes + length), textOf(server)});
    }

    struct Sent {
        uint64_t time;
        Bytes bytes;
        std::string server;
    };
    struct Arrived {
        Bytes bytes;
        std::string source;
        int32_t interfaceHandle;
        uintptr_t extra;
    };
    std::function<uint64_t()> clock;
    int allocations = 0;
    std::vector<uint64_t> failedAt;
    std::vector<Sent> sent;
    std::vector<Arrived> arrived;
};

class TurnClientTest : public InstanceFixture {
protected:
    void SetUp() override
    {
        InstanceFixture::SetUp();
        peer = addPeer("10.0.0.1", 3);
        host.clock = [this] { return network.time(); };
        start = network.time();
        // Created after the clock is set, with 77 as the user data that allocated() expects back.
        client = new TurnClient(peer->instance, &host, 77);
    }
    void TearDown() override
    {
        // The client was built on the peer's instance and reports to host, so it is released while
        // both still exist.
        client->release();
        InstanceFixture::TearDown();
    }

    // A malformed message fails the test and yields an empty Message, so the checks that follow
    // can still run. An index past the record throws from at().
    Message sentMessage(size_t index) const
    {
        auto message = Message::parse(host.sent.at(index).bytes);
        EXPECT_TRUE(message) << "message " << index << " is no well-formed STUN message";
        return message.value_or(Message{});
    }
    // Comes from the server's address unless told otherwise. The 3 and 9 are the interface handle
    // and extra value that the data test expects to get back.
    void answer(const Answer& answer, const char* from = "192.0.2.5", uint16_t port = 3478)
    {
        const Bytes bytes = answer.bytes();
        const sockaddr_storage source = addressOf(from, port);
        client->receive(bytes.data(), uint32_t(bytes.size()), raw(source), sizeof source, 3, 9);
    }
    // Starts towards the server and answers its first Allocate.
    void allocate(uint32_t lifetime = 600)
    {
        ASSERT_TRUE(client->start(raw(server), SocketAddress::kFamilyIPv4));
        // The first Allocate goes out once the clock runs, so its transaction id can be read only
        // after this step.
        network.runFor(1);
        answer(Answer(0x0103, sentMessage(0).transaction)
                   .xorAddress(0x0016, "198.51.100.7", 50000)
                   .lifetime(lifetime));
        ASSERT_TRUE(client->isAllocated());
        // Removes the Allocate, so that index 0 is the next message the client sends.
        host.sent.clear();
    }
    uint64_t elapsed(const RecordingRelayHost::Sent& sent) const { return sent.time - start; }

    Peer* peer = nullptr;
    RecordingRelayHost host;
    TurnClient* client = nullptr;
    uint64_t start = 0;
    sockaddr_storage server = addressOf("192.0.2.5", 3478);
};

TEST_F(TurnClientTest, AllocateRequestsCarryTheTransportFamilySoftwareAndConsecutiveTransactions)
{
    ASSERT_TRUE(client->setSoftware("relay test 1"));
    ASSERT_TRUE(client->start(raw(server), SocketAddress::kFamilyIPv6));
    // One millisecond past the 5 s interval, enough for the second request but not a third.
    network.runFor(5001);
    ASSERT_EQ(host.sent.size(), 2u) << "one at once, the next 5 s later";
    EXPECT_EQ(host.sent[0].server, "192.0.2.5 3478");
    const Message first = sentMessage(0);
    const Message second = sentMessage(1);
    // 0x0003 is an Allocate request. Its attributes below are REQUESTED-TRANSPORT (0x0019) with 17
    // for UDP, REQUESTED-ADDRESS-FAMILY (0x0017) with 2 for IPv6, and SOFTWARE (0x8022).
    EXPECT_EQ(first.type, 0x0003);
    EXPECT_EQ(elapsed(host.sent[1]) - elapsed(host.sent[0]), 5000u);
    ASSERT_TRUE(first.attribute(0x0019));
    EXPECT_EQ(*first.attribute(0x0019), (Bytes{17, 0, 0, 0}));
    ASSERT_TRUE(first.attribute(0x0017)) << "an IPv6 server is asked for an IPv6 relay";
    EXPECT_EQ(*first.attribute(0x0017), (Bytes{2, 0, 0, 0}));
    ASSERT_TRUE(first.attribute(0x8022));
    EXPECT_EQ(*first.attribute(0x8022), bytesOfText("relay test 1"));
    EXPECT_EQ(host.sent[0].bytes.size() % 4, 0u);

    // The id is the counter's upper half, then the whole counter.
    EXPECT_TRUE(std::equal(first.transaction.begin(), first.transaction.begin() + 4, first.transaction.begin() + 4));
    // Reads the id's last 8 bytes as one big-endian number, the whole counter, so consecutive
    // requests differ by 1.
    auto low = [](const Bytes& id) {
        uint64_t value = 0;
        for (size_t i = 4; i < 12; ++i)
            value = value << 8 | id[i];
        return value;
    };
    EXPECT_EQ(low(second.transaction) - low(first.transaction), 1u);

    host.sent.clear();
    ASSERT_TRUE(client->start(raw(server), SocketAddress::kFamilyIPv4));
    // Takes effect although start() has already returned, because the request is put together when
    // the clock runs.
    ASSERT_TRUE(client->setSoftware(nullptr));
    network.runFor(1);
    ASSERT_FALSE(host.sent.empty());
    EXPECT_EQ(sentMessage(0).attribute(0x0017), nullptr) << "an IPv4 server gets no family";
    EXPECT_EQ(sentMessage(0).attribute(0x8022), nullptr);
}

TEST_F(TurnClientTest, SoftwareOverAKilobyteAndBadStartsAreRefused)
{
    // 1024 bytes are the longest text accepted; one more is refused.
    EXPECT_TRUE(client->setSoftware(std::string(1024, 'a').c_str()));
    EXPECT_FALSE(client->setSoftware(std::string(1025, 'a').c_str()));
    EXPECT_FALSE(client->start(raw(server), 1));
    EXPECT_TRUE(client->start(nullptr, SocketAddress::kFamilyIPv4)) << "no server: only the reset";
    network.runFor(10000);
    EXPECT_TRUE(host.sent.empty());
    client->close();
    EXPECT_FALSE(client->start(raw(server), SocketAddress::kFamilyIPv4)) << "closed is final";
}

TEST_F(TurnClientTest, ErrorAnswersKeepItRequestingUntilItGivesUpAt39Seconds)
{
    // Captures the log so that the error code can be looked for in it.
    testing::internal::CaptureStderr();
    ASSERT_TRUE(client->start(raw(server), SocketAddress::kFamilyIPv4));
    network.runFor(1);
    // 0x0113 is the Allocate error response. It neither ends the attempt nor changes the pace of
    // the requests.
    answer(Answer(0x0113, sentMessage(0).transaction).error(401));
    const std::string logged = testing::internal::GetCapturedStderr();
    EXPECT_NE(logged.find("error 401"), std::string::npos) << logged;
    EXPECT_FALSE(client->isAllocated());
    network.runFor(40000);
    ASSERT_EQ(host.failedAt.size(), 1u);
    // The failure is reported 4 s after the last request, the one sent at 35 s.
    EXPECT_EQ(host.failedAt[0] - start, 39000u);
    for (const auto& sent : host.sent)
        EXPECT_EQ(Message::parse(sent.bytes)->type, 0x0003) << "no release for a relay that never came";
    EXPECT_EQ(host.sent.size(), 8u) << "at 0, 5, ... 35 s";
    const size_t sentBefore = host.sent.size();
    network.runFor(20000);
    EXPECT_EQ(host.sent.size(), sentBefore) << "idle after the failure until started again";
}

TEST_F(TurnClientTest, RefreshComesAtSevenEighthsOfTheLifetimeCappedAtAnHour)
{
    struct Case {
        std::optional<uint32_t> lifetime;
        // Milliseconds from the answer to the refresh.
        uint64_t refreshAfter;
    };
    // The delay is 7/8 of the lifetime, counted as at most 3600 s, plus 1 s. 600 s give 525 + 1 =
    // 526, and 86400 s give 3150 + 1 = 3151. A lifetime that is absent or 0 leaves just the 1 s.
    for (const Case& c : {Case{600, 526000}, Case{86400, 3151000}, Case{std::nullopt, 1000}, Case{0, 1000}}) {
        ASSERT_TRUE(client->start(raw(server), SocketAddress::kFamilyIPv4));
        // From the second case on the client still has a relay when it is started again. Whatever
        // start() itself sent is dropped here, so index 0 is the new Allocate.
        host.sent.clear();
        network.runFor(1);
        const uint64_t answeredAt = network.time();
        Answer success(0x0103, sentMessage(0).transaction);
        success.xorAddress(0x0016, "198.51.100.7", 50000);
        if (c.lifetime)
            success.lifetime(*c.lifetime);
        const int allocationsBefore = host.allocations;
        answer(success);
        EXPECT_EQ(host.allocations, allocationsBefore + 1);
        host.sent.clear();
        network.runFor(c.refreshAfter + 1);
        ASSERT_FALSE(host.sent.empty());
        EXPECT_EQ(host.sent[0].time - answeredAt, c.refreshAfter) << c.refreshAfter;
        // 0x0004 is a Refresh. Without a LIFETIME it extends the relay, while a LIFETIME of 0
        // gives it up, as the next test shows.
        EXPECT_EQ(sentMessage(0).type, 0x0004);
        EXPECT_TRUE(sentMessage(0).attributes.empty()) << "a refresh that keeps the relay";
        EXPECT_TRUE(host.failedAt.empty());
    }
}

TEST_F(TurnClientTest, TheRelayedAddressIsReadBackAndCloseReleasesItOnce)
{
    allocate();
    sockaddr_storage relayed{};
    // Goes in as the room available and comes back as the size of the address written, here that
    // of an IPv4 one.
    socklen_t length = sizeof relayed;
    ASSERT_TRUE(client->relayedAddress(reinterpret_cast<sockaddr*>(&relayed), &length));
    EXPECT_EQ(length, socklen_t(sizeof(sockaddr_in)));
    EXPECT_EQ(textOf(raw(relayed)), "198.51.100.7 50000");

    client->close();
    ASSERT_EQ(host.sent.size(), 1u);
    const Message release = sentMessage(0);
    EXPECT_EQ(release.type, 0x0004);
    ASSERT_TRUE(release.attribute(0x000D));
    EXPECT_EQ(*release.attribute(0x000D), (Bytes{0, 0, 0, 0}));
    // Once closed the client has no relayed address to give, and a second close sends no further
    // release.
    EXPECT_FALSE(client->relayedAddress(reinterpret_cast<sockaddr*>(&relayed), &length));
    client->close();
    network.runFor(60000);
    EXPECT_EQ(host.sent.size(), 1u);
}

TEST_F(TurnClientTest, SendsAskForThePeersPermissionFirstAndAgainEveryFourMinutes)
{
    const uint8_t datagram[5] = {1, 2, 3, 4, 5};
    const sockaddr_storage peerAddress = addressOf("203.0.113.9", 1935);
    EXPECT_FALSE(client->send(datagram, 5, raw(peerAddress))) << "no relay yet";
    // With an hour's lifetime the refresh is due after 3151 s, so none mixes with the messages
    // counted over the next four minutes.
    allocate(3600);

    ASSERT_TRUE(client->send(datagram, 5, raw(peerAddress)));
    // CreatePermission (0x0008) goes first and the Send indication (0x0016) follows at once,
    // without waiting for an answer. The test never answers one.
    ASSERT_EQ(host.sent.size(), 2u);
    EXPECT_EQ(sentMessage(0).type, 0x0008);
    EXPECT_EQ(sentMessage(0).address(0x0012), "203.0.113.9 1935");
    const Message indication = sentMessage(1);
    EXPECT_EQ(indication.type, 0x0016);
    EXPECT_EQ(indication.address(0x0012), "203.0.113.9 1935");
    ASSERT_TRUE(indication.attribute(0x0013));
    EXPECT_EQ(*indication.attribute(0x0013), Bytes(datagram, datagram + 5));

    const sockaddr_storage samePeerOtherPort = addressOf("203.0.113.9", 2000);
    ASSERT_TRUE(client->send(datagram, 5, raw(samePeerOtherPort)));
    // The third message is the indication alone, since the address already has its permission.
    EXPECT_EQ(host.sent.size(), 3u) << "a permission covers the peer's every port";

    const sockaddr_storage sixPeer = addressOf("2001:db8::9", 1935);
    ASSERT_TRUE(client->send(datagram, 5, raw(sixPeer)));
    // A new address costs two messages again, a permission at index 3 and the indication at index
    // 4.
    ASSERT_EQ(host.sent.size(), 5u);
    EXPECT_EQ(sentMessage(3).address(0x0012), "2001:db8::9 1935");
    EXPECT_EQ(sentMessage(4).address(0x0012), "2001:db8::9 1935");

    network.runFor(240000);
    // Cleared after the wait, so only what this send causes is counted.
    host.sent.clear();
    ASSERT_TRUE(client->send(datagram, 5, raw(peerAddress)));
    ASSERT_EQ(host.sent.size(), 2u);
    EXPECT_EQ(sentMessage(0).type, 0x0008) << "asked again before the server's five minutes end";

    // The largest multiple of 4 that fits the 16-bit length is 65532. The peer's IPv4 address
    // takes 12 bytes and the DATA header 4, leaving 65516. One byte more is padded to 65520 and
    // brings the total to 65536.
    std::vector<uint8_t> large(65532 - 12 - 4 + 1);
    EXPECT_FALSE(client->send(large.data(), uint32_t(large.size()), raw(peerAddress)))
        << "an indication past the 16-bit length";
    large.pop_back();
    EXPECT_TRUE(client->send(large.data(), uint32_t(large.size()), raw(peerAddress)));
}

TEST_F(TurnClientTest, DataIndicationsAreUnwrappedAndDatagramsOfPeersPassUntouched)
{
    allocate();
    // 0x0017 as a message type is a Data indication. It answers no request, so its transaction id
    // is arbitrary and serves only to mask the address.
    answer(Answer(0x0017, Bytes(12, 0x5A))
               .xorAddress(0x0012, "2001:db8::42", 4242)
               .add(0x0013, {9, 8, 7}));
    ASSERT_EQ(host.arrived.size(), 1u);
    EXPECT_EQ(host.arrived[0].bytes, (Bytes{9, 8, 7}));
    EXPECT_EQ(host.arrived[0].source, "2001:db8::42 4242");
    EXPECT_EQ(host.arrived[0].interfaceHandle, 3);
    EXPECT_EQ(host.arrived[0].extra, 9u);

    answer(Answer(0x0017, Bytes(12, 1)).add(0x0013, {1}));
    EXPECT_EQ(host.arrived.size(), 1u) << "no peer named";
    // Well formed, but sent from an address other than the server's. It is dropped, not passed on
    // as a peer's datagram.
    answer(Answer(0x0017, Bytes(12, 1)).xorAddress(0x0012, "203.0.113.1", 1).add(0x0013, {1}),
           "203.0.113.66", 3478);
    EXPECT_EQ(host.arrived.size(), 1u) << "only the server speaks for the relay";

    // Not STUN: straight from a peer, whatever it holds.
    Bytes nineteen(19, 0);
    Bytes highFirst = Answer(0x0017, Bytes(12, 1)).add(0x0013, {1}).bytes();
    // STUN messages begin with two zero bits, and 0x40 sets one of them.
    highFirst[0] = 0x40;
    Bytes noCookie = Answer(0x0017, Bytes(12, 1)).add(0x0013, {1}).bytes();
    noCookie[4] = 0;
    Bytes oddLength = Answer(0x0017, Bytes(12, 1)).add(0x0013, {1}).bytes();
    // The length was 8 and becomes 10, which is no multiple of 4.
    oddLength[3] |= 2;
    for (const Bytes& direct : {nineteen, highFirst, noCookie, oddLength}) {
        host.arrived.clear();
        const sockaddr_storage from = addressOf("203.0.113.8", 7000);
        // Different handle and extra values from a peer's own address: here the bytes and the
        // source have to arrive unchanged.
        client->receive(direct.data(), uint32_t(direct.size()), raw(from), sizeof from, 5, 1);
        ASSERT_EQ(host.arrived.size(), 1u);
        EXPECT_EQ(host.arrived[0].bytes, direct);
        EXPECT_EQ(host.arrived[0].source, "203.0.113.8 7000");
    }

    // Malformed STUN is dropped: a length past the datagram, an attribute
    // past the message, an address of an unknown family.
    host.arrived.clear();
    Bytes truncated = Answer(0x0017, Bytes(12, 1)).xorAddress(0x0012, "203.0.113.1", 1).add(0x0013, {1}).bytes();
    // 40 bytes become 36 while the length field still promises 20 after the header.
    truncated.resize(truncated.size() - 4);
    Bytes overrun = Answer(0x0017, Bytes(12, 1)).xorAddress(0x0012, "203.0.113.1", 1).add(0x0013, {1}).bytes();
    // Index 35 is the low byte of the DATA attribute's length. It now claims 9 bytes where 4
    // remain.
    overrun[overrun.size() - 5] = 9;
    Bytes badFamily = Answer(0x0017, Bytes(12, 1)).xorAddress(0x0012, "203.0.113.1", 1).add(0x0013, {1}).bytes();
    // The address attribute starts at 20 and its value at 24, so index 25 is the family, and 3 is
    // neither IPv4 nor IPv6.
    badFamily[25] = 3;
    for (const Bytes& bad : {truncated, overrun, badFamily}) {
        // Sent from the server's own address, so that the source cannot be the reason for the
        // drop.
        const sockaddr_storage source = addressOf("192.0.2.5", 3478);
        client->receive(bad.data(), uint32_t(bad.size()), raw(source), sizeof source, 3, 0);
    }
    EXPECT_TRUE(host.arrived.empty());
}

} // namespace
} // namespace coreplayer::rtmfp
