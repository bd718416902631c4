// Packets and chunks: every chunk of the catalogue written and read back
// through a whole packet, the header's fields and the chunk area's limits,
// the malformed forms each reader refuses, and the endings a packet may
// have (padding, an exact end, a damaged chunk whose type is still told).

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "player/net/rtmfp/ChunkCodec.h"
#include "player/net/rtmfp/PacketBuffer.h"
#include "player/net/rtmfp/base/ByteBuffer.h"
#include "player/net/rtmfp/base/SocketAddress.h"
#include "tests/player/net/rtmfp/RtmfpTestHost.h"
#include "tests/player/net/rtmfp/base/CryptoTestBytes.h"
#include "tests/vm/gc/HeapFixture.h"

namespace coreplayer::rtmfp {
namespace {

// A view borrows its bytes. A temporary, as in viewOf(Bytes{0x01}), lives until the end of the
// full expression, which is long enough for the write call it is passed to but not for a view kept
// in a variable.
ByteView viewOf(const Bytes& bytes) { return {bytes.data(), uint32_t(bytes.size())}; }
Bytes bytesOf(const ByteView& view) { return Bytes(view.data, view.data + view.length); }
Bytes bytesOf(const ByteBuffer& buffer) { return Bytes(buffer.data(), buffer.data() + buffer.length()); }

class PacketFormatTest : public TVgc::HeapFixture {
protected:
    // The packet as a receiver gets it after decryption.
    static void receive(PacketBuffer& packet, const Bytes& plain)
    {
        std::memcpy(packet.receiveArea(), plain.data(), plain.size());
        // A failed ASSERT leaves only this helper, so the calling test goes on after it.
        ASSERT_TRUE(packet.readHeader(uint32_t(plain.size())));
    }

    // One chunk of the payload in a session packet, built, finished and
    // read back; the payload read.
    static Bytes throughPacket(uint8_t type, const Bytes& payload)
    {
        // EXPECT is used throughout because ASSERT needs a function that returns void, and this
        // one returns the payload.
        PacketBuffer packet;
        packet.beginPacket(PacketBuffer::kSessionChunkArea, false);
        EXPECT_TRUE(packet.beginChunk(type));
        EXPECT_TRUE(packet.appendToChunk(payload.data(), uint32_t(payload.size())));
        uint8_t* plain = nullptr;
        uint32_t length = 0;
        EXPECT_TRUE(packet.finishHeader(0x1234, 0, &plain, &length));
        const Bytes bytes(plain, plain + length);
        // A second buffer does the reading, so nothing the writer remembers can stand in for what
        // is in the bytes.
        PacketBuffer reader;
        receive(reader, bytes);
        PacketBuffer::Chunk chunk;
        EXPECT_EQ(reader.nextChunk(&chunk), PacketBuffer::Read::kChunk);
        EXPECT_EQ(chunk.type, type);
        const Bytes read(chunk.payload, chunk.payload + chunk.length);
        EXPECT_EQ(reader.nextChunk(&chunk), PacketBuffer::Read::kEnd);
        EXPECT_TRUE(reader.endedCleanly());
        return read;
    }

