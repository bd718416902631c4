// The peer-to-peer connection's network thread over a platform of the
// test's own: sockets and pipes in memory, a wait that serves the first
// ready source in list order and otherwise moves a virtual clock by the
// time asked. What a serverless connect makes and posts, which source a
// wake serves, how long the loop waits, which sends reach a socket, the
// relay's start, a failed wait, and the command road with its bounds.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "player/net/p2p/FlowKinds.h"
#include "player/net/p2p/RtmfpConnection.h"
#include "player/net/rtmp/MediaMessage.h"
#include "player/net/rtmfp/FlowSignature.h"
#include "player/net/rtmfp/FlowSignatureCodec.h"
#include "player/net/rtmfp/RtmfpInstance.h"
#include "player/net/rtmfp/SendFlow.h"
#include "player/net/rtmfp/Session.h"
#include "player/net/rtmfp/base/ClibHooks.h"
#include "player/net/rtmfp/base/SocketAddress.h"
#include "tests/vm/gc/HeapFixture.h"

namespace coreplayer::p2p {
namespace {

using Bytes = std::vector<uint8_t>;

sockaddr_storage addressOf(const char* text, uint16_t port)
{
    // Zeroed first, so that the fields not set below, such as the IPv6 scope id, hold no leftover
    // stack bytes when the address is compared or passed on.
    sockaddr_storage storage{};
    if (std::string(text).find(':') != std::string::npos) {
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

// Declared ahead because a pipe points back to its network, while the network's wait() reads the
// pipe's byte count. signal() is therefore defined after both classes.
class FakeNetwork;

// A wake pipe reduced to a counter: signal() adds one byte and FakeNetwork::wait() takes one away
// for each time it reports the pipe. Three signals thus give three separate wakes.
class FakePipe : public RtmfpWakePipe {
public:
    explicit FakePipe(FakeNetwork* network) : m_network(network) {}
    bool signal() override;
    // Bytes signalled and not yet served. signal() and wait() change it under the network's mutex,
    // and a test that reads it while the loop's thread runs does so inside waitUntil(), which
    // holds that mutex.
    int bytes = 0;

private:
    FakeNetwork* m_network;
};

// What a socket saw; kept by the network, as the loop lets its sockets go
// when it ends.
struct SocketRecord {
    // One datagram sent, with the address family it went to, which is enough to tell which of the
    // resolved servers or sockets was used.
    struct Sent {
        Bytes bytes;
        sa_family_t family;
    };
    // The family number the connection asked for: 2 for IPv4 and 30 for IPv6. This is the platform
    // interface's numbering; the host's own AF_INET6, found in the sockaddr values, can be a
    // different number.
    int32_t family = 0;
    uint16_t port = 0;
    // Datagrams waiting to be read, each with the address it appears to come from. A test fills
    // this, and wait() reports the socket as ready for as long as it is not empty.
    std::deque<std::pair<Bytes, sockaddr_storage>> inbound;
    std::vector<Sent> sent;
    // The buffer size offered at each read that found a datagram, so a test can check how large a
    // datagram the loop is ready to take.
    std::vector<uint32_t> capacities;
    int reads = 0;
};

// The socket itself holds nothing but a share of its record. The connection may destroy the socket
// when its loop ends, and the test can still look at what was sent and read.
class FakeSocket : public RtmfpDatagramSocket {
public:
    explicit FakeSocket(std::shared_ptr<SocketRecord> record) : record(std::move(record)) {}
    int32_t sendTo(const uint8_t* bytes, uint32_t length, const sockaddr* address, socklen_t) override
    {
        // The bytes are copied, as the record outlives the call and the sender's buffer need not.
        record->sent.push_back({Bytes(bytes, bytes + length), address->sa_family});
        return int32_t(length);
    }
    int32_t receiveFrom(uint8_t* buffer, uint32_t capacity, sockaddr_storage* source, socklen_t* length) override
    {
        // Nothing waiting answers 0 at once, as the socket must not block: blocking belongs to
        // wait() alone.
        if (record->inbound.empty())
            return 0;
        // A copy, not a reference: pop_front() below destroys the queued element before its bytes
        // are copied out to the caller.
        const Bytes datagram = record->inbound.front().first;
        *source = record->inbound.front().second;
        *length = source->ss_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
        record->inbound.pop_front();
        ++record->reads;
        record->capacities.push_back(capacity);
        // As with a real UDP socket, a datagram longer than the buffer is cut and its rest is
        // lost, because it has already left the queue. With a buffer of 8196 bytes, one of 6000
        // arrives in full.
        const uint32_t copied = std::min<uint32_t>(capacity, uint32_t(datagram.size()));
        std::memcpy(buffer, datagram.data(), copied);
        return int32_t(copied);
    }
    uint16_t localPort() const override { return record->port; }

    std::shared_ptr<SocketRecord> record;
};

// Everything under one lock, so a test may run the loop on a thread and
// call into the connection from another.
class FakeNetwork : public RtmfpNetworkPlatform {
public:
    // Time here is virtual: it stands still while code runs and moves on when wait() times out, so
    // tests that span many seconds finish at once.
    uint32_t milliseconds() override { return clock; }
    std::unique_ptr<RtmfpDatagramSocket> openDatagramSocket(int32_t family) override
    {
        // Noted before the refusal below, so this list shows each family that was asked for, while
        // the sockets list holds just those that opened.
        opened.push_back(family);
        if (refuseFamily == family)
            return nullptr;
        auto record = std::make_shared<SocketRecord>();
        record->family = family;
        // The port comes from the number of opens so far, counted after this one: the first socket
        // gets 40001, the second 40002. A refused open uses up a number too.
        record->port = uint16_t(40000 + opened.size());
        sockets.push_back(record);
        auto socket = std::make_unique<FakeSocket>(record);
        // Keyed by the socket's address as a waitable, the same pointer the loop later hands to
        // wait(). The map holds a plain pointer to the record; the shared one in the sockets list
        // keeps it alive.
        socketOf[socket.get()] = record.get();
        return socket;
    }
    std::unique_ptr<RtmfpWakePipe> openWakePipe() override
    {
        auto pipe = std::make_unique<FakePipe>(this);
        // The connection owns the pipe; the network keeps plain pointers in order of creation, so
        // the last entry is the pipe made last.
        pipes.push_back(pipe.get());
        pipeOf[pipe.get()] = pipe.get();
        return pipe;
    }
    // One wake of the loop: it is counted, the test's hook runs, a hold is honoured, and then the
    // sources are scanned in list order. The answer is the index of the first ready one, kTimedOut
    // or kWaitFailed. Scanning from the front on each call is what gives earlier sources priority
    // over later ones.
    int32_t wait(RtmfpWaitable* const* sources, int32_t count, uint32_t timeoutMs) override
    {
        std::unique_lock<std::mutex> lock(mutex);
        // Counted before the hook and the scan, so the first wake is number 1, and whatever the
        // hook makes ready can still be served in the same wake.
        ++wakes;
        waits.push_back(timeoutMs);
        // Wakes a test that sits in waitUntil() for the loop to have reached its wait.
        changed.notify_all();
        if (beforeWait) {
            // The hook calls into the connection, which signals pipes, and signal() locks this
            // same mutex. As std::mutex is not recursive, keeping it locked here would deadlock.
            lock.unlock();
            beforeWait(wakes);
            lock.lock();
        }
        // A held loop parks here, after the wake was counted and announced. A test can therefore
        // see that the loop has arrived, make several sources ready in peace, and then let them
        // compete in one scan.
        changed.wait(lock, [this] { return !held; });
        // The cap on wakes turns a loop that would spin forever under the virtual clock into a
        // failed wait, so the test ends with a wrong result instead of hanging.
        if (wakes > 10000 || failWaitAt == wakes)
            return kWaitFailed;
        for (;;) {
            for (int32_t i = 0; i < count; ++i) {
                auto pipe = pipeOf.find(sources[i]);
                if (pipe != pipeOf.end() && pipe->second->bytes > 0) {
                    // One byte goes for each wake; what remains keeps the pipe ready for the next
                    // call.
                    --pipe->second->bytes;
                    served.push_back(i);
                    return i;
                }
                auto socket = socketOf.find(sources[i]);
                // Nothing is taken from a socket here: it stays ready until receiveFrom() removes
                // the datagram, so a loop that did not read would be sent back to it on the next
                // wake.
                if (socket != socketOf.end() && !socket->second->inbound.empty()) {
                    served.push_back(i);
                    return i;
                }
            }
            // Nothing ready: on the test's thread the time passes at
            // once; with callers on other threads, until one signals.
            if (!threaded || timeoutMs == 0) {
                // The clock jumps by exactly the time asked for, so a timer due in 5000 ms is due
                // when the loop looks next. A wait of 0 returns without moving the clock.
                clock += timeoutMs;
                return kTimedOut;
            }
            // No timeout applies here: with other threads calling, the clock stands still until
            // one of them signals. The loop around it scans again after each return, so a spurious
            // wake or an unrelated notification does no harm.
            changed.wait(lock);
        }
    }
    bool resolve(const std::string& host, uint16_t port, std::vector<sockaddr_storage>& addresses) override
    {
        // Noted before the lookup, so a test can also see the names that did not resolve.
        resolved.push_back(host + ":" + std::to_string(port));
        auto found = hosts.find(host);
        // Hosts a test has not entered do not resolve; this is how the failing names of the tests
        // fail, without any network access.
        if (found == hosts.end())
            return false;
        // Addresses keep the order the test listed them in, which decides the server a relay tries
        // first and the ones a session takes as candidates.
        for (const auto& text : found->second)
            addresses.push_back(addressOf(text.c_str(), port));
        return true;
    }
    bool localAddresses(int32_t family, uint16_t port, std::vector<sockaddr_storage>& addresses) override
    {
        for (const std::string& text : interfaces) {
            const sockaddr_storage address = addressOf(text.c_str(), port);
            // Both sides are yes-or-no answers, so an address passes when it and the request are
            // both IPv6 or both not. Comparing the two family numbers directly would fail where
            // the host's AF_INET6 is not 30.
            if ((address.ss_family == AF_INET6) == (family == 30))
                addresses.push_back(address);
        }
        return !addresses.empty();
    }
    // Not random at all: a linear congruential generator with a fixed start, so the keys and ids
    // drawn from it depend on the order of the draws alone. It never reports failure.
    bool secureRandom(uint8_t* bytes, uint32_t count) override
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            // Unsigned arithmetic wraps by definition, which the generator relies on. From the
            // start value 1 the state becomes 1103527590, and bits 16 to 23 of it give 198 as the
            // first byte.
            seed = seed * 1103515245 + 12345;
            bytes[i] = uint8_t(seed >> 16);
        }
        return true;
    }

    // Blocks the test's thread until the condition holds, testing it again after each notification
    // from wait(), signal() or hold(). The condition runs with the mutex locked, so it may read
    // the network's fields but must not call anything that signals or holds. There is no time
    // limit.
    void waitUntil(const std::function<bool()>& condition)
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, condition);
    }
    // To park the loop at its first wake, turn this on before its thread starts; a loop already
    // past the check in wait() is stopped at its next wake only.
    void hold(bool on)
    {
        std::lock_guard<std::mutex> lock(mutex);
        held = on;
        changed.notify_all();
    }

