// Certificates and endpoint discriminators: the canonical part, the adapter's
// own certificates, the group a pair of certificates agrees on, which
// discriminators select which certificate, and the peer identity text.

#include <gtest/gtest.h>

#include "player/net/rtmfp/Certificate.h"
#include "player/net/rtmfp/DefaultCryptoAdapter.h"
#include "player/net/rtmfp/EndpointDiscriminator.h"
#include "player/net/rtmfp/base/ClibHooks.h"
#include "tests/player/net/rtmfp/CryptoJudge.h"
#include "tests/vm/gc/HeapFixture.h"

namespace coreplayer::rtmfp {
namespace {

// One short option: length, type, value.
Bytes option(uint8_t type, const Bytes& value = {})
{
    // The length covers the type byte and the value. From 128 on it takes two bytes of seven bits
    // each, the first with its high bit set: a 129-byte value has length 130, written 0x81, 0x02.
    // Two bytes reach up to 16383, beyond which this helper would write a wrong length.
    const size_t length = 1 + value.size();
    Bytes bytes = length < 128 ? Bytes{uint8_t(length)} : Bytes{uint8_t(0x80 | length >> 7), uint8_t(length & 0x7f)};
    bytes.push_back(type);
    bytes.insert(bytes.end(), value.begin(), value.end());
    return bytes;
}

Bytes bytesOf(const ByteBuffer* buffer)
{
    // A null buffer and an empty one both come out as no bytes, so tests that care about the
    // difference compare the pointer itself.
    return buffer ? bytesOfPointer(buffer->data(), buffer->length()) : Bytes{};
}

std::string hexOf(const Bytes& bytes)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (uint8_t b : bytes) {
        text += kDigits[b >> 4];
        text += kDigits[b & 15];
    }
    return text;
}

// Parses while being constructed and keeps the result beside the certificate, since a constructor
// cannot return it. Tests must check parsed before relying on what the certificate holds.
struct ParsedCertificate {
    explicit ParsedCertificate(const Bytes& bytes)
    {
        // An empty vector's data() may be null, so the empty list is passed as a valid pointer
        // with length 0.
        static const uint8_t kNone = 0;
        parsed = certificate.parse(bytes.empty() ? &kNone : bytes.data(), uint32_t(bytes.size()));
    }
    Certificate certificate;
    bool parsed;
};

class CertificateTest : public TVgc::HeapFixture {};

TEST_F(CertificateTest, TheCanonicalPartEndsAtTheFirstMarkerAndTheFingerprintCoversOnlyIt)
{
    const Bytes first = option(0x0a);
    // The lone zero byte, an option of length 0, is the marker. Behind it stand a host name and
    // group 14, both well formed, so that ignoring them is a choice of the parser and not a
    // failure to read them.
    ParsedCertificate marked(join({first, {0x00}, option(0x00, bytesOfText("later")), option(0x15, {14})}));
    ASSERT_TRUE(marked.parsed);
    EXPECT_EQ(marked.certificate.canonicalLength(), first.size());
    // Options after the marker are not interpreted.
    EXPECT_EQ(marked.certificate.hostname(), nullptr);
    EXPECT_FALSE(marked.certificate.supportsGroup(14));
    // The 0x0a option stands before the marker and so still counts.
    EXPECT_TRUE(marked.certificate.acceptsAncillaryData());

    EndpointDiscriminator discriminator;
    ASSERT_TRUE(discriminator.setFromCertificate(&marked.certificate));
    // The digest is taken over the first two bytes alone, so two certificates that differ only
    // after the marker share one fingerprint.
    EXPECT_EQ(bytesOf(discriminator.fingerprint()), judgeSha256(first));

    ParsedCertificate unmarked(join({first, option(0x00, bytesOfText("host"))}));
    ASSERT_TRUE(unmarked.parsed);
    // The host option adds six bytes: its length, its type and four letters. With no marker the
    // canonical part runs to the end.
    EXPECT_EQ(unmarked.certificate.canonicalLength(), first.size() + 6);
    // The name is held with a closing zero that is not in the encoded option.
    EXPECT_EQ(bytesOf(unmarked.certificate.hostname()), join({bytesOfText("host"), {0}}));

    // After a marker lengths must still fit; a group number must be whole.
    EXPECT_FALSE(ParsedCertificate(join({first, {0x00}, {0x05, 0x01}})).parsed);
    EXPECT_FALSE(ParsedCertificate(option(0x15)).parsed);
    // The high bit of 0x82 announces a further byte of the group number, and the option ends
    // before it.
    EXPECT_FALSE(ParsedCertificate(option(0x1d, {0x82})).parsed);
    EXPECT_TRUE(ParsedCertificate(Bytes{}).parsed);
}

TEST_F(CertificateTest, StaticKeysDecideTheGroupsAndAPairAgreesOnThePreferredOrTheLargest)
{
    const Bytes key = countingBytes(128);
    // Holds a static key for group 2 and also lists group 14. Once there is a static key the list
    // no longer counts, which is why supportsGroup(14) is false below.
    ParsedCertificate staticTwo(join({option(0x1d, join({{2}, key})), option(0x15, {14})}));
    ParsedCertificate everyGroup(join({option(0x15, {2}), option(0x15, {5}), option(0x15, {14})}));
    ParsedCertificate groupSeven(option(0x1d, join({{7}, key})));
    ASSERT_TRUE(staticTwo.parsed && everyGroup.parsed && groupSeven.parsed);

    uint32_t length = 0;
    const uint8_t* found = staticTwo.certificate.staticKey(2, &length);
    EXPECT_EQ(bytesOfPointer(found, length), key);
    EXPECT_TRUE(staticTwo.certificate.supportsGroup(2));
    EXPECT_FALSE(staticTwo.certificate.supportsGroup(14));
    // The preferred group 14 is supported by one side only, so the pair falls back to the group
    // they share, 2.
    EXPECT_EQ(staticTwo.certificate.chooseGroup(&everyGroup.certificate, 14), 2);

    EXPECT_EQ(everyGroup.certificate.chooseGroup(&everyGroup.certificate, 2), 2);
    // Group 3 is on neither side, so the largest common one of 2, 5 and 14 is taken.
    EXPECT_EQ(everyGroup.certificate.chooseGroup(&everyGroup.certificate, 3), 14);
    EXPECT_EQ(everyGroup.certificate.staticKey(2, &length), nullptr);

    // A key for group 7 still makes this a certificate with static keys, yet it cannot be fetched
    // and adds no usable group. No group is then shared with any peer, which chooseGroup() reports
    // as -1.
    EXPECT_TRUE(groupSeven.certificate.hasStaticKeys());
    EXPECT_EQ(groupSeven.certificate.staticKey(7, &length), nullptr);
    for (int32_t group : {2, 5, 7, 14})
        EXPECT_FALSE(groupSeven.certificate.supportsGroup(group)) << group;
    EXPECT_EQ(groupSeven.certificate.chooseGroup(&everyGroup.certificate, 2), -1);
}

TEST_F(CertificateTest, TheAdaptersOwnCertificatesAndTheirIdentity)
{
    // Keeps a copy of each draw, so the test can work out the expected key from the same random
    // bytes.
    RecordingSource source(7);
    DefaultCryptoAdapter adapter(false, nullptr, &source);
    const Certificate& own = adapter.ownCertificate();
    const Bytes bytes = bytesOf(&own.bytes());
    // One option 0x1d: group 2 and 2^key mod p for the 16 bytes drawn.
    ASSERT_EQ(source.drawn.size(), 1u);
    const Bytes publicKey = judgeModExp({2}, source.drawn[0], group2PrimeOfJudge());
    // The length counts type, group and key: a 128-byte key gives 130, written 0x81, 0x02. This
    // form holds for keys of 126 to 253 bytes.
    Bytes expected = {0x81, uint8_t(2 + publicKey.size() - 128), 0x1d, 0x02};
    expected.insert(expected.end(), publicKey.begin(), publicKey.end());
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(own.canonicalLength(), bytes.size());
    // The identity is the SHA-256 of the certificate in lower-case hex, 64 characters. It covers
    // every byte here because there is no marker.
    EXPECT_EQ(std::string(adapter.peerIdText()), hexOf(judgeSha256(bytes)));

    RecordingSource named(8);
    DefaultCryptoAdapter withHost(false, "peer.example", &named);
    const Bytes hosted = bytesOf(&withHost.ownCertificate().bytes());
    const Bytes tail = option(0x00, bytesOfText("peer.example"));
    // Must hold before the next line steps back from the end by the tail's size, which would
    // otherwise leave the vector.
    ASSERT_GT(hosted.size(), tail.size());
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), hosted.end() - long(tail.size())));

    RecordingSource ephemeralSource(9);
    DefaultCryptoAdapter ephemeral(true, nullptr, &ephemeralSource);
    ASSERT_EQ(ephemeralSource.drawn.size(), 1u);
    // The length 65 is one type byte and 64 drawn bytes. Those bytes make each such certificate
    // differ, as there is no key in it to do so.
    EXPECT_EQ(bytesOf(&ephemeral.ownCertificate().bytes()),
              join({option(0x0a), {65, 0x0e}, ephemeralSource.drawn[0], option(0x15, {2}), option(0x15, {5}),
                    option(0x15, {14})}));
    EXPECT_FALSE(ephemeral.ownCertificate().hasStaticKeys());
}

