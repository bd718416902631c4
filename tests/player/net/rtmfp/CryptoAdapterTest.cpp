// The crypto adapter's own operations: nonces, the records it never
// releases, certificate comparison and copies, signatures, digests, the
// discriminators it encodes, ring positions, the start-up key setting and
// which far ends count as authenticated.

#include "tests/player/net/rtmfp/KeyingFixture.h"

#include "player/net/rtmfp/EndpointDiscriminator.h"
#include "player/net/rtmfp/base/RingPosition.h"

namespace coreplayer::rtmfp {
namespace {

// The position fills 32 bytes, the size of a SHA-256 digest, so a test can compare it directly
// with what judgeSha256 returns.
Bytes positionBytes(const RingPosition& position)
{
    Bytes bytes(32);
    position.toBytes(bytes.data());
    return bytes;
}

class CryptoAdapterTest : public KeyingFixture {};

TEST_F(CryptoAdapterTest, NoncesAreCopiedUpToTheirSize)
{
    // Two seeds, so that the two ends do not draw the same bytes and a near nonce cannot pass for
    // a far one.
    RecordingSource sourceA(20), sourceB(21);
    DefaultCryptoAdapter a(false, nullptr, &sourceA), b(false, nullptr, &sourceB);
    KeyedSession session;
    key(a, b, session);
    ASSERT_TRUE(session.keyed);
    EXPECT_EQ(a.nonceSize(), 32u);
    // A null buffer asks for the size: the answer is 32 although the length given is 0.
    EXPECT_EQ(a.copyNearNonce(nullptr, 0, session.initiator), 32u);
    // The 0xee filler shows where the copy stops: 16 bytes asked for, 16 copied, and the second
    // half must still hold the filler.
    Bytes buffer(32, 0xee);
    EXPECT_EQ(a.copyNearNonce(buffer.data(), 16, session.initiator), 16u);
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 16), bytesOfPointer(session.initiator->nearNonce, 16));
    EXPECT_EQ(Bytes(buffer.begin() + 16, buffer.end()), Bytes(16, 0xee));
    // The length says 64 but the vector holds 32. The call stays inside the buffer only because
    // the copy is capped at the nonce size, which the returned 32 confirms.
    EXPECT_EQ(a.copyFarNonce(buffer.data(), 64, session.initiator), 32u);
    EXPECT_EQ(buffer, bytesOfPointer(session.initiator->farNonce, 32));
    // Without a session there is no nonce, so the answer is 0, and the size query with a null
    // buffer gets 0 as well.
    EXPECT_EQ(a.copyNearNonce(buffer.data(), 32, nullptr), 0u);
    EXPECT_EQ(a.copyFarNonce(nullptr, 32, nullptr), 0u);
}

TEST_F(CryptoAdapterTest, TheOwnCertificateAndTheDefaultSessionCryptoAreNeverReleased)
{
    DefaultCryptoAdapter adapter(false, nullptr, nullptr);
    // Releasing takes a mutable record while the adapter hands out a const one, hence the cast.
    // The count is read before and after, so the test shows that the release is skipped and not
    // merely that the record survives it.
    auto& own = const_cast<Certificate&>(adapter.ownCertificate());
    const int32_t certificateCount = own.refCount();
    adapter.releaseCertificate(&own);
    EXPECT_EQ(own.refCount(), certificateCount);
    SessionCrypto* fallback = adapter.defaultSessionCrypto();
    ASSERT_NE(fallback, nullptr);
    // Asking again must give the same record. Its count would mean nothing below if a new one were
    // made for each call.
    EXPECT_EQ(adapter.defaultSessionCrypto(), fallback);
    const int32_t cryptoCount = fallback->refCount();
    adapter.releaseSessionCrypto(fallback);
    EXPECT_EQ(fallback->refCount(), cryptoCount);
    // The fallback carries no packet HMAC and keeps no table of received sequences, unlike a
    // record that tracks one session.
    EXPECT_EQ(fallback->hmacSendLength, 0);
    EXPECT_EQ(fallback->receivedSequences, nullptr);
}

