// Feeds a serverless connection's traffic glue the messages of flows: each
// record of the input is a selector byte (whose flow: the connection's own,
// a stream's, a stream's without a number yet, or none; and whether the
// flow's signature names a stream), a 16-bit length and the message. Beyond
// memory safety: what reaches the owner is the message as it came, its
// bytes written back unchanged, and a server's keepalive stays within its
// bounds.

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "player/net/p2p/FlowMessage.h"
#include "player/net/p2p/RtmfpConnection.h"
#include "player/net/rtmfp/FlowSignature.h"
#include "player/net/rtmfp/RtmfpInstance.h"
#include "player/net/rtmp/MediaMessage.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/HeapSettings.h"

namespace {

using namespace coreplayer;
using namespace coreplayer::p2p;

void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

class QuietPipe : public RtmfpWakePipe {
public:
    bool signal() override { return true; }
};

// No sockets and no names; the loop never runs.
class StillPlatform : public RtmfpNetworkPlatform {
public:
    uint32_t milliseconds() override { return 1000; }
    std::unique_ptr<RtmfpDatagramSocket> openDatagramSocket(int32_t) override { return nullptr; }
    std::unique_ptr<RtmfpWakePipe> openWakePipe() override { return std::make_unique<QuietPipe>(); }
    int32_t wait(RtmfpWaitable* const*, int32_t, uint32_t) override { return kWaitFailed; }
    bool resolve(const std::string&, uint16_t, std::vector<sockaddr_storage>&) override { return false; }
    bool localAddresses(int32_t, uint16_t, std::vector<sockaddr_storage>&) override { return false; }
    bool secureRandom(uint8_t* bytes, uint32_t count) override
    {
        for (uint32_t i = 0; i < count; ++i)
            bytes[i] = uint8_t(i * 131 + 7);
        return true;
    }
};

class CheckingOwner : public RtmfpConnectionOwner {
public:
    void postStatus(const char*, const char*) override {}
    std::string turnProxyHost() override { return {}; }
    void messageReceived(MediaMessage* message, StreamFlowRecord* record) override
    {
        require(length >= kFlowMessageHeader && message->dataSize() == length - kFlowMessageHeader);
        require(flowBytesOf(*message, 0) == std::vector<uint8_t>(bytes, bytes + length));
        require(record == expectedRecord);
        require(message->streamId() == (expectedStreamId & 0xFFFFFF));
        ++delivered;
        message->release();
    }

    const uint8_t* bytes = nullptr;
    uint32_t length = 0;
    StreamFlowRecord* expectedRecord = nullptr;
    uint64_t expectedStreamId = 0;
    int delivered = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The library's blocks come from the collector's fixed heap.
    static const bool heap = (TVgc::GCHeap::init(TVgc::HeapSettings{}), true);
    (void)heap;
    // Made once: its keys take longer than an input.
    static StillPlatform platform;
    static CheckingOwner owner;
    static const auto connection = [] {
        auto made = std::make_unique<RtmfpConnection>(&platform, &owner);
        require(made->connect("", 0, "rtmfp:"));
        return made;
    }();
    rtmfp::FlowSignature* numbered = rtmfp::FlowSignature::makeStreamSignature(0, 3);
    rtmfp::FlowSignature* unnumbered = rtmfp::FlowSignature::makeConnectionSignature(0);
    StreamFlowRecord stream;
    stream.streamId = 9;
    StreamFlowRecord waiting;
    StreamFlowRecord* records[] = {connection->ownFlowRecord(), &stream, &waiting, nullptr};

    size_t at = 0;
    while (at + 3 <= size) {
        const uint8_t selector = data[at];
        const uint32_t length = std::min<uint32_t>(uint32_t(data[at + 1]) << 8 | data[at + 2], uint32_t(size - at - 3));
        at += 3;
        StreamFlowRecord* record = records[selector & 3];
        const rtmfp::FlowSignature* signature = selector & 4 ? unnumbered : numbered;
        owner.bytes = data + at;
        owner.length = length;
        owner.expectedRecord = record;
        owner.expectedStreamId = record && record != connection->ownFlowRecord() ? record->streamId : 3;
        const int before = owner.delivered;
        connection->receiveFlowMessage(reinterpret_cast<uintptr_t>(record), signature, data + at, length);
        // Nothing without a numbered signature, a whole header, or a
        // stream number.
        if (signature == unnumbered || length < kFlowMessageHeader || record == &waiting)
            require(owner.delivered == before);
        const uint32_t keepalive = connection->serverKeepalivePeriod();
        require(keepalive >= UserControlEvent::kMinKeepalive && keepalive <= UserControlEvent::kMaxKeepalive);
        const uint32_t peer = connection->instance()->limits().keepalive;
        require(peer >= UserControlEvent::kMinKeepalive && peer <= UserControlEvent::kMaxKeepalive);
        at += length;
    }
    numbered->release();
    unnumbered->release();
    return 0;
}