TEST_F(CertificateTest, WhichDiscriminatorsSelectWhichCertificates)
{
    // The three certificates differ in what they can be selected by: this one has no host name and
    // does not accept ancillary data, the next accepts it, and the last has a host name only.
    ParsedCertificate plain(option(0x15, {2}));
    ParsedCertificate ancillary(option(0x0a));
    ParsedCertificate hosted(join({option(0x00, bytesOfText("a")), option(0x15, {2})}));
    ASSERT_TRUE(plain.parsed && ancillary.parsed && hosted.parsed);
    const Bytes plainPrint = judgeSha256(bytesOf(&plain.certificate.bytes()));
    const Bytes shortPrint(plainPrint.begin(), plainPrint.end() - 1);

    // Each row pairs an encoded discriminator with a certificate. A matching fingerprint settles
    // the question even where the host name would fail; without a fingerprint, every condition
    // present must hold, and a list with no condition selects nothing.
    struct Case {
        const char* what;
        Bytes discriminator;
        const Certificate* certificate;
        bool matches;
    } cases[] = {
        {"its fingerprint", option(0x0f, plainPrint), &plain.certificate, true},
        {"another's fingerprint", option(0x0f, plainPrint), &hosted.certificate, false},
        {"31 bytes of its fingerprint", option(0x0f, shortPrint), &plain.certificate, false},
        {"a fingerprint decides before the host name", join({option(0x00, bytesOfText("a")), option(0x0f, plainPrint)}),
         &plain.certificate, true},
        {"empty ancillary data, accepted", option(0x0a), &ancillary.certificate, true},
        {"empty ancillary data, not accepted", option(0x0a), &plain.certificate, false},
        {"its host name", option(0x00, bytesOfText("a")), &hosted.certificate, true},
        {"another host name", option(0x00, bytesOfText("b")), &hosted.certificate, false},
        {"a host name and ancillary data it does not accept",
         join({option(0x00, bytesOfText("a")), option(0x0a)}), &hosted.certificate, false},
        {"nothing to match by", Bytes{}, &plain.certificate, false},
        {"a malformed list", Bytes{0x05, 0x0f}, &plain.certificate, false},
        {"no certificate", option(0x0f, plainPrint), nullptr, false},
    };
    for (const Case& c : cases) {
        // Gives the empty list a valid pointer too, as its vector may have a null one.
        const uint8_t* at = c.discriminator.empty() ? reinterpret_cast<const uint8_t*>("") : c.discriminator.data();
        EXPECT_EQ(discriminatorMatches(at, uint32_t(c.discriminator.size()), c.certificate), c.matches) << c.what;
    }
}