    std::mutex mutex;
    // One condition variable serves the loop and the tests alike, hence notify_all: waking just
    // one waiter could pick the wrong one.
    std::condition_variable changed;
    bool held = false;
    // Set when the loop runs on its own thread. It decides what wait() does with nothing ready:
    // off, time jumps forward; on, it sleeps until a signal.
    bool threaded = false;
    uint32_t clock = 500000;
    uint32_t seed = 1;
    int wakes = 0;
    // The number of the wake that shall fail. Wakes count from 1, so -1 matches none.
    int failWaitAt = -1;
    int32_t refuseFamily = -1;
    // Runs on the loop's thread with the number of the wake, before the sources are scanned. This
    // lets a test act in the middle of run() without a second thread.
    std::function<void(int)> beforeWait;
    std::vector<uint32_t> waits;
    // Positions in the loop's source list, in the order served. They can be compared with the
    // connection's own constants, such as kStopPipe.
    std::vector<int32_t> served;
    std::vector<int32_t> opened;
    std::vector<std::shared_ptr<SocketRecord>> sockets;
    // Borrowed from the connection; an entry may be followed only while the connection still has
    // that pipe.
    std::vector<FakePipe*> pipes;
    // Sockets and pipes by the waitable the loop hands back.
    std::map<const RtmfpWaitable*, SocketRecord*> socketOf;
    std::map<const RtmfpWaitable*, FakePipe*> pipeOf;
    std::vector<std::string> resolved;
    std::map<std::string, std::vector<std::string>> hosts;
    // The device's interface addresses.
    std::vector<std::string> interfaces;
};

bool FakePipe::signal()
{
    // The byte is added under the lock that wait() holds while it scans and then sleeps. Without
    // it, a signal could fall between the scan and the sleep and be missed.
    std::lock_guard<std::mutex> lock(m_network->mutex);
    ++bytes;
    m_network->changed.notify_all();
    return true;
}

// Takes the connection's callbacks and keeps them as plain values for the tests to compare. It has
// no lock, so results are read after the loop has ended, or when the loop runs on the test's own
// thread.
class RecordingOwner : public RtmfpConnectionOwner {
public:
    void postStatus(const char* code, const char* level) override { statuses.push_back(std::string(code) + " " + level); }
    std::string turnProxyHost() override { return turnProxy; }
    std::string playerDescription() override { return "test player"; }
    void connectionClosed() override { ++closedCount; }
    // Notes the virtual time of the notice if the test supplied a clock, otherwise 0, so the
    // number of notices can be counted either way.
    void networkChanged() override { changedAt.push_back(clock ? clock() : 0); }
    void peerInfoReady(const std::vector<std::string>& addresses) override { peerInfo.push_back(addresses); }
    // The owner receives a message it must release. Its type, time, stream and payload are copied
    // first, as the message may be gone afterwards.
    void messageReceived(MediaMessage* message, StreamFlowRecord* record) override
    {
        received.push_back({message->type(), message->timestamp(), message->streamId(),
                            Bytes(message->data(), message->data() + message->dataSize()), record});
        message->release();
    }