    // The sizes are chosen for their counts: the 64 bytes of cookie fit a one-byte count, while
    // the 200 of component need two, 81 48, as 1 * 128 + 72 = 200.
    Bytes tag = countingBytes(16);
    Bytes discriminator = bytesFromHex("0f0102030405");
    Bytes cookie = Bytes(64, 0xC0);
    Bytes certificate = bytesFromHex("0a0a0b0c0d");
    Bytes component = Bytes(200, 0x5A);
};

TEST_F(PacketFormatTest, StartupChunksReadBackWhatWasWritten)
{
    ByteBuffer hello;
    ASSERT_TRUE(writeInitiatorHello({viewOf(discriminator), viewOf(tag)}, &hello));
    // The leading 06 counts the discriminator. The tag has no count, since it runs to the end of
    // the chunk.
    EXPECT_EQ(bytesOf(hello), bytesFromHex("060f0102030405000102030405060708090a0b0c0d0e0f"));
    InitiatorHello helloRead;
    ASSERT_TRUE(readInitiatorHello(hello.data(), hello.length(), &helloRead));
    EXPECT_EQ(bytesOf(helloRead.discriminator), discriminator);
    EXPECT_EQ(bytesOf(helloRead.tag), tag);

    ByteBuffer answer;
    ASSERT_TRUE(writeResponderHello({viewOf(tag), viewOf(cookie), viewOf(certificate)}, &answer));
    ResponderHello answerRead;
    const Bytes answerBytes = throughPacket(kChunkResponderHello, bytesOf(answer));
    ASSERT_TRUE(readResponderHello(answerBytes.data(), uint32_t(answerBytes.size()), &answerRead));
    EXPECT_EQ(bytesOf(answerRead.tag), tag);
    EXPECT_EQ(bytesOf(answerRead.cookie), cookie);
    EXPECT_EQ(bytesOf(answerRead.certificate), certificate);

    ByteBuffer keying;
    ASSERT_TRUE(writeInitiatorKeying({0x04030201, viewOf(cookie), viewOf(certificate), viewOf(component),
                                      viewOf(Bytes{0x01})},
                                     &keying));
    // The id goes out low byte first, unlike the timestamps of the packet header. The fifth byte,
    // 40, is already the count of the 64-byte cookie.
    EXPECT_EQ(Bytes(keying.data(), keying.data() + 5), bytesFromHex("0102030440")) << "the id as it travels";
    // The signature comes last and takes whatever is left, so it ends the payload.
    EXPECT_EQ(keying.data()[keying.length() - 1], 0x01);
    const Bytes keyingBytes = throughPacket(kChunkInitiatorKeying, bytesOf(keying));
    InitiatorKeying keyingRead;
    ASSERT_TRUE(readInitiatorKeying(keyingBytes.data(), uint32_t(keyingBytes.size()), &keyingRead));
    EXPECT_EQ(keyingRead.initiatorSessionId, 0x04030201u);
    EXPECT_EQ(bytesOf(keyingRead.cookie), cookie);
    EXPECT_EQ(bytesOf(keyingRead.certificate), certificate);
    EXPECT_EQ(bytesOf(keyingRead.component), component) << "a two-byte count";
    EXPECT_EQ(bytesOf(keyingRead.signature), Bytes{0x01});

    ByteBuffer reply;
    ASSERT_TRUE(writeResponderKeying({7, viewOf(component), viewOf(Bytes{0x01})}, &reply));
    ResponderKeying replyRead;
    ASSERT_TRUE(readResponderKeying(reply.data(), reply.length(), &replyRead));
    EXPECT_EQ(replyRead.responderSessionId, 7u);
    EXPECT_EQ(bytesOf(replyRead.component), component);
    EXPECT_EQ(bytesOf(replyRead.signature), Bytes{0x01});

    ByteBuffer change;
    // Filled with another byte than the old cookie, so that swapping the two fields would fail the
    // test.
    const Bytes newCookie(64, 0xC1);
    ASSERT_TRUE(writeCookieChange({viewOf(cookie), viewOf(newCookie)}, &change));
    CookieChange changeRead;
    ASSERT_TRUE(readCookieChange(change.data(), change.length(), &changeRead));
    EXPECT_EQ(bytesOf(changeRead.oldCookie), cookie);
    EXPECT_EQ(bytesOf(changeRead.newCookie), newCookie);
}

TEST_F(PacketFormatTest, RedirectsAndForwardedHellosCarryBothFamiliesOfAddress)
{
    SocketAddress v4, v6;
    ASSERT_TRUE(socketAddressOf("192.0.2.7", 1935, &v4));
    ASSERT_TRUE(socketAddressOf("2001:db8::9", 443, &v6));
    // The IPv4 address after the IPv6 one shows that the reader steps over the longer entry
    // correctly, and its repetition that duplicates and order are kept.
    const SocketAddress* list[] = {&v4, &v6, &v4};
    ByteBuffer redirect;
    ASSERT_TRUE(writeRedirect(viewOf(tag), list, 3, &redirect));
    // The 17 are a count byte and the 16 of the tag. An entry is a flags byte, the address and a
    // two-byte port: 1 + 4 + 2 = 7 for IPv4 and 1 + 16 + 2 = 19 for IPv6.
    EXPECT_EQ(redirect.length(), 17u + 7 + 19 + 7);
    Redirect read;
    ASSERT_TRUE(readRedirect(redirect.data(), redirect.length(), &read));
    EXPECT_EQ(bytesOf(read.tag), tag);
    std::vector<std::string> texts;
    SocketAddress address;
    // Each call takes one entry off the front of read.addresses, so the list can be walked only
    // once per read.
    while (nextRedirectAddress(&read.addresses, &address)) {
        char text[SocketAddress::kTextCapacity];
        address.toText(text, 0);
        texts.push_back(text);
        EXPECT_EQ(address.origin(), 0u);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"192.0.2.7:1935", "[2001:db8::9]:443", "192.0.2.7:1935"}));