TEST_F(CryptoAdapterTest, CertificatesCompareCopyAndParse)
{
    DefaultCryptoAdapter adapter(false, nullptr, nullptr), other(false, nullptr, nullptr);
    uint8_t* bytes = nullptr;
    uint32_t length = 0;
    ASSERT_TRUE(adapter.copyOwnCertificate(&bytes, &length));
    const Bytes ownBytes = takeBytes(bytes, length);
    EXPECT_EQ(ownBytes, bytesOfPointer(adapter.ownCertificate().bytes().data(), adapter.ownCertificate().bytes().length()));

    Certificate* same = adapter.parseCertificate(ownBytes.data(), uint32_t(ownBytes.size()));
    Certificate* another = certificateOf(adapter, other);
    Certificate* clone = adapter.cloneCertificate(same);
    ASSERT_TRUE(same && another && clone);
    EXPECT_EQ(adapter.compareWithOwnCertificate(same), 0);
    EXPECT_EQ(adapter.compareWithOwnCertificate(nullptr), -1);
    // Swapping the two sides must flip the sign: if this adapter reads 1 for the other
    // certificate, the other reads -1 for this one. Two zeros would pass this line too, which is
    // why the next one rules zero out.
    EXPECT_EQ(adapter.compareWithOwnCertificate(another), -other.compareWithOwnCertificate(same));
    EXPECT_NE(adapter.compareWithOwnCertificate(another), 0);
    EXPECT_TRUE(adapter.certificatesEqual(same, clone));
    EXPECT_FALSE(adapter.certificatesEqual(same, another));
    EXPECT_FALSE(adapter.certificatesEqual(same, nullptr));
    // One byte short of the full certificate is refused with null, not parsed as far as it goes.
    EXPECT_EQ(adapter.parseCertificate(ownBytes.data(), uint32_t(ownBytes.size() - 1)), nullptr);
    // Parsing and cloning each hand the caller a reference, so all three are released, the clone
    // apart from its source.
    for (Certificate* certificate : {same, another, clone})
        adapter.releaseCertificate(certificate);
}

TEST_F(CryptoAdapterTest, SignaturesAreOneFixedByteThatEveryVerifierAccepts)
{
    DefaultCryptoAdapter adapter(true, nullptr, nullptr);
    uint8_t* signature = nullptr;
    uint32_t length = 0;
    ASSERT_TRUE(adapter.sign(reinterpret_cast<const uint8_t*>("x"), 1, &signature, &length));
    // Kept as a copy here, because the next call writes to the same two variables.
    const Bytes first = takeBytes(signature, length);
    ASSERT_TRUE(adapter.sign(nullptr, 0, &signature, &length));
    EXPECT_EQ(takeBytes(signature, length), first);
    EXPECT_EQ(first.size(), 1u);
    const uint8_t forged = 0x77;
    EXPECT_TRUE(adapter.verifySignature(nullptr, 0, &forged, 1, nullptr));
    EXPECT_TRUE(adapter.acceptCertificate(nullptr, true));
}

