// Feeds a relay client datagrams from its server and from elsewhere, with
// the clock moving between them and sends to peers mixed in. The input is
// a mode byte (the server's family, whether the client allocates first),
// then records of a 16-bit length, the datagram, a byte that picks its
// source and a byte of seconds to move the clock. Beyond memory safety:
// whatever reaches the host lies inside the input, and every message the
// client writes is well-formed STUN.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "PeerPair.h"
#include "player/net/rtmfp/TurnClient.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/HeapSettings.h"

namespace {

using namespace coreplayer::rtmfp;

void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

uint32_t read16(const uint8_t* at) { return uint32_t(at[0]) << 8 | at[1]; }

class CheckingHost : public TurnClientCallbacks {
public:
    void allocated(TurnClient* client, uintptr_t) override { require(client->isAllocated()); }
    void allocationFailed(TurnClient* client, uintptr_t) override { require(!client->isAllocated()); }
    void datagramArrived(TurnClient*, uintptr_t, const uint8_t* bytes, uint32_t length, const sockaddr* source,
                         socklen_t sourceLength, int32_t, uintptr_t) override
    {
        require(length == 0 || (bytes >= input && bytes + length <= input + inputLength));
        require(source && (source->sa_family == AF_INET || source->sa_family == AF_INET6));
        require(sourceLength >= (source->sa_family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6)));
    }
    void sendToServer(TurnClient*, uintptr_t, const uint8_t* bytes, uint32_t length, const sockaddr* server,
                      socklen_t) override
    {
        require(length >= 20 && length % 4 == 0 && read16(bytes + 2) == length - 20);
        require(std::memcmp(bytes + 4, "\x21\x12\xA4\x42", 4) == 0);
        require(server && std::memcmp(server, &this->server, sizeof(sockaddr_in)) == 0);
        // Attributes tile the message exactly.
        uint32_t at = 20;
        while (at < length) {
            require(length - at >= 4);
            const uint32_t valueLength = read16(bytes + at + 2);
            at += 4 + ((valueLength + 3) & ~3u);
        }
        require(at == length);
    }

    const uint8_t* input = nullptr;
    size_t inputLength = 0;
    sockaddr_storage server{};
};

sockaddr_storage v4(const char* text, uint16_t port)
{
    sockaddr_storage storage{};
    auto* in = reinterpret_cast<sockaddr_in*>(&storage);
    in->sin_family = AF_INET;
    in->sin_port = htons(port);
    inet_pton(AF_INET, text, &in->sin_addr);
    return storage;
}

sockaddr_storage v6(const char* text, uint16_t port)
{
    sockaddr_storage storage{};
    auto* in6 = reinterpret_cast<sockaddr_in6*>(&storage);
    in6->sin6_family = AF_INET6;
    in6->sin6_port = htons(port);
    inet_pton(AF_INET6, text, &in6->sin6_addr);
    return storage;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool heap = (TVgc::GCHeap::init(TVgc::HeapSettings{}), true);
    (void)heap;
    if (size < 1)
        return 0;
    // One instance for every input: making its certificate costs more than
    // a run; each input's client leaves none of its timers behind.
    static uint32_t clock = 1000000;
    static peerpair::PairEnd end("10.0.0.1", 5, &clock);
    CheckingHost host;
    host.input = data;
    host.inputLength = size;
    host.server = v4("192.0.2.5", 3478);
    const sockaddr_storage elsewhere = v4("203.0.113.8", 7000);
    const sockaddr_storage peers[] = {v4("203.0.113.9", 1935), v6("2001:db8::9", 1935)};

    auto* client = new TurnClient(end.instance, &host, 1);
    client->setSoftware("fuzz");
    const uint8_t mode = data[0];
    require(client->start(reinterpret_cast<const sockaddr*>(&host.server),
                          mode & 1 ? SocketAddress::kFamilyIPv6 : SocketAddress::kFamilyIPv4));
    end.runOnce();
    size_t at = 1;
    unsigned turn = 0;
    while (size - at >= 2) {
        const uint32_t length = read16(data + at);
        at += 2;
        if (size - at < length)
            break;
        const uint8_t* datagram = data + at;
        at += length;
        const uint8_t source = at < size ? data[at++] : 0;
        const uint8_t seconds = at < size ? data[at++] : 0;
        const sockaddr_storage& from = source & 1 ? elsewhere : host.server;
        client->receive(datagram, length, reinterpret_cast<const sockaddr*>(&from), sizeof from, 3, 0);
        if (source & 2) {
            const uint8_t payload[8] = {0x0B, 1, 2, 3, 4, 5, 6, 7};
            client->send(payload, sizeof payload, reinterpret_cast<const sockaddr*>(&peers[turn++ % 2]));
        }
        if (source & 4) {
            sockaddr_storage relayed{};
            socklen_t relayedLength = sizeof relayed;
            if (client->relayedAddress(reinterpret_cast<sockaddr*>(&relayed), &relayedLength))
                require(relayedLength == sizeof(sockaddr_in) || relayedLength == sizeof(sockaddr_in6));
        }
        clock += uint32_t(seconds) * 1000;
        end.runOnce();
    }
    if (mode & 2)
        client->close();
    client->release();
    return 0;
}
