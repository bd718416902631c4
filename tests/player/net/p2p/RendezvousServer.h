/*
 * Runs a small server whose constructor builds the protocol instance, binds the sockets and then
 * starts one thread. That thread feeds datagrams, queued events and timers into the instance,
 * which calls back through the platform overrides and the nested listener; messages end in
 * received(), hellos for other peers in introduce(). The test's thread reads results through
 * clients() and introductions(), so the client map has a lock and the counter and stop flag are
 * atomic. While the thread runs, the event queue, send flags and return flows belong to it and
 * have no lock.
 */
#pragma once

// A rendezvous server of the tests' own, built on the peer-to-peer library
// and its introducer seam: one instance on 127.0.0.1 (and [::1] where the
// host has it) at ports of the system's choosing, run by its own thread
// until the test lets it go. It accepts a connection's own flow (a stream
// flow of stream 0), answers "connect" with "_result" and
// "NetConnection.Connect.Success" on a return flow, echoes "echo" calls,
// keeps the addresses of each "setPeerInfo", and introduces a peer that is
// asked for by its peer id: the hello goes on to the peer's session and
// the initiator is redirected to the addresses the peer announced.
// Going away (stop) ends the thread without a word to its sessions, as a
// server that vanishes does.

#include <poll.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/ios/system/PlatformSocketAddress.h"
#include "platform/ios/system/PlatformUdpSocket.h"
#include "player/net/rtmfp/ChunkCodec.h"
#include "player/net/rtmfp/DefaultCryptoAdapter.h"
#include "player/net/rtmfp/Flow.h"
#include "player/net/rtmfp/FlowListener.h"
#include "player/net/rtmfp/FlowSignature.h"
#include "player/net/rtmfp/FlowSignatureCodec.h"
#include "player/net/rtmfp/PlatformCallbacks.h"
#include "player/net/rtmfp/RecvFlow.h"
#include "player/net/rtmfp/RtmfpInstance.h"
#include "player/net/rtmfp/SendFlow.h"
#include "player/net/rtmfp/Session.h"
#include "player/net/rtmfp/EndpointDiscriminator.h"
#include "player/net/rtmfp/base/ByteBuffer.h"
#include "player/net/rtmfp/base/FallbackRandomSource.h"
#include "player/net/rtmfp/base/SocketAddress.h"
#include "tests/player/net/rtmp/Amf0Bytes.h"

namespace p2ptest {

namespace rtmfp = coreplayer::rtmfp;

class RendezvousServer : public rtmfp::PlatformCallbacks {
public:
    // What one client's session told the server.
    struct Client {
        // Stays empty if the session's certificate yields no peer id.
        std::string peerId;
        // The server's own nonces of the session, in lower-case hexadecimal.
        std::string nearNonce;
        // Copied once, with nearNonce, when the session's first readable command arrives.
        std::string farNonce;
        // Replaced as a whole by each "setPeerInfo", not added to.
        std::vector<std::string> peerInfo;
        // Tells a "setPeerInfo" without readable addresses from no call at all.
        bool peerInfoSeen = false;
        int echoes = 0;
    };

    RendezvousServer()
    {
        m_random = new rtmfp::FallbackRandomSource;
        // A fixed seed gives the generator the same starting point in every run.
        m_random->generator().setSeed(160);
        // An ephemeral certificate accepts the connections' discriminators,
        // which name the server by its URL alone.
        m_adapter = new rtmfp::DefaultCryptoAdapter(true, nullptr, m_random);
        m_codec = new rtmfp::FlowSignatureCodec;
        m_listener = new Listener(this);
        // Must exist before openLoopback, which registers each bound socket with it.
        m_instance = new rtmfp::RtmfpInstance(this, m_listener, m_adapter, m_codec);
        // The last arguments are the interface kinds that sendPacket and interfaceWantsToSend get
        // back: 2 picks the IPv6 endpoint, anything else IPv4.
        openLoopback(m_v4, AF_INET, 1);
        openLoopback(m_v6, AF_INET6, 2);
        // Started last, so that loop() finds the instance and both endpoints already set up.
        m_thread = std::thread([this] { loop(); });
    }
    ~RendezvousServer() override
    {
        // The thread must have ended before anything it uses is released. After that the return
        // flows go before the instance that opened them.
        stop();
        for (auto& entry : m_returnFlows)
            entry.second->release();
        m_instance->release();
        m_listener->release();
        static_cast<rtmfp::RefObject*>(m_codec)->release();
        m_adapter->release();
        m_random->release();
    }
    // The thread and the listener hold this object's address, so it must not be copied.
    RendezvousServer(const RendezvousServer&) = delete;
    RendezvousServer& operator=(const RendezvousServer&) = delete;

