#pragma once

// Library instances on the tests' virtual network: each with its own
// seeded crypto adapter (so its certificate and tags repeat from run to
// run), a listener that records what it hears, and one interface of kind
// 1; and readers of the datagrams the hosts recorded.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "player/net/rtmfp/ChunkCodec.h"
#include "player/net/rtmfp/DefaultCryptoAdapter.h"
#include "player/net/rtmfp/FlowListener.h"
#include "player/net/rtmfp/FlowSignatureCodec.h"
#include "player/net/rtmfp/FlowSignature.h"
#include "player/net/rtmfp/PacketBuffer.h"
#include "player/net/rtmfp/RecvFlow.h"
#include "player/net/rtmfp/RtmfpInstance.h"
#include "player/net/rtmfp/SendFlow.h"
#include "player/net/rtmfp/Session.h"
#include "player/net/rtmfp/SessionCrypto.h"
#include "player/net/rtmfp/base/ClibHooks.h"
#include "player/net/rtmfp/base/FallbackRandomSource.h"
#include "player/net/rtmfp/base/Vlu.h"
#include "tests/player/net/rtmfp/RtmfpTestHost.h"
#include "tests/player/net/rtmfp/base/CryptoTestBytes.h"
#include "tests/vm/gc/HeapFixture.h"

namespace coreplayer::rtmfp {

class RecordingListener : public FlowListener {
public:
    struct Hello {
        Bytes discriminator;
        Bytes tag;
        std::string from;
        int32_t interfaceHandle;
    };
    void helloForOtherEndpoint(const uint8_t* discriminator, uint32_t discriminatorLength, const uint8_t* tag,
                               uint32_t tagLength, const SocketAddress& farAddress, int32_t interfaceHandle) override
    {
        char text[SocketAddress::kTextCapacity];
        farAddress.toText(text, 0);
        hellos.push_back({Bytes(discriminator, discriminator + discriminatorLength), Bytes(tag, tag + tagLength),
                          text, interfaceHandle});
        if (onHello)
            onHello(hellos.back(), farAddress);
    }
    void unknownTag(const uint8_t*, uint32_t, const SocketAddress&) override { ++unknownTags; }
    void onFlowException(Flow*, uintptr_t, uint64_t code) override { exceptions.push_back(code); }
    // Accepts incoming flows with the capacity and mode, unless told not to.
    void onIncomingFlow(Flow* flow) override
    {
        auto* incoming = static_cast<RecvFlow*>(flow);
        flows.push_back(incoming);
        if (acceptIncoming)
            incoming->accept(capacity, 7, mode);
    }
    struct Message {
        Bytes bytes;
        uint64_t firstSequence;
        uint32_t fragments;
    };
    void onMessage(Flow*, uintptr_t, const uint8_t* bytes, uint32_t length, uint64_t firstSequence,
                   uint32_t fragmentCount) override
    {
        messages.push_back({Bytes(bytes, bytes + length), firstSequence, fragmentCount});
    }
    void onFlowFinished(Flow*, uintptr_t, bool abnormal) override { finished.push_back(abnormal); }
    void onRecvFlowAddressChanged(Flow*, uintptr_t) override { ++addressChanges; }
    void onSendFlowAddressChanged(Flow*, uintptr_t) override { ++addressChanges; }
    int addressChanges = 0;

    bool acceptIncoming = true;
    uint32_t capacity = 16776192;
    int32_t mode = RecvFlow::kInOrder;
    std::vector<RecvFlow*> flows;
    std::vector<Message> messages;
    std::vector<bool> finished;

    std::vector<Hello> hellos;
    std::function<void(const Hello&, const SocketAddress&)> onHello;
    int unknownTags = 0;
    std::vector<uint64_t> exceptions;
};

// One instance and what it stands on.
class Peer : public HostedLibrary {
public:
    Peer(VirtualNetwork* network, RtmfpTestHost* host, uint32_t seed) : host(host)
    {
        random = new FallbackRandomSource;
        random->generator().setSeed(seed);
        adapter = new DefaultCryptoAdapter(false, nullptr, random);
        codec = new FlowSignatureCodec;
        listener = new RecordingListener;
        instance = new RtmfpInstance(host, listener, adapter, codec);
        interfaceHandle = instance->addInterface(1);
        host->attach(this);
        host->setInterface(1, interfaceHandle);
    }
    ~Peer() override
    {
        host->attach(nullptr);
        instance->release();
        listener->release();
        static_cast<RefObject*>(codec)->release();
        adapter->release();
        random->release();
    }

