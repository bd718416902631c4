// Sends arbitrary datagrams, as a peer on the network may, to the device's
// datagram socket on 127.0.0.1 and takes what its receiving thread posts on
// the player thread. The input is a list of datagrams, each a two-byte
// little-endian length and that many bytes (cut at the input's end and at
// 4096 bytes). Beyond
// memory safety the socket keeps its promises: what reaches the owner is,
// in order, a part of the non-empty datagrams sent, byte for byte and from
// the sender's address; the bytes posted and not yet delivered stay within
// the socket's bound, and come back to none once all is delivered.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzPlayerHost.h"
#include "platform/ios/system/PlatformDatagramSocket.h"
#include "player/core/player/CorePlayer.h"
#include "vm/gc/GC.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/GCThreadScope.h"
#include "vm/gc/HeapEntryFrame.h"

namespace {

using coreplayer::DatagramEnds;

// Room for two of the largest datagrams, so that the closing marker always
// fits beside one still on its way.
constexpr size_t kLargestDatagram = 4096;
constexpr uint32_t kPendingLimit = 2 * kLargestDatagram + 64;
constexpr auto kWaitLimit = std::chrono::seconds(5);

void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

class Recorder final : public coreplayer::DatagramTransportOwner {
public:
    void deliverDatagram(const uint8_t* data, int32_t length, const DatagramEnds& ends) override
    {
        received.emplace_back(reinterpret_cast<const char*>(data), size_t(length));
        sources.push_back(ends.sourceAddress + ":" + std::to_string(ends.sourcePort));
    }
    void deliverError(int32_t) override { ++errors; }
    void transportGone() override { require(false); }

    std::vector<std::string> received;
    std::vector<std::string> sources;
    int errors = 0;
};

// A socket bound to a port of 127.0.0.1 and receiving on the player's
// thread, the input's sender and the sender of the marker that closes each
// input; made by the first input and kept for the process, as a thread
// that receives takes a tenth of a second to stop.
struct Fixture {
    explicit Fixture(coreplayer::CorePlayer& player) : player(player)
    {
        socket = vyr::PlatformDatagramSocket::create(player, kPendingLimit);
        socket->setOwner(&recorder);
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_DGRAM;
        hints.ai_flags = AI_NUMERICHOST;
        addrinfo* list = nullptr;
        require(getaddrinfo("127.0.0.1", "0", &hints, &list) == 0);
        require(socket->bind(list));
        freeaddrinfo(list);
        std::string text;
        int32_t family = 0;
        require(socket->localAddress(text, port, family) && port != 0);
        socket->startReceiving();
        sender = boundSender(senderText);
        markerSender = boundSender(markerText);
    }

    // A socket on a port of 127.0.0.1, named as the receiver tells sources.
    static int boundSender(std::string& name)
    {
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in any{};
        any.sin_family = AF_INET;
        any.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        require(fd != -1 && ::bind(fd, reinterpret_cast<sockaddr*>(&any), sizeof any) == 0);
        socklen_t length = sizeof any;
        require(getsockname(fd, reinterpret_cast<sockaddr*>(&any), &length) == 0);
        name = "127.0.0.1:" + std::to_string(ntohs(any.sin_port));
        return fd;
    }

    void send(int from, const std::string& bytes) const
    {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(uint16_t(port));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        require(::sendto(from, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to) ==
                ssize_t(bytes.size()));
    }

    // Bytes the kernel holds for the socket, not yet read by its thread.
    int queued() const
    {
        int bytes = 0;
        require(ioctl(socket->descriptor(), FIONREAD, &bytes) == 0);
        return bytes;
    }

    // Delivers what was posted until the condition holds.
    template <typename Condition>
    void deliverUntil(Condition condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
        for (;;) {
            require(socket->pendingBytes() >= 0 && socket->pendingBytes() <= int64_t(kPendingLimit));
            player.serviceAsync(0);
            if (condition())
                return;
            require(std::chrono::steady_clock::now() < deadline);
        }
    }

    // Sends the datagrams and checks what reaches the owner.
    void exchange(const std::vector<std::string>& sent)
    {
        recorder.received.clear();
        recorder.sources.clear();
        for (const std::string& datagram : sent)
            send(sender, datagram);
        // All read and delivered, then the marker from its own sender:
        // whatever the thread still held goes before it.
        deliverUntil([&] { return queued() == 0 && socket->pendingBytes() == 0; });
        send(markerSender, "marker");
        deliverUntil([&] { return !recorder.sources.empty() && recorder.sources.back() == markerText; });
        require(socket->pendingBytes() == 0);
        require(recorder.errors == 0);
        recorder.received.pop_back();
        recorder.sources.pop_back();
        size_t next = 0;
        for (size_t i = 0; i < recorder.received.size(); ++i) {
            require(!recorder.received[i].empty());
            require(recorder.sources[i] == senderText);
            while (next < sent.size() && sent[next] != recorder.received[i])
                ++next;
            require(next < sent.size());
            ++next;
        }
    }

    coreplayer::CorePlayer& player;
    vyr::PlatformDatagramSocket* socket = nullptr;
    Recorder recorder;
    int32_t port = 0;
    int sender = -1;
    std::string senderText;
    int markerSender = -1;
    std::string markerText;
};

} // namespace

// The player lives as long as the process, and its collector's pages,
// which hold its pointers, are not scanned for leaks: a leak check would
// name the player's own records. What the socket posts is counted back to
// none after each input instead.
extern "C" int __lsan_is_turned_off() { return 1; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::string> sent;
    for (size_t at = 0; at + 2 <= size;) {
        const size_t length =
            std::min({size_t(data[at]) | size_t(data[at + 1]) << 8, size - at - 2, kLargestDatagram});
        sent.emplace_back(reinterpret_cast<const char*>(data + at + 2), length);
        at += 2 + length;
    }
    coreplayer::startFuzzHeapOnce();
    TVgc::HeapEntryFrame entry;
    static TVgc::GC* gc = new TVgc::GC(TVgc::GCHeap::instance(), TVgc::CollectorSettings());
    TVgc::GCThreadScope scope(gc);
    static coreplayer::FuzzPlayerGlobals* globals = new coreplayer::FuzzPlayerGlobals();
    static Fixture* fixture = new Fixture(*globals->createPlatformPlayer(gc));
    fixture->exchange(sent);
    return 0;
}