    struct Received {
        uint8_t type;
        uint32_t time;
        uint32_t streamId;
        Bytes payload;
        StreamFlowRecord* record;
    };
    std::vector<Received> received;
    std::vector<std::vector<std::string>> peerInfo;

    std::function<uint32_t()> clock;
    std::vector<uint32_t> changedAt;
    std::vector<std::string> statuses;
    std::string turnProxy;
    int closedCount = 0;
};

class RtmfpConnectionTest : public TVgc::HeapFixture {
protected:
    void TearDown() override
    {
        // The connection goes while the garbage-collected heap of the base fixture is still up.
        // Left to the member's destructor, it would be destroyed after the base's TearDown().
        connection.reset();
        TVgc::HeapFixture::TearDown();
    }
    void makeConnection() { connection = std::make_unique<RtmfpConnection>(&network, &owner); }
    // The first socket opened in that family, or null. With a relay of the same family this still
    // gives the direct socket, which the connection opens before the relay's.
    SocketRecord* socketOfFamily(int32_t family) const
    {
        for (const auto& socket : network.sockets)
            if (socket->family == family)
                return socket.get();
        return nullptr;
    }

    FakeNetwork network;
    RecordingOwner owner;
    // The streams' records outlive the connection that borrows them.
    std::list<StreamFlowRecord> records;
    // Declared last and so destroyed first: it points to the network, the owner and the records
    // above, which must all still exist when it goes.
    std::unique_ptr<RtmfpConnection> connection;
};