    uint32_t timeUntilNextTimer(bool notify) override { return instance->timeUntilNextTimer(notify); }
    void serviceTimers() override { instance->serviceTimers(); }
    void receivePacket(const uint8_t* bytes, uint32_t length, const sockaddr* address, socklen_t addressLength,
                       int32_t handle) override
    {
        instance->receivePacket(bytes, length, address, addressLength, handle);
    }
    bool serviceInterface(int32_t handle) override { return instance->serviceInterface(handle); }
    void deliverEvent(int32_t code, RefObject* object) override { instance->deliverEvent(code, object); }

    // The discriminator that names this peer's certificate.
    Bytes fingerprint() const
    {
        uint8_t* bytes = nullptr;
        uint32_t length = 0;
        if (!adapter->fingerprintDiscriminator(&adapter->ownCertificate(), &bytes, &length))
            return {};
        Bytes copy(bytes, bytes + length);
        clibFree(bytes);
        return copy;
    }

    // With the metadata of a connection flow unless told to go without.
    SendFlow* openFlowTo(const std::vector<const RtmfpTestHost*>& to, const Bytes& discriminator = {},
                         uint32_t stagger = 0, bool withMetadata = true)
    {
        std::vector<sockaddr_storage> storage(to.size());
        std::vector<const sockaddr*> addresses;
        for (size_t i = 0; i < to.size(); ++i) {
            to[i]->copySockaddr(&storage[i]);
            addresses.push_back(reinterpret_cast<const sockaddr*>(&storage[i]));
        }
        FlowSignature* signature = withMetadata ? FlowSignature::makeConnectionSignature(1) : nullptr;
        SendFlow* flow = instance->openFlowWithDiscriminator(addresses.data(), uint32_t(addresses.size()), stagger,
                                                             discriminator.data(), uint32_t(discriminator.size()),
                                                             signature, sendBufferLimit, priority, 0);
        releaseIfSet(signature);
        return flow;
    }

    uint32_t sendBufferLimit = 65536;
    int32_t priority = 3;

    // The open session at the host's address.
    Session* sessionWith(const RtmfpTestHost* other) const { return instance->sessionAt(other->address()); }

    RtmfpTestHost* host;
    FallbackRandomSource* random;
    DefaultCryptoAdapter* adapter;
    FlowSignatureCodec* codec;
    RecordingListener* listener;
    RtmfpInstance* instance;
    int32_t interfaceHandle;
};

// A start-up datagram as a receiver reads it: its chunks, or none when
// it is no start-up packet.
struct ReadChunk {
    uint8_t type;
    Bytes payload;
};

class InstanceFixture : public TVgc::HeapFixture {
protected:
    InstanceFixture() : network(7) {}

    // The instances go before the heap their storage comes from.
    void TearDown() override
    {
        peers.clear();
        TVgc::HeapFixture::TearDown();
    }

    Peer* addPeer(const char* address, uint32_t seed, uint16_t port = 1935)
    {
        peers.push_back(std::make_unique<Peer>(&network, network.addHost(address, port), seed));
        return peers.back().get();
    }

    // Decrypts with the key context (null: the start-up key); the chunks,
    // empty when it does not decrypt or holds none.
    std::vector<ReadChunk> chunksOf(const Datagram& datagram, SessionCrypto* key = nullptr, uint8_t* flags = nullptr)
    {
        std::vector<ReadChunk> chunks;
        if (datagram.size() < 4)
            return chunks;
        uint32_t length = 0;
        if (!reader().adapter->decryptPacket(key, datagram.data() + 4, uint32_t(datagram.size() - 4),
                                             m_packet.receiveArea(), &length) ||
            !m_packet.readHeader(length))
            return chunks;
        if (flags)
            *flags = m_packet.flags();
        PacketBuffer::Chunk chunk;
        while (m_packet.nextChunk(&chunk) == PacketBuffer::Read::kChunk)
            chunks.push_back({chunk.type, Bytes(chunk.payload, chunk.payload + chunk.length)});
        return chunks;
    }

    // The first chunk's type of a start-up datagram, or 0.
    uint8_t startupType(const Datagram& datagram)
    {
        uint8_t flags = 0;
        const auto chunks = chunksOf(datagram, nullptr, &flags);
        return chunks.empty() || (flags & 3) != 3 ? 0 : chunks.front().type;
    }

    // The times, relative to the first, at which the host sent start-up
    // chunks of the type to the other host.
    std::vector<uint64_t> sendTimes(const RtmfpTestHost* from, uint8_t type, const LinkAddress& to = {})
    {
        std::vector<uint64_t> times;
        for (const auto& sent : from->sent) {
            if ((to.empty() || sent.to == to) && startupType(sent.bytes) == type)
                times.push_back(sent.time);
        }
        for (size_t i = times.size(); i-- > 0;)
            times[i] -= times[0];
        return times;
    }