    // The IPv4 port, which is known only once the socket is bound. The IPv6 socket has a port of
    // its own that is not reported here.
    uint16_t port() const { return uint16_t(m_v4.socket.localPort()); }
    std::string url(const std::string& application) const
    {
        return "rtmfp://127.0.0.1:" + std::to_string(port()) + "/" + application;
    }
    // The server goes away: its thread ends, its sockets stay but answer nothing.
    void stop()
    {
        // A test may call this before the destructor does: the second call finds nothing to join.
        // An idle loop sees the flag after a wait of at most about 20 ms.
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    // Returns copies taken under the lock, so a test can examine them while the server goes on.
    // They come in the order of the map's session pointers, which need not be the order of
    // connecting.
    std::vector<Client> clients()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        std::vector<Client> all;
        for (const auto& entry : m_clients)
            all.push_back(entry.second);
        return all;
    }
    int introductions() const { return m_introductions; }

    // PlatformCallbacks, on the server's thread.
    uint32_t now() override
    {
        // Milliseconds cut to 32 bits, so the value wraps to 0 after about 49.7 days of the steady
        // clock.
        return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count());
    }
    // Queues the event instead of handling it inside the library's call; loop() delivers it later.
    void postEvent(int32_t code, rtmfp::RefObject* object, uintptr_t) override { m_events.push_back({code, object}); }
    // Slot 1 is IPv6 and slot 0 IPv4, the order in which loop() visits them.
    void interfaceWantsToSend(int32_t kind) override { m_wantsToSend[kind == 2] = true; }
    void sendPacket(const uint8_t* bytes, uint32_t length, const sockaddr* address, socklen_t addressLength,
                    int32_t kind) override
    {
        Endpoint& endpoint = kind == 2 ? m_v6 : m_v4;
        // A packet for a family that never opened is dropped without an error.
        if (!endpoint.open)
            return;
        vyr::PlatformSocketAddress to;
        to.setRaw(address, int32_t(addressLength));
        endpoint.socket.sendTo(bytes, int32_t(length), to);
    }
    void closed() override {}

private:
    struct Endpoint {
        vyr::PlatformUdpSocket socket;
        int32_t handle = -1;
        bool open = false;
    };

    class Listener : public rtmfp::FlowListener {
    public:
        explicit Listener(RendezvousServer* server) : m_server(server) {}
        void onIncomingFlow(rtmfp::Flow* flow) override
        {
            auto* receiving = static_cast<rtmfp::RecvFlow*>(flow);
            const auto* signature = static_cast<const rtmfp::FlowSignature*>(receiving->signature());
            uint64_t stream = 1;
            // Accepts a flow only if it has a stream signature whose id can be read and is 0. For
            // any other flow accept is not called.
            if (signature && signature->kind() == rtmfp::FlowSignature::kStream && signature->streamId(&stream) &&
                stream == 0)
                receiving->accept(0xFFFC00, 0, 0);
        }
        void onMessage(rtmfp::Flow* flow, uintptr_t, const uint8_t* bytes, uint32_t length, uint64_t,
                       uint32_t) override
        {
            m_server->received(static_cast<rtmfp::RecvFlow*>(flow), bytes, length);
        }
        void helloForOtherEndpoint(const uint8_t* discriminator, uint32_t discriminatorLength, const uint8_t* tag,
                                   uint32_t tagLength, const rtmfp::SocketAddress& farAddress, int32_t) override
        {
            m_server->introduce(discriminator, discriminatorLength, tag, tagLength, farAddress);
        }

    private:
        RendezvousServer* m_server;
    };