TEST_F(CryptoAdapterTest, DigestsDiscriminatorsAndRingPositions)
{
    RecordingSource source(22);
    DefaultCryptoAdapter adapter(false, "host", &source);
    const Bytes message = bytesOfText("message");
    Bytes out(32);
    ASSERT_TRUE(adapter.digest(message.data(), uint32_t(message.size()), out.data()));
    EXPECT_EQ(out, judgeSha256(message));
    // The key is the first three bytes of the message, \"mes\", so key and data start at the same
    // address with different lengths.
    ASSERT_TRUE(adapter.hmac(message.data(), 3, message.data(), uint32_t(message.size()), out.data()));
    EXPECT_EQ(out, judgeHmac(Bytes(message.begin(), message.begin() + 3), message));
    EXPECT_EQ(adapter.digestSize(), 32u);
    ASSERT_TRUE(adapter.randomBytes(out.data(), 32));
    // The last draw is the one to compare, since the source records whatever was drawn before it
    // as well. The match also shows that 32 bytes are asked for in a single fill.
    EXPECT_EQ(out, source.drawn.back());

    const ByteBuffer& own = adapter.ownCertificate().bytes();
    const Bytes print = judgeSha256(bytesOfPointer(own.data(), own.length()));
    uint8_t* bytes = nullptr;
    uint32_t length = 0;
    ASSERT_TRUE(adapter.fingerprintDiscriminator(&adapter.ownCertificate(), &bytes, &length));
    const Bytes discriminator = takeBytes(bytes, length);
    // The first byte counts what follows it: 0x21 is 33, the type byte 0x0f and the 32 bytes of
    // the digest. The whole discriminator is therefore 34 bytes long.
    EXPECT_EQ(discriminator, join({{0x21, 0x0f}, print}));
    EXPECT_TRUE(adapter.selectsOwnCertificate(discriminator.data(), uint32_t(discriminator.size())));

    RingPosition own1, own2;
    ASSERT_TRUE(adapter.ownRingPosition(&own1));
    ASSERT_TRUE(adapter.digestToRingPosition(discriminator.data(), uint32_t(discriminator.size()), &own2));
    // The ring position is the digest of the encoded discriminator, prefix included, and not the
    // fingerprint itself: the certificate is hashed once for the print and the result once more
    // for the ring.
    EXPECT_EQ(positionBytes(own1), judgeSha256(discriminator));
    EXPECT_EQ(positionBytes(own2), positionBytes(own1));
    EXPECT_FALSE(adapter.digestToRingPosition(nullptr, 0, &own2));

    // A discriminator from the certificate carries its host name too.
    EndpointDiscriminator fromOwn;
    ASSERT_TRUE(fromOwn.setFromCertificate(&adapter.ownCertificate()));
    ASSERT_TRUE(adapter.encodeDiscriminator(&fromOwn, &bytes, &length));
    // The host name follows the fingerprint as a second option of the same form: 5 counts the type
    // byte 0x00 and the four letters of \"host\".
    EXPECT_EQ(takeBytes(bytes, length), join({discriminator, {0x05, 0x00}, bytesOfText("host")}));
    // A pointer that is not null beforehand shows that the call itself writes null for a missing
    // discriminator, and still reports success.
    bytes = reinterpret_cast<uint8_t*>(1);
    ASSERT_TRUE(adapter.encodeDiscriminator(nullptr, &bytes, &length));
    EXPECT_EQ(bytes, nullptr);
    EXPECT_EQ(length, 0u);
    ASSERT_TRUE(adapter.fingerprintDiscriminator(nullptr, &bytes, &length));
    EXPECT_EQ(length, 0u);
}

// An adapter that places every digest at one point of the ring.
class OnePointAdapter : public DefaultCryptoAdapter {
public:
    OnePointAdapter() : DefaultCryptoAdapter(true, nullptr, nullptr) {}
    // The input is ignored, so a position that equals the half point can only have come through
    // this override.
    bool digestToRingPosition(const uint8_t*, uint32_t, RingPosition* position) override
    {
        position->setHalf();
        return true;
    }
    // Refuses whatever it is asked, including the adapter's own fingerprint, which the base class
    // accepts in the test above.
    bool discriminatorMatches(const uint8_t*, uint32_t, const Certificate*) override { return false; }
};

TEST_F(CryptoAdapterTest, TheOwnPositionAndSelectionGoThroughTheAdaptersOwnSlots)
{
    OnePointAdapter adapter;
    RingPosition own, half;
    half.setHalf();
    // Fails if the base class computes its own position directly instead of calling the virtual
    // digestToRingPosition.
    ASSERT_TRUE(adapter.ownRingPosition(&own));
    EXPECT_TRUE(RingPosition::equals(own, half));
    uint8_t* bytes = nullptr;
    uint32_t length = 0;
    ASSERT_TRUE(adapter.fingerprintDiscriminator(&adapter.ownCertificate(), &bytes, &length));
    const Bytes discriminator = takeBytes(bytes, length);
    EXPECT_FALSE(adapter.selectsOwnCertificate(discriminator.data(), uint32_t(discriminator.size())));
}