TEST_F(CertificateTest, FingerprintTextEncodingAndTheCachedIdentityText)
{
    EndpointDiscriminator discriminator;
    const std::string digits(64, 'a');
    // Only exactly 64 hex digits make a fingerprint. A refused text leaves none set, not a partly
    // decoded one.
    EXPECT_FALSE(discriminator.setFingerprintText(digits.substr(0, 63).c_str()));
    EXPECT_EQ(discriminator.fingerprint(), nullptr);
    EXPECT_EQ(discriminator.peerIdText(), nullptr);
    EXPECT_FALSE(discriminator.setFingerprintText("zz"));
    EXPECT_EQ(discriminator.fingerprint(), nullptr);
    // A null text is accepted and means no fingerprint, unlike a malformed one, which returns
    // false.
    EXPECT_TRUE(discriminator.setFingerprintText(nullptr));
    EXPECT_EQ(discriminator.fingerprint(), nullptr);

    ASSERT_TRUE(discriminator.setFingerprintText(digits.c_str()));
    EXPECT_EQ(bytesOf(discriminator.fingerprint()), Bytes(32, 0xaa));
    const char* text = discriminator.peerIdText();
    EXPECT_EQ(std::string(text), digits);
    // The same pointer, not just equal text: the second call reuses the text made by the first.
    EXPECT_EQ(discriminator.peerIdText(), text);
    const Bytes other = countingBytes(32);
    discriminator.setFingerprint(other.data(), 32);
    // A new fingerprint must discard the cached text, or the old identity would still be given.
    // The earlier pointer is not read again after the change.
    EXPECT_EQ(std::string(discriminator.peerIdText()), hexOf(other));

    // From a certificate with a host name: the fingerprint first, then the
    // name's characters alone, then the acceptance of ancillary data.
    ParsedCertificate hosted(join({option(0x00, bytesOfText("host")), option(0x0a)}));
    ASSERT_TRUE(hosted.parsed);
    EndpointDiscriminator fromCertificate;
    ASSERT_TRUE(fromCertificate.setFromCertificate(&hosted.certificate));
    ByteBuffer encoded;
    ASSERT_TRUE(fromCertificate.encode(&encoded));
    const Bytes print = judgeSha256(bytesOf(&hosted.certificate.bytes()));
    // The certificate has the host name first, but the encoding puts the fingerprint before it.
    // The name's closing zero is left out, and parsing below puts it back.
    EXPECT_EQ(bytesOf(&encoded), join({option(0x0f, print), option(0x00, bytesOfText("host")), option(0x0a)}));

    EndpointDiscriminator parsed;
    ASSERT_TRUE(parsed.parse(encoded.data(), encoded.length()));
    EXPECT_EQ(bytesOf(parsed.fingerprint()), print);
    EXPECT_EQ(bytesOf(parsed.requiredHostname()), join({bytesOfText("host"), {0}}));
    // The ancillary option has no value, so its presence shows as a non-null buffer and not by its
    // length.
    EXPECT_NE(parsed.ancillaryData(), nullptr);
    EXPECT_FALSE(parsed.encode(nullptr));
}

} // namespace
} // namespace coreplayer::rtmfp