TEST_F(RtmfpConnectionTest, AServerlessConnectPostsSuccessWithBothSocketsAndThePeerId)
{
    makeConnection();
    ASSERT_TRUE(connection->connect("", 0, "RTMFP:")) << "the serverless URL in any case";
    EXPECT_TRUE(connection->isServerless());
    EXPECT_EQ(owner.statuses, (std::vector<std::string>{"NetConnection.Connect.Success status"}));
    EXPECT_EQ(connection->state(), RtmfpConnection::kConnected);
    EXPECT_EQ(network.opened, (std::vector<int32_t>{2, 30}));
    EXPECT_GT(connection->interfaceHandle(1), 0);
    EXPECT_GT(connection->interfaceHandle(2), 0);
    EXPECT_EQ(connection->interfaceHandle(3), -1);
    // The peer id is 64 lower-case hexadecimal digits, which is 32 bytes.
    ASSERT_EQ(connection->nearId().size(), 64u);
    EXPECT_EQ(connection->nearId().find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(connection->instance()->limits().noAckLimit, 45000u);
    EXPECT_EQ(connection->instance()->limits().keepalive, 20000u);

    EXPECT_TRUE(connection->connect("", 0, "rtmfp:"));
    EXPECT_EQ(owner.statuses.size(), 1u) << "a second connect does nothing";

    RecordingOwner other;
    RtmfpConnection toServer(&network, &other);
    // The name is not among the network's hosts, so resolving fails. The connection then stays in
    // its first state and posts nothing, instead of counting as closed.
    EXPECT_FALSE(toServer.connect("server.invalid", 1935, "rtmfp://server.invalid/app"));
    EXPECT_EQ(toServer.state(), RtmfpConnection::kNew);
    EXPECT_TRUE(other.statuses.empty());
}

TEST_F(RtmfpConnectionTest, AStopByteWinsOverAReadyDatagramAndTheLoopEndsClosedOnce)
{
    makeConnection();
    ASSERT_TRUE(connection->connect("", 0, "rtmfp:"));
    SocketRecord* v4 = socketOfFamily(2);
    // The datagram is ready before the stop is even asked for, so the order of arrival would
    // favour it; only the place in the source list can put the stop first.
    v4->inbound.push_back({Bytes(40, 0x55), addressOf("127.0.0.1", 9)});
    ASSERT_TRUE(connection->requestStop());
    EXPECT_EQ(connection->run(), 0);
    ASSERT_FALSE(network.served.empty());
    EXPECT_EQ(network.served[0], RtmfpConnection::kStopPipe);
    EXPECT_EQ(connection->state(), RtmfpConnection::kClosed);
    EXPECT_EQ(owner.closedCount, 1);
    EXPECT_EQ(connection->instance(), nullptr) << "torn down when the loop ends";
}

TEST_F(RtmfpConnectionTest, EachWakeServesOneTaskAndWaitsNeverPassFiveSeconds)
{
    makeConnection();
    ASSERT_TRUE(connection->connect("", 0, "rtmfp:"));
    std::vector<int> ranAtWake;
    // The three tasks are queued inside wake 1, ahead of its scan, so the first runs in that same
    // wake and the others in wakes 2 and 3. The stop waits until wake 30 to leave a stretch of
    // idle wakes in which the loop's own timers set the timeouts.
    network.beforeWait = [&](int wake) {
        if (wake == 1)
            for (int i = 0; i < 3; ++i)
                connection->queueTask([&] { ranAtWake.push_back(network.wakes); });
        if (wake == 30)
            connection->requestStop();
    };
    EXPECT_EQ(connection->run(), 0);
    EXPECT_EQ(ranAtWake, (std::vector<int>{1, 2, 3}));
    ASSERT_FALSE(network.waits.empty());
    EXPECT_LE(*std::max_element(network.waits.begin(), network.waits.end()), 5000u);
    // The upper bound alone would also hold for a loop that always asked for 0 and kept spinning.
    EXPECT_GT(*std::max_element(network.waits.begin(), network.waits.end()), 0u) << "idle, it waits for its timers";
}

TEST_F(RtmfpConnectionTest, DatagramsAreReadWholeUpToEightKilobytesAndFour)
{
    makeConnection();
    ASSERT_TRUE(connection->connect("", 0, "rtmfp:"));
    SocketRecord* v6 = socketOfFamily(30);
    v6->inbound.push_back({Bytes(6000, 0x11), addressOf("::1", 9)});
    // The stop comes two wakes after the datagram's first chance; a stop ready at wake 1 would be
    // served ahead of it and the read might never happen.
    network.beforeWait = [&](int wake) {
        if (wake == 3)
            connection->requestStop();
    };
    connection->run();
    EXPECT_EQ(v6->reads, 1);
    ASSERT_FALSE(v6->capacities.empty());
    EXPECT_EQ(v6->capacities[0], 8192u + 4);
}

TEST_F(RtmfpConnectionTest, SendsReachOnlyTheSocketOfTheirKindAndFamilyWhileOpen)
{
    makeConnection();
    const uint8_t packet[4] = {1, 2, 3, 4};
    const sockaddr_storage v4 = addressOf("127.0.0.1", 9);
    const sockaddr_storage v6 = addressOf("::1", 9);
    auto send = [&](const sockaddr_storage& to, int32_t kind) {
        connection->sendPacket(packet, 4, reinterpret_cast<const sockaddr*>(&to), sizeof to, kind);
    };
    ASSERT_TRUE(connection->connect("", 0, "rtmfp:"));
    SocketRecord* four = socketOfFamily(2);
    SocketRecord* six = socketOfFamily(30);
    // Of the six sends two match: kind 1 with an IPv4 address and kind 2 with an IPv6 one. The
    // next two swap the families, and the last two name kinds for which this connection has no
    // socket.
    send(v4, 1);
    send(v6, 2);
    send(v6, 1);
    send(v4, 2);
    send(v4, 3);
    send(v4, 7);
    EXPECT_EQ(four->sent.size(), 1u);
    EXPECT_EQ(six->sent.size(), 1u);

    connection->requestStop();
    // The loop passes one wait in the closing state, so the hook sends once there and the count
    // goes from 1 to 2.
    network.beforeWait = [&](int) {
        if (connection->state() == RtmfpConnection::kClosing)
            send(v4, 1);
    };
    connection->run();
    EXPECT_EQ(four->sent.size(), 2u) << "a closing connection still sends";
    // The hook is cleared and the loop is over; the next send is made directly on the closed
    // connection, and the count must stay at 2.
    network.beforeWait = nullptr;
    send(v4, 1);
    EXPECT_EQ(four->sent.size(), 2u) << "a closed one drops";
}

TEST_F(RtmfpConnectionTest, ASocketThatCannotOpenLeavesTheOtherFamilyWorking)
{
    network.refuseFamily = 30;
    makeConnection();
    ASSERT_TRUE(connection->connect("", 0, "rtmfp:"));
    const uint8_t packet[4] = {1, 2, 3, 4};
    const sockaddr_storage v6 = addressOf("::1", 9);
    // With no IPv6 socket the packet is dropped quietly. The IPv4 socket must not take it over,
    // which the empty list below shows.
    connection->sendPacket(packet, 4, reinterpret_cast<const sockaddr*>(&v6), sizeof v6, 2);
    ASSERT_EQ(network.sockets.size(), 1u);
    EXPECT_TRUE(network.sockets[0]->sent.empty());
    network.beforeWait = [&](int wake) {
        if (wake == 2)
            connection->requestStop();
    };
    EXPECT_EQ(connection->run(), 0);
}

TEST_F(RtmfpConnectionTest, ARelayStartsTowardsTheResolvedServerInItsOwnFamily)
{
    owner.turnProxy = "turn.invalid";
    makeConnection();
    ASSERT_TRUE(connection->connect("", 0, "rtmfp:"));
    EXPECT_EQ(network.resolved, (std::vector<std::string>{"turn.invalid:3478"}));
    EXPECT_EQ(connection->interfaceHandle(3), -1) << "a host that does not resolve: no relay";
    EXPECT_EQ(connection->turnClient(), nullptr);
    // The first connection goes before the network's records are cleared, so no live socket is
    // left behind and the open counts start afresh.
    connection.reset();

    owner.turnProxy = "turn.test";
    // The IPv6 address stands first, so a relay that assumed IPv4 would show at once in the family
    // checks below.
    network.hosts["turn.test"] = {"2001:db8::5", "192.0.2.5"};
    network.sockets.clear();
    network.opened.clear();
    makeConnection();
    ASSERT_TRUE(connection->connect("", 0, "rtmfp:"));
    EXPECT_GT(connection->interfaceHandle(3), 0);
    ASSERT_NE(connection->turnClient(), nullptr);
    EXPECT_EQ(connection->turnClient()->family(), 30) << "the server's family, not always IPv4";
    EXPECT_EQ(network.opened, (std::vector<int32_t>{2, 30, 30}));
    // Kept from before the run, as the relay moves to a further socket later and back() will then
    // be another record. The sockets list keeps this one alive.
    SocketRecord* relay = network.sockets.back().get();
    // No answer: after 39 s the next resolved server, in its family.
    const uint32_t started = network.clock;
    bool stopped = false;
    network.beforeWait = [&](int) {
        // The virtual clock has to pass the 39 seconds of the first server's silence; 45 leaves
        // time for the second server's first request. The flag keeps the stop from being asked for
        // on each later wake.
        if (!stopped && network.clock - started > 45000)
            stopped = connection->requestStop();
    };
    connection->run();
    ASSERT_FALSE(relay->sent.empty()) << "the first Allocate at once";
    const Bytes& allocate = relay->sent[0].bytes;
    EXPECT_EQ(relay->sent[0].family, AF_INET6);
    // A STUN message begins with a header of 20 bytes, and the low byte 3 of its type is the
    // method Allocate.
    ASSERT_GE(allocate.size(), 20u);
    EXPECT_EQ(allocate[1], 0x03);
    const std::string text(allocate.begin(), allocate.end());
    EXPECT_NE(text.find("Kelvane Zephyl Player; test player"), std::string::npos);
    // The fourth open is the move to the next server: IPv4 this time, as the second address listed
    // is an IPv4 one.
    EXPECT_EQ(network.opened, (std::vector<int32_t>{2, 30, 30, 2}));
    ASSERT_FALSE(network.sockets.back()->sent.empty());
    EXPECT_EQ(network.sockets.back()->sent[0].family, AF_INET);
}

TEST_F(RtmfpConnectionTest, AFailedWaitClosesTheConnectionAndAnswersMinusOne)
{
    makeConnection();
    ASSERT_TRUE(connection->connect("", 0, "rtmfp:"));
    // Wake 1 passes normally and wake 2 fails. The run answers -1, yet the close goes through as
    // usual and the owner hears of it once.
    network.failWaitAt = 2;
    EXPECT_EQ(connection->run(), -1);
    EXPECT_EQ(connection->state(), RtmfpConnection::kClosed);
    EXPECT_EQ(owner.closedCount, 1);
}

TEST_F(RtmfpConnectionTest, CommandsRunOnTheNetworkThreadWhileTheCallerWaits)
{
    makeConnection();
    int ran = 0;
    EXPECT_FALSE(connection->runCommand([&] { ++ran; })) << "no loop yet: the default at once";
    ASSERT_TRUE(connection->connect("", 0, "rtmfp:"));
    network.threaded = true;
    std::thread loop([&] { connection->run(); });
    // Once a wake has been counted the loop is known to be running, so the command below is not
    // turned away for want of one.
    network.waitUntil([&] { return network.wakes > 0; });
    std::thread::id commandThread;
    // The lambda writes to locals of this function by reference. That is sound because
    // runCommand() returns true after the command has run, not when it is queued.
    EXPECT_TRUE(connection->runCommand([&] {
        ++ran;
        commandThread = std::this_thread::get_id();
    }));
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(commandThread, loop.get_id());
    connection->requestStop();
    loop.join();
    EXPECT_FALSE(connection->runCommand([&] { ++ran; })) << "a closed connection answers its default";
    EXPECT_EQ(ran, 1);
}

TEST_F(RtmfpConnectionTest, ACommandPendingWhenTheLoopEndsIsAnsweredWithItsDefault)
{
    makeConnection();
    ASSERT_TRUE(connection->connect("", 0, "rtmfp:"));
    network.threaded = true;
    // Held before the thread starts, so the loop parks in its first wait and serves neither the
    // stop nor the command until both are in place.
    network.hold(true);
    std::thread loop([&] { connection->run(); });
    network.waitUntil([&] { return network.wakes > 0; });
    connection->requestStop();
    int ran = 0;
    // Starts as true, so the false expected at the end can come only from runCommand().
    bool answered = true;
    // The call blocks until it is answered, so it needs a thread of its own; this one has to let
    // the loop go.
    std::thread caller([&] { answered = connection->runCommand([&] { ++ran; }); });
    // Both bytes wait when the wait is let go: the stop is served first,
    // the loop closes and ends with the command untaken.
    // The command pipe is the last the connection made.
    network.waitUntil([&] { return network.pipes.size() == 4 && network.pipes.back()->bytes > 0; });
    network.hold(false);
    caller.join();
    loop.join();
    EXPECT_FALSE(answered);
    EXPECT_EQ(ran, 0);
}

TEST_F(RtmfpConnectionTest, ACommandTheLoopNeverTakesIsWithdrawnAfterTheWait)
{
    makeConnection();
    ASSERT_TRUE(connection->connect("", 0, "rtmfp:"));
    network.threaded = true;
    network.hold(true);
    std::thread loop([&] { connection->run(); });
    network.waitUntil([&] { return network.wakes > 0; });
    int ran = 0;
    testing::internal::CaptureStderr();
    // The limit of 20 ms is real time, as the network's clock stands still here. The loop is
    // parked and cannot take the command, so the caller gives up, and a line on the error output
    // says so.
    EXPECT_FALSE(connection->runCommand([&] { ++ran; }, 20));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("took no command"), std::string::npos);
    connection->requestStop();
    // The withdrawn command's byte may still lie in its pipe when the loop goes on. The command
    // itself must not run any more, since it refers to locals of a call that has returned.
    network.hold(false);
    loop.join();
    EXPECT_EQ(ran, 0) << "nothing runs later on the caller's stack";
}