    ByteBuffer empty;
    // A null list is allowed when the count is 0; the chunk then holds the tag alone.
    ASSERT_TRUE(writeRedirect(viewOf(tag), nullptr, 0, &empty));
    ASSERT_TRUE(readRedirect(empty.data(), empty.length(), &read));
    EXPECT_EQ(read.addresses.length, 0u);

    ByteBuffer forwarded;
    // Set only now, because the redirect entries above are expected to read back with origin 0.
    v6.setOrigin(2);
    ASSERT_TRUE(writeForwardedHello(viewOf(discriminator), v6, viewOf(tag), &forwarded));
    ForwardedHello forwardedRead;
    ASSERT_TRUE(readForwardedHello(forwarded.data(), forwarded.length(), &forwardedRead));
    EXPECT_EQ(bytesOf(forwardedRead.discriminator), discriminator);
    // The address carries no count of its own: the family bit in its first byte tells the reader
    // to take 19 bytes, and the tag is the rest.
    EXPECT_EQ(forwardedRead.address.length, 19u);
    // 0x80 marks IPv6 and the low bits hold the origin, so 0x80 | 2 = 0x82.
    EXPECT_EQ(forwardedRead.address.data[0], 0x82) << "origin bits as written";
    EXPECT_EQ(bytesOf(forwardedRead.tag), tag);
}

