#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/ios/system/PlatformDatagramSocket.h"
#include "player/core/PlayerFixture.h"
#include "tests/Eventually.h"

namespace vyr {
namespace {

// Keeps what the transport brings back.
class RecordingOwner : public coreplayer::DatagramTransportOwner {
public:
    void deliverDatagram(const uint8_t* data, int32_t length, const coreplayer::DatagramEnds& ends) override
    {
        datagrams.emplace_back(reinterpret_cast<const char*>(data), size_t(length));
        lastEnds = ends;
    }
    void deliverError(int32_t errorId) override { errors.push_back(errorId); }
    void transportGone() override { ++gone; }

    std::vector<std::string> datagrams;
    std::vector<int32_t> errors;
    coreplayer::DatagramEnds lastEnds;
    int gone = 0;
};

class PlatformDatagramSocketTest : public coreplayer::PlayerFixture {
protected:
    // A socket of the test bound to the IPv4 loopback address, receiving.
    PlatformDatagramSocket& receivingSocket(uint32_t limit)
    {
        PlatformDatagramSocket& socket = *PlatformDatagramSocket::create(*player, limit);
        socket.setOwner(&owner);
        addrinfo hints{};
        hints.ai_flags = AI_PASSIVE | AI_NUMERICHOST;
        hints.ai_socktype = SOCK_DGRAM;
        hints.ai_protocol = IPPROTO_UDP;
        addrinfo* list = nullptr;
        EXPECT_EQ(getaddrinfo("127.0.0.1", "0", &hints, &list), 0);
        EXPECT_TRUE(socket.bind(list));
        EXPECT_FALSE(socket.bind(list)) << "one descriptor";
        freeaddrinfo(list);
        socket.startReceiving();
        return socket;
    }

    void sendTo(const PlatformDatagramSocket& socket, const std::string& bytes)
    {
        std::string text;
        int32_t port = 0;
        int32_t family = 0;
        ASSERT_TRUE(socket.localAddress(text, port, family));
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(uint16_t(port));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(sendto(sender, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to),
                  ssize_t(bytes.size()));
    }

    // Until the socket's thread took every datagram the kernel held.
    static bool drained(const PlatformDatagramSocket& socket)
    {
        return eventually([&] {
            int queued = 0;
            return ioctl(socket.descriptor(), FIONREAD, &queued) == 0 && queued == 0;
        });
    }

    void TearDown() override
    {
        ::close(sender);
        PlayerFixture::TearDown();
    }

    RecordingOwner owner;
    int sender = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
};

TEST_F(PlatformDatagramSocketTest, ANewSocketHasNoDescriptorOwnerOrThreadAndReleasesAtOnce)
{
    PlatformDatagramSocket* socket = PlatformDatagramSocket::create(*player, 1024);
    EXPECT_EQ(socket->descriptor(), -1);
    EXPECT_EQ(socket->transportOwner(), nullptr);
    EXPECT_FALSE(socket->receiving());
    std::string text = "unchanged";
    int32_t port = 1;
    int32_t family = 1;
    EXPECT_FALSE(socket->localAddress(text, port, family));
    EXPECT_EQ(text, "");
    EXPECT_EQ(port, 0);
    EXPECT_EQ(socket->send(reinterpret_cast<const uint8_t*>("x"), 1, nullptr), coreplayer::DatagramTransport::kSendFailed);
    socket->release();
    EXPECT_TRUE(socket->isFinished());
}

TEST_F(PlatformDatagramSocketTest, DatagramsReachTheOwnerWithTheirEndsAndEmptyOnesAreDropped)
{
    PlatformDatagramSocket& socket = receivingSocket(1 << 20);
    sendTo(socket, "");
    sendTo(socket, "first");
    sendTo(socket, "second");
    ASSERT_TRUE(drained(socket));
    ASSERT_TRUE(eventually([&] {
        player->serviceAsync(50);
        return owner.datagrams.size() == 2;
    }));
    EXPECT_EQ(owner.datagrams, (std::vector<std::string>{"first", "second"}));
    sockaddr_in from{};
    socklen_t length = sizeof from;
    ASSERT_EQ(getsockname(sender, reinterpret_cast<sockaddr*>(&from), &length), 0);
    EXPECT_EQ(owner.lastEnds.sourceAddress, "127.0.0.1");
    EXPECT_EQ(owner.lastEnds.sourcePort, ntohs(from.sin_port));
    EXPECT_EQ(owner.lastEnds.destinationAddress, "127.0.0.1");
    EXPECT_EQ(socket.pendingBytes(), 0);
    socket.postError(3224);
    player->serviceAsync(50);
    EXPECT_EQ(owner.errors, std::vector<int32_t>{3224});
    socket.release();
}

// A peer that sends faster than the player takes the datagrams cannot grow
// the queue past the limit: what would pass it is dropped.
TEST_F(PlatformDatagramSocketTest, DatagramsPastThePendingLimitAreDropped)
{
    PlatformDatagramSocket& socket = receivingSocket(10);
    for (const char* datagram : {"aaaaaa", "bbbbbb", "cccccc"})
        sendTo(socket, datagram);
    ASSERT_TRUE(drained(socket));
    ASSERT_TRUE(eventually([&] { return socket.pendingBytes() == 6; }));
    player->serviceAsync(50);
    EXPECT_EQ(owner.datagrams, std::vector<std::string>{"aaaaaa"});
    EXPECT_EQ(socket.pendingBytes(), 0);
    sendTo(socket, "dddddd");
    ASSERT_TRUE(eventually([&] {
        player->serviceAsync(50);
        return owner.datagrams.size() == 2;
    }));
    EXPECT_EQ(owner.datagrams.back(), "dddddd");
    socket.release();
}

TEST_F(PlatformDatagramSocketTest, AReleasedSocketTellsItsFormerOwnerNothing)
{
    PlatformDatagramSocket& socket = receivingSocket(1 << 20);
    sendTo(socket, "late");
    ASSERT_TRUE(drained(socket));
    socket.release();
    EXPECT_FALSE(socket.receiving());
    EXPECT_EQ(socket.descriptor(), -1);
    player->serviceAsync(50);
    EXPECT_TRUE(owner.datagrams.empty());
    EXPECT_EQ(owner.gone, 0);
}

} // namespace
} // namespace vyr