TEST_F(RtmfpConnectionTest, StoppingWaitsForTheLoopClearsTheNearIdAndIsBounded)
{
    makeConnection();
    EXPECT_TRUE(connection->stopRtmfpThread()) << "never connected: nothing to wait for";
    ASSERT_TRUE(connection->connect("", 0, "rtmfp:"));
    network.threaded = true;
    std::thread loop([&] { connection->run(); });
    network.waitUntil([&] { return network.wakes > 0; });
    // This one call both asks for the stop and waits for the loop's end, so the state, the
    // instance and the near id can be checked before the thread is joined.
    EXPECT_TRUE(connection->stopRtmfpThread());
    EXPECT_EQ(connection->state(), RtmfpConnection::kClosed);
    EXPECT_EQ(connection->instance(), nullptr) << "torn down before the stop returns";
    EXPECT_TRUE(connection->nearId().empty());
    loop.join();
    EXPECT_TRUE(connection->stopRtmfpThread()) << "a second stop returns at once";
}

TEST_F(RtmfpConnectionTest, StoppingAfterAFailedWaitReturnsAtOnce)
{
    makeConnection();
    ASSERT_TRUE(connection->connect("", 0, "rtmfp:"));
    network.failWaitAt = 1;
    EXPECT_EQ(connection->run(), -1);
    // With a limit of 0 there is no time to wait, so a true answer means that the failed loop had
    // already marked itself as ended.
    EXPECT_TRUE(connection->stopRtmfpThread(0));
}

TEST_F(RtmfpConnectionTest, AThreadThatNeverEndsItsLoopDoesNotHangTheStop)
{
    makeConnection();
    ASSERT_TRUE(connection->connect("", 0, "rtmfp:"));
    network.threaded = true;
    network.hold(true);
    std::thread loop([&] { connection->run(); });
    network.waitUntil([&] { return network.wakes > 0; });
    testing::internal::CaptureStderr();
    // The parked loop cannot serve the stop byte, so the call gives up after 20 ms of real time
    // with false. The byte stays in the pipe, and the loop finds it once the hold is lifted.
    EXPECT_FALSE(connection->stopRtmfpThread(20));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("did not end"), std::string::npos);
    network.hold(false);
    loop.join();
    EXPECT_EQ(connection->state(), RtmfpConnection::kClosed) << "the stop byte still ends it later";
}

TEST_F(RtmfpConnectionTest, ARelayThatComesUpTellsTheOwnerOfTheNetworkChangeFiveSecondsLater)
{
    owner.turnProxy = "turn.test";
    // The owner stamps its notice with the same virtual clock that the hook reads, so the two
    // times can be subtracted below.
    owner.clock = [this] { return network.clock; };
    network.hosts["turn.test"] = {"192.0.2.5"};
    makeConnection();
    ASSERT_TRUE(connection->connect("", 0, "rtmfp:"));
    // The relay's socket is the last one opened by the connect, after the two direct ones.
    SocketRecord* relay = network.sockets.back().get();
    uint32_t allocatedAt = 0;
    bool answered = false;
    bool stopped = false;
    network.beforeWait = [&](int) {
        if (!answered && !relay->sent.empty()) {
            // The server's Allocate success, from its address, for the
            // request's transaction.
            Bytes success = {0x01, 0x03, 0, 12, 0x21, 0x12, 0xA4, 0x42};
            // Bytes 8 to 19 of the request are its transaction id, twelve bytes that a STUN answer
            // must repeat to be matched with its request.
            success.insert(success.end(), relay->sent[0].bytes.begin() + 8, relay->sent[0].bytes.begin() + 20);
            const Bytes relayed = {0x00, 0x16, 0, 8, 0, 1, 0x21, 0x12, 0xE7, 0x21, 0xC0, 0x45};
            success.insert(success.end(), relayed.begin(), relayed.end());
            relay->inbound.push_back({success, addressOf("192.0.2.5", 3478)});
            answered = true;
            allocatedAt = network.clock;
        }
        // Twelve seconds is well past the five expected, so a notice given twice or repeated soon
        // after would show in the count below.
        if (!stopped && answered && network.clock - allocatedAt > 12000)
            stopped = connection->requestStop();
    };
    connection->run();
    EXPECT_TRUE(connection->relayAllocated());
    ASSERT_EQ(owner.changedAt.size(), 1u);
    EXPECT_GE(owner.changedAt[0] - allocatedAt, 5000u);
    EXPECT_LE(owner.changedAt[0] - allocatedAt, 6000u);
}