    // A start-up datagram with one chunk, to the session id, under the
    // start-up key.
    Datagram startupDatagram(uint8_t type, const Bytes& payload, uint32_t farSessionId = 0)
    {
        PacketBuffer packet;
        packet.beginPacket(PacketBuffer::kStartupChunkArea, true);
        packet.beginChunk(type);
        packet.appendToChunk(payload.data(), uint32_t(payload.size()));
        uint8_t* plain = nullptr;
        uint32_t length = 0;
        packet.finishHeader(uint16_t(network.clock() / 4), 0, &plain, &length);
        Datagram datagram(4 + length + 64);
        uint32_t cipherLength = 0;
        reader().adapter->encryptPacket(nullptr, plain, length, datagram.data() + 4, &cipherLength);
        datagram.resize(4 + cipherLength);
        if (datagram.size() < 12)
            datagram.resize(12);
        writeSessionId(farSessionId ^ readSessionId(&datagram[4]) ^ readSessionId(&datagram[8]), datagram.data());
        return datagram;
    }

    // A packet of the session's own (its mode, its keys, to its far
    // session id) with the chunks, a timestamp, an echo when one is given,
    // and raw bytes after the chunks.
    Datagram sessionDatagram(Session* from, const std::vector<ReadChunk>& chunks, uint16_t timestamp, int32_t echo = -1,
                             const Bytes& trailing = {}, uint8_t extraFlags = 0)
    {
        PacketBuffer packet;
        packet.beginPacket(PacketBuffer::kSessionChunkArea, false);
        uint8_t flags = uint8_t(uint8_t(PacketBuffer::kTimestamp) |
                                (from->isInitiator() ? PacketBuffer::kInitiatorMode : PacketBuffer::kResponderMode));
        if (echo >= 0)
            flags |= PacketBuffer::kTimestampEcho;
        packet.setFlags(uint8_t(flags | extraFlags));
        for (const ReadChunk& chunk : chunks) {
            packet.beginChunk(chunk.type);
            packet.appendToChunk(chunk.payload.data(), uint32_t(chunk.payload.size()));
        }
        packet.appendBytes(trailing.data(), uint32_t(trailing.size()));
        uint8_t* plain = nullptr;
        uint32_t length = 0;
        packet.finishHeader(timestamp, uint16_t(echo), &plain, &length);
        Datagram datagram(4 + length + 64);
        uint32_t cipherLength = 0;
        from->crypto()->encryptPacket(plain, length, datagram.data() + 4, &cipherLength);
        datagram.resize(4 + cipherLength);
        writeSessionId(from->farSessionId() ^ readSessionId(&datagram[4]) ^ readSessionId(&datagram[8]),
                       datagram.data());
        return datagram;
    }

    // The session packets the host sent from the index on, read under the
    // crypto of the session they went to.
    std::vector<std::vector<ReadChunk>> sessionPacketsSent(const RtmfpTestHost* host, size_t from, Session* to,
                                                           std::vector<uint64_t>* times = nullptr,
                                                           std::vector<LinkAddress>* destinations = nullptr)
    {
        std::vector<std::vector<ReadChunk>> packets;
        for (size_t i = from; i < host->sent.size(); ++i) {
            auto chunks = chunksOf(host->sent[i].bytes, to->crypto());
            if (chunks.empty())
                continue;
            packets.push_back(std::move(chunks));
            if (times)
                times->push_back(host->sent[i].time);
            if (destinations)
                destinations->push_back(host->sent[i].to);
        }
        return packets;
    }

    // Hands the datagram to the peer as if it came from the host.
    void deliver(Peer* to, const Datagram& datagram, const RtmfpTestHost* from)
    {
        sockaddr_storage storage;
        const socklen_t length = from->copySockaddr(&storage);
        to->instance->receivePacket(datagram.data(), uint32_t(datagram.size()), reinterpret_cast<sockaddr*>(&storage),
                                    length, to->interfaceHandle);
    }

    bool openBetween(Peer* a, Peer* b, uint64_t limit = 20000)
    {
        return network.runUntil([&] { return a->sessionWith(b->host) && b->sessionWith(a->host); }, limit);
    }

    // The peer whose adapter reads datagrams for the test.
    Peer& reader() { return *peers.front(); }

    VirtualNetwork network;
    std::vector<std::unique_ptr<Peer>> peers;

private:
    PacketBuffer m_packet;
};

} // namespace coreplayer::rtmfp