    void openLoopback(Endpoint& endpoint, int32_t family, int32_t kind)
    {
        // Every early return leaves the endpoint's open flag false, and the loop and sendPacket
        // then pass it by. That is how the server still works on a host without IPv6 loopback.
        if (!endpoint.socket.open(family))
            return;
        sockaddr_storage storage{};
        socklen_t length = 0;
        if (family == AF_INET) {
            auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
            v4->sin_family = AF_INET;
            // The port stays zero from the cleared storage, which asks the system to choose a free
            // one.
            v4->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            length = sizeof(sockaddr_in);
        } else {
            auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
            v6->sin6_family = AF_INET6;
            v6->sin6_addr = in6addr_loopback;
            length = sizeof(sockaddr_in6);
        }
        vyr::PlatformSocketAddress local;
        local.setRaw(&storage, int32_t(length));
        if (!endpoint.socket.bind(local) || endpoint.socket.localPort() <= 0)
            return;
        endpoint.open = true;
        // The handle names this interface in later receivePacket and serviceInterface calls.
        endpoint.handle = m_instance->addInterface(kind);
    }

    // Each pass reads at most one datagram per socket, then delivers events, runs due timers and
    // lets interfaces send, so heavy traffic on one socket cannot starve the rest. It sleeps only
    // after a pass that found nothing to do.
    void loop()
    {
        uint8_t datagram[9000];
        while (!m_stop) {
            bool worked = false;
            for (Endpoint* endpoint : {&m_v4, &m_v6}) {
                if (!endpoint->open)
                    continue;
                vyr::PlatformSocketAddress from;
                const int32_t received = endpoint->socket.receiveFrom(datagram, sizeof datagram, &from);
                // A negative result means nothing was read, so the other socket gets its turn.
                if (received < 0)
                    continue;
                m_instance->receivePacket(datagram, uint32_t(received), from.address(), socklen_t(from.length()),
                                          endpoint->handle);
                worked = true;
            }
            // The count is taken before delivery, so events posted by a handler wait for the next
            // pass. With three queued and one more posted meanwhile, three are delivered and one
            // remains.
            for (size_t pending = m_events.size(); pending > 0; --pending) {
                const auto event = m_events.front();
                // Removed before delivery, because deliverEvent may lead to postEvent adding to
                // the same queue.
                m_events.pop_front();
                m_instance->deliverEvent(event.first, event.second);
                worked = true;
            }
            if (m_instance->timeUntilNextTimer(false) == 0) {
                m_instance->serviceTimers();
                worked = true;
            }
            for (int i = 0; i < 2; ++i) {
                Endpoint& endpoint = i ? m_v6 : m_v4;
                if (m_wantsToSend[i] && endpoint.open) {
                    // A true result keeps the interface marked, so it is served again on the next
                    // pass.
                    m_wantsToSend[i] = m_instance->serviceInterface(endpoint.handle);
                    worked = true;
                }
            }
            if (worked)
                continue;
            pollfd sockets[2] = {{m_v4.socket.fd(), POLLIN, 0}, {m_v6.socket.fd(), POLLIN, 0}};
            // Wakes for a datagram or the next timer, but after 20 ms at the latest so that m_stop
            // is checked. With IPv6 closed, just the first entry is polled.
            poll(sockets, m_v6.open ? 2 : 1, int(std::min<uint32_t>(m_instance->timeUntilNextTimer(false), 20)));
        }
    }

