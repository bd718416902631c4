// Feeds arbitrary bytes, as a decrypted packet, to the peer-to-peer
// library's packet reader and to the reader of each chunk it finds. Beyond
// memory safety: every view a reader gives lies inside its chunk, every
// chunk inside the packet, and a start-up chunk written back from what was
// read reads the same again.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "player/net/rtmfp/ChunkCodec.h"
#include "player/net/rtmfp/PacketBuffer.h"
#include "player/net/rtmfp/base/ByteBuffer.h"
#include "player/net/rtmfp/base/SocketAddress.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/HeapSettings.h"

namespace {

using namespace coreplayer::rtmfp;

// Traps rather than using assert, so a broken promise stops the run as a crash even in a build
// with NDEBUG.
void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// An empty view passes whatever its pointer, since a reader may leave one unset. Otherwise both
// ends must lie within the chunk, and a view ending exactly at start + length is allowed.
void requireInside(const ByteView& view, const uint8_t* start, uint32_t length)
{
    require(view.length == 0 || (view.data >= start && view.data + view.length <= start + length));
}

// Compares bytes, not pointers, because one view points into the packet and the other into the
// rewritten buffer. The length test keeps memcmp from being given the null pointer of an empty
// view.
bool sameView(const ByteView& a, const ByteView& b)
{
    return a.length == b.length && (a.length == 0 || std::memcmp(a.data, b.data, a.length) == 0);
}

void checkStartupChunk(const PacketBuffer::Chunk& chunk)
{
    const uint8_t* p = chunk.payload;
    const uint32_t n = chunk.length;
    // Declared outside the switch so that it outlives the views each case's back holds into its
    // bytes.
    ByteBuffer again;
    switch (chunk.type) {
    case kChunkInitiatorHello: {
        InitiatorHello hello, back;
        if (!readInitiatorHello(p, n, &hello))
            return;
        requireInside(hello.discriminator, p, n);
        requireInside(hello.tag, p, n);
        require(writeInitiatorHello(hello, &again) && readInitiatorHello(again.data(), again.length(), &back));
        require(sameView(hello.discriminator, back.discriminator) && sameView(hello.tag, back.tag));
        return;
    }
    case kChunkResponderHello: {
        ResponderHello hello, back;
        if (!readResponderHello(p, n, &hello))
            return;
        requireInside(hello.cookie, p, n);
        requireInside(hello.certificate, p, n);
        require(writeResponderHello(hello, &again) && readResponderHello(again.data(), again.length(), &back));
        require(sameView(hello.tag, back.tag) && sameView(hello.cookie, back.cookie) &&
                sameView(hello.certificate, back.certificate));
        return;
    }
    case kChunkRedirect: {
        Redirect redirect;
        if (!readRedirect(p, n, &redirect))
            return;
        SocketAddress address;
        uint32_t walked = 0;
        // Each step takes one address off the front of redirect.addresses, so the view itself is
        // the cursor.
        while (nextRedirectAddress(&redirect.addresses, &address))
            ++walked;
        // Once readRedirect has accepted the chunk, the walk must use up the whole list; a cut-off
        // address at the end would leave bytes here.
        require(redirect.addresses.length == 0);
        // The shortest address takes 7 bytes: flags, four for IPv4 and two for the port. A 20-byte
        // payload can therefore give at most 2.
        require(walked <= n / 7);
        return;
    }
    case kChunkInitiatorKeying: {
        InitiatorKeying keying, back;
        if (!readInitiatorKeying(p, n, &keying))
            return;
        // A reader that accepts the chunk must already have refused a session id of zero.
        require(keying.initiatorSessionId != 0);
        requireInside(keying.component, p, n);
        requireInside(keying.signature, p, n);
        require(writeInitiatorKeying(keying, &again) && readInitiatorKeying(again.data(), again.length(), &back));
        require(back.initiatorSessionId == keying.initiatorSessionId && sameView(keying.cookie, back.cookie) &&
                sameView(keying.certificate, back.certificate) && sameView(keying.component, back.component) &&
                sameView(keying.signature, back.signature));
        return;
    }
    case kChunkResponderKeying: {
        ResponderKeying keying;
        if (readResponderKeying(p, n, &keying))
            requireInside(keying.signature, p, n);
        return;
    }
    case kChunkCookieChange: {
        CookieChange change;
        if (readCookieChange(p, n, &change))
            requireInside(change.newCookie, p, n);
        return;
    }
    case kChunkForwardedHello: {
        ForwardedHello hello;
        if (readForwardedHello(p, n, &hello)) {
            requireInside(hello.address, p, n);
            // Seven bytes is an IPv4 address with its flags and port, nineteen an IPv6 one.
            require(hello.address.length == 7 || hello.address.length == 19);
        }
        return;
    }
    default:
        return;
    }
}

void checkSessionChunk(const PacketBuffer::Chunk& chunk)
{
    const uint8_t* p = chunk.payload;
    const uint32_t n = chunk.length;
    switch (chunk.type) {
    case kChunkUserData:
    case kChunkNextUserData: {
        UserData data;
        const bool read = chunk.type == kChunkUserData ? readUserData(p, n, &data) : readNextUserData(p, n, &data);
        if (read) {
            requireInside(data.options, p, n);
            requireInside(data.data, p, n);
            // Measured again from its first byte, the option list must end exactly where the view
            // does. An absent list is not measured.
            require(!data.options.length || optionListLength(data.options.data, data.options.length) ==
                                                data.options.length);
        }
        return;
    }
    case kChunkAckRanges:
    case kChunkAckBitmap: {
        Acknowledgement ack;
        if (!readAcknowledgement(p, n, &ack))
            return;
        // nextAckRange moves previous on itself, so before keeps a separate copy of the last
        // acknowledged number to check against.
        uint64_t previous = ack.cumulative, first = 0, last = 0, before = previous;
        bool malformed = false;
        while (nextAckRange(&ack.rest, &previous, &first, &last, &malformed)) {
            // Ranges must rise without overlapping. With a cumulative value of 10, a range 12 to
            // 15 passes, and the next must then start at 16 or later.
            require(first > before && last >= first);
            before = last;
        }
        // The walk has moved rest forward, so this checks that the cursor never left the chunk.
        // The malformed flag is not asserted, as arbitrary input may well hold a broken range.
        requireInside(ack.rest, p, n);
        return;
    }
    default:
        return;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The static initialiser starts the heap once per process, on the first input, before the
    // packet buffer below is constructed.
    static const bool heap = (TVgc::GCHeap::init(TVgc::HeapSettings{}), true);
    (void)heap;
    // Kept between inputs, so bytes past the current size may be left from an earlier, longer one.
    // A sanitizer would not notice a read of those, which is why the bounds are checked
    // explicitly.
    static PacketBuffer packet;
    // Guards the copy below; an input of exactly kCapacity bytes still fits.
    if (size > PacketBuffer::kCapacity)
        return 0;
    std::memcpy(packet.receiveArea(), data, size);
    if (!packet.readHeader(uint32_t(size)))
        return 0;
    const uint8_t* start = packet.receiveArea();
    PacketBuffer::Chunk chunk;
    while (packet.nextChunk(&chunk) == PacketBuffer::Read::kChunk) {
        // At least one byte must come before any payload. In a 10-byte packet, a payload at offset
        // 4 may be 6 bytes long but not 7.
        require(chunk.payload >= start + 1 && chunk.payload + chunk.length <= start + size);
        // Both checkers see every chunk, but their switches share no type, so at most one of them
        // acts on it.
        checkStartupChunk(chunk);
        checkSessionChunk(chunk);
    }
    return 0;
}