TEST_F(PacketFormatTest, SessionChunksReadBackWhatWasWritten)
{
    PacketBuffer packet;
    packet.beginPacket(PacketBuffer::kSessionChunkArea, false);
    // One option and the end of the list: count 03 covers type 00 and value aa bb, and the closing
    // 00 is the marker. The marker belongs to the options, both here and when they are read back.
    const Bytes options = bytesFromHex("0300aabb00");
    const Bytes data = bytesOfText("hello");
    UserData first;
    first.flags = UserData::kFirst;
    first.flowId = 3;
    // Above 127, so the number takes two bytes: 82 2c, as 2 * 128 + 44 = 300.
    first.sequence = 300;
    first.forwardOffset = 2;
    first.options = viewOf(options);
    ASSERT_TRUE(packet.beginChunk(kChunkUserData));
    // The header writer appends to the chunk that is open, so beginChunk has to come first and the
    // data after it.
    ASSERT_TRUE(writeUserDataHeader(first, false, &packet));
    ASSERT_TRUE(packet.appendToChunk(data.data(), uint32_t(data.size())));
    UserData last;
    last.flags = UserData::kLast | UserData::kFinal;
    ASSERT_TRUE(packet.beginChunk(kChunkNextUserData));
    // With true the short form is written, for a chunk that continues the user data before it; the
    // flow and sequence fields of last are left at their defaults.
    ASSERT_TRUE(writeUserDataHeader(last, true, &packet));
    ASSERT_TRUE(packet.appendToChunk(data.data(), 2));
    // 16383 is the largest value that fits two bytes of seven bits, ff 7f. The ranges are not part
    // of this header and are appended one field at a time below.
    Acknowledgement ack{5, 16383, 1000, {}};
    ASSERT_TRUE(packet.beginChunk(kChunkAckRanges));
    ASSERT_TRUE(writeAckRangesHeader(ack, &packet));
    // Two pairs of hole and run, each stored as its size less one: 0, 2 is a hole of 1 and a run
    // of 3, and 3, 0 is a hole of 4 and a run of 1.
    for (uint64_t field : {0, 2, 3, 0})
        ASSERT_TRUE(packet.appendVluToChunk(field));
    ASSERT_TRUE(packet.beginChunk(kChunkFlowException));
    ASSERT_TRUE(packet.appendVluToChunk(5));
    ASSERT_TRUE(packet.appendVluToChunk(0));
    ASSERT_TRUE(packet.beginChunk(kChunkBufferProbe));
    ASSERT_TRUE(packet.appendVluToChunk(200));
    ASSERT_TRUE(packet.beginChunk(kChunkCloseRequest));
    // The present flags are kept with an OR because the timestamp bit, 0x08, is among them. Echo
    // 0x04 and initiator 0x01 make 0x0D. This has to precede finishHeader, which lays out the
    // header from the flags.
    packet.setFlags(uint8_t(packet.flags() | PacketBuffer::kTimestampEcho | PacketBuffer::kInitiatorMode));
    uint8_t* plain = nullptr;
    uint32_t length = 0;
    ASSERT_TRUE(packet.finishHeader(0xBEEF, 0x0102, &plain, &length));
    // Flags, then the timestamp and its echo, both high byte first.
    EXPECT_EQ(Bytes(plain, plain + 5), bytesFromHex("0dbeef0102"));
    const Bytes bytes(plain, plain + length);

    PacketBuffer reader;
    receive(reader, bytes);
    EXPECT_EQ(reader.flags(), 0x0D);
    EXPECT_EQ(reader.timestamp(), 0xBEEF);
    EXPECT_EQ(reader.timestampEcho(), 0x0102);
    PacketBuffer::Chunk chunk;
    ASSERT_EQ(reader.nextChunk(&chunk), PacketBuffer::Read::kChunk);
    UserData dataRead;
    ASSERT_TRUE(readUserData(chunk.payload, chunk.length, &dataRead));
    // The writer was given kFirst alone. It adds kOptions itself when the options are not empty.
    EXPECT_EQ(dataRead.flags, UserData::kFirst | UserData::kOptions);
    EXPECT_EQ(dataRead.flowId, 3u);
    EXPECT_EQ(dataRead.sequence, 300u);
    EXPECT_EQ(dataRead.forwardOffset, 2u);
    EXPECT_EQ(bytesOf(dataRead.options), options);
    EXPECT_EQ(bytesOf(dataRead.data), data);
    ASSERT_EQ(reader.nextChunk(&chunk), PacketBuffer::Read::kChunk);
    ASSERT_TRUE(readNextUserData(chunk.payload, chunk.length, &dataRead));
    EXPECT_EQ(dataRead.flags, UserData::kLast | UserData::kFinal);
    // dataRead still held the options of the first chunk, so this shows that the reader clears
    // them.
    EXPECT_EQ(dataRead.options.length, 0u);
    EXPECT_EQ(bytesOf(dataRead.data), bytesOfText("he"));

    ASSERT_EQ(reader.nextChunk(&chunk), PacketBuffer::Read::kChunk);
    EXPECT_EQ(chunk.type, kChunkAckRanges);
    Acknowledgement ackRead;
    ASSERT_TRUE(readAcknowledgement(chunk.payload, chunk.length, &ackRead));
    EXPECT_EQ(ackRead.flowId, 5u);
    EXPECT_EQ(ackRead.bufferBlocks, 16383u);
    EXPECT_EQ(ackRead.cumulative, 1000u);
    // Ranges are relative: the first counts from the cumulative number, each later one from the
    // end of the range before it. nextAckRange carries that in previous, so the same variable must
    // go into each call.
    uint64_t previous = ackRead.cumulative, from = 0, to = 0;
    bool malformed = false;
    ASSERT_TRUE(nextAckRange(&ackRead.rest, &previous, &from, &to, &malformed));
    // from = 1000 + 0 + 2 = 1002 and to = 1002 + 2 = 1004. The next pair starts from 1004: 1004 +
    // 3 + 2 = 1009, with a run of one.
    EXPECT_EQ(from, 1002u) << "one hole: 1001";
    EXPECT_EQ(to, 1004u);
    ASSERT_TRUE(nextAckRange(&ackRead.rest, &previous, &from, &to, &malformed));
    EXPECT_EQ(from, 1009u) << "four holes: 1005 to 1008";
    EXPECT_EQ(to, 1009u);
    EXPECT_FALSE(nextAckRange(&ackRead.rest, &previous, &from, &to, &malformed));
    // A false return alone could mean damage as well as the end of the list; this flag separates
    // the two.
    EXPECT_FALSE(malformed);

    ASSERT_EQ(reader.nextChunk(&chunk), PacketBuffer::Read::kChunk);
    FlowException exception;
    ASSERT_TRUE(readFlowException(chunk.payload, chunk.length, &exception));
    EXPECT_EQ(exception.flowId, 5u);
    EXPECT_EQ(exception.code, 0u);
    ASSERT_EQ(reader.nextChunk(&chunk), PacketBuffer::Read::kChunk);
    uint64_t probed = 0;
    ASSERT_TRUE(readBufferProbe(chunk.payload, chunk.length, &probed));
    EXPECT_EQ(probed, 200u);
    ASSERT_EQ(reader.nextChunk(&chunk), PacketBuffer::Read::kChunk);
    EXPECT_EQ(chunk.type, kChunkCloseRequest);
    EXPECT_EQ(chunk.length, 0u) << "an empty chunk is a chunk";
    EXPECT_EQ(reader.nextChunk(&chunk), PacketBuffer::Read::kEnd);
}