    // A message on a connection's flow: a command of AMF0 (type 20) or of
    // AMF3 (type 17, a format byte first).
    void received(rtmfp::RecvFlow* flow, const uint8_t* bytes, uint32_t length)
    {
        if (length < 5 || (bytes[0] != 20 && bytes[0] != 17))
            return;
        const bool amf3 = bytes[0] == 17;
        const uint8_t* payload = bytes + 5 + amf3;
        const size_t size = length - 5 - amf3;
        const rtmptest::Amf0CommandHead head = rtmptest::readAmf0CommandHead(payload, size);
        // A command head that cannot be read is ignored, and no client is recorded for it.
        if (!head.end)
            return;
        rtmfp::Session* session = flow->session();
        // Done before the name is looked at, so a command of any name records the session as a
        // client.
        Client& client = clientOf(session);
        // What follows the command object (null).
        size_t rest = head.end < size && payload[head.end] == 0x05 ? head.end + 1 : head.end;
        if (head.name == "connect") {
            // The reply is AMF0 even if the call came as type 17. It repeats the transaction
            // number, by which the caller matches it to its call.
            answer(flow, false,
                   rtmptest::Amf0Bytes()
                       .string("_result")
                       .number(head.transaction)
                       .object({}, {{"capabilities", 31}})
                       .object({{"level", "status"}, {"code", "NetConnection.Connect.Success"}},
                               {{"objectEncoding", 3}})
                       .bytes());
        } else if (head.name == "echo") {
            std::vector<uint8_t> reply =
                rtmptest::Amf0Bytes().string("_result").number(head.transaction).null().bytes();
            // The arguments are copied as raw bytes, without decoding. A null command object was
            // skipped above because the reply already writes its own.
            reply.insert(reply.end(), payload + rest, payload + size);
            {
                // The lock guards the counter against clients() and is let go before the reply is
                // sent.
                std::lock_guard<std::mutex> lock(m_lock);
                ++client.echoes;
            }
            answer(flow, amf3, reply);
        } else if (head.name == "setPeerInfo") {
            // Parsed into a local list first, so the lock is held just for the move and the flag.
            std::vector<std::string> addresses = stringsOf(payload + rest, size - rest);
            std::lock_guard<std::mutex> lock(m_lock);
            client.peerInfo = std::move(addresses);
            client.peerInfoSeen = true;
        }
    }

    // The AMF0 strings, or AMF3 strings behind their switch marker.
    static std::vector<std::string> stringsOf(const uint8_t* at, size_t size)
    {
        std::vector<std::string> texts;
        size_t i = 0;
        while (i < size) {
            // An AMF0 string is a marker, a two-byte big-endian length and the text: 02 00 03 'a'
            // 'b' 'c' gives "abc" and moves on by 6.
            if (at[i] == 0x02 && i + 3 <= size) {
                const size_t length = size_t(at[i + 1]) << 8 | at[i + 2];
                // A length that runs past the end stops the parse; strings found before it are
                // kept.
                if (i + 3 + length > size)
                    break;
                texts.emplace_back(reinterpret_cast<const char*>(at + i + 3), length);
                i += 3 + length;
            } else if (at[i] == 0x11 && i + 2 < size && at[i + 1] == 0x06) {
                // A length of one byte is enough for an address.
                const size_t length = at[i + 2] >> 1;
                // The shift above drops the lowest bit, so a length byte of 0x07 means three
                // characters. A set top bit would mean the length goes on in another byte, and the
                // parse stops there.
                if ((at[i + 2] & 0x80) || i + 3 + length > size)
                    break;
                texts.emplace_back(reinterpret_cast<const char*>(at + i + 3), length);
                i += 3 + length;
            } else {
                // Any other marker ends the list, so strings after a number, for example, are not
                // collected.
                break;
            }
        }
        return texts;
    }

