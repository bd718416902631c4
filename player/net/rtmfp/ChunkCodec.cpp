/*
 * Turns chunk payloads into views and back. The readers move a Cursor over the payload: counted
 * fields first, then an uncounted last field that takes what is left. Since the views point into
 * the payload, it must outlive them. Writers to a ByteBuffer go through writeWhole and leave it at
 * its old length on failure, while those to a PacketBuffer append directly and undo nothing
 * themselves. Redirect addresses and received ranges are stepped through one entry a call, with
 * the position kept in the caller's view.
 */
#include "player/net/rtmfp/ChunkCodec.h"

#include "player/net/rtmfp/PacketBuffer.h"
#include "player/net/rtmfp/base/ByteBuffer.h"
#include "player/net/rtmfp/base/SocketAddress.h"
#include "player/net/rtmfp/base/Vlu.h"

namespace coreplayer::rtmfp {
namespace {

constexpr uint32_t kSessionIdLength = 4;

// A reader's position in one payload.
struct Cursor {
    const uint8_t* at;
    const uint8_t* end;

    bool vlu(uint64_t* value)
    {
        // A result of 0 means the number could not be read, and the cursor then stays where it
        // was.
        const uint32_t used = decodeVlu(at, value, end);
        at += used;
        return used != 0;
    }
    bool counted(ByteView* view)
    {
        uint32_t count = 0;
        // The end goes in too, because nothing below tests the count again: the view and the
        // advance depend on this call refusing a count that runs past it. A count of 3 in one byte
        // moves the cursor by 4.
        const uint32_t used = decodeVluLength(at, &count, end);
        if (!used)
            return false;
        view->data = at + used;
        view->length = count;
        at += used + count;
        return true;
    }
    ByteView rest()
    {
        // Takes everything left, possibly nothing, so it has to be the last read of a payload.
        ByteView view{at, uint32_t(end - at)};
        at = end;
        return view;
    }
};

Cursor cursorOf(const uint8_t* payload, uint32_t length) { return {payload, payload + length}; }

bool appendCounted(const ByteView& view, ByteBuffer* out)
{
    return appendVlu(view.length, out) && out->appendBytes(view.data, view.length);
}

// Whether an address entry is whole: only the family bit of its flags
// decides its length.
uint32_t addressEntryLength(const uint8_t* at, const uint8_t* end)
{
    if (at >= end)
        return 0;
    // A first byte of 0x81 asks for 19 bytes, so with 18 left the result is 0; a first byte of
    // 0x01 needs only 7.
    const uint32_t length = (at[0] & 0x80) ? 19 : 7;
    return uint32_t(end - at) >= length ? length : 0;
}

// The buffer keeps its old length when a write fails.
template <typename Write>
bool writeWhole(ByteBuffer* out, Write write)
{
    // A write is several appends, and a later one can fail after earlier ones went in. Cutting
    // back to this length keeps half a payload out of the buffer.
    const uint32_t before = out->length();
    if (write())
        return true;
    out->setLength(before);
    return false;
}

} // namespace

uint32_t readSessionId(const uint8_t* bytes)
{
    // Each byte is widened before its shift, since a plain byte becomes a signed int and shifting
    // a high one by 24 could reach the sign bit. Bytes 01 02 00 00 give 0x0201.
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

void writeSessionId(uint32_t id, uint8_t* bytes)
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = uint8_t(id >> (8 * i));
}

bool readInitiatorHello(const uint8_t* payload, uint32_t length, InitiatorHello* out)
{
    Cursor cursor = cursorOf(payload, length);
    if (!cursor.counted(&out->discriminator))
        return false;
    out->tag = cursor.rest();
    return true;
}

bool writeInitiatorHello(const InitiatorHello& hello, ByteBuffer* out)
{
    return writeWhole(out, [&] {
        return appendCounted(hello.discriminator, out) && out->appendBytes(hello.tag.data, hello.tag.length);
    });
}

bool readForwardedHello(const uint8_t* payload, uint32_t length, ForwardedHello* out)
{
    Cursor cursor = cursorOf(payload, length);
    if (!cursor.counted(&out->discriminator))
        return false;
    const uint32_t entry = addressEntryLength(cursor.at, cursor.end);
    // The address has no count before it, so its own flags byte must tell where the tag begins.
    if (!entry)
        return false;
    out->address = {cursor.at, entry};
    cursor.at += entry;
    out->tag = cursor.rest();
    return true;
}

bool writeForwardedHello(const ByteView& discriminator, const SocketAddress& reply, const ByteView& tag,
                         ByteBuffer* out)
{
    uint8_t wire[SocketAddress::kMaxWireLength];
    const uint32_t wireLength = reply.toWire(wire);
    return writeWhole(out, [&] {
        return appendCounted(discriminator, out) && out->appendBytes(wire, wireLength) &&
               out->appendBytes(tag.data, tag.length);
    });
}

bool readResponderHello(const uint8_t* payload, uint32_t length, ResponderHello* out)
{
    Cursor cursor = cursorOf(payload, length);
    if (!cursor.counted(&out->tag) || !cursor.counted(&out->cookie))
        return false;
    out->certificate = cursor.rest();
    return true;
}

bool writeResponderHello(const ResponderHello& hello, ByteBuffer* out)
{
    return writeWhole(out, [&] {
        return appendCounted(hello.tag, out) && appendCounted(hello.cookie, out) &&
               out->appendBytes(hello.certificate.data, hello.certificate.length);
    });
}

bool readRedirect(const uint8_t* payload, uint32_t length, Redirect* out)
{
    Cursor cursor = cursorOf(payload, length);
    if (!cursor.counted(&out->tag))
        return false;
    // The view is taken before the loop moves the cursor. The loop then only proves that whole
    // entries fill it to the end; a redirect without addresses passes.
    out->addresses = {cursor.at, uint32_t(cursor.end - cursor.at)};
    while (cursor.at < cursor.end) {
        const uint32_t entry = addressEntryLength(cursor.at, cursor.end);
        if (!entry)
            return false;
        cursor.at += entry;
    }
    return true;
}

bool nextRedirectAddress(ByteView* addresses, SocketAddress* address)
{
    const uint8_t* end = addresses->data + addresses->length;
    const uint32_t entry = addressEntryLength(addresses->data, end);
    // On failure the view is not moved. A false result covers both the end of the list and an
    // entry fromWire refuses, so a caller that must tell them apart can look at the remaining
    // length.
    if (!entry || !address->fromWire(addresses->data, end))
        return false;
    address->setOrigin(0);
    // A view of 26 bytes whose first entry takes 7 is left with 19.
    addresses->data += entry;
    addresses->length -= entry;
    return true;
}

bool writeRedirect(const ByteView& tag, const SocketAddress* const* addresses, uint32_t count, ByteBuffer* out)
{
    return writeWhole(out, [&] {
        if (!appendCounted(tag, out))
            return false;
        for (uint32_t i = 0; i < count; ++i) {
            uint8_t wire[SocketAddress::kMaxWireLength];
            // toWire fills the array while the arguments are evaluated, so the bytes are there
            // before appendBytes runs.
            if (!out->appendBytes(wire, addresses[i]->toWire(wire)))
                return false;
        }
        return true;
    });
}

bool readCookieChange(const uint8_t* payload, uint32_t length, CookieChange* out)
{
    Cursor cursor = cursorOf(payload, length);
    if (!cursor.counted(&out->oldCookie))
        return false;
    out->newCookie = cursor.rest();
    return true;
}

bool writeCookieChange(const CookieChange& change, ByteBuffer* out)
{
    return writeWhole(out, [&] {
        return appendCounted(change.oldCookie, out) &&
               out->appendBytes(change.newCookie.data, change.newCookie.length);
    });
}

bool readInitiatorKeying(const uint8_t* payload, uint32_t length, InitiatorKeying* out)
{
    // An id alone is refused, as at least one count must follow it. This also keeps the 4-byte
    // read and the subtraction below in range.
    if (length <= kSessionIdLength)
        return false;
    out->initiatorSessionId = readSessionId(payload);
    if (out->initiatorSessionId == 0)
        return false;
    Cursor cursor = cursorOf(payload + kSessionIdLength, length - kSessionIdLength);
    // The fields must be read in the order writeInitiatorKeying appends them, as nothing in the
    // payload names them.
    if (!cursor.counted(&out->cookie) || !cursor.counted(&out->certificate) || !cursor.counted(&out->component))
        return false;
    out->signature = cursor.rest();
    return true;
}

bool writeInitiatorKeying(const InitiatorKeying& keying, ByteBuffer* out)
{
    uint8_t id[kSessionIdLength];
    writeSessionId(keying.initiatorSessionId, id);
    return writeWhole(out, [&] {
        return out->appendBytes(id, kSessionIdLength) && appendCounted(keying.cookie, out) &&
               appendCounted(keying.certificate, out) && appendCounted(keying.component, out) &&
               out->appendBytes(keying.signature.data, keying.signature.length);
    });
}

bool readResponderKeying(const uint8_t* payload, uint32_t length, ResponderKeying* out)
{
    if (length <= kSessionIdLength)
        return false;
    // A zero id is passed on here, not refused as in readInitiatorKeying.
    out->responderSessionId = readSessionId(payload);
    Cursor cursor = cursorOf(payload + kSessionIdLength, length - kSessionIdLength);
    if (!cursor.counted(&out->component))
        return false;
    out->signature = cursor.rest();
    return true;
}

bool writeResponderKeying(const ResponderKeying& keying, ByteBuffer* out)
{
    uint8_t id[kSessionIdLength];
    writeSessionId(keying.responderSessionId, id);
    return writeWhole(out, [&] {
        return out->appendBytes(id, kSessionIdLength) && appendCounted(keying.component, out) &&
               out->appendBytes(keying.signature.data, keying.signature.length);
    });
}

uint32_t optionListLength(const uint8_t* bytes, uint32_t length)
{
    Cursor cursor = cursorOf(bytes, length);
    for (;;) {
        // The marker is an option with a count of 0. For bytes 02 0A 01 00 the first option takes
        // three bytes and the marker one, giving 4. Each round uses at least one byte, so a list
        // without a marker runs out and gives 0.
        ByteView option;
        if (!cursor.counted(&option))
            return 0;
        if (option.length == 0)
            return uint32_t(cursor.at - bytes);
    }
}

namespace {

// The flags, the option list when flagged, and the data after it.
bool readUserDataBody(Cursor& cursor, UserData* out)
{
    if (out->flags & UserData::kOptions) {
        const uint32_t options = optionListLength(cursor.at, uint32_t(cursor.end - cursor.at));
        if (!options)
            return false;
        out->options = {cursor.at, options};
        cursor.at += options;
    } else {
        // The record may still hold the chunk before, whose options must not carry over to this
        // one.
        out->options = {};
    }
    out->data = cursor.rest();
    return true;
}

} // namespace

bool readUserData(const uint8_t* payload, uint32_t length, UserData* out)
{
    if (length < 1)
        return false;
    out->flags = payload[0];
    Cursor cursor = cursorOf(payload + 1, length - 1);
    return cursor.vlu(&out->flowId) && cursor.vlu(&out->sequence) && cursor.vlu(&out->forwardOffset) &&
           readUserDataBody(cursor, out);
}

bool readNextUserData(const uint8_t* payload, uint32_t length, UserData* out)
{
    if (length < 1)
        return false;
    // flowId, sequence and forwardOffset are left as they are, so the caller has to set them for
    // this chunk, including any step in the sequence.
    out->flags = payload[0];
    Cursor cursor = cursorOf(payload + 1, length - 1);
    return readUserDataBody(cursor, out);
}

bool writeUserDataHeader(const UserData& data, bool next, PacketBuffer* packet)
{
    // The options flag follows the list actually given, not the caller's flag, so a reader looks
    // for a list exactly when one was written. Flags 0x90 without options go out as 0x10.
    const uint8_t flags = data.options.length ? uint8_t(data.flags | UserData::kOptions)
                                              : uint8_t(data.flags & ~UserData::kOptions);
    if (!packet->appendToChunk(&flags, 1))
        return false;
    if (!next && !(packet->appendVluToChunk(data.flowId) && packet->appendVluToChunk(data.sequence) &&
                   packet->appendVluToChunk(data.forwardOffset)))
        return false;
    return packet->appendToChunk(data.options.data, data.options.length);
}

bool readAcknowledgement(const uint8_t* payload, uint32_t length, Acknowledgement* out)
{
    Cursor cursor = cursorOf(payload, length);
    if (!cursor.vlu(&out->flowId) || !cursor.vlu(&out->bufferBlocks) || !cursor.vlu(&out->cumulative))
        return false;
    // What follows the three common fields is not checked here; for received ranges, nextAckRange
    // finds malformed pairs as it goes.
    out->rest = cursor.rest();
    return true;
}

bool nextAckRange(ByteView* rest, uint64_t* previousEnd, uint64_t* first, uint64_t* last, bool* malformed)
{
    *malformed = false;
    if (rest->length == 0)
        return false;
    // Both numbers are one less than the counts they stand for: after an end of 10, holes 0 and
    // received 2 give the range 12 to 14, with only 11 missing.
    Cursor cursor = cursorOf(rest->data, rest->length);
    uint64_t holes = 0, received = 0;
    if (!cursor.vlu(&holes) || !cursor.vlu(&received)) {
        *malformed = true;
        return false;
    }
    // The range must lie wholly above the one before, within 64 bits.
    const uint64_t start = *previousEnd + holes + 2;
    if (start < *previousEnd || start + received < start) {
        *malformed = true;
        return false;
    }
    *first = start;
    *last = start + received;
    *previousEnd = *last;
    // The length is reduced first because the bytes used are measured from the old data pointer.
    rest->length -= uint32_t(cursor.at - rest->data);
    rest->data = cursor.at;
    return true;
}

bool writeAckRangesHeader(const Acknowledgement& ack, PacketBuffer* packet)
{
    // Only the fields before the ranges are written; the pairs are the caller's to append.
    return packet->appendVluToChunk(ack.flowId) && packet->appendVluToChunk(ack.bufferBlocks) &&
           packet->appendVluToChunk(ack.cumulative);
}

bool readBufferProbe(const uint8_t* payload, uint32_t length, uint64_t* flowId)
{
    Cursor cursor = cursorOf(payload, length);
    return cursor.vlu(flowId);
}

bool readFlowException(const uint8_t* payload, uint32_t length, FlowException* out)
{
    Cursor cursor = cursorOf(payload, length);
    // Bytes after the code are ignored, as they are after the flow id in readBufferProbe.
    return cursor.vlu(&out->flowId) && cursor.vlu(&out->code);
}

} // namespace coreplayer::rtmfp