TEST_F(PacketFormatTest, MalformedPayloadsAreRefused)
{
    // Seven bits a byte need at most ten bytes for 64 bits, and all eleven of these say that more
    // follows.
    const Bytes elevenByteCount = Bytes(11, 0xFF);
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas below must not capture anything.
        bool (*read)(const Bytes&);
        Bytes payload;
    };
    const auto keying = [](const Bytes& p) {
        InitiatorKeying out;
        return readInitiatorKeying(p.data(), uint32_t(p.size()), &out);
    };
    const auto redirect = [](const Bytes& p) {
        Redirect out;
        return readRedirect(p.data(), uint32_t(p.size()), &out);
    };
    const auto hello = [](const Bytes& p) {
        InitiatorHello out;
        return readInitiatorHello(p.data(), uint32_t(p.size()), &out);
    };
    const auto answer = [](const Bytes& p) {
        ResponderKeying out;
        return readResponderKeying(p.data(), uint32_t(p.size()), &out);
    };
    const auto forwarded = [](const Bytes& p) {
        ForwardedHello out;
        return readForwardedHello(p.data(), uint32_t(p.size()), &out);
    };
    const auto userData = [](const Bytes& p) {
        UserData out;
        return readUserData(p.data(), uint32_t(p.size()), &out);
    };
    // A one-byte tag, 01 00, then the IPv6 flag. The resize adds 17 zeros where an address and a
    // port take 16 + 2 = 18, leaving the entry one byte short.
    Bytes shortIPv6Redirect = joined(bytesFromHex("0100"), Bytes{0x80});
    shortIPv6Redirect.resize(shortIPv6Redirect.size() + 17);
    Bytes goodThenShort = bytesFromHex("0100020a000001079f");
    // The two bytes of tag are skipped, since the first string already has its own. A whole entry
    // in front must not make the reader accept the chunk.
    goodThenShort.insert(goodThenShort.end(), shortIPv6Redirect.begin() + 2, shortIPv6Redirect.end());
    Bytes wholeIPv6Redirect = shortIPv6Redirect;
    wholeIPv6Redirect.push_back(0);
    // Two of these traced: in 02000000 05 aabb the cookie claims 5 bytes and 2 are there. In 80 01
    // 02 03 02 0a00 the flag announces options, the next three bytes are flow, sequence and
    // forward offset, and the one option of 2 bytes is followed by no zero marker.
    const Case cases[] = {
        {"keying of 3 bytes", keying, bytesFromHex("010203")},
        {"keying of 4 bytes", keying, bytesFromHex("01020304")},
        {"keying with a zero session id", keying, bytesFromHex("00000000000000")},
        {"keying whose cookie runs past the end", keying, bytesFromHex("0200000005aabb")},
        {"responder keying of 4 bytes", answer, bytesFromHex("01000000")},
        {"IPv6 redirect entry of 17 bytes", redirect, shortIPv6Redirect},
        {"a good entry, then a short one: the whole chunk", redirect, goodThenShort},
        {"IPv4 redirect entry of 5 bytes", redirect, bytesFromHex("0100020a0000")},
        {"an eleven-byte count", hello, joined(elevenByteCount, Bytes{0x01})},
        {"a count that ends with the payload", hello, Bytes(3, 0x80)},
        {"forwarded hello without a whole address", forwarded, bytesFromHex("00800102")},
        {"user data whose option list never ends", userData, bytesFromHex("80010203020a00")},
        {"user data without flags", userData, {}},
    };
    for (const Case& test : cases)
        EXPECT_FALSE(test.read(test.payload)) << test.name;
    // The counterpart of the 17-byte case: one more byte is all that differs, so it is the length
    // that gets the short entry refused.
    EXPECT_TRUE(redirect(wholeIPv6Redirect)) << "18 bytes after the flags are an entry";
    EXPECT_TRUE(keying(bytesFromHex("0100000000000000"))) << "the smallest keying";
}