TEST_F(CryptoAdapterTest, TheStartUpKeyIsASettingWhoseDefaultEveryPeerUses)
{
    CryptoAdapterSettings settings;
    EXPECT_EQ(Bytes(settings.startupKey.begin(), settings.startupKey.end()), bytesOfText("Qm4vRz8kTw2nHx6p"));
    // Exactly 16 characters, an AES-128 key. The copy below writes as many bytes as this text has,
    // so a longer one would run past the key's array.
    const Bytes otherKey = bytesOfText("another key 16 b");
    std::copy(otherKey.begin(), otherKey.end(), settings.startupKey.begin());
    DefaultCryptoAdapter adapter(false, nullptr, nullptr, settings);
    Bytes plain = countingBytes(30);
    // The 30 bytes to send stay in front and the rest is room behind them. Two bytes go before the
    // payload, so 30 + 2 = 32 fills two cipher blocks exactly.
    plain.resize(48);
    Bytes wire(80);
    uint32_t length = 0;
    // With no session crypto the packet goes out under the start-up key of the settings.
    ASSERT_TRUE(adapter.encryptPacket(nullptr, plain.data(), 30, wire.data(), &length));
    wire.resize(length);
    const Bytes opened = judgeAesCbc(otherKey, wire, false);
    // The judge returns nothing when it refuses, so the size is asserted before the first two
    // bytes are skipped.
    ASSERT_EQ(opened.size(), 32u);
    EXPECT_EQ(Bytes(opened.begin() + 2, opened.end()), Bytes(plain.begin(), plain.begin() + 30));
}

TEST_F(CryptoAdapterTest, OnlyAStaticKeyReachedByItsFingerprintIsAnAuthenticatedPeer)
{
    DefaultCryptoAdapter adapter(false, nullptr, nullptr);
    DefaultCryptoAdapter staticPeer(false, "peer", nullptr);
    DefaultCryptoAdapter ephemeralPeer(true, "peer", nullptr);
    // Takes the peer's own view of its certificate, so the discriminator is the one a caller would
    // use to reach that peer.
    const auto fingerprintOf = [&](DefaultCryptoAdapter& of) {
        uint8_t* bytes = nullptr;
        uint32_t length = 0;
        of.fingerprintDiscriminator(&of.ownCertificate(), &bytes, &length);
        return takeBytes(bytes, length);
    };
    const Bytes staticPrint = fingerprintOf(staticPeer);
    const Bytes ephemeralPrint = fingerprintOf(ephemeralPeer);
    const Bytes byHost = join({{0x05, 0x00}, bytesOfText("peer")});
    Certificate* staticCertificate = certificateOf(adapter, staticPeer);
    Certificate* ephemeralCertificate = certificateOf(adapter, ephemeralPeer);
    // Each refused row breaks the rule in one place: the right key reached by a name or by a
    // foreign print, the right print of an ephemeral key, or no certificate to check. The
    // discriminators are held by reference, so the byte strings above must outlive the table.
    struct Case {
        const char* what;
        const Bytes& discriminator;
        const Certificate* certificate;
        bool authenticated;
    } cases[] = {
        {"a static key by its fingerprint", staticPrint, staticCertificate, true},
        {"a static key by its host name", byHost, staticCertificate, false},
        {"a static key by another's fingerprint", ephemeralPrint, staticCertificate, false},
        {"ephemeral keys by their fingerprint", ephemeralPrint, ephemeralCertificate, false},
        {"no certificate", staticPrint, nullptr, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(adapter.isAuthenticatedPeer(c.discriminator.data(), uint32_t(c.discriminator.size()), c.certificate),
                  c.authenticated)
            << c.what;
        // The signature checks accept all of them alike.
        EXPECT_TRUE(adapter.acceptCertificate(c.certificate, false)) << c.what;
    }
    adapter.releaseCertificate(staticCertificate);
    adapter.releaseCertificate(ephemeralCertificate);
}

} // namespace
} // namespace coreplayer::rtmfp
