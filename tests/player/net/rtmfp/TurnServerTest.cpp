// The relay client against a real TURN server when Debian's coturn is
// installed (it is not on the package list: the test is skipped without
// it): the allocation, the peer's permission, a datagram out through a
// Send indication and one back through a Data indication, and the release.
// The server runs without authentication on a free loopback port, in the
// test's own folder, and is stopped by its process id.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "player/net/rtmfp/TurnClient.h"
#include "tests/player/net/rtmfp/InstanceFixture.h"

namespace coreplayer::rtmfp {
namespace {

constexpr const char* kServerProgram = "/usr/bin/turnserver";

// Port 0 in the zeroed address lets the kernel pick a free port; getsockname then reads the real
// one back. *bound is written only on success and stays as it was when -1 is returned. The caller
// owns the descriptor and has to close it.
int openLoopbackSocket(sockaddr_in* bound)
{
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(fd);
        return -1;
    }
    *bound = address;
    return fd;
}

// A datagram on the socket within the time; its length, or -1.
ssize_t receiveWithin(int fd, uint8_t* buffer, size_t capacity, sockaddr_storage* from, int milliseconds)
{
    pollfd entry{fd, POLLIN, 0};
    // A timeout (0) and a poll error (-1) both end as -1, so callers can't tell them apart. A
    // result of 0 from here means an empty datagram.
    if (poll(&entry, 1, milliseconds) <= 0)
        return -1;
    socklen_t length = sizeof *from;
    return recvfrom(fd, buffer, capacity, 0, reinterpret_cast<sockaddr*>(from), &length);
}

// Owns one child process running the server: the constructor picks a port and forks, and the
// destructor stops the child and reaps it. If no probe socket can be opened, port stays 0 and
// m_pid stays -1; answers() then returns false at once and the destructor does nothing.
class TurnServerProcess {
public:
    explicit TurnServerProcess(const std::filesystem::path& folder)
    {
        std::filesystem::create_directories(folder);
        sockaddr_in probe{};
        const int fd = openLoopbackSocket(&probe);
        if (fd < 0)
            return;
        port = ntohs(probe.sin_port);
        // The probe socket serves only to learn a free port number. It has to be closed before the
        // server can bind that port itself.
        close(fd);
        // These strings are built before the fork, so the child has nothing to do but call execl,
        // and the c_str() pointers are valid in its copy of the memory.
        const std::string portText = std::to_string(port);
        const std::string log = (folder / "turn.log").string();
        const std::string pid = (folder / "turn.pid").string();
        const std::string db = (folder / "turndb").string();
        const std::string config = (folder / "none.conf").string();
        m_pid = fork();
        if (m_pid == 0) {
            execl(kServerProgram, kServerProgram, "-c", config.c_str(), "-n", "--no-auth", "-L", "127.0.0.1",
                  "--relay-ip", "127.0.0.1", "--listening-port", portText.c_str(), "--allow-loopback-peers",
                  "--no-cli", "--no-tls", "--no-dtls", "--relay-threads", "1", "--log-file", log.c_str(),
                  "--pidfile", pid.c_str(), "--db", db.c_str(), nullptr);
            // Reached only when execl fails. _exit leaves without running the test program's exit
            // handlers or flushing the stdio buffers copied by the fork.
            _exit(127);
        }
    }
    ~TurnServerProcess()
    {
        // Covers both a server never started and a failed fork, which leave -1 here. kill with -1
        // would signal every process this user may signal.
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGTERM);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        int status = 0;
        // WNOHANG makes waitpid return 0 while the child still runs; its pid, or -1 on an error,
        // ends the loop. Past ten seconds the child is killed, and the blocking waitpid reaps it
        // so that no zombie stays behind.
        while (waitpid(m_pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(m_pid, SIGKILL);
                waitpid(m_pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    // A binding request answered within ten seconds.
    bool answers(int fd) const
    {
        sockaddr_in server{};
        server.sin_family = AF_INET;
        server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        server.sin_port = htons(port);
        const uint8_t binding[20] = {0, 1, 0, 0, 0x21, 0x12, 0xA4, 0x42, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The request is sent again on each round because a datagram sent before the server
        // listens is simply lost. Each round waits up to 100 ms for a reply. Without a child
        // process the loop doesn't run at all.
        while (m_pid > 0 && std::chrono::steady_clock::now() < deadline) {
            sendto(fd, binding, sizeof binding, 0, reinterpret_cast<const sockaddr*>(&server), sizeof server);
            uint8_t reply[512];
            sockaddr_storage from{};
            if (receiveWithin(fd, reply, sizeof reply, &from, 100) >= 20 && reply[0] == 1 && reply[1] == 1)
                return true;
        }
        return false;
    }

    uint16_t port = 0;

private:
    pid_t m_pid = -1;
};

// Joins the client to a real socket and records its callbacks for the test to check. The
// descriptor is only borrowed: the test must set fd before the client starts, since sendToServer
// writes to it, and must close it itself.
class SocketRelayHost : public TurnClientCallbacks {
public:
    void allocated(TurnClient*, uintptr_t) override { ++allocations; }
    void allocationFailed(TurnClient*, uintptr_t) override { ++failures; }
    void datagramArrived(TurnClient*, uintptr_t, const uint8_t* bytes, uint32_t length, const sockaddr* source,
                         socklen_t, int32_t, uintptr_t) override
    {
        // The bytes are copied so that they can be compared after the callback returns. A later
        // datagram replaces the earlier one; nothing is queued.
        arrived.assign(bytes, bytes + length);
        // Reading the source as sockaddr_in relies on the relay and the peer both being IPv4 here.
        arrivedFromPort = ntohs(reinterpret_cast<const sockaddr_in*>(source)->sin_port);
    }
    void sendToServer(TurnClient*, uintptr_t, const uint8_t* bytes, uint32_t length, const sockaddr* server,
                      socklen_t serverLength) override
    {
        // A failed ASSERT leaves only this callback: the test is marked as failed, but the client
        // carries on.
        ASSERT_EQ(sendto(fd, bytes, length, 0, server, serverLength), ssize_t(length));
    }

    int fd = -1;
    int allocations = 0;
    int failures = 0;
    Bytes arrived;
    uint16_t arrivedFromPort = 0;
};

class TurnServerTest : public InstanceFixture {};

TEST_F(TurnServerTest, ARealServerRelaysBothWaysOnceThePeerIsPermitted)
{
    // Checked before anything is created, so a skip leaves no folder or process behind.
    if (access(kServerProgram, X_OK) != 0)
        GTEST_SKIP() << "coturn is not installed";
    // The process id in the name keeps test programs running at the same time out of each other's
    // folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("vyr-turn-" + std::to_string(getpid()));
    TurnServerProcess server(folder);
    SocketRelayHost host;
    sockaddr_in clientAddress{}, peerAddress{};
    host.fd = openLoopbackSocket(&clientAddress);
    const int peerFd = openLoopbackSocket(&peerAddress);
    ASSERT_GE(host.fd, 0);
    ASSERT_GE(peerFd, 0);
    // The server needs time to start after the fork. Waiting here means the client's first request
    // meets a server that already listens.
    ASSERT_TRUE(server.answers(host.fd)) << "the server never answered";

    Peer* peer = addPeer("10.0.0.1", 4);
    auto* client = new TurnClient(peer->instance, &host, 0);
    sockaddr_in serverAddress{};
    serverAddress.sin_family = AF_INET;
    serverAddress.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    serverAddress.sin_port = htons(server.port);
    ASSERT_TRUE(client->start(reinterpret_cast<const sockaddr*>(&serverAddress), SocketAddress::kFamilyIPv4));
    client->setSoftware("relay test");

    // Real time on the socket, virtual time for the client's timers.
    auto pump = [&](const std::function<bool()>& done) {
        // A round waits up to 20 ms of real time for a datagram, and only a silent round moves the
        // virtual clock on by the same 20 ms. 250 silent rounds therefore come to about 5 s on
        // both clocks. The condition is tested before each round and once more after the last.
        for (int round = 0; round < 250 && !done(); ++round) {
            uint8_t buffer[8192 + 4];
            sockaddr_storage from{};
            const ssize_t got = receiveWithin(host.fd, buffer, sizeof buffer, &from, 20);
            if (got >= 0)
                client->receive(buffer, uint32_t(got), reinterpret_cast<const sockaddr*>(&from), sizeof from, 3, 0);
            else
                network.runFor(20);
        }
        return done();
    };
    ASSERT_TRUE(pump([&] { return host.allocations == 1; })) << "no allocation";
    sockaddr_storage relayed{};
    socklen_t relayedLength = sizeof relayed;
    ASSERT_TRUE(client->relayedAddress(reinterpret_cast<sockaddr*>(&relayed), &relayedLength));

    const uint8_t out[6] = {0x0B, 'h', 'e', 'l', 'l', 'o'};
    // No pump runs between this send and the read on the peer's socket. Whatever the relay needs
    // to pass the datagram on has to leave within send() itself, and the server's replies wait on
    // host.fd until the next pump.
    ASSERT_TRUE(client->send(out, sizeof out, reinterpret_cast<const sockaddr*>(&peerAddress)));
    uint8_t received[64];
    sockaddr_storage from{};
    const ssize_t got = receiveWithin(peerFd, received, sizeof received, &from, 5000);
    ASSERT_EQ(got, ssize_t(sizeof out)) << "the peer heard nothing through the relay";
    EXPECT_EQ(std::memcmp(received, out, sizeof out), 0);
    // Both ports are in network byte order, so they compare without conversion. The peer must see
    // the relay's port, not that of the client's own socket.
    EXPECT_EQ(reinterpret_cast<sockaddr_in*>(&from)->sin_port, reinterpret_cast<sockaddr_in*>(&relayed)->sin_port)
        << "it came from the relayed address";

    const uint8_t back[4] = {0x0B, 'y', 'e', 's'};
    // The peer answers the relayed address, never the client's socket. The datagram can reach
    // host.arrived only by way of the server.
    ASSERT_EQ(sendto(peerFd, back, sizeof back, 0, reinterpret_cast<const sockaddr*>(&relayed), relayedLength),
              ssize_t(sizeof back));
    ASSERT_TRUE(pump([&] { return !host.arrived.empty(); })) << "no Data indication";
    EXPECT_EQ(host.arrived, Bytes(back, back + sizeof back));
    // The reported source must be the peer's own port, although the datagram reached host.fd from
    // the server's port.
    EXPECT_EQ(host.arrivedFromPort, ntohs(peerAddress.sin_port));

    // The client is closed and released before host.fd is, because anything it sends on the way
    // out still goes through sendToServer and needs the open descriptor.
    client->close();
    client->release();
    EXPECT_EQ(host.failures, 0);
    close(host.fd);
    close(peerFd);
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace coreplayer::rtmfp