TEST_F(PacketFormatTest, HeadersAndEndingsAreReadAsTheFlagsSay)
{
    PacketBuffer packet;
    // Flag 0x08 announces a two-byte timestamp, so the header needs 1 + 2 = 3 bytes. The bytes
    // stay in place while readHeader is tried with growing lengths.
    std::memcpy(packet.receiveArea(), "\x08\x01\x02", 3);
    for (uint32_t length : {0u, 1u, 2u})
        EXPECT_FALSE(packet.readHeader(length)) << length << " bytes with a timestamp flagged";
    EXPECT_TRUE(packet.readHeader(3));
    // 0x0c flags both timestamp and echo, which takes 1 + 2 + 2 = 5 bytes.
    std::memcpy(packet.receiveArea(), "\x0c\x01\x02\x03", 4);
    EXPECT_FALSE(packet.readHeader(4)) << "an echo that is cut short";

    struct Ending {
        const char* name;
        Bytes chunks;
        PacketBuffer::Read last;
        // The type left in the chunk after the last read. Padding leaves its own byte there and a
        // damaged chunk its type, but when fewer than 3 bytes remain no header is read and the
        // 0x0C of the chunk before stays.
        uint8_t type;
        bool clean;
    };
    // Each case opens with 0c0000, a chunk of type 0x0C and length 0. In the damaged one, 10 0005
    // claims 5 bytes and a single one follows.
    const Ending endings[] = {
        {"padding of 0xFF", bytesFromHex("0c0000ffffffffff"), PacketBuffer::Read::kEnd, 0xFF, true},
        {"padding of zeros", bytesFromHex("0c00000000000000"), PacketBuffer::Read::kEnd, 0x00, true},
        {"an exact end", bytesFromHex("0c0000"), PacketBuffer::Read::kEnd, 0x0C, true},
        {"two bytes left", bytesFromHex("0c00000102"), PacketBuffer::Read::kEnd, 0x0C, true},
        {"a chunk that runs past the end", bytesFromHex("0c000010000501"), PacketBuffer::Read::kDamaged, 0x10, false},
    };
    for (const Ending& ending : endings) {
        // 0b is the start-up form with a timestamp, here 0001, so the chunks begin at the fourth
        // byte.
        Bytes bytes = joined(bytesFromHex("0b0001"), ending.chunks);
        std::memcpy(packet.receiveArea(), bytes.data(), bytes.size());
        ASSERT_TRUE(packet.readHeader(uint32_t(bytes.size()))) << ending.name;
        PacketBuffer::Chunk chunk;
        ASSERT_EQ(packet.nextChunk(&chunk), PacketBuffer::Read::kChunk) << ending.name;
        EXPECT_EQ(chunk.type, 0x0C);
        PacketBuffer::Read read;
        // The loop has no body because only the result that ends it and the type it leaves behind
        // are checked.
        while ((read = packet.nextChunk(&chunk)) == PacketBuffer::Read::kChunk) {
        }
        EXPECT_EQ(read, ending.last) << ending.name;
        EXPECT_EQ(chunk.type, ending.type) << ending.name;
        EXPECT_EQ(packet.endedCleanly(), ending.clean) << ending.name;
    }
}

