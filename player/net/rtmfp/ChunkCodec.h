#pragma once

// The payloads of every chunk the library sends or understands, read into
// views of the packet (nothing is copied or allocated) and written back.
// A reader refuses a payload whose counted fields run past its end, and
// leaves its output unspecified then. Session ids are the 4 bytes as they
// travel, read as a little-endian word.

#include <cstdint>

namespace coreplayer::rtmfp {

class ByteBuffer;
class PacketBuffer;
class SocketAddress;

enum ChunkType : uint8_t {
    kChunkPing = 0x01,
    kChunkCloseRequest = 0x0C,
    kChunkForwardedHello = 0x0F,
    kChunkUserData = 0x10,
    kChunkNextUserData = 0x11,
    kChunkBufferProbe = 0x18,
    kChunkInitiatorHello = 0x30,
    kChunkInitiatorKeying = 0x38,
    kChunkPingReply = 0x41,
    kChunkCloseAcknowledgement = 0x4C,
    kChunkAckBitmap = 0x50,
    kChunkAckRanges = 0x51,
    kChunkFlowException = 0x5E,
    kChunkResponderHello = 0x70,
    kChunkRedirect = 0x71,
    kChunkResponderKeying = 0x78,
    kChunkCookieChange = 0x79,
};

struct ByteView {
    const uint8_t* data = nullptr;
    uint32_t length = 0;
};

struct InitiatorHello {
    ByteView discriminator;
    ByteView tag;
};

struct ForwardedHello {
    ByteView discriminator;
    // The reply address in its wire form, checked.
    ByteView address;
    ByteView tag;
};

struct ResponderHello {
    ByteView tag;
    ByteView cookie;
    ByteView certificate;
};

// The addresses stay in their wire form: every entry is checked by the
// reader, and walked with nextRedirectAddress.
struct Redirect {
    ByteView tag;
    ByteView addresses;
};

struct CookieChange {
    ByteView oldCookie;
    ByteView newCookie;
};

struct InitiatorKeying {
    uint32_t initiatorSessionId = 0;
    ByteView cookie;
    ByteView certificate;
    ByteView component;
    ByteView signature;
};

struct ResponderKeying {
    uint32_t responderSessionId = 0;
    ByteView component;
    ByteView signature;
};

// 0x10 (with the flow, sequence and forward offset) or 0x11 (which takes
// them from the chunk before it).
struct UserData {
    enum Flags : uint8_t {
        kOptions = 0x80,
        kFragmentMask = 0x30,
        kWhole = 0x00,
        kFirst = 0x10,
        kLast = 0x20,
        kMiddle = 0x30,
        kAbandoned = 0x02,
        kFinal = 0x01,
    };
    uint8_t flags = 0;
    uint64_t flowId = 0;
    uint64_t sequence = 0;
    uint64_t forwardOffset = 0;
    // The option list with its ending marker; empty without kOptions.
    ByteView options;
    ByteView data;
};

// The acknowledgement forms; received ranges are walked with
// nextAckRange.
struct Acknowledgement {
    uint64_t flowId = 0;
    uint64_t bufferBlocks = 0;
    uint64_t cumulative = 0;
    ByteView rest;
};

struct FlowException {
    uint64_t flowId = 0;
    uint64_t code = 0;
};

uint32_t readSessionId(const uint8_t* bytes);
void writeSessionId(uint32_t id, uint8_t* bytes);

bool readInitiatorHello(const uint8_t* payload, uint32_t length, InitiatorHello* out);
bool writeInitiatorHello(const InitiatorHello& hello, ByteBuffer* out);
bool readForwardedHello(const uint8_t* payload, uint32_t length, ForwardedHello* out);
bool writeForwardedHello(const ByteView& discriminator, const SocketAddress& reply, const ByteView& tag,
                         ByteBuffer* out);
bool readResponderHello(const uint8_t* payload, uint32_t length, ResponderHello* out);
bool writeResponderHello(const ResponderHello& hello, ByteBuffer* out);
bool readRedirect(const uint8_t* payload, uint32_t length, Redirect* out);
// Reads one entry of a checked list and moves past it; false at the end.
// The address made has origin 0: only the family bit of the flags counts.
bool nextRedirectAddress(ByteView* addresses, SocketAddress* address);
bool writeRedirect(const ByteView& tag, const SocketAddress* const* addresses, uint32_t count, ByteBuffer* out);
bool readCookieChange(const uint8_t* payload, uint32_t length, CookieChange* out);
bool writeCookieChange(const CookieChange& change, ByteBuffer* out);
// A zero initiator session id is refused.
bool readInitiatorKeying(const uint8_t* payload, uint32_t length, InitiatorKeying* out);
bool writeInitiatorKeying(const InitiatorKeying& keying, ByteBuffer* out);
bool readResponderKeying(const uint8_t* payload, uint32_t length, ResponderKeying* out);
bool writeResponderKeying(const ResponderKeying& keying, ByteBuffer* out);

// A 0x11's fields after its flags; flowId, sequence and forwardOffset come
// from the chunk before.
bool readUserData(const uint8_t* payload, uint32_t length, UserData* out);
bool readNextUserData(const uint8_t* payload, uint32_t length, UserData* out);
// The chunk's fields before its data, into the packet being built.
bool writeUserDataHeader(const UserData& data, bool next, PacketBuffer* packet);
bool readAcknowledgement(const uint8_t* payload, uint32_t length, Acknowledgement* out);
// The next received range of a ranges acknowledgement, counted from the
// end of the one before (the cumulative acknowledgement at first); false
// at the end or for a malformed pair (malformed set then).
bool nextAckRange(ByteView* rest, uint64_t* previousEnd, uint64_t* first, uint64_t* last, bool* malformed);
bool writeAckRangesHeader(const Acknowledgement& ack, PacketBuffer* packet);
bool readBufferProbe(const uint8_t* payload, uint32_t length, uint64_t* flowId);
bool readFlowException(const uint8_t* payload, uint32_t length, FlowException* out);

// The length of an option list that ends with its marker, or 0 when the
// bytes hold no such list.
uint32_t optionListLength(const uint8_t* bytes, uint32_t length);

} // namespace coreplayer::rtmfp
