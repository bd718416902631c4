// Packet protection: the padding and checksum of the plaintext, OpenSSL's
// AES-128-CBC reading what encryptPacket wrote (under the start-up key and
// under a session's), the refusals of decryptPacket, and the replay window
// of sequence numbers.

#include "tests/player/net/rtmfp/KeyingFixture.h"

#include "player/net/rtmfp/base/AesCipher.h"
#include "player/net/rtmfp/base/HmacSha256.h"
#include "player/net/rtmfp/base/RangeSet.h"

namespace coreplayer::rtmfp {
namespace {

// The checksum as peers compute it, written out here: big-endian words, an
// odd last byte added as it is, folded twice and complemented.
uint16_t checksumOf(const Bytes& bytes)
{
    uint32_t sum = 0;
    size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2)
        sum += uint32_t(bytes[i] << 8 | bytes[i + 1]);
    if (i < bytes.size())
        sum += bytes[i];
    sum = (sum >> 16) + (sum & 0xffff);
    sum += sum >> 16;
    return uint16_t(~sum);
}

Bytes withChecksum(const Bytes& prefix, const Bytes& covered)
{
    const uint16_t checksum = checksumOf(covered);
    return join({prefix, {uint8_t(checksum >> 8), uint8_t(checksum)}, covered});
}

const Bytes kSessionKey = bytesOfText("0123456789abcdef");

// Ciphers that count the blocks they were asked to decrypt.
class CountingCipher : public AesCipher {
public:
    bool decryptCbc(uint8_t* iv, const uint8_t* input, uint32_t count, uint8_t* output) override
    {
        ++calls;
        return AesCipher::decryptCbc(iv, input, count, output);
    }
    int calls = 0;
};

class CountingSessionCrypto : public SessionCrypto {
public:
    AesCipher* createCipher() override { return new CountingCipher; }
    int decryptCalls() const { return static_cast<CountingCipher*>(decryptCipher)->calls; }
};

struct Encrypted {
    bool done = false;
    Bytes bytes;
};

Encrypted encrypt(SessionCrypto& crypto, const Bytes& packet)
{
    Bytes plain = packet;
    plain.resize(packet.size() + 16);
    Encrypted result;
    result.bytes.resize(packet.size() + 64);
    uint32_t length = 0;
    result.done = crypto.encryptPacket(plain.data(), uint32_t(packet.size()), result.bytes.data(), &length);
    result.bytes.resize(length);
    return result;
}

bool decrypt(SessionCrypto& crypto, const Bytes& wire, Bytes* plain = nullptr)
{
    Bytes out(wire.size() + 16);
    uint32_t length = 0;
    if (!crypto.decryptPacket(wire.data(), uint32_t(wire.size()), out.data(), &length))
        return false;
    out.resize(length);
    if (plain)
        *plain = out;
    return true;
}

// Both ends of a session keyed with the same AES key and, when asked, the
// same HMAC key of 10 bytes sent.
void keyPair(SessionCrypto& sender, SessionCrypto& receiver, bool withHmac, bool withSequences)
{
    sender.setBothKeys(kSessionKey.data());
    receiver.setBothKeys(kSessionKey.data());
    if (withHmac) {
        sender.sendHmac = new HmacSha256;
        sender.sendHmac->setKey(kSessionKey.data(), 16);
        sender.hmacSendLength = 10;
        receiver.receiveHmac = new HmacSha256;
        receiver.receiveHmac->setKey(kSessionKey.data(), 16);
        receiver.hmacReceiveLength = 10;
    }
    if (withSequences) {
        sender.sequenceSendMode = SessionCrypto::kInsistOrAccept;
        receiver.receivedSequences = new RangeSet;
    }
}

class PacketProtectionTest : public TVgc::HeapFixture {};

TEST_F(PacketProtectionTest, StartUpPacketsArePaddedChecksummedAndReadableWithTheStartUpKey)
{
    DefaultCryptoAdapter adapter(false, nullptr, nullptr);
    const Bytes startupKey = bytesOfText("Qm4vRz8kTw2nHx6p");
    struct Case {
        const char* what;
        Bytes packet;
        size_t cipherLength;
    } cases[] = {
        {"empty: a checksum and 14 padding bytes", {}, 16},
        {"14 bytes: no padding", countingBytes(14), 16},
        {"15 bytes: 15 padding bytes", countingBytes(15), 32},
        {"a block and a half", countingBytes(24), 32},
    };
    for (const Case& c : cases) {
        Bytes plain = c.packet;
        plain.resize(c.packet.size() + 15);
        Bytes wire(c.packet.size() + 48);
        uint32_t length = 0;
        ASSERT_TRUE(adapter.encryptPacket(nullptr, plain.data(), uint32_t(c.packet.size()), wire.data(), &length))
            << c.what;
        wire.resize(length);
        EXPECT_EQ(wire.size(), c.cipherLength) << c.what;
        EXPECT_EQ(judgeAesCbc(startupKey, wire, false), withChecksum({}, padded(c.packet, 2))) << c.what;
        Bytes back(wire.size());
        uint32_t backLength = 0;
        ASSERT_TRUE(adapter.decryptPacket(nullptr, wire.data(), uint32_t(wire.size()), back.data(), &backLength))
            << c.what;
        back.resize(backLength);
        EXPECT_EQ(back, padded(c.packet, 2)) << c.what;
    }
}

TEST_F(PacketProtectionTest, ASequenceNumberComesFirstAndTheChecksumCoversAnOddSpan)
{
    SessionCrypto sender, receiver;
    keyPair(sender, receiver, false, true);
    const Bytes packet = countingBytes(20);
    const Encrypted first = encrypt(sender, packet);
    ASSERT_TRUE(first.done);
    ASSERT_EQ(first.bytes.size(), 32u);
    // 1 byte of sequence number 0, 2 of checksum, 20 of packet, 9 of padding:
    // the checksum spans 29 bytes, its last one added unshifted.
    const Bytes covered = padded(packet, 3);
    ASSERT_EQ(covered.size(), 29u);
    EXPECT_EQ(judgeAesCbc(kSessionKey, first.bytes, false), withChecksum({0x00}, covered));
    const Encrypted second = encrypt(sender, packet);
    EXPECT_EQ(judgeAesCbc(kSessionKey, second.bytes, false)[0], 0x01);
    Bytes plain;
    ASSERT_TRUE(decrypt(receiver, first.bytes, &plain));
    EXPECT_EQ(plain, covered);
    EXPECT_TRUE(decrypt(receiver, second.bytes));
}

TEST_F(PacketProtectionTest, ASequenceNumberEndsWithinTheFirstFourteenBytes)
{
    SessionCrypto sender, receiver;
    keyPair(sender, receiver, false, true);
    const Bytes payload = countingBytes(16);
    // Number 1 in fourteen bytes, its leading groups empty, and the checksum
    // fill the first block.
    const Bytes longest = judgeAesCbc(kSessionKey, withChecksum(join({Bytes(13, 0x80), {0x01}}), payload), true);
    Bytes plain;
    ASSERT_TRUE(decrypt(receiver, longest, &plain));
    EXPECT_EQ(plain, payload);
    EXPECT_TRUE(receiver.receivedSequences->contains(1));
    // Fourteen bytes that all say more follows: the number would run into
    // the checksum and past the block.
    SessionCrypto fresh;
    keyPair(sender, fresh, false, true);
    const Bytes unended = judgeAesCbc(kSessionKey, join({Bytes(14, 0x80), {0x01, 0x00}, payload}), true);
    EXPECT_FALSE(decrypt(fresh, unended));
    EXPECT_EQ(fresh.receivedSequences->rangeCount(), 0);
}

TEST_F(PacketProtectionTest, ShortPacketsAndAnyHmacDifferenceAreRefused)
{
    CountingSessionCrypto sender, receiver;
    keyPair(sender, receiver, true, false);
    const Encrypted sent = encrypt(sender, bytesOfText("signed packet"));
    ASSERT_TRUE(sent.done);
    ASSERT_EQ(sent.bytes.size(), 16u + 10u);
    // No checksum with an HMAC: the packet and 3 bytes of padding.
    EXPECT_EQ(judgeAesCbc(kSessionKey, Bytes(sent.bytes.begin(), sent.bytes.begin() + 16), false),
              padded(bytesOfText("signed packet"), 0));

    // 16 + 10 - 1 bytes are refused before anything is decrypted, as is a
    // ciphertext that is no whole number of blocks.
    EXPECT_FALSE(decrypt(receiver, Bytes(sent.bytes.begin(), sent.bytes.end() - 1)));
    EXPECT_FALSE(decrypt(receiver, join({Bytes(8, 0), sent.bytes})));
    EXPECT_EQ(receiver.decryptCalls(), 0);

    Bytes tampered = sent.bytes;
    tampered.back() ^= 0x01;
    EXPECT_FALSE(decrypt(receiver, tampered));
    EXPECT_EQ(receiver.decryptCalls(), 0);
    tampered = sent.bytes;
    tampered[0] ^= 0x80;
    EXPECT_FALSE(decrypt(receiver, tampered));
    EXPECT_TRUE(decrypt(receiver, sent.bytes));

    // A MAC is never longer than the digest it is cut from.
    CountingSessionCrypto longer, unused;
    keyPair(longer, unused, true, false);
    longer.hmacSendLength = 33;
    EXPECT_FALSE(encrypt(longer, bytesOfText("packet")).done);

    // Without an HMAC a changed ciphertext fails the checksum.
    SessionCrypto plainSender, plainReceiver;
    keyPair(plainSender, plainReceiver, false, false);
    Encrypted checked = encrypt(plainSender, countingBytes(40));
    checked.bytes[20] ^= 0x04;
    EXPECT_FALSE(decrypt(plainReceiver, checked.bytes));
}

TEST_F(PacketProtectionTest, AnEmptyPacketWithNeitherHeaderTakesAWholeBlock)
{
    SessionCrypto sender, receiver;
    keyPair(sender, receiver, true, false);
    const Encrypted sent = encrypt(sender, {});
    ASSERT_TRUE(sent.done);
    ASSERT_EQ(sent.bytes.size(), 16u + 10u);
    Bytes plain;
    ASSERT_TRUE(decrypt(receiver, sent.bytes, &plain));
    EXPECT_EQ(plain, Bytes(16, 0xff));
}

TEST_F(PacketProtectionTest, TheReplayWindowClosesWhatLiesFarBelowAnAcceptedNumber)
{
    SessionCrypto sender, receiver;
    keyPair(sender, receiver, false, true);
    std::vector<Bytes> packets(41);
    for (uint64_t n = 0; n < packets.size(); ++n) {
        sender.sendSequence = n;
        packets[n] = encrypt(sender, countingBytes(5)).bytes;
    }
    for (uint64_t n = 0; n <= 3; ++n)
        EXPECT_TRUE(decrypt(receiver, packets[n])) << n;
    for (uint64_t n = 10; n <= 40; ++n)
        EXPECT_TRUE(decrypt(receiver, packets[n])) << n;
    EXPECT_FALSE(decrypt(receiver, packets[12])) << "a replay";
    EXPECT_FALSE(decrypt(receiver, packets[5])) << "more than 32 below 40";
    EXPECT_TRUE(decrypt(receiver, packets[9])) << "within the window";
    EXPECT_FALSE(decrypt(receiver, packets[9])) << "a replay of the late one";
    // A packet refused after its number was read leaves the set as it was.
    sender.sendSequence = 41;
    const Bytes next = encrypt(sender, countingBytes(30)).bytes;
    Bytes tampered = next;
    tampered[20] ^= 0x10;
    EXPECT_FALSE(decrypt(receiver, tampered));
    EXPECT_FALSE(receiver.receivedSequences->contains(41));
    EXPECT_TRUE(decrypt(receiver, next));
}

} // namespace
} // namespace coreplayer::rtmfp
