// The peer-to-peer library end to end. One 256 MiB flow in order between
// two instances, each on its own thread over loopback UDP, against a plain
// loop of 1200-byte sendto/recvfrom over loopback (goal: at least 0.15 of
// its throughput), with the allocations per packet sent; the latency of
// 1200-byte messages at 1 % and 5 % injected loss (percentiles as
// counters); and sessions opened per second in one process beside one
// 1024-bit BN_mod_exp of OpenSSL.

#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <openssl/bn.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <random>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "HeapAllocationCount.h"
#include "PeerPair.h"
#include "platform/ios/system/PlatformUdpSocket.h"
#include "player/net/rtmfp/DefaultCryptoAdapter.h"
#include "player/net/rtmfp/FlowSignature.h"
#include "player/net/rtmfp/FlowSignatureCodec.h"
#include "player/net/rtmfp/RecvFlow.h"
#include "player/net/rtmfp/RtmfpInstance.h"
#include "player/net/rtmfp/SendFlow.h"
#include "player/net/rtmfp/base/FallbackRandomSource.h"

namespace {

using namespace coreplayer::rtmfp;

// Each ThreadPeer joins a protocol instance to its own loopback socket and acts as that instance's
// platform: the instance calls back to send packets, post events and ask for service, and runOnce
// does the work those calls leave behind. runFlow opens a flow with both peers on the calling
// thread, then moves the receiver to a second thread and keeps writing until enough bytes have
// arrived. The two threads meet in the listener's atomic byte count and the done flag; the rest of
// the receiver is read only after the join. The session benchmark uses a PeerPair instead, and the
// UDP and OpenSSL loops are baselines.
constexpr uint32_t kDatagram = 1200;
constexpr uint64_t kFlowBytes = 256ull << 20;
constexpr uint32_t kMessage = 65536;

// Milliseconds cut to 32 bits, so the value wraps after about 49.7 days. Callers compare times by
// unsigned subtraction, which stays right across one wrap.
uint32_t wallClock()
{
    return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

// Both threads read the same steady clock, so a stamp written by the sender can be subtracted
// directly on the receiver's thread.
uint64_t microseconds()
{
    return uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

// The address starts with port 0, so bind lets the system choose a free port. That port is then
// written back, which makes the returned address usable as a destination.
vyr::PlatformSocketAddress loopbackSocket(vyr::PlatformUdpSocket& socket)
{
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    vyr::PlatformSocketAddress address;
    address.setRaw(&local, sizeof local);
    socket.open(AF_INET);
    socket.bind(address);
    address.setPort(uint16_t(socket.localPort()));
    return address;
}

// Accepts every flow in order and counts what arrives; a message's first
// eight bytes may carry its send time.
class CountingListener : public FlowListener {
public:
    void onIncomingFlow(Flow* flow) override { static_cast<RecvFlow*>(flow)->accept(16776192, 0, 0); }
    void onMessage(Flow*, uintptr_t, const uint8_t* bytes, uint32_t length, uint64_t, uint32_t) override
    {
        // Counts payload bytes, not messages. It is atomic because runFlow polls it from the
        // sender's thread while the receiver's thread adds to it.
        received.fetch_add(length);
        // The stamp is read only when the test asked for it and the message can hold it; memcpy
        // avoids any demand on the alignment of bytes.
        if (stamped && length >= 8) {
            uint64_t sent = 0;
            std::memcpy(&sent, bytes, 8);
            latencies.push_back(microseconds() - sent);
        }
    }
    std::atomic<uint64_t> received{0};
    bool stamped = false;
    // Plain vector without a lock: the receiver's thread appends to it, so read it only after
    // runFlow has joined that thread.
    std::vector<uint64_t> latencies;
};

// One instance on its own loopback socket and its own thread's loop.
class ThreadPeer : public PlatformCallbacks {
public:
    // Loss is in thousandths: 10 drops about 1 % of the packets. The seed also fixes the sequence
    // of drops.
    ThreadPeer(uint32_t seed, uint32_t lossPerMille) : m_loss(lossPerMille), m_random(seed)
    {
        local = loopbackSocket(m_socket);
        random = new FallbackRandomSource;
        random->generator().setSeed(seed);
        adapter = new DefaultCryptoAdapter(false, nullptr, random);
        codec = new FlowSignatureCodec;
        listener = new CountingListener;
        instance = new RtmfpInstance(this, listener, adapter, codec);
        handle = instance->addInterface(1);
    }
    ~ThreadPeer() override
    {
        // The instance goes first, since it was built on the listener, adapter and codec, and the
        // adapter in turn on the random source.
        instance->release();
        listener->release();
        static_cast<RefObject*>(codec)->release();
        adapter->release();
        random->release();
    }
    uint32_t now() override { return wallClock(); }
    // Events are only queued here and are delivered later by runOnce, outside the call that posted
    // them. The queue has no lock, so posting must happen on the thread that runs this peer's
    // loop.
    void postEvent(int32_t code, RefObject* object, uintptr_t) override { m_events.push_back({code, object}); }
    void interfaceWantsToSend(int32_t) override { m_wants = true; }
    void sendPacket(const uint8_t* bytes, uint32_t length, const sockaddr* address, socklen_t addressLength,
                    int32_t) override
    {
        // Counted before the loss draw, so packets includes the ones dropped on purpose.
        ++packets;
        // With a loss of 0 no random number is drawn. A dropped packet returns like a sent one, so
        // the instance learns of the loss only through the protocol.
        if (m_loss && m_random() % 1000 < m_loss)
            return;
        vyr::PlatformSocketAddress to;
        to.setRaw(address, int32_t(addressLength));
        if (m_socket.sendTo(bytes, int32_t(length), to) != int32_t(length))
            ++sendFailures;
    }
    void closed() override {}

    // One round of the network thread's loop, waiting at most a little.
    void runOnce()
    {
        uint8_t datagram[9000];
        bool worked = false;
        // Drains the socket before the timers and sends below, so that they act on what has
        // already arrived.
        for (;;) {
            vyr::PlatformSocketAddress from;
            const int32_t got = m_socket.receiveFrom(datagram, sizeof datagram, &from);
            if (got < 0)
                break;
            instance->receivePacket(datagram, uint32_t(got), from.address(), socklen_t(from.length()), handle);
            worked = true;
        }
        if (instance->timeUntilNextTimer(false) == 0)
            instance->serviceTimers();
        // The count is taken once, so events posted during delivery wait for the next round and
        // cannot keep this loop going. Each event is copied before pop_front, which destroys the
        // queue's own element.
        for (size_t pending = m_events.size(); pending > 0; --pending) {
            const auto event = m_events.front();
            m_events.pop_front();
            instance->deliverEvent(event.first, event.second);
            worked = true;
        }
        // serviceInterface reports whether the interface has more to send, so this goes on until
        // it returns false.
        while (m_wants)
            m_wants = instance->serviceInterface(handle);
        // Sleeps only after a round with no packet and no event. The wait ends when a packet
        // arrives, the next timer is due or 2 ms have passed; the cap lets runFlow's sender write
        // again soon and its receiver notice done.
        if (!worked) {
            pollfd socket{m_socket.fd(), POLLIN, 0};
            poll(&socket, 1, int(std::min<uint32_t>(instance->timeUntilNextTimer(false), 2)));
        }
    }

    // The other peer is named by the fingerprint of its own certificate and reached at its
    // loopback address. The fingerprint buffer and the signature are given up here once the flow
    // is open; the returned flow is the caller's to close and release.
    SendFlow* openFlowTo(const ThreadPeer& other)
    {
        uint8_t* fingerprint = nullptr;
        uint32_t length = 0;
        other.adapter->fingerprintDiscriminator(&other.adapter->ownCertificate(), &fingerprint, &length);
        const sockaddr* to[] = {other.local.address()};
        FlowSignature* signature = FlowSignature::makeConnectionSignature(1);
        SendFlow* flow =
            instance->openFlowWithDiscriminator(to, 1, 0, fingerprint, length, signature, 4u << 20, 3, 0);
        signature->release();
        clibFree(fingerprint);
        return flow;
    }

    vyr::PlatformSocketAddress local;
    FallbackRandomSource* random;
    DefaultCryptoAdapter* adapter;
    FlowSignatureCodec* codec;
    CountingListener* listener;
    RtmfpInstance* instance;
    int32_t handle;
    uint64_t packets = 0;
    uint64_t sendFailures = 0;

private:
    vyr::PlatformUdpSocket m_socket;
    uint32_t m_loss;
    std::mt19937 m_random;
    std::deque<std::pair<int32_t, RefObject*>> m_events;
    bool m_wants = false;
};

// Opens the flow, then runs the receiver on a thread of its own while the
// sender's thread writes through write, until the receiver has expected.
template <typename Write>
bool runFlow(ThreadPeer& sender, ThreadPeer& receiver, uint64_t expected, Write write)
{
    // Until the session is open, one thread runs both peers in turn, so openFlowTo can read the
    // receiver without a lock. isBound is tested first because session() is used only on a bound
    // flow.
    SendFlow* flow = sender.openFlowTo(receiver);
    const uint32_t start = wallClock();
    while (!flow->isBound() || !flow->session()->isOpen()) {
        sender.runOnce();
        receiver.runOnce();
        if (wallClock() - start > 10000)
            return false;
    }
    std::atomic<bool> done{false};
    std::thread far([&] {
        while (!done.load())
            receiver.runOnce();
    });
    const uint32_t begun = wallClock();
    // Gives up after ten minutes. write runs before each round of the sender's loop, so it must
    // return quickly and limit for itself how much it queues.
    while (receiver.listener->received.load() < expected && wallClock() - begun < 600000) {
        write(flow);
        sender.runOnce();
    }
    // The join must come before the return: callers then read the receiver's listener without any
    // lock.
    done.store(true);
    far.join();
    flow->close();
    flow->release();
    return receiver.listener->received.load() >= expected;
}

void BM_FlowOverLoopbackUdp(benchmark::State& state)
{
    for (auto _ : state) {
        ThreadPeer sender(1, 0), receiver(2, 0);
        std::vector<uint8_t> message(kMessage, 0x5A);
        uint64_t written = 0;
        // Taken after the peers and the message buffer exist, but before runFlow, so the
        // allocations of opening the session are part of the figure.
        const uint64_t allocationsBefore = bench::heapAllocations();
        const uint64_t packetsBefore = sender.packets;
        const bool finished = runFlow(sender, receiver, kFlowBytes, [&](SendFlow* flow) {
            // Tops the queue up to about 2 MiB, so the flow has data waiting without holding all
            // 256 MiB in memory. The test precedes the write, so the queue can pass the mark by up
            // to one message. The whole flow is 4096 messages of 65536 bytes.
            while (written < kFlowBytes && flow->queuedBytes() < (2u << 20)) {
                flow->write(message.data(), kMessage);
                written += kMessage;
            }
        });
        if (!finished)
            state.SkipWithError("the flow did not finish");
        const uint64_t packets = sender.packets - packetsBefore;
        state.counters["allocs/packet"] =
            double(bench::heapAllocations() - allocationsBefore) / double(packets ? packets : 1);
        state.counters["packets"] = double(packets);
    }
    state.SetBytesProcessed(int64_t(state.iterations() * kFlowBytes));
}

void BM_PlainUdpLoop(benchmark::State& state)
{
    vyr::PlatformUdpSocket from, to;
    loopbackSocket(from);
    const vyr::PlatformSocketAddress target = loopbackSocket(to);
    std::vector<uint8_t> datagram(kDatagram, 0x5A), buffer(kDatagram);
    for (auto _ : state) {
        // Lockstep: each datagram is received before the next is sent, so the socket buffer cannot
        // overflow. The last one passes the total: 223697 datagrams carry 944 bytes more than the
        // rate counts.
        for (uint64_t sent = 0; sent < kFlowBytes; sent += kDatagram) {
            from.sendTo(datagram.data(), int32_t(kDatagram), target);
            vyr::PlatformSocketAddress source;
            while (to.receiveFrom(buffer.data(), int32_t(kDatagram), &source) < 0) {
            }
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations() * kFlowBytes));
}

void BM_MessageLatencyUnderLoss(benchmark::State& state)
{
    const uint32_t loss = uint32_t(state.range(0));
    for (auto _ : state) {
        // Both peers drop packets, so what the receiver sends back is lost at the same rate as the
        // data.
        ThreadPeer sender(3, loss), receiver(4, loss);
        receiver.listener->stamped = true;
        constexpr uint64_t kMessages = 2000;
        uint64_t written = 0;
        std::vector<uint8_t> message(kDatagram, 0x33);
        uint32_t lastWrite = 0;
        runFlow(sender, receiver, kMessages * kDatagram, [&](SendFlow* flow) {
            // One message a millisecond.
            if (written < kMessages && wallClock() != lastWrite) {
                lastWrite = wallClock();
                // Stamped before the write, so the latency includes any time the message waits in
                // the sender's queue.
                const uint64_t stamp = microseconds();
                std::memcpy(message.data(), &stamp, 8);
                flow->write(message.data(), kDatagram);
                ++written;
            }
        });
        std::vector<uint64_t> latencies = receiver.listener->latencies;
        std::sort(latencies.begin(), latencies.end());
        // Picks from the sorted list by rounding the index down: with 2000 samples, 0.99 * 1999 =
        // 1979.01 gives index 1979. The division turns microseconds into milliseconds. The empty
        // test also keeps size() - 1 from wrapping.
        const auto at = [&](double share) {
            return latencies.empty() ? 0.0 : double(latencies[size_t(share * double(latencies.size() - 1))]) / 1000;
        };
        state.counters["p50_ms"] = at(0.5);
        state.counters["p90_ms"] = at(0.9);
        state.counters["p99_ms"] = at(0.99);
        state.counters["max_ms"] = at(1.0);
        state.counters["messages"] = double(latencies.size());
    }
}

void BM_SessionsOpened(benchmark::State& state)
{
    peerpair::PeerPair pair;
    // The pair lives through all iterations while its sessions are closed at both ends each time,
    // so the measured time covers teardown as well as opening.
    for (auto _ : state) {
        if (!pair.open())
            state.SkipWithError("no session");
        pair.flow->release();
        pair.flow = nullptr;
        pair.initiatorSession()->close(Session::kAbort);
        SlotList sessions(&retainIfSet, &releaseSlotValue);
        pair.responder.instance->copySessions(&sessions);
        // Walks the copied list by handle: next(0) gives the first one, and a result of 0 or less
        // ends the walk.
        for (int32_t handle = sessions.next(0); handle > 0; handle = sessions.next(handle))
            static_cast<Session*>(sessions.valueAt(handle))->close(Session::kAbort);
        pair.run(1);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

void BM_OpenSslModExp1024(benchmark::State& state)
{
    BN_CTX* context = BN_CTX_new();
    BIGNUM* base = BN_new();
    BIGNUM* exponent = BN_new();
    BIGNUM* modulus = BN_new();
    BIGNUM* result = BN_new();
    BN_rand(modulus, 1024, BN_RAND_TOP_ONE, BN_RAND_BOTTOM_ODD);
    // One bit shorter than the modulus, whose top bit is set, so the base is already below it and
    // needs no reduction first.
    BN_rand(base, 1023, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY);
    BN_rand(exponent, 1024, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY);
    for (auto _ : state)
        BN_mod_exp(result, base, exponent, modulus, context);
    state.SetItemsProcessed(int64_t(state.iterations()));
    for (BIGNUM* number : {base, exponent, modulus, result})
        BN_free(number);
    BN_CTX_free(context);
}

} // namespace

int main(int argc, char** argv)
{
    bench::initApplicationHeap();
    // Real time is used because the work is spread over two threads and includes waiting, which
    // the calling thread's CPU time would not show. One iteration is already a whole transfer.
    benchmark::RegisterBenchmark("BM_FlowOverLoopbackUdp", BM_FlowOverLoopbackUdp)->Iterations(1)->UseRealTime();
    benchmark::RegisterBenchmark("BM_PlainUdpLoop", BM_PlainUdpLoop)->Iterations(1)->UseRealTime();
    benchmark::RegisterBenchmark("BM_MessageLatencyUnderLoss", BM_MessageLatencyUnderLoss)
        ->Arg(10)
        ->Arg(50)
        ->Iterations(1)
        ->UseRealTime();
    benchmark::RegisterBenchmark("BM_SessionsOpened", BM_SessionsOpened)->UseRealTime();
    benchmark::RegisterBenchmark("BM_OpenSslModExp1024", BM_OpenSslModExp1024);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