// The metadata option a flow of the stream carries: its kind-1 signature
// with flag 0 and the stream id, as the codec writes it.
Bytes streamSignatureBytes(uint64_t streamId)
{
    rtmfp::FlowSignatureCodec codec;
    rtmfp::FlowSignature* signature = rtmfp::FlowSignature::makeStreamSignature(0, streamId);
    uint8_t* bytes = nullptr;
    uint32_t length = 0;
    EXPECT_TRUE(codec.encode(signature, &bytes, &length));
    // Copied out before the buffer goes back through the library's own free hook, which pairs with
    // the way the codec allocated it.
    Bytes encoded(bytes, bytes + length);
    rtmfp::clibFree(bytes);
    signature->release();
    return encoded;
}

// Lets a unique_ptr give back its reference with release(), where the default would delete a
// counted object.
struct ReleasedMessage {
    void operator()(MediaMessage* message) const { message->release(); }
};
using OwnedMessage = std::unique_ptr<MediaMessage, ReleasedMessage>;

// Builds a message as an application would queue it. The message gets room for exactly the
// payload, and the caller's pointer releases it at the end of its scope.
OwnedMessage outgoing(uint8_t type, const Bytes& payload)
{
    OwnedMessage message(MediaMessage::create(uint32_t(payload.size())));
    message->setType(type);
    message->append(payload.data(), uint32_t(payload.size()));
    return message;
}

// Compares only the tail, as other options may precede the signature. A null buffer answers false,
// and the length is checked before the subtraction, which would wrap round for a buffer shorter
// than the tail.
bool endsWith(const rtmfp::ByteBuffer* buffer, const Bytes& tail)
{
    return buffer && buffer->length() >= tail.size() &&
           Bytes(buffer->data() + buffer->length() - tail.size(), buffer->data() + buffer->length()) == tail;
}

TEST_F(RtmfpConnectionTest, AServerConnectOpensTheConnectionFlowTowardsSixAddressesOfEachFamily)
{
    auto& addresses = network.hosts["server.test"];
    // Eight addresses of each family, alternating, sixteen in all. Six of each are taken, which
    // gives the 12 candidates below, and the seventh IPv4 address is the first of its family left
    // out.
    for (int i = 1; i <= 8; ++i) {
        addresses.push_back("10.0.0." + std::to_string(i));
        addresses.push_back("fd00::" + std::to_string(i));
    }
    makeConnection();
    ASSERT_TRUE(connection->connect("server.test", 1935, "rtmfp://server.test/app"));
    EXPECT_FALSE(connection->isServerless());
    EXPECT_TRUE(owner.statuses.empty()) << "the server's answer says whether the connect succeeded";
    EXPECT_EQ(network.resolved, (std::vector<std::string>{"server.test:1935"}));

    rtmfp::SendFlow* flow = connection->serverFlow();
    ASSERT_NE(flow, nullptr);
    EXPECT_EQ(flow->priority(), 7);
    EXPECT_EQ(flow->sendBufferLimit(), UINT32_MAX);
    // The flow carries its record's address as a plain number; the connection's callbacks are
    // given it back to find the record.
    EXPECT_EQ(flow->userContext(), reinterpret_cast<uintptr_t>(connection->ownFlowRecord()));
    EXPECT_TRUE(endsWith(flow->options(), streamSignatureBytes(0))) << "stream 0 is written, not left out";
    EXPECT_EQ(connection->flows(), (std::deque<rtmfp::SendFlow*>{flow}));
    rtmfp::Session* session = connection->instance()->openingSessionOf(flow->target());
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->candidateCount(), 12u);
    const sockaddr_storage seventhAddress = addressOf("10.0.0.7", 1935);
    rtmfp::SocketAddress seventh;
    ASSERT_TRUE(seventh.setFromSockaddr(reinterpret_cast<const sockaddr*>(&seventhAddress)));
    EXPECT_FALSE(session->hasCandidate(seventh));

    rtmfp::SendFlow* again = nullptr;
    // Stream 0 without a record means the connection's own traffic, so this open finds the
    // existing flow instead of making a second one.
    EXPECT_TRUE(connection->openStreamFlow(0, kDataChannel, nullptr, "rtmfp://server.test/app", &again));
    EXPECT_EQ(again, flow) << "the connection's own traffic shares its one flow";
    EXPECT_EQ(connection->flows().size(), 1u);

    RecordingOwner other;
    RtmfpConnection unresolved(&network, &other);
    EXPECT_FALSE(unresolved.connect("nowhere.test", 1935, "rtmfp://nowhere.test/app"));
    EXPECT_EQ(unresolved.state(), RtmfpConnection::kNew);
}

TEST_F(RtmfpConnectionTest, AServerlessConnectionsOwnMessagesHaveNoFlowToGoOn)
{
    makeConnection();
    ASSERT_TRUE(connection->connect("", 0, "rtmfp:"));
    rtmfp::SendFlow* flow = nullptr;
    // Without a server there is nobody to receive the connection's own messages, so the open fails
    // and leaves the pointer null, with an empty URL as well as with the serverless one.
    EXPECT_FALSE(connection->openStreamFlow(0, kDataChannel, nullptr, "", &flow));
    EXPECT_FALSE(connection->openStreamFlow(0, kDataChannel, nullptr, "rtmfp:", &flow));
    EXPECT_EQ(flow, nullptr);
    EXPECT_TRUE(connection->flows().empty());
}

TEST_F(RtmfpConnectionTest, APeerStreamsChannelFlowsOpenOnceByItsIdAndSyncFromTheSecond)
{
    makeConnection();
    ASSERT_TRUE(connection->connect("", 0, "rtmfp:"));
    StreamFlowRecord& record = records.emplace_back();
    record.peer = true;
    // A valid peer id in form: 64 hexadecimal digits. No such peer has to exist, as the flow is
    // opened but the session never completes.
    record.target = std::string(64, 'c');
    struct Step {
        int32_t channel;
        int32_t priority;
        uint32_t syncsAfter;
    };
    // Each channel has its own priority. The first open has no other flow to line up with and
    // leaves the counter at 0; the audio and the video flow then raise it to 1 and 2.
    const Step steps[] = {{kDataChannel, 5, 0}, {kAudioChannel, 6, 1}, {kVideoChannel, 4, 2}};
    std::vector<rtmfp::SendFlow*> opened;
    for (const Step& step : steps) {
        rtmfp::SendFlow* flow = nullptr;
        ASSERT_TRUE(connection->openStreamFlow(3, step.channel, &record, "", &flow));
        ASSERT_NE(flow, nullptr);
        opened.push_back(flow);
        EXPECT_EQ(flow->priority(), step.priority);
        EXPECT_EQ(flow->userContext(), reinterpret_cast<uintptr_t>(&record));
        EXPECT_TRUE(endsWith(flow->options(), streamSignatureBytes(3)));
        EXPECT_EQ(record.channelFlows[step.channel], flow);
        EXPECT_EQ(record.flowSyncCounter, step.syncsAfter) << "one sync id per open past the first";
    }
    // New flows go to the front of the list, so it reads in reverse order of opening.
    EXPECT_EQ(connection->flows(), (std::deque<rtmfp::SendFlow*>{opened[2], opened[1], opened[0]}));
    // No server: the discriminator alone names the peer.
    rtmfp::Session* session = connection->instance()->openingSessionOf(opened[0]->target());
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->candidateCount(), 0u);

    rtmfp::SendFlow* again = nullptr;
    ASSERT_TRUE(connection->openStreamFlow(3, kAudioChannel, &record, "", &again));
    EXPECT_EQ(again, opened[1]);
    EXPECT_EQ(record.flowSyncCounter, 2u) << "an open channel sends no sync";
    EXPECT_EQ(connection->flows().size(), 3u);
}