    // Finds the session's record or fills a new one from its certificate and nonces. The reference
    // stays valid without the lock because a std::map does not move its elements and nothing here
    // erases them, but changes to fields that clients() copies still need the lock.
    Client& clientOf(rtmfp::Session* session)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        auto found = m_clients.find(session);
        if (found != m_clients.end())
            return found->second;
        Client& client = m_clients[session];
        rtmfp::EndpointDiscriminator identity;
        if (identity.setFromCertificate(session->farCertificate()) && identity.peerIdText())
            client.peerId = identity.peerIdText();
        // Used for both nonces in turn, so the first is turned into text before the second is
        // copied in.
        uint8_t nonce[256];
        const uint32_t nearLength = m_adapter->copyNearNonce(nonce, sizeof nonce, session->crypto());
        client.nearNonce = hex(nonce, nearLength);
        const uint32_t farLength = m_adapter->copyFarNonce(nonce, sizeof nonce, session->crypto());
        client.farNonce = hex(nonce, farLength);
        return client;
    }

    static std::string hex(const uint8_t* bytes, uint32_t length)
    {
        static const char digits[] = "0123456789abcdef";
        std::string text;
        // The bound of 256 matches the nonce buffer in clientOf.
        for (uint32_t i = 0; i < length && i < 256; ++i) {
            // High half first: 0x4F gives "4" and then "f".
            text.push_back(digits[bytes[i] >> 4]);
            text.push_back(digits[bytes[i] & 15]);
        }
        return text;
    }

    // On the return flow of the connection's flow, opened on first use.
    void answer(rtmfp::RecvFlow* flow, bool amf3, const std::vector<uint8_t>& command)
    {
        // A reference into the map: a new key starts as null, and the assignment below stores the
        // opened flow for later answers.
        rtmfp::SendFlow*& back = m_returnFlows[flow];
        if (!back) {
            rtmfp::FlowSignature* signature = rtmfp::FlowSignature::makeStreamSignature(0, 0);
            // Passing the incoming flow as the last argument ties the new one to it as its return
            // flow.
            back = m_instance->openFlowOnSession(flow->session(), signature, 1u << 20, 7, 0, flow);
            // Gives up the reference held here once the open call is done with the signature.
            signature->release();
        }
        if (!back)
            return;
        // Type 17 or 20 and a time of zero; the AMF3 form then gets a zero format byte before the
        // command.
        std::vector<uint8_t> message{uint8_t(amf3 ? 17 : 20), 0, 0, 0, 0};
        if (amf3)
            message.push_back(0);
        message.insert(message.end(), command.begin(), command.end());
        back->write(message.data(), uint32_t(message.size()));
    }

    // A hello for one of the server's clients, named by its certificate:
    // the peer hears of the initiator (the hello forwarded on its session)
    // and the initiator is redirected to the address the server sees the
    // peer at.
    void introduce(const uint8_t* discriminator, uint32_t discriminatorLength, const uint8_t* tag,
                   uint32_t tagLength, const rtmfp::SocketAddress& initiator)
    {
        rtmfp::ByteBuffer wanted;
        wanted.appendBytes(discriminator, discriminatorLength);
        rtmfp::Session* target = m_instance->firstSessionOf(&wanted);
        // An unknown peer, or one whose session is not open, is not introduced: nothing is sent
        // and the count stays as it was.
        if (!target || !target->isOpen())
            return;
        // Counted before either chunk goes out, so the number shows introductions begun, not peers
        // that have met.
        ++m_introductions;
        const rtmfp::SocketAddress* addresses[] = {&target->farAddress()};
        rtmfp::ByteBuffer redirect;
        rtmfp::ByteBuffer forwarded;
        // The initiator's tag goes unchanged into both chunks, so that each side's handshake can
        // be matched to the same attempt.
        rtmfp::writeRedirect({tag, tagLength}, addresses, 1, &redirect);
        // Goes straight to the initiator's address as a startup chunk, while the forwarded hello
        // is queued on the peer's existing session.
        m_instance->sendStartupChunk(rtmfp::kChunkRedirect, redirect.data(), redirect.length(), initiator, -1);
        rtmfp::writeForwardedHello({discriminator, discriminatorLength}, initiator, {tag, tagLength}, &forwarded);
        target->queueChunk(rtmfp::kChunkForwardedHello, forwarded.data(), forwarded.length());
    }

    // The five pointers from here to m_instance are created in the constructor and released in the
    // destructor, after the thread has been joined.
    rtmfp::FallbackRandomSource* m_random;
    rtmfp::DefaultCryptoAdapter* m_adapter;
    rtmfp::FlowSignatureCodec* m_codec;
    Listener* m_listener;
    rtmfp::RtmfpInstance* m_instance;
    Endpoint m_v4;
    Endpoint m_v6;
    // Set by interfaceWantsToSend, then overwritten with what serviceInterface returns.
    bool m_wantsToSend[2] = {};
    std::deque<std::pair<int32_t, rtmfp::RefObject*>> m_events;
    // One return flow for each incoming flow that has been answered, kept until the destructor.
    std::map<rtmfp::RecvFlow*, rtmfp::SendFlow*> m_returnFlows;
    // Guards m_clients and the records in it, nothing else.
    std::mutex m_lock;
    // Entries are never removed, so a test can still read what a client said after its session has
    // ended.
    std::map<rtmfp::Session*, Client> m_clients;
    std::atomic<int> m_introductions{0};
    // Set by the thread that calls stop() and read by loop() at the start of each pass.
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace p2ptest