TEST_F(PacketFormatTest, TheChunkAreaKeepsItsLimitAndNeverHoldsAPartialChunk)
{
    PacketBuffer packet;
    const Bytes big(6000, 0x11);
    // The limit asked for is far beyond the area, to show that it is capped.
    packet.beginPacket(100000, true);
    EXPECT_EQ(packet.flags(), 0x0B);
    EXPECT_EQ(packet.room(), 5000u) << "a start-up packet holds 5000 whatever the limit";
    ASSERT_TRUE(packet.beginChunk(kChunkInitiatorHello));
    EXPECT_FALSE(packet.appendToChunk(big.data(), 4998)) << "3 + 4998 is past 5000";
    // The refused append left the chunk open and unchanged, so one byte less still fits: 3 + 4997
    // = 5000 fills the area exactly.
    EXPECT_TRUE(packet.appendToChunk(big.data(), 4997));
    EXPECT_FALSE(packet.beginChunk(kChunkPing)) << "no room for a header";

    // The same buffer starts over here; nothing of the full start-up packet remains.
    packet.beginPacket(PacketBuffer::kSessionChunkArea, false);
    EXPECT_EQ(packet.flags(), 0x08);
    ASSERT_TRUE(packet.beginChunk(kChunkPing));
    ASSERT_TRUE(packet.appendToChunk(big.data(), 10));
    ASSERT_TRUE(packet.beginChunk(kChunkUserData));
    ASSERT_TRUE(packet.appendToChunk(big.data(), 1000));
    // A refused append does not drop the chunk by itself. Its header and first 1000 bytes are
    // still there, and it is up to the caller to cancel it.
    EXPECT_FALSE(packet.appendToChunk(big.data(), 1000));
    packet.cancelChunk();
    // Left is the first chunk, 3 bytes of header and 10 of payload.
    EXPECT_EQ(packet.length(), 13u) << "the cancelled chunk is gone whole";
    // A chunk type travels in one byte, so 255 is the highest.
    EXPECT_FALSE(packet.beginChunk(256));
    uint8_t* plain = nullptr;
    uint32_t length = 0;
    ASSERT_TRUE(packet.finishHeader(1, 0, &plain, &length));
    // The 13 bytes of chunks and a header of 3, flags and timestamp. The echo argument adds
    // nothing, as its flag is not set.
    EXPECT_EQ(length, 16u);
    EXPECT_FALSE(packet.appendBytes(big.data(), 1)) << "finished";
    EXPECT_FALSE(packet.finishHeader(1, 0, &plain, &length));
}

} // namespace
} // namespace coreplayer::rtmfp