TEST_F(RtmfpConnectionTest, ClosedGroupAndUnnamedTargetsOpenNothing)
{
    makeConnection();
    ASSERT_TRUE(connection->connect("", 0, "rtmfp:"));
    struct Case {
        const char* target;
        bool peer;
        bool closed;
        bool accepted;
    };
    // This id is well formed, so the cases that use it fail because of their flags and not because
    // of the target's text.
    const std::string peerId(64, 'd');
    const Case cases[] = {
        {peerId.c_str(), true, true, false},  // closed
        {"g:0101", true, false, false},       // a group, not carried
        {"G:0101", true, false, false},
        {"Gd0101", true, false, false},       // a peer id that is no hexadecimal
        {peerId.c_str(), false, false, false}, // the server's stream, with no server
        {peerId.c_str(), true, false, true},  // accepted, with no flow to answer
    };
    for (const Case& c : cases) {
        StreamFlowRecord& record = records.emplace_back();
        record.target = c.target;
        record.peer = c.peer;
        record.closed = c.closed;
        record.accepted = c.accepted;
        rtmfp::SendFlow* flow = nullptr;
        EXPECT_FALSE(connection->openStreamFlow(1, kDataChannel, &record, "", &flow)) << c.target;
        EXPECT_EQ(flow, nullptr);
    }
    EXPECT_TRUE(connection->flows().empty());
}

TEST_F(RtmfpConnectionTest, AClosingConnectionAnswersEveryOpenWithSuccessAndNoFlow)
{
    makeConnection();
    ASSERT_TRUE(connection->connect("", 0, "rtmfp:"));
    StreamFlowRecord& record = records.emplace_back();
    record.peer = true;
    record.target = std::string(64, 'e');
    rtmfp::SendFlow* flow = nullptr;
    // The opening session keeps the instance from closing at once.
    ASSERT_TRUE(connection->openStreamFlow(1, kDataChannel, &record, "", &flow));
    int answered = 0;
    network.beforeWait = [&](int) {
        if (connection->state() != RtmfpConnection::kClosing || answered)
            return;
        // A pointer that is not null and is never followed. It shows that the call itself writes
        // null on success, instead of leaving the variable as it was.
        rtmfp::SendFlow* none = reinterpret_cast<rtmfp::SendFlow*>(1);
        StreamFlowRecord& fresh = records.emplace_back();
        fresh.peer = true;
        fresh.target = std::string(64, 'f');
        EXPECT_TRUE(connection->openStreamFlow(2, kVideoChannel, &fresh, "", &none));
        EXPECT_EQ(none, nullptr);
        none = reinterpret_cast<rtmfp::SendFlow*>(1);
        EXPECT_TRUE(connection->openStreamFlow(0, kDataChannel, nullptr, "", &none));
        EXPECT_EQ(none, nullptr);
        ++answered;
    };
    ASSERT_TRUE(connection->requestStop());
    // The flow opened above keeps a session opening, so the loop needs at least one wait in the
    // closing state, and that is where the hook asks its questions.
    EXPECT_EQ(connection->run(), 0);
    EXPECT_EQ(answered, 1) << "the loop passed through closing";
    EXPECT_EQ(record.channelFlows[kDataChannel], nullptr) << "teardown lets the channel flows go";
}

TEST_F(RtmfpConnectionTest, FlowMessagesReachTheOwnerAsMediaMessagesOfTheirStream)
{
    makeConnection();
    ASSERT_TRUE(connection->connect("", 0, "rtmfp:"));
    rtmfp::FlowSignature* signed4 = rtmfp::FlowSignature::makeStreamSignature(0, 4);
    rtmfp::FlowSignature* unsigned0 = rtmfp::FlowSignature::makeConnectionSignature(0);
    StreamFlowRecord& stream = records.emplace_back();
    // Differs from the 4 in the signature on purpose: a record that has a stream number wins over
    // the signature, so that case expects 6. The next record has no number yet, and its message is
    // dropped.
    stream.streamId = 6;
    StreamFlowRecord& unnumbered = records.emplace_back();
    // One byte of type, four of time, most significant first, then the payload. The time bytes 0,
    // 0, 1, 0 make 256, and the payload begins at index 5.
    const Bytes command = {20, 0, 0, 0x01, 0x00, 0x02, 0x00, 0x01, 'x'};
    const uintptr_t own = reinterpret_cast<uintptr_t>(connection->ownFlowRecord());
    struct Case {
        uintptr_t record;
        rtmfp::FlowSignature* signature;
        size_t length;
        // The connection's own record, or none, takes the number from the signature, so a
        // signature without a stream, or no signature, drops the message. A length of 4 is shorter
        // than the five bytes before the payload and is dropped too.
        int32_t streamId;  // -1: dropped
    };
    const Case cases[] = {
        {own, signed4, command.size(), 4},
        {0, signed4, command.size(), 4},
        {reinterpret_cast<uintptr_t>(&stream), signed4, command.size(), 6},
        {reinterpret_cast<uintptr_t>(&unnumbered), signed4, command.size(), -1},
        {own, unsigned0, command.size(), -1},
        {own, nullptr, command.size(), -1},
        {own, signed4, 4, -1},
    };
    for (const Case& c : cases) {
        owner.received.clear();
        // Called directly, as no loop is running; the owner has its message by the time the call
        // returns.
        connection->receiveFlowMessage(c.record, c.signature, command.data(), uint32_t(c.length));
        if (c.streamId < 0) {
            EXPECT_TRUE(owner.received.empty()) << c.length;
            continue;
        }
        ASSERT_EQ(owner.received.size(), 1u);
        EXPECT_EQ(owner.received[0].type, 20);
        EXPECT_EQ(owner.received[0].time, 256u);
        EXPECT_EQ(owner.received[0].streamId, uint32_t(c.streamId));
        EXPECT_EQ(owner.received[0].payload, Bytes(command.begin() + 5, command.end()));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(owner.received[0].record), c.record);
    }
    signed4->release();
    unsigned0->release();
}

TEST_F(RtmfpConnectionTest, TheServersKeepaliveIsKeptWithinBoundsAndAStreamsIsDropped)
{
    makeConnection();
    ASSERT_TRUE(connection->connect("", 0, "rtmfp:"));
    rtmfp::FlowSignature* signature = rtmfp::FlowSignature::makeStreamSignature(0, 0);
    // The last eight bytes are two periods: 0x03E8 is 1000 and 0x061A80 is 400000. The first is
    // raised to the lower bound of 5000, the second cut to the upper bound of 300000.
    const Bytes keepalive = {4, 0, 0, 0, 0, 0, 41, 0, 0, 0x03, 0xE8, 0, 0x06, 0x1A, 0x80};
    StreamFlowRecord& stream = records.emplace_back();
    stream.streamId = 2;
    // The message is the same as the one below; only the record differs. On a stream's flow it
    // must leave both periods at their defaults, as otherwise a peer could set the server's
    // timing.
    connection->receiveFlowMessage(reinterpret_cast<uintptr_t>(&stream), signature, keepalive.data(),
                                   uint32_t(keepalive.size()));
    EXPECT_EQ(connection->serverKeepalivePeriod(), RtmfpConnection::kDefaultServerKeepalive);
    EXPECT_EQ(connection->instance()->limits().keepalive, RtmfpConnection::kKeepalivePeriod);

    connection->receiveFlowMessage(reinterpret_cast<uintptr_t>(connection->ownFlowRecord()), signature,
                                   keepalive.data(), uint32_t(keepalive.size()));
    EXPECT_EQ(connection->serverKeepalivePeriod(), 5000u);
    EXPECT_EQ(connection->instance()->limits().keepalive, 300000u);

    // A Flow Sync is taken by the connection itself, so like the keepalive it must not show up at
    // the owner.
    const Bytes flowSync = {4, 0, 0, 0, 0, 0, 34, 0, 0, 0, 1, 0, 0, 0, 3};
    connection->receiveFlowMessage(reinterpret_cast<uintptr_t>(&stream), signature, flowSync.data(),
                                   uint32_t(flowSync.size()));
    EXPECT_TRUE(owner.received.empty()) << "both controls are the connection's own";
    signature->release();
}

TEST_F(RtmfpConnectionTest, AStreamSyncsItsFlowsBeforeEachSwitchBetweenDataAndMedia)
{
    makeConnection();
    ASSERT_TRUE(connection->connect("", 0, "rtmfp:"));
    StreamFlowRecord& stream = records.emplace_back();
    stream.peer = true;
    stream.target = std::string(64, 'a');
    stream.streamId = 5;
    struct Step {
        uint8_t type;
        uint32_t syncs;
    };
    // The first message and the first switch find no other flow open and
    // send no sync; the opens of the second and third channel sync once
    // each, and so does every later switch.
    const Step steps[] = {{18, 0}, {9, 1}, {8, 2}, {8, 2}, {18, 3}, {20, 3}, {9, 4}, {18, 5}};
    // Types 18 and 20 share the data channel, 8 is audio and 9 is video. The second 8 and the 20
    // stay on the side they follow and add nothing; going back to 18, on to 9 and to 18 again adds
    // one each, ending at 5.
    for (const Step& step : steps) {
        OwnedMessage message = outgoing(step.type, {0x12});
        connection->sendMediaMessage(*message, &stream);
        EXPECT_EQ(stream.flowSyncCounter, step.syncs) << "after a message of type " << int(step.type);
    }
    // Eight messages, yet just three flows: later messages of a kind use the channel already open.
    EXPECT_EQ(stream.openChannelCount(), 3);
}

// The far end ends a stream's data flow (or its session goes): the audio
// and video flows close with it and leave the list, and the stream is
// closed. An audio flow ending alone leaves the others.
TEST_F(RtmfpConnectionTest, ClosingTheDataFlowClosesTheAudioAndVideoFlows)
{
    makeConnection();
    ASSERT_TRUE(connection->connect("", 0, "rtmfp:"));
    // The audio flow ends in the first round, the data flow in the second. Two flows of the first
    // round are still listed in the second, so the counts are taken relative to the list before
    // the close.
    for (bool dataFirst : {false, true}) {
        StreamFlowRecord& record = records.emplace_back();
        record.peer = true;
        record.target = std::string(64, 'd');
        rtmfp::SendFlow* flows[3] = {};
        const int32_t channels[3] = {kDataChannel, kAudioChannel, kVideoChannel};
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(connection->openStreamFlow(4, channels[i], &record, "", &flows[i]));
            // The connection lets its own reference go when a flow closes; this extra one keeps
            // the object valid for the isOpen() checks, and is returned at the end of the round.
            flows[i]->retain();
        }
        const size_t before = connection->flows().size();
        rtmfp::SendFlow* ended = dataFirst ? flows[0] : flows[1];
        ended->close();
        // The test reports the end itself, passing the record's address as the context that the
        // flow was opened with.
        connection->onSendFlowClosed(ended, reinterpret_cast<uintptr_t>(&record));
        if (dataFirst) {
            EXPECT_EQ(connection->flows().size(), before - 3);
            for (rtmfp::SendFlow* flow : flows)
                EXPECT_FALSE(flow->isOpen());
            EXPECT_EQ(record.openChannelCount(), 0);
            EXPECT_TRUE(record.closed);
        } else {
            // One flow less, and the stream lives on: losing audio neither closes the record nor
            // touches its data and video flows.
            EXPECT_EQ(connection->flows().size(), before - 1);
            EXPECT_TRUE(flows[0]->isOpen());
            EXPECT_TRUE(flows[2]->isOpen());
            EXPECT_EQ(record.channelFlows[kAudioChannel], nullptr);
            EXPECT_EQ(record.openChannelCount(), 2);
            EXPECT_FALSE(record.closed);
        }
        for (rtmfp::SendFlow* flow : flows)
            flow->release();
    }
}

// The addresses announced as "setPeerInfo": the device's IPv4 ones with
// the IPv4 socket's port, then its IPv6 ones with the IPv6 socket's;
// loopback and link-local addresses reach no peer and are left out, so a
// device with only those announces none. A serverless connection
// announces at its connect.
TEST_F(RtmfpConnectionTest, PeerInfoLeavesOutLoopbackAndLinkLocalAddresses)
{
    const struct {
        std::vector<std::string> interfaces;
        std::vector<std::string> announced;
    } cases[] = {
        {{"127.0.0.1", "10.1.2.3", "169.254.7.7", "::1", "fe80::1", "2001:db8::5", "192.168.0.9"},
         {"10.1.2.3:40001", "192.168.0.9:40001", "[2001:db8::5]:40002"}},
        {{"127.0.0.1", "::1"}, {}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        // A new network for each case, so that its ports start again at 40001 for IPv4 and 40002
        // for IPv6, as the expected texts have them.
        FakeNetwork fresh;
        fresh.interfaces = c.interfaces;
        RecordingOwner heard;
        RtmfpConnection made(&fresh, &heard);
        ASSERT_TRUE(made.connect("", 0, "rtmfp:"));
        EXPECT_TRUE(made.peerInfoAnnounced());
        // The owner is told once even when no address is left, with an empty list, so the second
        // and third cases are not silent.
        ASSERT_EQ(heard.peerInfo.size(), 1u);
        EXPECT_EQ(heard.peerInfo[0], c.announced);
        EXPECT_EQ(made.peerInfoAddresses(), c.announced);
    }
}

} // namespace
} // namespace coreplayer::p2p
